// The plugin's balance of references on host objects and strings, and the counters of Cocoa
// objects and string data the host holds.
#include "internal.h"

#include <cstring>
#include <map>

namespace hostrt {
namespace {

// What the plugin side holds on one handle. Taking and giving back a reference is on the path of
// every host call that hands one out, so a record costs no allocation: objects are named from
// their class only when the balance is read, entry names are the literals the entries pass,
// and the map's nodes are reused.
struct Held
{
    bool isString = false;
    const ClassInfo* cls = nullptr;  // an object's class, when it was living
    std::string bytes;               // a string's bytes, when it was living
    bool living = false;
    long count = 0;
    static constexpr size_t kOrigins = 4;
    const char* origins[kOrigins] = {};  // the distinct entries it was taken through
    size_t originCount = 0;
    bool moreOrigins = false;
};

struct Records
{
    std::map<const void*, Held> held;
    std::vector<std::map<const void*, Held>::node_type> spare;

    Held& at(const void* handle)
    {
        if (auto it = held.find(handle); it != held.end()) return it->second;
        if (spare.empty()) return held[handle];
        auto node = std::move(spare.back());
        spare.pop_back();
        node.key() = handle;
        node.mapped() = Held{};
        return held.insert(std::move(node)).position->second;
    }

    void drop(const void* handle) { spare.push_back(held.extract(handle)); }
};

Records& records()
{
    static Records r;
    return r;
}

void describe(Held& h, const void* handle, bool isString)
{
    h.isString = isString;
    if (isString) {
        h.living = isLiveString(handle);
        if (h.living) h.bytes = stringBytes(static_cast<const String*>(handle));
    } else {
        h.living = isLive(handle);
        if (h.living) h.cls = static_cast<const Object*>(handle)->cls;
    }
}

std::string what(const Held& h)
{
    if (h.isString) return h.living ? "string \"" + h.bytes + "\"" : "string";
    return h.living ? h.cls->name + " object" : "object";
}

std::string origin(const Held& h)
{
    std::string out;
    for (size_t i = 0; i < h.originCount; ++i)
        out += (i ? ", " : "") + std::string(h.origins[i]);
    if (h.moreOrigins) out += ", ...";
    return out.empty() ? "(none)" : out;
}

void record(const void* handle, bool isString, const char* entry, long delta)
{
    if (!handle) return;
    Held& h = records().at(handle);
    if (h.count == 0) describe(h, handle, isString);  // a new record: held ones are not 0
    h.count += delta;
    if (delta > 0) {
        bool known = false;
        for (size_t i = 0; i < h.originCount && !known; ++i)
            known = std::strcmp(h.origins[i], entry) == 0;
        if (!known && h.originCount < Held::kOrigins)
            h.origins[h.originCount++] = entry;
        else if (!known)
            h.moreOrigins = true;
    }
    if (h.count == 0) records().drop(handle);
}

}  // namespace

void pluginTook(const void* handle, bool isString, const char* entry)
{
    record(handle, isString, entry, +1);
}
void pluginGave(const void* handle, bool isString, const char* entry)
{
    record(handle, isString, entry, -1);
}

void handedToHost(const void* handle)
{
    record(handle, isLiveString(handle), "handed to the host", -1);
}

void resetBalance()
{
    records().held.clear();
}

std::vector<Imbalance> balance()
{
    std::vector<Imbalance> out;
    for (auto& [handle, h] : records().held)
        out.push_back({handle, h.isString, what(h), h.count, origin(h)});
    return out;
}

long heldCocoaObjects(long delta)
{
    static long n = 0;
    return n += delta;
}

long outstandingStringData(long delta)
{
    static long n = 0;
    return n += delta;
}

long cocoaObjectsHeld()
{
    return heldCocoaObjects(0);
}

}  // namespace hostrt
