// NSNumber, which remembers the C type it was made from, and the Core Foundation number and
// boolean calls. numberWithBool: answers one of two immortal objects of the boolean subclass,
// which are also kCFBooleanTrue and kCFBooleanFalse.
#include <cmath>
#include <cstring>
#include <limits>

#include "internal.h"

namespace foundation {
namespace {

using objc::send;

Class numberClass()
{
    return "NSNumber"_cls;
}

// Tells which field holds the value: real for these two kinds, integer for the others. The makers
// set only that one, so check this before reading either.
bool isFloating(const NumberObject* n)
{
    return n->kind == NumberKind::Float || n->kind == NumberKind::Double;
}

// A new number of an integer kind, owned by the caller.
NumberObject* makeInteger(NumberKind kind, int64_t v)
{
    auto* n = objc::create<NumberObject>(numberClass());
    n->kind = kind;
    n->integer = v;
    return n;
}

// As makeInteger, for Float and Double. A float widens to double exactly; the kind is what later
// limits the digits printed.
NumberObject* makeReal(NumberKind kind, double v)
{
    auto* n = objc::create<NumberObject>(numberClass());
    n->kind = kind;
    n->real = v;
    return n;
}

id autoreleasedInteger(NumberKind kind, int64_t v)
{
    return objc_autorelease(makeInteger(kind, v));
}

// Answers null for an object of another class, which lets callers take any id and test the result.
NumberObject* asNumber(id o)
{
    return isKind(o, numberClass()) ? static_cast<NumberObject*>(o) : nullptr;
}

// An integer beyond 2^53 may be rounded here, so code that needs exact integers reads the field
// itself.
double asDouble(const NumberObject* n)
{
    return isFloating(n) ? n->real : double(n->integer);
}

// A real converted to a signed integer type: truncated, as C casts do, and saturated (NaN gives 0)
// where a cast would be undefined.
template <class T>
T truncated(double r)
{
    constexpr double low = double(std::numeric_limits<T>::min());  // -2^(bits-1), exact
    // NaN must be caught first: it fails both comparisons below and would reach the cast.
    if (std::isnan(r)) return 0;
    // The bounds leave room for values that truncate into range. For int8_t, -128.5 is above -129
    // and casts to -128, while 128.0 and more give 127.
    if (r <= low - 1.0) return std::numeric_limits<T>::min();
    if (r >= -low) return std::numeric_limits<T>::max();
    return T(r);
}

int64_t asInteger(const NumberObject* n)
{
    return isFloating(n) ? truncated<int64_t>(n->real) : n->integer;
}

id numberWithBool(Class, SEL, BOOL v)
{
    // Any nonzero BOOL gives the same true object, so booleans made here can be compared by
    // pointer.
    return booleanObject(v != 0);
}
id numberWithChar(Class, SEL, char v)
{
    return autoreleasedInteger(NumberKind::Char, v);
}
id numberWithShort(Class, SEL, short v)
{
    return autoreleasedInteger(NumberKind::Short, v);
}
id numberWithInt(Class, SEL, int v)
{
    return autoreleasedInteger(NumberKind::Int, v);
}
id numberWithLong(Class, SEL, long v)
{
    return autoreleasedInteger(NumberKind::Long, v);
}
id numberWithLongLong(Class, SEL, long long v)
{
    return autoreleasedInteger(NumberKind::LongLong, v);
}
id numberWithUnsignedInt(Class, SEL, unsigned v)
{
    // The 64-bit field holds every unsigned value as a positive number, so 4294967295 does not
    // turn into -1.
    return autoreleasedInteger(NumberKind::UnsignedInt, v);
}
id numberWithInteger(Class, SEL, NSInteger v)
{
    // Recorded as Int, so objCType answers "i" just as for numberWithInt:.
    return autoreleasedInteger(NumberKind::Int, v);
}
id numberWithFloat(Class, SEL, float v)
{
    return objc_autorelease(makeReal(NumberKind::Float, v));
}
id numberWithDouble(Class, SEL, double v)
{
    return objc_autorelease(makeReal(NumberKind::Double, v));
}

const char* objCType(NumberObject* self, SEL)
{
    switch (self->kind) {
        // A boolean reports the same type as a char; only its kind and its class tell the two
        // apart.
        case NumberKind::Bool:
        case NumberKind::Char:
            return "c";
        case NumberKind::Short:
            return "s";
        case NumberKind::Int:
            return "i";
        case NumberKind::Long:
            return "l";
        case NumberKind::LongLong:
            return "q";
        case NumberKind::UnsignedInt:
            return "I";
        case NumberKind::Float:
            return "f";
        case NumberKind::Double:
            return "d";
    }
    return "i";
}

BOOL boolValue(NumberObject* self, SEL)
{
    // Tests the whole value and does not narrow it first: 256 is YES although its charValue is 0,
    // and 0.5 is YES although its intValue is 0.
    return (isFloating(self) ? self->real != 0 : self->integer != 0) ? YES : NO;
}
char charValue(NumberObject* self, SEL)
{
    // Reals are truncated to 64 bits first, then the low bits are kept: 300 gives 44 where char
    // has 8 bits. The other narrow integer getters work the same way.
    return char(asInteger(self));
}
short shortValue(NumberObject* self, SEL)
{
    return short(asInteger(self));
}
int intValue(NumberObject* self, SEL)
{
    return int(asInteger(self));
}
long longValue(NumberObject* self, SEL)
{
    return long(asInteger(self));
}
long long longLongValue(NumberObject* self, SEL)
{
    return asInteger(self);
}
unsigned unsignedIntValue(NumberObject* self, SEL)
{
    // A negative value wraps round: -1 gives 4294967295.
    return unsigned(asInteger(self));
}
NSInteger integerValue(NumberObject* self, SEL)
{
    return NSInteger(asInteger(self));
}
float floatValue(NumberObject* self, SEL)
{
    return float(asDouble(self));
}
double doubleValue(NumberObject* self, SEL)
{
    return asDouble(self);
}

NSInteger compareNumbers(const NumberObject* a, const NumberObject* b)
{
    // Two integers are compared as integers, since as doubles 2^53 and 2^53 + 1 would come out the
    // same.
    if (!isFloating(a) && !isFloating(b))
        return a->integer < b->integer ? -1 : a->integer > b->integer ? 1 : 0;
    double x = asDouble(a), y = asDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

BOOL isEqualToNumber(NumberObject* self, SEL, NSNumber* other)
{
    // Another kind of object is simply not equal; it raises nothing, unlike in compare.
    NumberObject* o = asNumber(other);
    return o && numbersEqual(self, o) ? YES : NO;
}

BOOL isEqual(NumberObject* self, SEL op, id other)
{
    // The cast only satisfies the parameter type. The class of other is checked in
    // isEqualToNumber.
    return isEqualToNumber(self, op, static_cast<NSNumber*>(other));
}

NSInteger compare(NumberObject* self, SEL op, NSNumber* other)
{
    NumberObject* o = asNumber(other);
    // There is no order between a number and something else, so anything asNumber turns down
    // raises.
    if (!o) raiseInvalidArgument(methodLabel(self, op) + ": nil argument");
    return compareNumbers(self, o);
}

NSUInteger hash(NumberObject* self, SEL)
{
    return numberHash(self);
}

// Seven significant digits for a float hide the error of widening it: 0.1f is held as about
// 0.10000000149 and prints as 0.1. A double gets sixteen. Booleans take the default case and print
// as 1 or 0.
std::string text(const NumberObject* n)
{
    char b[64];
    switch (n->kind) {
        case NumberKind::Float:
            std::snprintf(b, sizeof b, "%0.7g", n->real);
            break;
        case NumberKind::Double:
            std::snprintf(b, sizeof b, "%0.16g", n->real);
            break;
        default:
            std::snprintf(b, sizeof b, "%lld", static_cast<long long>(n->integer));
    }
    return b;
}

id description(NumberObject* self, SEL)
{
    return NSStr(text(self));
}

}  // namespace

bool numbersEqual(const NumberObject* a, const NumberObject* b)
{
    // One real operand is enough to compare both as doubles, so the integer 1 equals 1.0.
    if (isFloating(a) || isFloating(b)) {
        double x = asDouble(a), y = asDouble(b);
        // NaN counts as equal to NaN, against the rule of ==, so that a number holding it equals
        // itself.
        if (std::isnan(x) && std::isnan(y)) return true;
        return x == y;
    }
    return a->integer == b->integer;
}

// Equal numbers hash alike whatever their kind: integral values hash as integers.
NSUInteger numberHash(const NumberObject* n)
{
    double d = asDouble(n);
    uint64_t bits;
    // The limit of 9.2e18 lies just under 2^63, so the conversion to int64_t stays in range.
    // Negative zero takes this branch too and hashes as 0, which it equals.
    if (!isFloating(n) || (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)) {
        bits = uint64_t(asInteger(n));
    } else {
        // Fractions, infinities, NaN and very large reals have no integer to share a hash with, so
        // the bits of the double are used.
        std::memcpy(&bits, &d, sizeof bits);
    }
    // Folding the upper half into the lower lets both count even when NSUInteger has 32 bits; the
    // multiplication then spreads neighbouring values apart.
    return NSUInteger(bits ^ (bits >> 32)) * 2654435761u;
}

// Both objects are made together on the first call, and the static makes that happen once even
// with several threads. installNumbers must have run before, because the class is looked up by
// name.
NumberObject* booleanObject(bool value)
{
    auto boolean = [](bool v) {
        auto* n = objc::create<NumberObject>(classNamed("__NSCFBoolean"));
        n->kind = NumberKind::Bool;
        n->integer = v ? 1 : 0;
        return static_cast<NumberObject*>(immortal(n));
    };
    static NumberObject* const objects[2] = {
        boolean(false),
        boolean(true),
    };
    return objects[value ? 1 : 0];
}

void installNumbers()
{
    Class num = objc_allocateClassPair(classNamed("NSObject"), "NSNumber", 0);
    objc::setInstanceType<NumberObject>(num);
    objc_registerClassPair(num);
    // The subclass adds nothing of its own. It needs its parent registered first, and it inherits
    // the methods added to NSNumber below.
    objc_registerClassPair(objc_allocateClassPair(num, "__NSCFBoolean", 0));

    objc::addClassMethod<&numberWithBool>(num, "numberWithBool:");
    objc::addClassMethod<&numberWithChar>(num, "numberWithChar:");
    objc::addClassMethod<&numberWithShort>(num, "numberWithShort:");
    objc::addClassMethod<&numberWithInt>(num, "numberWithInt:");
    objc::addClassMethod<&numberWithLong>(num, "numberWithLong:");
    objc::addClassMethod<&numberWithLongLong>(num, "numberWithLongLong:");
    objc::addClassMethod<&numberWithUnsignedInt>(num, "numberWithUnsignedInt:");
    objc::addClassMethod<&numberWithInteger>(num, "numberWithInteger:");
    objc::addClassMethod<&numberWithFloat>(num, "numberWithFloat:");
    objc::addClassMethod<&numberWithDouble>(num, "numberWithDouble:");

    // No method here changes a number once it is made, so a copy can be the same object with one
    // more reference.
    objc::addMethod<&retainedSelf>(num, "copyWithZone:");
    objc::addMethod<&objCType>(num, "objCType");
    objc::addMethod<&boolValue>(num, "boolValue");
    objc::addMethod<&charValue>(num, "charValue");
    objc::addMethod<&shortValue>(num, "shortValue");
    objc::addMethod<&intValue>(num, "intValue");
    objc::addMethod<&longValue>(num, "longValue");
    objc::addMethod<&longLongValue>(num, "longLongValue");
    objc::addMethod<&unsignedIntValue>(num, "unsignedIntValue");
    objc::addMethod<&integerValue>(num, "integerValue");
    objc::addMethod<&floatValue>(num, "floatValue");
    objc::addMethod<&doubleValue>(num, "doubleValue");
    // isEqual: and hash belong together: change what counts as equal and numberHash must follow,
    // or dictionaries and sets will miss their keys.
    objc::addMethod<&isEqual>(num, "isEqual:");
    objc::addMethod<&isEqualToNumber>(num, "isEqualToNumber:");
    objc::addMethod<&compare>(num, "compare:");
    objc::addMethod<&hash>(num, "hash");
    objc::addMethod<&description>(num, "description");
    objc::addMethod<&description>(num, "stringValue");
}

}  // namespace foundation

using namespace foundation;

namespace {

// Boolean objects pass the check as well, since their class derives from NSNumber.
NumberObject* checkedNumber(CFTypeRef cf, const char* function)
{
    return static_cast<NumberObject*>(checkedObject(cf, numberClass(), function, "a number"));
}

// Writes the value as a T and tells whether it survived. The result is written even when the
// answer is false: the integer 300 stored as int8_t leaves 44, and 2.5 stored as int32_t leaves 2.
// Floating targets answer true even if rounding occurred. memcpy is used so that out need not be
// aligned.
template <class T>
bool store(void* out, const NumberObject* n)
{
    if (isFloating(n)) {
        T v;
        if constexpr (std::is_floating_point_v<T>)
            v = T(n->real);
        else
            v = truncated<T>(n->real);
        std::memcpy(out, &v, sizeof v);
        return std::is_floating_point_v<T> ? true : double(v) == n->real;
    }
    T v = T(n->integer);
    std::memcpy(out, &v, sizeof v);
    return std::is_floating_point_v<T> ? true : int64_t(v) == n->integer;
}

}  // namespace

extern "C" {

// The caller owns the new number. valuePtr must point to a value of the C type that type names,
// because it is read at that width; an unknown type gives null.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr)
{
    if (!valuePtr) return nullptr;
    switch (type) {
        case kCFNumberSInt8Type:
        case kCFNumberCharType:
            return makeInteger(NumberKind::Char, *static_cast<const int8_t*>(valuePtr));
        case kCFNumberSInt16Type:
        case kCFNumberShortType:
            return makeInteger(NumberKind::Short, *static_cast<const int16_t*>(valuePtr));
        case kCFNumberSInt32Type:
        case kCFNumberIntType:
            return makeInteger(NumberKind::Int, *static_cast<const int32_t*>(valuePtr));
        case kCFNumberLongType:
        case kCFNumberCFIndexType:
            return makeInteger(NumberKind::Long, *static_cast<const long*>(valuePtr));
        case kCFNumberSInt64Type:
        case kCFNumberLongLongType:
            return makeInteger(NumberKind::LongLong, *static_cast<const int64_t*>(valuePtr));
        case kCFNumberFloat32Type:
        case kCFNumberFloatType:
            return makeReal(NumberKind::Float, *static_cast<const float*>(valuePtr));
        case kCFNumberFloat64Type:
        case kCFNumberDoubleType:
            return makeReal(NumberKind::Double, *static_cast<const double*>(valuePtr));
        default:
            return nullptr;
    }
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    switch (checkedNumber(number, "CFNumberGetType")->kind) {
        case NumberKind::Bool:
        case NumberKind::Char:
            return kCFNumberSInt8Type;
        case NumberKind::Short:
            return kCFNumberSInt16Type;
        case NumberKind::Int:
        case NumberKind::Long:
            return kCFNumberSInt32Type;
        // An unsigned int may exceed the signed 32-bit range, as 4000000000 does, so it reports
        // the 64-bit type.
        case NumberKind::UnsignedInt:
        case NumberKind::LongLong:
            return kCFNumberSInt64Type;
        case NumberKind::Float:
            return kCFNumberFloat32Type;
        case NumberKind::Double:
            return kCFNumberFloat64Type;
    }
    return kCFNumberSInt32Type;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr)
{
    NumberObject* n = checkedNumber(number, "CFNumberGetValue");
    // False can mean that nothing was written, as here and for an unknown type, or that store
    // wrote a value that lost something. A caller cannot tell these apart from the answer alone.
    if (!valuePtr) return false;
    switch (type) {
        case kCFNumberSInt8Type:
        case kCFNumberCharType:
            return store<int8_t>(valuePtr, n);
        case kCFNumberSInt16Type:
        case kCFNumberShortType:
            return store<int16_t>(valuePtr, n);
        case kCFNumberSInt32Type:
        case kCFNumberIntType:
        case kCFNumberLongType:
        case kCFNumberCFIndexType:
            return store<int32_t>(valuePtr, n);
        case kCFNumberSInt64Type:
        case kCFNumberLongLongType:
            return store<int64_t>(valuePtr, n);
        case kCFNumberFloat32Type:
        case kCFNumberFloatType:
            return store<float>(valuePtr, n);
        case kCFNumberFloat64Type:
        case kCFNumberDoubleType:
            return store<double>(valuePtr, n);
        default:
            return false;
    }
}

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    return checkedNumber(boolean, "CFBooleanGetValue")->integer != 0;
}

}  // extern "C"
