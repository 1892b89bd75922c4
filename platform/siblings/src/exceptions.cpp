// Host exceptions: the one routine that raises them for every sibling method, the translation
// of Cocoa exceptions, and the class methods the sibling plugin adds to NSException (the
// instances dictionary, the one-time preparation, and the host exception object that stands
// for an NSException).
#include "members.h"

namespace siblings {

namespace {

// Sets the "Message" (nil for no text) and the "ErrorNumber" 0 of a new host exception.
void describe(HostObject* object, const char* message)
{
    HostString* text = message && *message ? newHostString(message) : nullptr;
    callEntry<unsigned char(HostObject*, const char*, HostString*)>("REALSetPropValueString",
                                                                    object, "Message", text);
    callEntry<unsigned char(HostObject*, const char*, int32_t)>("REALSetPropValueInt", object,
                                                                "ErrorNumber", 0);
    unlockString(text);
}

void raiseObject(HostObject* exception)
{
    if (!exception) return;
    callEntry<void(HostObject*)>("RuntimeRaiseException", exception);
    unlockObject(exception);
}

}  // namespace

HostObject* newHostException(const char* className, const char* message)
{
    HostObject* object = newSibling(className);
    if (!object) object = newSibling(kRuntime);
    if (object) describe(object, message);
    return object;
}

void raiseHost(const char* className, const std::string& message)
{
    raiseObject(newHostException(className, message.c_str()));
}

namespace {

// Kept for the life of the process, as the family's dictionary of live wrappers is.
id instancesDictionary(Class, SEL)
{
    static id dictionary = [] {
        id d = send<id>("NSMutableDictionary"_cls, "new"_sel);
        d->retainCount_ = objc_object::kImmortal;
        return d;
    }();
    return dictionary;
}

bool prepared = false;

void prepare(Class, SEL)
{
    prepared = true;
}

// A host exception of class NSExceptionQOB whose "Message" is the reason and which holds the
// NSException; the caller receives the one lock that "PluginNewInstance" gives. Nil when the
// object cannot be made.
HostObject* newNSExceptionQOB(Class, SEL, id exception)
{
    HostObject* object = newSibling(kExceptionClass);
    if (!object) return nullptr;
    holdRetained(object, objc_retain(exception));
    describe(object, send<const char*>(send<id>(exception, "reason"_sel), "UTF8String"_sel));
    return object;
}

}  // namespace

void raiseCocoa(const objc::Exception& e)
{
    if (e.isNSException()) {
        raiseObject(newNSExceptionQOB(nullptr, nullptr, e.object()));
        return;
    }
    raiseHost(kRuntime,
              std::string("Cocoa raised an object of class ") + object_getClassName(e.object()));
}

void addExceptionMethods()
{
    Class cls = "NSException"_cls;
    objc::addClassMethod<&instancesDictionary>(cls, "GetInstancesDictionaryQOB");
    objc::addClassMethod<&prepare>(cls, "PrepareNSExceptionQOB");
    objc::addClassMethod<&newNSExceptionQOB>(cls, "NewNSExceptionQOB:");
}

}  // namespace siblings
