// Raising objects as Cocoa exceptions, and the runtime's own errors.
#include "internal.h"

namespace objc {
namespace {

ExceptionFactory gFactory = nullptr;

// The object raised for runtime errors while no factory is installed.
struct RuntimeException : objc_object
{
    std::string name;
    std::string reason;
};

Class runtimeExceptionClass()
{
    // Defined once, on first use; rootClass() builds the root class first if needed.
    static Class cls = defineClass<RuntimeException>("OBJCRuntimeException", detail::rootClass());
    return cls;
}

RuntimeException* asRuntimeException(id obj)
{
    // This class test is what makes the downcast below valid; nil and objects of other classes
    // give null.
    if (!obj || !detail::isSubclass(obj->isa, runtimeExceptionClass())) return nullptr;
    return static_cast<RuntimeException*>(obj);
}

// The caller owns one reference to the result and releases it, so an installed factory must return
// an object whose reference it gives up.
id makeException(const char* name, const char* reason)
{
    if (gFactory) return gFactory(name, reason);
    auto* e = create<RuntimeException>(runtimeExceptionClass());
    e->name = name;
    e->reason = reason;
    return e;
}

std::string methodName(id self, SEL op)
{
    // A metaclass carries its class's name, so bar sent to class Foo reads "+[Foo bar]", and to an
    // instance "-[Foo bar]".
    bool classSide = class_isMetaClass(self->isa);
    return std::string(classSide ? "+[" : "-[") + object_getClassName(self) + " " +
           sel_getName(op) + "]";
}

}  // namespace

void setExceptionFactory(ExceptionFactory factory)
{
    gFactory = factory;
}

std::string runtimeExceptionName(id exception)
{
    RuntimeException* e = asRuntimeException(exception);
    return e ? e->name : std::string();
}

std::string runtimeExceptionReason(id exception)
{
    RuntimeException* e = asRuntimeException(exception);
    return e ? e->reason : std::string();
}

void unrecognizedSelector(id self, SEL op)
{
    bool classSide = class_isMetaClass(self->isa);
    char address[24];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(self));
    std::string reason = methodName(self, op) + ": unrecognized selector sent to " +
                         (classSide ? "class " : "instance ") + address;
    id e = makeException("NSInvalidArgumentException", reason.c_str());
    // The Exception has to retain e before the release below: a count of 1 goes to 2 and back to
    // 1. Released first, e would reach zero and be deallocated before the throw.
    Exception raised(e);
    detail::rawRelease(e);  // the travelling Exception holds the only reference
    throw raised;
}

SignatureMismatch::~SignatureMismatch() = default;

void signatureMismatch(id self, SEL op, const char* sent, const objc_method* method)
{
    throw SignatureMismatch("signature mismatch sending " + methodName(self, op) + ": sent \"" +
                            sent + "\", method takes \"" + method->types + "\"");
}

Exception::Exception(id object) : object_(object)
{
    detail::rawRetain(object_);
}

// Each copy takes a reference of its own, because each copy's destructor drops one.
Exception::Exception(const Exception& other) : object_(other.object_)
{
    detail::rawRetain(object_);
}

Exception::~Exception()
{
    detail::rawRelease(object_);
}

bool Exception::isNSException() const
{
    // Looked up on every call, since NSException may be registered later; until then the answer is
    // false.
    Class ns = objc_getClass("NSException");
    return ns && object_ && detail::isSubclass(object_->isa, ns);
}

}  // namespace objc

extern "C" void objc_exception_throw(id exception)
{
    throw objc::Exception(exception);
}
