// Host variants to Cocoa objects: the type code, the dispatch table, the scalar kinds and the
// one array loop that serves every element kind. Objects (kTypeObject) go on to objects.cpp.
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>

#include <cstring>
#include <type_traits>

#include "convert/convert.h"
#include "host/version.h"
#include "host/wrappers.h"

using namespace objc::literals;

namespace {

// ---------------------------------------------------------------------------------------------
// Cocoa values. The number makers inline into their readers, so a number read from the host
// goes to its message without a copy in between.

[[gnu::always_inline]] inline id numberWithLong(long v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithLong:"_sel, v);
}
[[gnu::always_inline]] inline id numberWithLongLong(long long v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithLongLong:"_sel, v);
}
[[gnu::always_inline]] inline id numberWithFloat(float v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithFloat:"_sel, v);
}
[[gnu::always_inline]] inline id numberWithDouble(double v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithDouble:"_sel, v);
}
[[gnu::always_inline]] inline id numberWithBool(BOOL v)
{
    return objc::send<id>("NSNumber"_cls, "numberWithBool:"_sel, v);
}
id nsNull()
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
id booleanNumber(REALobject value)
{
    return numberWithBool(static_cast<BOOL>(readInt32(value)));
}

id stringOfVariant(REALobject value)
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

id dateOfVariant(REALobject value)
{
    REALobject handle = nullptr;
    if (!REALGetPropValueObject(value, "DateValue", &handle)) return nil;
    rbData held;
    held.lockedObject = handle;
    return NewNSDate(reinterpret_cast<REALdate>(handle));
}

// ---------------------------------------------------------------------------------------------
// Arrays. Each element is read straight from the element storage when the host lets us (a host
// whose arrays may be addressable, and an array whose storage is), else through the array's
// getter; the choice is made afresh for every element.

// The element storage of a host array, or null when it is not addressable.
const unsigned char* elementStorage(REALarray array)
{
    const unsigned char* storage;
    std::memcpy(&storage, reinterpret_cast<const unsigned char*>(array) + 8, sizeof storage);
    return storage;
}

// An element kind: the array's element reader, the conversion of an element, and for handle
// kinds the object that stands in for an element that converts to nil.
template <auto read, auto convert, id (*substitute)() = nullptr>
struct Elements
{
    using Element = decltype(read(REALarray{}, 0));
    static Element get(REALarray a, int32_t i) { return read(a, i); }
    static id converted(Element e)
    {
        id result = convert(e);
        if constexpr (substitute != nullptr)
            if (!result) result = substitute();
        return result;
    }
};

id numberWithByte(uint8_t v)
{
    return numberWithBool(static_cast<BOOL>(v));
}
id dateOfHandle(REALobject e)
{
    return NewNSDate(reinterpret_cast<REALdate>(e));
}

using Int32Elements = Elements<REALGetArrayValueInt32, numberWithLong>;
using Int64Elements = Elements<REALGetArrayValueInt64, numberWithLongLong>;
using SingleElements = Elements<REALGetArrayValueSingle, numberWithFloat>;
using DoubleElements = Elements<REALGetArrayValueDouble, numberWithDouble>;
using BooleanElements = Elements<REALGetArrayValueUInt8, numberWithByte>;
using DateElements = Elements<REALGetArrayValueObject, dateOfHandle, nsNull>;
using StringElements = Elements<REALGetArrayValueString, NewNSString, emptyString>;
using ObjectElements = Elements<REALGetArrayValueObject, GetVariantAsNSObject, nsNull>;

// The element at index i, read from the storage when there is one, else through the getter.
template <class Kind>
typename Kind::Element readElement(REALarray array, const unsigned char* storage, int32_t i)
{
    using Element = typename Kind::Element;
    if (!storage) return Kind::get(array, i);
    Element element;
    std::memcpy(&element, storage + static_cast<size_t>(i) * sizeof(Element), sizeof(Element));
    return element;
}

template <class Element>
constexpr bool isHandle =
    std::is_same_v<Element, REALobject> || std::is_same_v<Element, REALstring>;

// A handle element that the getter handed out locked: the holder gives the lock back.
void holdLocked(rbData& held, REALobject element)
{
    held.lockedObject = element;
}
void holdLocked(rbData& held, REALstring element)
{
    held.lockedString = element;
}

// Converts and appends the element at index i. A handle element read straight from the storage
// is locked here, one from the getter comes locked; either way the holder gives the lock back
// after the append. Number and boolean elements hold nothing, so they go without a holder.
template <class Kind>
void appendElement(id result, REALarray array, const unsigned char* storage, int32_t i)
{
    using Element = typename Kind::Element;
    Element element = readElement<Kind>(array, storage, i);
    if constexpr (isHandle<Element>) {
        rbData held;
        if (element && storage) lockInto(held, element);
        if (element && !storage) holdLocked(held, element);
        objc::send<void>(result, "addObject:"_sel, Kind::converted(element));
    } else {
        objc::send<void>(result, "addObject:"_sel, Kind::converted(element));
    }
}

template <class Kind>
id arrayOfElements(REALobject value)
{
    auto array = reinterpret_cast<REALarray>(value);
    rbData onPath;
    if (!enterPath(onPath, value)) return nil;
    id result = objc::send<id>("NSMutableArray"_cls, "array"_sel);
    int32_t upper = REALGetArrayUBound(array);
    for (int32_t i = 0; i <= upper; ++i)
        appendElement<Kind>(result, array,
                            hostArraysMayBeAddressable() ? elementStorage(array) : nullptr, i);
    return result;
}

// ---------------------------------------------------------------------------------------------
// The dispatch table. Codes not listed (kTypeNil, 1, 10, 12 to 15, 17, 22, an array of currency
// or of anything else, and every other) give nil.

using Conversion = id (*)(REALobject value);

struct Dispatch
{
    int32_t code;
    Conversion convert;
};

constexpr Dispatch kDispatch[] = {
    {kTypeInteger, int32Number},
    {kTypeInt64, int64Number},
    {kTypeSingle, singleNumber},
    {kTypeDouble, doubleNumber},
    {kTypeCurrency, doubleNumber},
    {kTypeDate, dateOfVariant},
    {kTypeString, stringOfVariant},
    {kTypeObject, GetObjectAsNSObject},
    {kTypeBoolean, booleanNumber},
    {kTypeColor, int32Number},
    {kTypeCFStringRef, stringOfVariant},
    {kTypeCString, stringOfVariant},
    {kTypeWString, stringOfVariant},
    {kTypePString, stringOfVariant},
    {kTypeText, stringOfVariant},
    {kTypeArray + kTypeInteger, arrayOfElements<Int32Elements>},
    {kTypeArray + kTypeInt64, arrayOfElements<Int64Elements>},
    {kTypeArray + kTypeSingle, arrayOfElements<SingleElements>},
    {kTypeArray + kTypeDouble, arrayOfElements<DoubleElements>},
    {kTypeArray + kTypeDate, arrayOfElements<DateElements>},
    {kTypeArray + kTypeString, arrayOfElements<StringElements>},
    {kTypeArray + kTypeObject, arrayOfElements<ObjectElements>},
    {kTypeArray + kTypeBoolean, arrayOfElements<BooleanElements>},
};

// The table by code, so a value finds its branch with one index: codes 0 to 23 take the first
// slots, kTypeArray + 0 to 11 the next; every other code has no slot.
constexpr int32_t kScalarCodes = 24;
constexpr int32_t kArrayCodes = 12;

constexpr int32_t slotOf(int32_t code)
{
    if (code >= 0 && code < kScalarCodes) return code;
    if (code >= kTypeArray && code < kTypeArray + kArrayCodes)
        return kScalarCodes + code - kTypeArray;
    return -1;
}

struct ByCode
{
    Conversion slots[kScalarCodes + kArrayCodes] = {};
    constexpr ByCode()
    {
        for (const Dispatch& row : kDispatch)
            slots[slotOf(row.code)] = row.convert;
    }
};
constexpr ByCode kByCode;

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
    int32_t slot = slotOf(GetVariantType(value));
    if (slot < 0 || !kByCode.slots[slot]) return nil;
    return kByCode.slots[slot](value);
}
