// The built-in exception classes: "RuntimeException" with its "Message" and "ErrorNumber", and
// its subclasses: those the plugins raise ("NilObjectException", "IllegalCastException",
// "OutOfBoundsException", "InvalidArgumentException", "UnsupportedOperationException",
// "IOException") and the host's own run-time errors that host programs meet.
#include "internal.h"

namespace hostrt {
namespace {

// Gives the exception classes one shared kind of state, a message string and a number, and
// registers them when the static Classes object is constructed. The constructor and both
// properties are set on the base class alone, and the other classes name it as their parent. The
// state owns one reference on its message, which the setter swaps and the destructor gives back.
struct ExceptionState final : StateOfKind<ExceptionState>
{
    String* message = nullptr;  // the host holds a reference
    int32_t errorNumber = 0;
    ~ExceptionState() override { unlockString(message); }
};

void construct(Object* obj)
{
    // A missing state and one of another kind are both replaced. An ExceptionState already in
    // place stays, with its message and number.
    if (!stateOf<ExceptionState>(obj)) {
        delete obj->state;
        obj->state = new ExceptionState;
    }
}

bool getMessage(Object* obj, PropValue& out)
{
    auto* st = stateOf<ExceptionState>(obj);
    if (!st) return false;
    out = stringValue(st->message);
    return true;
}

bool setMessage(Object* obj, const PropValue& v)
{
    auto* st = stateOf<ExceptionState>(obj);
    if (!st || v.kind != PropValue::Kind::String) return false;
    // Locked before the old string is unlocked: if both are the same string, the reverse order
    // could drop its last reference.
    lockString(v.s);
    unlockString(st->message);
    st->message = v.s;
    return true;
}

bool getErrorNumber(Object* obj, PropValue& out)
{
    auto* st = stateOf<ExceptionState>(obj);
    if (!st) return false;
    out = intValue(st->errorNumber);
    return true;
}

bool setErrorNumber(Object* obj, const PropValue& v)
{
    auto* st = stateOf<ExceptionState>(obj);
    if (!st || v.kind == PropValue::Kind::String || v.kind == PropValue::Kind::Object) return false;
    // A Single or Double is read from v.d and loses its fraction: 3.9 is stored as 3, -2.7 as -2.
    st->errorNumber = static_cast<int32_t>(
        v.kind == PropValue::Kind::Single || v.kind == PropValue::Kind::Double ? v.d : v.i);
    return true;
}

struct Classes
{
    Classes()
    {
        ClassInfo* base = builtInClass("RuntimeException");
        base->constructor = &construct;
        addProperty(base, "Message", "String", &getMessage, &setMessage);
        addProperty(base, "ErrorNumber", "Integer", &getErrorNumber, &setErrorNumber);
        builtInClass("NilObjectException", "RuntimeException");
        builtInClass("IllegalCastException", "RuntimeException");
        builtInClass("OutOfBoundsException", "RuntimeException");
        builtInClass("InvalidArgumentException", "RuntimeException");
        builtInClass("UnsupportedOperationException", "RuntimeException");
        builtInClass("IOException", "RuntimeException");
        for (const char* name :
             {"TypeMismatchException", "StackOverflowException", "DivisionByZeroException",
              "KeyNotFoundException", "OutOfMemoryException"})
            builtInClass(name, "RuntimeException");
    }
} const classes;

}  // namespace
}  // namespace hostrt
