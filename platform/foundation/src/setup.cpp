// Loading Foundation: registers its classes on the runtime, installs the runtime's exception
// factory and makes the process-wide constants. Everything here runs once, when the library is
// loaded, in the order of this file.
#include "internal.h"

#include <objc/testing.h>

namespace foundation {

id immortal(id object)
{
    return objc::makeImmortal(object);
}

Class classNamed(const char* name)
{
    Class cls = objc_getClass(name);
    if (!cls) {
        std::fprintf(stderr, "Foundation: class %s is missing\n", name);
        std::abort();
    }
    return cls;
}

bool isKind(id object, Class cls)
{
    if (!object) return false;
    for (Class c = object_getClass(object); c; c = class_getSuperclass(c))
        if (c == cls) return true;
    return false;
}

id retainedSelf(id self, SEL, void*)
{
    return objc_retain(self);
}

std::string methodLabel(id self, SEL op)
{
    bool classSide = class_isMetaClass(object_getClass(self));
    return std::string(classSide ? "+[" : "-[") + object_getClassName(self) + " " +
           sel_getName(op) + "]";
}

void raise(NSString* name, const std::string& reason)
{
    id e = objc::send<id>(classNamed("NSException"), "exceptionWithName:reason:userInfo:"_sel, name,
                          NSStr(reason), static_cast<NSDictionary*>(nullptr));
    objc_exception_throw(e);
}

void raiseInvalidArgument(const std::string& reason)
{
    raise(NSInvalidArgumentException, reason);
}

id checkedObject(const void* cf, Class cls, const char* function, const char* kind)
{
    id o = static_cast<id>(const_cast<void*>(cf));
    if (!o || !isKind(o, cls))
        raiseInvalidArgument(std::string("*** ") + function + "() called with " +
                             (o ? std::string("an object that is not ") + kind : "NULL"));
    return o;
}

namespace {

// The runtime raises NSInvalidArgumentException for unrecognized selectors through this.
id makeRuntimeException(const char* name, const char* reason)
{
    id e = objc::send<id>(classNamed("NSException"), "alloc"_sel);
    return objc::send<id>(e, "initWithName:reason:userInfo:"_sel, NSStr(name), NSStr(reason),
                          static_cast<NSDictionary*>(nullptr));
}

bool install()
{
    installDescriptions();
    installStrings();
    installNumbers();
    installValues();
    installCollections();
    installDates();
    installExceptions();
    installURLs();

    // Type IDs in a fixed order; unregistered classes answer NSObject's.
    _CFRuntimeRegisterClassName("NSObject");
    CFStringGetTypeID();
    CFNumberGetTypeID();
    CFBooleanGetTypeID();
    CFArrayGetTypeID();
    CFDictionaryGetTypeID();
    CFDataGetTypeID();
    CFDateGetTypeID();
    CFURLGetTypeID();

    objc::setExceptionFactory(&makeRuntimeException);
    objc::setObjectDescriber(&traceText);
    return true;
}

const bool gInstalled = install();

}  // namespace
}  // namespace foundation

// Constants, made after the classes above (same file, so in this order).
NSString* const NSGenericException = NSConstStr("NSGenericException");
NSString* const NSRangeException = NSConstStr("NSRangeException");
NSString* const NSInvalidArgumentException = NSConstStr("NSInvalidArgumentException");
NSString* const NSInternalInconsistencyException = NSConstStr("NSInternalInconsistencyException");
NSString* const NSMallocException = NSConstStr("NSMallocException");

const NSPoint NSZeroPoint = {0, 0};
const NSSize NSZeroSize = {0, 0};
const NSRect NSZeroRect = {{0, 0}, {0, 0}};

const CFBooleanRef kCFBooleanTrue = foundation::booleanObject(true);
const CFBooleanRef kCFBooleanFalse = foundation::booleanObject(false);
const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
