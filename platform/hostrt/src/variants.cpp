// Variants: the built-in "Variant" class, the global "VarType(value As Variant) As Int32", the
// "Type" and "...Value" properties and the "VariantTo..." entries. A variant that holds an
// object or an array is that object or array itself, so every host object answers VarType.
#include "internal.h"

#include <cstdlib>
#include <functional>

namespace hostrt {
namespace {

// The code says which field holds the value: integers, booleans and colours use i, floats and
// currency use d, strings use s and dates use date. The other fields keep their defaults, so a
// reader must test the code first. The destructor gives back the references in s and date, so
// whoever fills them must have taken one.
struct VariantState final : StateOfKind<VariantState>
{
    int32_t code = kTypeNil;
    int64_t i = 0;
    double d = 0;
    String* s = nullptr;     // string kinds; the variant holds a reference
    Object* date = nullptr;  // date kind; the variant holds a reference
    ~VariantState() override
    {
        unlockString(s);
        unlock(date);
    }
};

bool isStringCode(int32_t c)
{
    // The range test relies on the string codes from kTypeCFStringRef to kTypePString being
    // consecutive, with no other kind between them.
    return c == kTypeString || (c >= kTypeCFStringRef && c <= kTypePString) || c == kTypeText;
}
bool isFloatCode(int32_t c)
{
    return c == kTypeSingle || c == kTypeDouble || c == kTypeCurrency;
}
bool isIntCode(int32_t c)
{
    return c == kTypeInteger || c == kTypeInt64 || c == kTypeBoolean || c == kTypeColor;
}

void construct(Object* obj)
{
    // A state that is already attached is kept, so construction can't replace a value; otherwise
    // the variant starts as nil.
    if (!obj->state) obj->state = new VariantState;
}

Ref makeVariant(VariantState* st)
{
    return Ref::adopt(newBuiltIn("Variant", st));
}

// The value as a number of each kind, as the host converts it.
double asDouble(const VariantState& v)
{
    if (isFloatCode(v.code)) return v.d;
    if (isIntCode(v.code)) return static_cast<double>(v.i);
    // strtod reads the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0.
    if (isStringCode(v.code) && v.s) return std::strtod(stringView(v.s).data(), nullptr);
    return 0;
}

int64_t asInt(const VariantState& v)
{
    if (isIntCode(v.code)) return v.i;
    if (isFloatCode(v.code)) return static_cast<int64_t>(v.d);
    // Parsing stops at the first character that is not a digit, so "3.9" gives 3 and "1e3" gives
    // 1, where asDouble gives 1000. Floats are cut towards zero: -2.7 becomes -2.
    if (isStringCode(v.code) && v.s) return std::strtoll(stringView(v.s).data(), nullptr, 10);
    return 0;
}

// The value as a string with a reference for the caller, or null.
String* asString(const VariantState& v)
{
    if (isStringCode(v.code)) {
        // The extra lock makes a held string count like a newly made one, so callers release
        // either in the same way.
        lockString(v.s);
        return v.s;
    }
    std::string text;
    if (v.code == kTypeBoolean)
        text = v.i ? "True" : "False";
    else if (isIntCode(v.code))
        text = std::to_string(v.i);
    else if (isFloatCode(v.code)) {
        char buf[64];
        // Fifteen significant digits hide binary rounding: 0.1 prints as "0.1", and 1e20 as
        // "1e+20".
        std::snprintf(buf, sizeof buf, "%.15g", v.d);
        text = buf;
    } else
        return nullptr;
    return newString(text.data(), text.size(), kCFStringEncodingUTF8);
}

inline VariantState* variantOf(Object* obj)
{
    return livingStateOf<VariantState>(obj);
}

bool getType(Object* obj, PropValue& out)
{
    out = intValue(varTypeOf(obj));
    return true;
}

template <PropValue::Kind K>
bool getNumber(Object* obj, PropValue& out)
{
    VariantState* v = variantOf(obj);
    if (!v) return false;
    // The kind is chosen at compile time, one getter for each property type. Boolean tests both
    // conversions because asInt alone would turn 0.5 into 0 and so into false.
    if constexpr (K == PropValue::Kind::Single || K == PropValue::Kind::Double)
        out = doubleValue(
            K == PropValue::Kind::Single ? static_cast<float>(asDouble(*v)) : asDouble(*v), K);
    else if constexpr (K == PropValue::Kind::Int32)
        out = intValue(static_cast<int32_t>(asInt(*v)), K);
    else if constexpr (K == PropValue::Kind::Boolean)
        out = intValue(asInt(*v) != 0 || asDouble(*v) != 0, K);
    else
        out = intValue(asInt(*v), K);
    return true;
}

bool getStringValue(Object* obj, PropValue& out)
{
    VariantState* v = variantOf(obj);
    if (!v) return false;
    out = stringValue(asString(*v));
    // asString answered a reference for its caller; this flag passes it on with the result.
    // Without it nothing here would account for that reference.
    out.owned = true;
    return true;
}

bool getDateValue(Object* obj, PropValue& out)
{
    VariantState* v = variantOf(obj);
    // Other kinds are not converted to dates; the property simply fails for them.
    if (!v || v->code != kTypeDate) return false;
    out = objectValue(v->date);
    return true;
}

int32_t variantToInt32(Object* obj)
{
    VariantState* v = variantOf(obj);
    // Narrowing keeps the low 32 bits, so an Int64 of 4294967297 gives 1.
    return v ? static_cast<int32_t>(asInt(*v)) : 0;
}
int64_t variantToInt64(Object* obj)
{
    VariantState* v = variantOf(obj);
    return v ? asInt(*v) : 0;
}
float variantToSingle(Object* obj)
{
    VariantState* v = variantOf(obj);
    return v ? static_cast<float>(asDouble(*v)) : 0.0f;
}
double variantToDouble(Object* obj)
{
    VariantState* v = variantOf(obj);
    return v ? asDouble(*v) : 0.0;
}
// A string the variant holds is handed out without a new lock here, while text made from a number
// carries the reference from newString. The two cases are therefore reported through different
// calls.
String* variantToString(Object* obj)
{
    VariantState* v = variantOf(obj);
    if (!v) return nullptr;
    if (isStringCode(v->code)) {
        if (v->s) handOut(v->s, "VariantToString");
        return v->s;
    }
    // Null for kinds without a text form, such as nil and dates.
    String* s = asString(*v);  // made for the call
    pluginTookLiving(s, true, "VariantToString");
    return s;
}

struct Classes
{
    // Runs during static initialisation, through the classes object below.
    Classes()
    {
        ClassInfo* cls = builtInClass("Variant");
        cls->constructor = &construct;
        addProperty(cls, "Type", "Integer", &getType);
        addProperty(cls, "Int32Value", "Int32", &getNumber<PropValue::Kind::Int32>);
        addProperty(cls, "IntegerValue", "Integer", &getNumber<PropValue::Kind::Int32>);
        addProperty(cls, "LongValue", "Int64", &getNumber<PropValue::Kind::Int64>);
        addProperty(cls, "Int64Value", "Int64", &getNumber<PropValue::Kind::Int64>);
        addProperty(cls, "SingleValue", "Single", &getNumber<PropValue::Kind::Single>);
        addProperty(cls, "DoubleValue", "Double", &getNumber<PropValue::Kind::Double>);
        addProperty(cls, "BooleanValue", "Boolean", &getNumber<PropValue::Kind::Boolean>);
        addProperty(cls, "StringValue", "String", &getStringValue);
        addProperty(cls, "DateValue", "Date", &getDateValue);
    }
} const classes;

const GlobalMethod varTypeMethod{"VarType(value As Variant) As Int32",
                                 reinterpret_cast<void*>(&varTypeOf)};

const EntryGroup entries{{
    entry<&variantToInt32>("VariantToInt32"),
    entry<&variantToInt64>("VariantToInt64"),
    entry<&variantToSingle>("VariantToSingle"),
    entry<&variantToDouble>("VariantToDouble"),
    entry<&variantToString>("VariantToString"),
}};

}  // namespace

// The order matters: a variant reports the code of its content before the object itself is
// classified, and the living check comes before any state is read.
int32_t varTypeOf(Object* obj)
{
    if (!obj || !livingObject(obj)) return kTypeNil;
    if (VariantState* v = stateOf<VariantState>(obj)) return v->code;
    if (int32_t code = arrayTypeCode(obj)) return code;
    static const ClassInfo* const date = &classNamed("Date");
    // The class must match exactly, so an instance of a subclass of Date reports kTypeObject.
    if (obj->cls == date) return kTypeDate;
    return kTypeObject;
}

// A variant of a number kind: integers and booleans keep i, floats keep d.
static Ref makeNumberVariant(int32_t code, int64_t i, double d)
{
    auto* st = new VariantState;
    st->code = code;
    st->i = i;
    st->d = d;
    return makeVariant(st);
}

Ref makeVariantInt32(int32_t v, int32_t code)
{
    // The code must be one that isIntCode accepts, otherwise the readers never look at i.
    return makeNumberVariant(code, v, 0);
}
Ref makeVariantInt64(int64_t v)
{
    return makeNumberVariant(kTypeInt64, v, 0);
}
Ref makeVariantSingle(float v)
{
    // Widening is exact, so 0.1f later reads as the string "0.100000001490116".
    return makeNumberVariant(kTypeSingle, 0, v);
}
Ref makeVariantDouble(double v, int32_t code)
{
    return makeNumberVariant(code, 0, v);
}
Ref makeVariantBoolean(bool v)
{
    return makeNumberVariant(kTypeBoolean, v, 0);
}

Ref makeVariantString(String* s, int32_t code)
{
    auto* st = new VariantState;
    st->code = code;
    // The variant takes its own reference, which its destructor releases; the caller's stays with
    // the caller.
    lockString(s);
    st->s = s;
    return makeVariant(st);
}

Ref makeVariantString(std::string_view utf8, int32_t code)
{
    Ref s = makeString(utf8, kCFStringEncodingUTF8);
    // The local Ref lets go on return, and the string lives on through the lock taken by the other
    // overload.
    return makeVariantString(s.string(), code);
}

Ref makeVariantDate(Object* date)
{
    auto* st = new VariantState;
    st->code = kTypeDate;
    lock(date);
    st->date = date;
    return makeVariant(st);
}

Ref makeVariantOfType(int32_t code)
{
    auto* st = new VariantState;
    st->code = code;
    // No value is set: number kinds read as 0, and a string kind holds a null string.
    return makeVariant(st);
}

}  // namespace hostrt

