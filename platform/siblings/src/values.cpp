// The NSValue class methods for the time value classes, and QOBREALobjectWrapper, the Cocoa
// object that stands for any other host object.
#include "members.h"

namespace siblings {
namespace {

// An NSValue of the structure at the start of the host object's instance data.
template <const char* const* Encoding>
id valueOfStructure(Class, SEL, HostObject* object)
{
    if (!object) return nil;
    const void* bytes = reinterpret_cast<const char*>(object) + kDataOffset;
    return send<id>("NSValue"_cls, "valueWithBytes:objCType:"_sel, bytes, *Encoding);
}

// Holds one lock on its host object until it is deallocated, when the host could give one.
struct ObjectWrapper : objc_object
{
    HostObject* host = nullptr;
    bool locked = false;  // only a lock taken is given back
    ~ObjectWrapper()
    {
        if (locked) unlockObject(host);
    }
};

id wrap(Class cls, SEL, HostObject* object)
{
    if (!object) return nil;
    auto* wrapper = objc::create<ObjectWrapper>(cls);
    wrapper->locked = lockObject(object);
    wrapper->host = object;
    return send<id>(wrapper, "autorelease"_sel);
}

HostObject* hostObject(ObjectWrapper* self, SEL)
{
    return self->host;
}

}  // namespace

void addValueMethods()
{
    Class cls = "NSValue"_cls;
    objc::addClassMethod<&valueOfStructure<&kQTTimeEncoding>>(cls, "valueWithQTTimeQOB:");
    objc::addClassMethod<&valueOfStructure<&kQTTimeRangeEncoding>>(cls, "valueWithQTTimeRangeQOB:");
    objc::addClassMethod<&valueOfStructure<&kCMTimeMappingEncoding>>(cls,
                                                                     "valueWithCMTimeMappingQOB:");
    objc::addClassMethod<&valueOfStructure<&kCMTimeRangeEncoding>>(cls, "valueWithCMTimeRangeQOB:");
    objc::addClassMethod<&valueOfStructure<&kCMTimeEncoding>>(cls, "valueWithCMTimeQOB:");
}

void defineObjectWrapperClass()
{
    if (objc_getClass("QOBREALobjectWrapper")) return;
    Class cls = objc::defineClass<ObjectWrapper>("QOBREALobjectWrapper", "NSObject"_cls);
    objc::addClassMethod<&wrap>(cls, "wrap:");
    objc::addMethod<&hostObject>(cls, "hostObject");
}

}  // namespace siblings
