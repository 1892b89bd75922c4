// Host variants to Cocoa objects: the type code, the dispatch table, the scalar kinds and the
// one array loop that serves every element kind. Objects (code 9) go on to objects.cpp.
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>

#include <cstring>
#include <type_traits>

#include "convert/convert.h"
#include "host/registration.h"
#include "host/wrappers.h"

using namespace objc::literals;

namespace {

// ---------------------------------------------------------------------------------------------
// Cocoa values.

id numberWithLong(long v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithLong:"_sel, v);
}
id numberWithLongLong(long long v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithLongLong:"_sel, v);
}
id numberWithFloat(float v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithFloat:"_sel, v);
}
id numberWithDouble(double v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithDouble:"_sel, v);
}
id numberWithBool(BOOL v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithBool:"_sel, v);
}
id null()
{
    return objc::send<id>("NSNull"_cls, "null"_sel);
}
id emptyString()
{
    return (id)CFSTR("");
}

// ---------------------------------------------------------------------------------------------
// Scalars: each number is read through its VariantTo entry, or through the value's property
// when the host has no such entry.

int32_t readInt32(REALobject value)
{
    if (hostHas(HostEntry::VariantToInt32)) return GetVariantInt32(value);
    int32_t v = 0;
    REALGetPropValueInt32(value, "Int32Value", &v);
    return v;
}

id int32Number(REALobject value)
{
    return numberWithLong(readInt32(value));
}

id int64Number(REALobject value)
{
    if (hostHas(HostEntry::VariantToInt64)) return numberWithLongLong(GetVariantInt64(value));
    int64_t v = 0;
    REALGetPropValueInt64(value, "LongValue", &v);
    return numberWithLongLong(v);
}

id singleNumber(REALobject value)
{
    if (hostHas(HostEntry::VariantToSingle)) return numberWithFloat(GetVariantSingle(value));
    float v = 0;
    REALGetPropValueSingle(value, "SingleValue", &v);
    return numberWithFloat(v);
}

id doubleNumber(REALobject value)
{
    if (hostHas(HostEntry::VariantToDouble)) return numberWithDouble(GetVariantDouble(value));
    double v = 0;
    REALGetPropValueDouble(value, "DoubleValue", &v);
    return numberWithDouble(v);
}

// Only the low 8 bits of the integer become the BOOL.
id boolean(REALobject value)
{
    return numberWithBool(static_cast<BOOL>(readInt32(value)));
}

id string(REALobject value)
{
    rbData held;
    if (hostHas(HostEntry::VariantToString)) {
        held.lockedString = GetVariantString(value);
    } else {
        REALstring s = nullptr;
        REALGetPropValueString(value, "StringValue", &s);
        held.lockedString = s;
    }
    id result = NewNSString(held.lockedString);
    return result ? result : emptyString();
}

id date(REALobject value)
{
    REALobject handle = nullptr;
    if (!REALGetPropValueObject(value, "DateValue", &handle)) return nil;
    rbData held;
    held.lockedObject = handle;
    return NewNSDate(reinterpret_cast<REALdate>(handle));
}

// ---------------------------------------------------------------------------------------------
// Arrays. Each element is read straight from the element storage when the host lets us (hosts
// up to 2013.9 with addressable storage), else through the array's getter; the choice is made
// afresh for every element.

// The element storage of a host array, or null when it is not addressable.
const unsigned char* elementStorage(REALarray array)
{
    const unsigned char* storage;
    std::memcpy(&storage, reinterpret_cast<const unsigned char*>(array) + 8, sizeof storage);
    return storage;
}

// Element kinds: how an element is read, converted and given back.
struct Int32Elements
{
    using Element = int32_t;
    static Element get(REALarray a, int32_t i) { return REALGetArrayValueInt32(a, i); }
    static id convert(Element e) { return numberWithLong(e); }
};
struct Int64Elements
{
    using Element = int64_t;
    static Element get(REALarray a, int32_t i) { return REALGetArrayValueInt64(a, i); }
    static id convert(Element e) { return numberWithLongLong(e); }
};
struct SingleElements
{
    using Element = float;
    static Element get(REALarray a, int32_t i) { return REALGetArrayValueSingle(a, i); }
    static id convert(Element e) { return numberWithFloat(e); }
};
struct DoubleElements
{
    using Element = double;
    static Element get(REALarray a, int32_t i) { return REALGetArrayValueDouble(a, i); }
    static id convert(Element e) { return numberWithDouble(e); }
};
struct BooleanElements
{
    using Element = uint8_t;
    static Element get(REALarray a, int32_t i) { return REALGetArrayValueUInt8(a, i); }
    static id convert(Element e) { return numberWithBool(static_cast<BOOL>(e)); }
};
struct DateElements
{
    using Element = REALobject;
    static Element get(REALarray a, int32_t i) { return REALGetArrayValueObject(a, i); }
    static id convert(Element e) { return NewNSDate(reinterpret_cast<REALdate>(e)); }
    static id orElse() { return null(); }
};
struct StringElements
{
    using Element = REALstring;
    static Element get(REALarray a, int32_t i) { return REALGetArrayValueString(a, i); }
    static id convert(Element e) { return NewNSString(e); }
    static id orElse() { return emptyString(); }
};
struct ObjectElements
{
    using Element = REALobject;
    static Element get(REALarray a, int32_t i) { return REALGetArrayValueObject(a, i); }
    static id convert(Element e) { return GetVariantAsNSObject(e); }
    static id orElse() { return null(); }
};

// Handle elements are held by the holder, which gives them back after the append; the direct
// path takes the lock that the getter path receives with the handle.
template <class Element>
void hold(rbData& held, Element element, bool lockFirst)
{
    if constexpr (std::is_same_v<Element, REALobject> || std::is_same_v<Element, REALstring>) {
        if (!element) return;
        if (lockFirst) return lockInto(held, element);
        if constexpr (std::is_same_v<Element, REALobject>)
            held.lockedObject = element;
        else
            held.lockedString = element;
    }
}

template <class Kind>
id array(REALobject value)
{
    using Element = typename Kind::Element;
    auto array = reinterpret_cast<REALarray>(value);
    id result = objc::send<id>("NSMutableArray"_cls, "array"_sel);
    int32_t upper = REALGetArrayUBound(array);
    for (int32_t i = 0; i <= upper; ++i) {
        rbData held;
        Element element{};
        const unsigned char* storage = rbversion > 2013.9 ? nullptr : elementStorage(array);
        if (storage) {
            std::memcpy(&element, storage + static_cast<size_t>(i) * sizeof(Element),
                        sizeof(Element));
            hold(held, element, true);
        } else {
            element = Kind::get(array, i);
            hold(held, element, false);
        }
        id converted = Kind::convert(element);
        if constexpr (std::is_pointer_v<Element>)
            if (!converted) converted = Kind::orElse();
        objc::send<void>(result, "addObject:"_sel, converted);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The dispatch table. Codes not listed (0, 1, 10, 12 to 15, 17, 22, 0x1006, 0x100A and every
// other) give nil.

struct Dispatch
{
    int32_t code;
    id (*convert)(REALobject value);
};

constexpr Dispatch kDispatch[] = {
    {2, int32Number},
    {3, int64Number},
    {4, singleNumber},
    {5, doubleNumber},
    {6, doubleNumber},
    {7, date},
    {8, string},
    {9, GetObjectAsNSObject},
    {11, boolean},
    {16, int32Number},
    {18, string},
    {19, string},
    {20, string},
    {21, string},
    {23, string},
    {0x1002, array<Int32Elements>},
    {0x1003, array<Int64Elements>},
    {0x1004, array<SingleElements>},
    {0x1005, array<DoubleElements>},
    {0x1007, array<DateElements>},
    {0x1008, array<StringElements>},
    {0x1009, array<ObjectElements>},
    {0x100B, array<BooleanElements>},
};

}  // namespace

int32_t GetVariantType(REALobject value)
{
    static REALproc varType = nullptr;
    if (!varType) varType = REALLoadFrameworkMethod("VarType(value As Variant) As Int32");
    if (varType) return hostentry::callProc<int32_t(REALobject)>(varType, value);
    int32_t code = 0;
    REALGetPropValueInt32(value, "Type", &code);
    return code;
}

id GetVariantAsNSObject(REALobject value)
{
    if (!value) return nil;
    int32_t code = GetVariantType(value);
    for (const Dispatch& row : kDispatch)
        if (row.code == code) return row.convert(value);
    return nil;
}
