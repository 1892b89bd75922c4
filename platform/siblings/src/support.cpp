// What the sibling methods share: host strings read and made through the host's entries, new
// sibling objects, class tests, and the target and argument tests that open every handler.
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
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

// The characters of a host string as UTF-8 ("" for a nil string); false when the host cannot
// hand them out.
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

}  // namespace

NSString* nsStringOf(HostString* s)
{
    std::string utf8;
    if (!utf8Of(s, utf8)) return nil;
    return NSStr(utf8);
}

HostString* newHostString(NSString* s)
{
    return s ? newHostString(send<const char*>(s, "UTF8String"_sel)) : nullptr;
}

HostString* newHostString(const char* utf8)
{
    if (!utf8) return nullptr;
    auto* made = callEntry<HostString*(const char*, int32_t)>(
        "REALBuildString", utf8, static_cast<int32_t>(std::strlen(utf8)));
    if (made)
        callEntry<void(HostString*, uint32_t)>("REALSetStringEncoding", made,
                                               kCFStringEncodingUTF8);
    return made;
}

int32_t varType(HostObject* value)
{
    using VarType = int32_t (*)(HostObject*);
    auto f = reinterpret_cast<VarType>(callEntry<void*(const char*, const char*)>(
        "REALLoadGlobalMethod", static_cast<const char*>(nullptr),
        "VarType(value As Variant) As Int32"));
    return f ? f(value) : kTypeNil;
}

namespace {

// Element i of the array, read through the host's getter for its kind or else from the element
// storage the word at byte 8 of the array object points to.
template <class T>
double element(HostObject* array, void* getter, int32_t i)
{
    if (getter) return double(reinterpret_cast<T (*)(HostObject*, int32_t)>(getter)(array, i));
    const T* storage;
    std::memcpy(&storage, reinterpret_cast<const char*>(array) + 8, sizeof storage);
    return double(storage[i]);
}

}  // namespace

bool numbersOf(HostObject* array, std::vector<double>& out)
{
    out.clear();
    int32_t type = varType(array);
    if (type != kTypeArray + kTypeInteger && type != kTypeArray + kTypeSingle &&
        type != kTypeArray + kTypeDouble)
        return false;
    int32_t last = callEntry<int32_t(HostObject*)>("RuntimeUBound", array);
    void* getter = callEntry<void*(HostObject*)>("RuntimeArrayDirectGetGetProc", array);
    void* storage;
    std::memcpy(&storage, reinterpret_cast<const char*>(array) + 8, sizeof storage);
    if (!getter && !storage && last >= 0) return false;
    for (int32_t i = 0; i <= last; ++i)
        out.push_back(type == kTypeArray + kTypeDouble   ? element<double>(array, getter, i)
                      : type == kTypeArray + kTypeSingle ? element<float>(array, getter, i)
                                                         : element<int32_t>(array, getter, i));
    return true;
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

NSString* stringArgument(HostString* argument, const char* parameter)
{
    NSString* s = nsStringOf(argument);
    if (!s)
        raiseHost(kInvalidArgument,
                  "the host cannot hand out the characters of " + std::string(parameter));
    return s;
}

bool checkSize(double width, double height, const char* what, double limit)
{
    if (!(width >= 0 && height >= 0)) {  // NaN too
        raiseHost(kInvalidArgument, std::string(what) + " cannot have a negative size");
        return false;
    }
    if (width <= limit && height <= limit) return true;
    char text[32];
    std::snprintf(text, sizeof text, "%g", limit);
    raiseHost(kInvalidArgument, std::string(what) + " cannot be wider or higher than " + text);
    return false;
}

}  // namespace siblings
