// The plugin's balance of references on host objects and strings, and the counters of Cocoa
// objects and string data the host holds.
#include "internal.h"

#include <map>

namespace hostrt {
namespace {

struct Held
{
    bool isString = false;
    std::string what;
    long count = 0;
    std::string origin;
};

std::map<const void*, Held>& held()
{
    static std::map<const void*, Held> h;
    return h;
}

std::string describe(const void* handle, bool isString)
{
    if (isString) {
        if (!isLiveString(handle)) return "string";
        return "string \"" + stringBytes(static_cast<const String*>(handle)) + "\"";
    }
    if (!isLive(handle)) return "object";
    return className(static_cast<const Object*>(handle)) + " object";
}

void record(const void* handle, bool isString, const char* entry, long delta)
{
    if (!handle) return;
    Held& h = held()[handle];
    if (h.what.empty()) {
        h.isString = isString;
        h.what = describe(handle, isString);
    }
    h.count += delta;
    if (delta > 0 && h.origin.find(entry) == std::string::npos)
        h.origin += (h.origin.empty() ? "" : ", ") + std::string(entry);
    if (h.count == 0) held().erase(handle);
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
    held().clear();
}

std::vector<Imbalance> balance()
{
    std::vector<Imbalance> out;
    for (auto& [handle, h] : held())
        out.push_back(
            {handle, h.isString, h.what, h.count, h.origin.empty() ? "(none)" : h.origin});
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
