// The class methods the sibling plugin adds to NSException: the instances dictionary, the
// one-time preparation, and the host exception object that stands for an NSException.
#include <Foundation/Foundation.h>

#include <cstring>

#include "plugin.h"
#include "siblings/types.h"

using namespace objc::literals;
using objc::send;

namespace siblings {
namespace {

using HostStringRef = void*;

// Kept for the life of the process, as the family's dictionary of live wrappers is.
id instancesDictionary(Class, SEL)
{
    static id dictionary = [] {
        return objc::makeImmortal(send<id>("NSMutableDictionary"_cls, "new"_sel));
    }();
    return dictionary;
}

bool prepared = false;

void prepare(Class, SEL)
{
    prepared = true;
}

// A host exception of class NSExceptionQOB whose "Message" is the reason; the caller receives
// the one lock that "PluginNewInstance" gives. Nil when the object cannot be made.
HostObject* newHostException(Class, SEL, id exception)
{
    auto* object = callEntry<HostObject*(const char*)>("PluginNewInstance", kExceptionClass);
    if (!object) return nullptr;
    *reinterpret_cast<id*>(reinterpret_cast<char*>(object) + kDataOffset) = objc_retain(exception);

    const char* reason = send<const char*>(send<id>(exception, "reason"_sel), "UTF8String"_sel);
    HostStringRef message = nullptr;
    if (reason && *reason) {
        message = callEntry<HostStringRef(const char*, int32_t)>(
            "REALBuildString", reason, static_cast<int32_t>(std::strlen(reason)));
        if (message)
            callEntry<void(HostStringRef, uint32_t)>("REALSetStringEncoding", message,
                                                     kCFStringEncodingUTF8);
    }
    callEntry<unsigned char(HostObject*, const char*, HostStringRef)>("REALSetPropValueString",
                                                                      object, "Message", message);
    callEntry<unsigned char(HostObject*, const char*, int32_t)>("REALSetPropValueInt", object,
                                                                "ErrorNumber", 0);
    if (message) callEntry<void(HostStringRef)>("REALUnlockString", message);
    return object;
}

}  // namespace

void addExceptionMethods()
{
    Class cls = "NSException"_cls;
    objc::addClassMethod<&instancesDictionary>(cls, "GetInstancesDictionaryQOB");
    objc::addClassMethod<&prepare>(cls, "PrepareNSExceptionQOB");
    objc::addClassMethod<&newHostException>(cls, "NewNSExceptionQOB:");
}

}  // namespace siblings
