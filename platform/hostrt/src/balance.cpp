// The plugin's balance of references on host objects and strings, and the counters of Cocoa
// objects and string data the host holds.
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace hostrt {
namespace {

// What the plugin side holds on one handle, counted in a table keyed by the handle. Taking and
// giving back a reference is on the path of every host call that hands one out, so a record
// costs no allocation: an object is named from its class, a string from its bytes read when the
// balance is read (or when the string dies with its record still open), and entry names are the
// literals the entries pass.
struct Held
{
    int32_t count;
    uint8_t originCount;
    bool moreOrigins;
    bool isString;
    bool living;           // a living object or string when the record was made
    const ClassInfo* cls;  // an object's class, when it was living
    static constexpr size_t kOrigins = 4;
    const char* origins[kOrigins];  // the distinct entries it was taken through
};

constinit AddressMap<Held> held;

// The bytes of strings that died while their record was open; made at the first, kept through
// exit.
std::map<const void*, std::string>* deadStrings = nullptr;

std::string what(const void* handle, const Held& h)
{
    if (!h.isString) return h.living ? h.cls->name + " object" : "object";
    if (!h.living) return "string";
    if (deadStrings)
        if (auto it = deadStrings->find(handle); it != deadStrings->end())
            return "string \"" + it->second + "\"";
    return "string \"" + stringBytes(static_cast<const String*>(handle)) + "\"";
}

std::string origin(const Held& h)
{
    std::string out;
    for (size_t i = 0; i < h.originCount; ++i)
        out += (i ? ", " : "") + std::string(h.origins[i]);
    if (h.moreOrigins) out += ", ...";
    return out.empty() ? "(none)" : out;
}

void addOrigin(Held& h, const char* entry)
{
    for (size_t i = 0; i < h.originCount; ++i)
        if (h.origins[i] == entry || std::strcmp(h.origins[i], entry) == 0) return;
    if (h.originCount < Held::kOrigins)
        h.origins[h.originCount++] = entry;
    else
        h.moreOrigins = true;
}

enum class Living
{
    unknown,
    yes
};

void record(const void* handle, bool isString, const char* entry, long delta, Living living)
{
    if (!handle) return;
    bool made;
    Held& h = held.at(handle, made);
    if (made) {
        h.count = static_cast<int32_t>(delta);
        h.originCount = 0;
        h.moreOrigins = false;
        h.isString = isString;
        h.living =
            living == Living::yes || (isString ? livingString(handle) : livingObject(handle));
        h.cls = h.living && !isString ? static_cast<const Object*>(handle)->cls : nullptr;
        if (delta > 0) h.origins[h.originCount++] = entry;
        return;
    }
    h.count += static_cast<int32_t>(delta);
    if (delta > 0) addOrigin(h, entry);
    if (h.count != 0) return;
    held.erase(handle);
    if (isString && deadStrings && !deadStrings->empty()) deadStrings->erase(handle);
}

}  // namespace

void stringDying(const String* s)
{
    const Held* h = held.find(s);
    if (!h || !h->isString || !h->living) return;
    if (!deadStrings) deadStrings = new std::map<const void*, std::string>;
    (*deadStrings)[s] = stringBytes(s);
}

void pluginTook(const void* handle, bool isString, const char* entry)
{
    record(handle, isString, entry, +1, Living::unknown);
}
void pluginTookLiving(const void* handle, bool isString, const char* entry)
{
    record(handle, isString, entry, +1, Living::yes);
}
void pluginGave(const void* handle, bool isString, const char* entry)
{
    record(handle, isString, entry, -1, Living::unknown);
}

void handedToHost(const void* handle)
{
    record(handle, livingString(handle), "handed to the host", -1, Living::unknown);
}

void resetBalance()
{
    held.clear();
    if (deadStrings) deadStrings->clear();
}

// In the order of the handles' addresses.
std::vector<Imbalance> balance()
{
    std::vector<std::pair<const void*, Held>> records;
    held.forEach([&](const void* handle, const Held& h) { records.emplace_back(handle, h); });
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Imbalance> out;
    for (const auto& [handle, h] : records)
        out.push_back({handle, h.isString, what(handle, h), h.count, origin(h)});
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
