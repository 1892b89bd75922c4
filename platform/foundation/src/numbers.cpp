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
    return classNamed("NSNumber");
}

bool isFloating(const NumberObject* n)
{
    return n->kind == NumberKind::Float || n->kind == NumberKind::Double;
}

NumberObject* make(NumberKind kind, int64_t integer, double real)
{
    auto* n = objc::create<NumberObject>(numberClass());
    n->kind = kind;
    n->integer = integer;
    n->real = real;
    return n;
}

id makeInteger(NumberKind kind, int64_t v)
{
    return objc_autorelease(make(kind, v, 0));
}

NumberObject* asNumber(id o)
{
    if (!o || !isKind(o, numberClass())) return nullptr;
    return static_cast<NumberObject*>(o);
}

double asDouble(const NumberObject* n)
{
    return isFloating(n) ? n->real : double(n->integer);
}

// Floats convert to integers by truncation, as C casts do; out of range values saturate.
int64_t asInteger(const NumberObject* n)
{
    if (!isFloating(n)) return n->integer;
    double v = n->real;
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

id numberWithBool(Class, SEL, BOOL v)
{
    return booleanObject(v != 0);
}
id numberWithChar(Class, SEL, char v)
{
    return makeInteger(NumberKind::Char, v);
}
id numberWithShort(Class, SEL, short v)
{
    return makeInteger(NumberKind::Short, v);
}
id numberWithInt(Class, SEL, int v)
{
    return makeInteger(NumberKind::Int, v);
}
id numberWithLong(Class, SEL, long v)
{
    return makeInteger(NumberKind::Long, v);
}
id numberWithLongLong(Class, SEL, long long v)
{
    return makeInteger(NumberKind::LongLong, v);
}
id numberWithUnsignedInt(Class, SEL, unsigned v)
{
    return makeInteger(NumberKind::UnsignedInt, v);
}
id numberWithInteger(Class, SEL, NSInteger v)
{
    return makeInteger(NumberKind::Int, v);
}
id numberWithFloat(Class, SEL, float v)
{
    return objc_autorelease(make(NumberKind::Float, 0, v));
}
id numberWithDouble(Class, SEL, double v)
{
    return objc_autorelease(make(NumberKind::Double, 0, v));
}

const char* objCType(NumberObject* self, SEL)
{
    switch (self->kind) {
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
    return (isFloating(self) ? self->real != 0 : self->integer != 0) ? YES : NO;
}
char charValue(NumberObject* self, SEL)
{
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
    if (!isFloating(a) && !isFloating(b))
        return a->integer < b->integer ? -1 : a->integer > b->integer ? 1 : 0;
    double x = asDouble(a), y = asDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

BOOL isEqualToNumber(NumberObject* self, SEL, NSNumber* other)
{
    NumberObject* o = asNumber(other);
    if (!o) return NO;
    if (isFloating(self) || isFloating(o)) {
        double x = asDouble(self), y = asDouble(o);
        if (std::isnan(x) && std::isnan(y)) return YES;
        return x == y ? YES : NO;
    }
    return self->integer == o->integer ? YES : NO;
}

BOOL isEqual(NumberObject* self, SEL op, id other)
{
    return isEqualToNumber(self, op, static_cast<NSNumber*>(other));
}

NSInteger compare(NumberObject* self, SEL op, NSNumber* other)
{
    NumberObject* o = asNumber(other);
    if (!o) raiseInvalidArgument(methodLabel(self, op) + ": nil argument");
    return compareNumbers(self, o);
}

// Equal numbers hash alike whatever their kind: integral values hash as integers.
NSUInteger hash(NumberObject* self, SEL)
{
    double d = asDouble(self);
    uint64_t bits;
    if (!isFloating(self) || (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)) {
        bits = uint64_t(asInteger(self));
    } else {
        std::memcpy(&bits, &d, sizeof bits);
    }
    return NSUInteger(bits ^ (bits >> 32)) * 2654435761u;
}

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

NumberObject* booleanObject(bool value)
{
    static NumberObject* const objects[2] = {
        [] {
            auto* n = objc::create<NumberObject>(classNamed("__NSCFBoolean"));
            n->kind = NumberKind::Bool;
            return static_cast<NumberObject*>(immortal(n));
        }(),
        [] {
            auto* n = objc::create<NumberObject>(classNamed("__NSCFBoolean"));
            n->kind = NumberKind::Bool;
            n->integer = 1;
            return static_cast<NumberObject*>(immortal(n));
        }(),
    };
    return objects[value ? 1 : 0];
}

void installNumbers()
{
    Class num = objc_allocateClassPair(classNamed("NSObject"), "NSNumber", 0);
    objc::setInstanceType<NumberObject>(num);
    objc_registerClassPair(num);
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

NumberObject* checkedNumber(CFTypeRef cf, const char* function)
{
    return static_cast<NumberObject*>(checkedObject(cf, numberClass(), function, "a number"));
}

template <class T>
bool store(void* out, const NumberObject* n)
{
    if (n->kind == NumberKind::Float || n->kind == NumberKind::Double) {
        T v = T(n->real);
        std::memcpy(out, &v, sizeof v);
        return std::is_floating_point_v<T> ? true : double(v) == n->real;
    }
    T v = T(n->integer);
    std::memcpy(out, &v, sizeof v);
    return std::is_floating_point_v<T> ? true : int64_t(v) == n->integer;
}

}  // namespace

extern "C" {

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr)
{
    if (!valuePtr) return nullptr;
    auto load = [&](auto v) { return int64_t(v); };
    NumberObject* n = nullptr;
    auto make = [](NumberKind k, int64_t i, double r) {
        auto* o = objc::create<NumberObject>(classNamed("NSNumber"));
        o->kind = k, o->integer = i, o->real = r;
        return o;
    };
    switch (type) {
        case kCFNumberSInt8Type:
        case kCFNumberCharType:
            n = make(NumberKind::Char, load(*static_cast<const int8_t*>(valuePtr)), 0);
            break;
        case kCFNumberSInt16Type:
        case kCFNumberShortType:
            n = make(NumberKind::Short, load(*static_cast<const int16_t*>(valuePtr)), 0);
            break;
        case kCFNumberSInt32Type:
        case kCFNumberIntType:
            n = make(NumberKind::Int, load(*static_cast<const int32_t*>(valuePtr)), 0);
            break;
        case kCFNumberLongType:
        case kCFNumberCFIndexType:
            n = make(NumberKind::Long, load(*static_cast<const long*>(valuePtr)), 0);
            break;
        case kCFNumberSInt64Type:
        case kCFNumberLongLongType:
            n = make(NumberKind::LongLong, load(*static_cast<const int64_t*>(valuePtr)), 0);
            break;
        case kCFNumberFloat32Type:
        case kCFNumberFloatType:
            n = make(NumberKind::Float, 0, *static_cast<const float*>(valuePtr));
            break;
        case kCFNumberFloat64Type:
        case kCFNumberDoubleType:
            n = make(NumberKind::Double, 0, *static_cast<const double*>(valuePtr));
            break;
        default:
            return nullptr;
    }
    return n;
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
