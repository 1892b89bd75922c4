// NSException and NSAutoreleasePool. Raising an exception throws it through the runtime as a
// Cocoa exception object (objc::Exception); pools are the runtime's autorelease pools.
#include "internal.h"

namespace foundation {
namespace {

using objc::send;

// Sends alloc to self, so a subclass gets an instance of its own class. The caller receives an
// autoreleased object and must retain it to keep it.
id exceptionWithName(Class self, SEL, NSString* name, NSString* reason, NSDictionary* userInfo)
{
    id e = send<id>(self, "alloc"_sel);
    e = send<id>(e, "initWithName:reason:userInfo:"_sel, name, reason, userInfo);
    return objc_autorelease(e);
}

// Name and reason are copied so that a mutable string changed later can't alter the exception.
// userInfo is only retained, so changes to a mutable dictionary do show. The old members are not
// released, so this must run once, on a new object.
id initWithName(ExceptionObject* self, SEL, NSString* name, NSString* reason,
                NSDictionary* userInfo)
{
    self->name = static_cast<NSString*>(send<id>(name, "copy"_sel));
    self->reason = static_cast<NSString*>(send<id>(reason, "copy"_sel));
    self->userInfo = static_cast<NSDictionary*>(objc_retain(userInfo));
    return self;
}

// Doesn't return: control goes to the nearest matching handler.
void raiseException(ExceptionObject* self, SEL)
{
    objc_exception_throw(self);
}

id exceptionName(ExceptionObject* self, SEL)
{
    return self->name;
}
id exceptionReason(ExceptionObject* self, SEL)
{
    return self->reason;
}
id exceptionUserInfo(ExceptionObject* self, SEL)
{
    return self->userInfo;
}
// Falls back to the name when there is no reason.
id exceptionDescription(ExceptionObject* self, SEL)
{
    return self->reason ? static_cast<id>(self->reason) : static_cast<id>(self->name);
}

// ---------------------------------------------------------------------------------------------
// NSAutoreleasePool: init opens a pool, drain and release close it and free the pool object.

id poolInit(PoolObject* self, SEL)
{
    self->token = objc_autoreleasePoolPush();
    return self;
}

// The token is cleared once popped, so the same pool is never popped twice. The object's own
// release must go to NSObject's method: a plain release would come back here, since this function
// is also installed as release.
void poolDrain(PoolObject* self, SEL)
{
    if (self->token) objc_autoreleasePoolPop(self->token);
    self->token = nullptr;
    objc::sendSuper<void>(classNamed("NSObject"), self, "release"_sel);
}

// Has no return statement because raiseInvalidArgument never returns.
id poolRetain(PoolObject* self, SEL op)
{
    raiseInvalidArgument("*** " + methodLabel(self, op) + ": Cannot retain an autorelease pool");
}

id poolAutorelease(PoolObject* self, SEL op)
{
    raiseInvalidArgument("*** " + methodLabel(self, op) +
                         ": Cannot autorelease an autorelease pool");
}

}  // namespace

// Balances the two copies and the retain made by initWithName.
ExceptionObject::~ExceptionObject()
{
    objc_release(name);
    objc_release(reason);
    objc_release(userInfo);
}

void installExceptions()
{
    Class root = classNamed("NSObject");
    Class exc = objc_allocateClassPair(root, "NSException", 0);
    // The instance type is set between allocating and registering the class; the methods are added
    // afterwards.
    objc::setInstanceType<ExceptionObject>(exc);
    objc_registerClassPair(exc);
    objc::addClassMethod<&exceptionWithName>(exc, "exceptionWithName:reason:userInfo:");
    objc::addMethod<&initWithName>(exc, "initWithName:reason:userInfo:");
    objc::addMethod<&raiseException>(exc, "raise");
    objc::addMethod<&exceptionName>(exc, "name");
    objc::addMethod<&exceptionReason>(exc, "reason");
    objc::addMethod<&exceptionUserInfo>(exc, "userInfo");
    objc::addMethod<&exceptionDescription>(exc, "description");

    Class pool = objc_allocateClassPair(root, "NSAutoreleasePool", 0);
    objc::setInstanceType<PoolObject>(pool);
    objc_registerClassPair(pool);
    objc::addMethod<&poolInit>(pool, "init");
    objc::addMethod<&poolDrain>(pool, "drain");
    objc::addMethod<&poolDrain>(pool, "release");
    objc::addMethod<&poolRetain>(pool, "retain");
    objc::addMethod<&poolAutorelease>(pool, "autorelease");
}

}  // namespace foundation

void NSRaise(NSString* name, const std::string& reason)
{
    foundation::raise(name, reason);
}
