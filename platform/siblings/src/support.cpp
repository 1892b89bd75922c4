// What the sibling methods share: host strings read and made through the host's entries, new
// sibling objects, class tests, and the target and argument tests that open every handler.
#include <CoreFoundation/CoreFoundation.h>

#include <cstring>

#include "members.h"

namespace siblings {

namespace {

// The record "PluginGetStringData" fills and "PluginDisposeStringData" gives back.
struct StringData
{
    const char* data;
    uint32_t length;
    uint32_t encoding;
    uint32_t hostWords[2];
};
static_assert(sizeof(StringData) == 20);

// "NSColorQOB" -> "NSColor": the Cocoa class a wrapper class stands for.
std::string cocoaName(const char* hostClass)
{
    std::string name = hostClass;
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "QOB") == 0)
        name.resize(name.size() - 3);
    return name;
}

}  // namespace

bool utf8Of(HostString* s, std::string& out)
{
    out.clear();
    if (!s) return true;
    StringData data{};
    if (callEntry<bool(HostString*, uint32_t, StringData*)>("PluginGetStringData", s,
                                                            kCFStringEncodingUTF8, &data)) {
        out.assign(data.data, data.length);
        callEntry<void(StringData*)>("PluginDisposeStringData", &data);
        return true;
    }
    // A host that cannot hand out the bytes may still have a ready Core Foundation string.
    auto cf = callEntry<CFStringRef(HostString*, unsigned char)>("REALGetStringCFString", s, 0);
    if (!cf) return false;
    out = toStdString(cf);
    CFRelease(cf);
    return true;
}

NSString* nsStringOf(HostString* s)
{
    std::string utf8;
    if (!utf8Of(s, utf8)) return nil;
    return NSStr(utf8);
}

HostString* newHostString(NSString* s)
{
    if (!s) return nullptr;
    const char* utf8 = send<const char*>(s, "UTF8String"_sel);
    if (!utf8) return nullptr;
    auto* made = callEntry<HostString*(const char*, int32_t)>(
        "REALBuildString", utf8, static_cast<int32_t>(std::strlen(utf8)));
    if (made)
        callEntry<void(HostString*, uint32_t)>("REALSetStringEncoding", made,
                                               kCFStringEncodingUTF8);
    return made;
}

HostObject* newSibling(const char* className)
{
    return callEntry<HostObject*(const char*)>("PluginNewInstance", className);
}

HostObject* newWrapper(const char* className, id object)
{
    if (!object) return nullptr;
    HostObject* wrapper = newSibling(className);
    if (wrapper) holdRetained(wrapper, objc_retain(object));
    return wrapper;
}

bool isInstanceOf(HostObject* o, const char* className)
{
    if (!o) return false;
    void* cls = callEntry<void*(const char*)>("pluginObjectType", className);
    return cls && callEntry<bool(HostObject*, void*)>("RuntimeObjectIsa", o, cls);
}

id target(HostObject* self, const char* hostClass)
{
    id object = wrappedObject(self);
    if (!object)
        raiseHost(kNilObject,
                  "This " + std::string(hostClass) + " holds no " + cocoaName(hostClass));
    return object;
}

id wrappedArgument(HostObject* argument, const char* parameter)
{
    id object = wrappedObject(argument);
    if (!object) raiseHost(kNilObject, std::string(parameter) + " is nil");
    return object;
}

bool checkSize(double width, double height, const char* what)
{
    if (width >= 0 && height >= 0) return true;  // false for NaN too
    raiseHost(kInvalidArgument, std::string(what) + " cannot have a negative size");
    return false;
}

}  // namespace siblings