namespace hostrt {

// Variants match by value only when their codes are equal, so Int32 1 and Double 1.0 are different
// keys. Strings compare with regard to case. Kinds without a comparison here, such as nil and
// dates, match only as the same object.
bool sameKey(Object* a, Object* b)
{
    if (a == b) return true;
    VariantState* x = variantOf(a);
    VariantState* y = variantOf(b);
    if (!x || !y || x->code != y->code) return false;
    if (isStringCode(x->code)) return stringView(x->s) == stringView(y->s);
    if (isFloatCode(x->code)) return x->d == y->d;
    if (isIntCode(x->code)) return x->i == y->i;
    return false;
}

// Keys that sameKey calls equal must hash alike, so each branch hashes just what sameKey compares,
// and whatever matches by identity hashes by address.
size_t keyHash(Object* key)
{
    VariantState* v = variantOf(key);
    if (!v) return std::hash<const void*>{}(key);
    size_t code = std::hash<int32_t>{}(v->code);
    if (isStringCode(v->code)) return code ^ std::hash<std::string_view>{}(stringView(v->s));
    // -0.0 equals 0.0 but has other bits, so both are hashed as 0.0.
    if (isFloatCode(v->code)) return code ^ std::hash<double>{}(v->d == 0 ? 0.0 : v->d);
    if (isIntCode(v->code)) return code ^ std::hash<int64_t>{}(v->i);
    return std::hash<const void*>{}(key);
}

}  // namespace hostrt
