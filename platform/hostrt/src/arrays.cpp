// Host arrays of every element kind: element storage addressable through the word at byte 8 of
// the array object (or that word 0), "RuntimeUBound" and the element getters that
// "RuntimeArrayDirectGetGetProc" hands out.
#include "internal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace hostrt {
namespace {

// A number given to an array of another kind: beyond the kind's range it saturates (NaN gives
// 0 in an integer array, a value beyond the largest Single an infinity), as the host converts.
template <class Integer>
Integer saturated(double d)
{
    // NaN compares false with everything, so it would pass both range tests below and reach the
    // cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    // For int64_t the largest value rounds up to 2^63 as a double, so the test must be >= and not
    // >: 2^63 itself does not fit and has to stop here. Past both tests the cast drops the
    // fraction, 2.9 giving 2 and -2.9 giving -2.
    if (d >= static_cast<double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(d);
}

float single(double d)
{
    // Converting a finite double outside float's range is undefined in C++, so 1e39 is turned into
    // infinity by hand. NaN and the infinities go through the plain cast unchanged.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        return d > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Bytes per element in the storage. This must equal sizeof(T) of the put and at calls made for the
// kind, since both find element i at i * sizeof(T). Handles fall under the default, pointers being
// 32-bit words here.
size_t widthOf(ElementKind k)
{
    switch (k) {
        case ElementKind::Int64:
        case ElementKind::Double:
            return 8;
        case ElementKind::Boolean:
            return 1;
        default:
            return 4;
    }
}

bool isHandle(ElementKind k)
{
    return k == ElementKind::String || k == ElementKind::Date || k == ElementKind::Object;
}

// The elements of one array, packed without gaps. For handle kinds the state owns one reference
// per element, taken in makeArray and dropped in the destructor. The storage is longer than count
// elements, so count alone sets the bounds.
struct ArrayState final : StateOfKind<ArrayState>
{
    ElementKind kind = ElementKind::Int32;
    std::vector<uint8_t> storage;
    size_t count = 0;
    ArrayOptions options;

    // Copies the bytes out, so the byte buffer is never read through a pointer of another type. It
    // checks neither index nor kind; callers do that first.
    template <typename T>
    T at(size_t i) const
    {
        T v;
        std::memcpy(&v, storage.data() + i * sizeof(T), sizeof(T));
        return v;
    }

    ~ArrayState() override
    {
        if (!isHandle(kind)) return;
        for (size_t i = 0; i < count; ++i) {
            void* p = at<void*>(i);
            if (kind == ElementKind::String)
                unlockString(static_cast<String*>(p));
            else
                unlock(static_cast<Object*>(p));
        }
    }
};

// A state that is already attached stays. An object that has none becomes an empty Int32 array,
// whose upper bound is -1.
void construct(Object* obj)
{
    if (!obj->state) obj->state = new ArrayState;
}

inline ArrayState* arrayOf(Object* obj)
{
    return livingStateOf<ArrayState>(obj);
}

// A null state counts as out of range, which lets the getters pass on the result of arrayOf
// untested.
bool inRange(const ArrayState* a, int32_t index)
{
    return a && index >= 0 && static_cast<size_t>(index) < a->count;
}

// Like the getters after it, this reads at its own width whatever the array's kind. On a Double
// array index 1 would give bytes 4 to 7, the second half of element 0, so callers must take the
// getter that arrayGetter picks for the array.
int32_t getInt32(Object* obj, int32_t i)
{
    ArrayState* a = arrayOf(obj);
    return inRange(a, i) ? a->at<int32_t>(i) : 0;
}
int64_t getInt64(Object* obj, int32_t i)
{
    ArrayState* a = arrayOf(obj);
    return inRange(a, i) ? a->at<int64_t>(i) : 0;
}
float getSingle(Object* obj, int32_t i)
{
    ArrayState* a = arrayOf(obj);
    return inRange(a, i) ? a->at<float>(i) : 0.0f;
}
double getDouble(Object* obj, int32_t i)
{
    ArrayState* a = arrayOf(obj);
    return inRange(a, i) ? a->at<double>(i) : 0.0;
}
uint8_t getUInt8(Object* obj, int32_t i)
{
    ArrayState* a = arrayOf(obj);
    return inRange(a, i) ? a->at<uint8_t>(i) : 0;
}
// Handles come with a reference for the caller.
String* getString(Object* obj, int32_t i)
{
    ArrayState* a = arrayOf(obj);
    auto* s = inRange(a, i) ? a->at<String*>(i) : nullptr;
    // The reference is added before the handle leaves, so the string outlives the array if the
    // caller keeps it. A bad index sends null through both calls.
    lockString(s);
    pluginTook(s, true, "array element getter");
    return s;
}
Object* getObject(Object* obj, int32_t i)
{
    ArrayState* a = arrayOf(obj);
    auto* o = inRange(a, i) ? a->at<Object*>(i) : nullptr;
    lock(o);
    pluginTook(o, false, "array element getter");
    return o;
}

// Three elements answer 2. An empty array and an object that is no array both answer -1, so the
// result does not tell them apart.
int32_t runtimeUBound(Object* obj)
{
    ArrayState* a = arrayOf(obj);
    return a ? static_cast<int32_t>(a->count) - 1 : -1;
}

// The answer's real signature depends on the array's kind: it takes the object and an index and
// returns the element type, a uint8_t for Boolean. Null means no array, or one made with the
// getter option off.
void* arrayGetter(Object* obj)
{
    ArrayState* a = arrayOf(obj);
    if (!a || !a->options.getter) return nullptr;
    switch (a->kind) {
        case ElementKind::Int32:
            return reinterpret_cast<void*>(&getInt32);
        case ElementKind::Int64:
            return reinterpret_cast<void*>(&getInt64);
        case ElementKind::Single:
            return reinterpret_cast<void*>(&getSingle);
        case ElementKind::Double:
            return reinterpret_cast<void*>(&getDouble);
        case ElementKind::Boolean:
            return reinterpret_cast<void*>(&getUInt8);
        case ElementKind::String:
            return reinterpret_cast<void*>(&getString);
        case ElementKind::Date:
        case ElementKind::Object:
            return reinterpret_cast<void*>(&getObject);
    }
    return nullptr;
}

struct Classes
{
    Classes() { builtInClass("Array")->constructor = &construct; }
} const classes;

// Only these two functions are counted as entries. The element getters are handed out as bare
// addresses, so calls through them are not.
const EntryGroup entries{{
    entry<&runtimeUBound>("RuntimeUBound"),
    entry<&arrayGetter>("RuntimeArrayDirectGetGetProc"),
}};

template <typename T>
void put(std::vector<uint8_t>& storage, size_t i, T v)
{
    std::memcpy(storage.data() + i * sizeof(T), &v, sizeof(T));
}

}  // namespace

// The array flag plus the element's code: a String array gives 0x1000 + 8 = 0x1008.
int32_t typeCode(ElementKind kind)
{
    switch (kind) {
        case ElementKind::Int32:
            return kTypeArray + kTypeInteger;
        case ElementKind::Int64:
            return kTypeArray + kTypeInt64;
        case ElementKind::Single:
            return kTypeArray + kTypeSingle;
        case ElementKind::Double:
            return kTypeArray + kTypeDouble;
        case ElementKind::Boolean:
            return kTypeArray + kTypeBoolean;
        case ElementKind::String:
            return kTypeArray + kTypeString;
        case ElementKind::Date:
            return kTypeArray + kTypeDate;
        case ElementKind::Object:
            return kTypeArray + kTypeObject;
    }
    return kTypeArray;
}

// Zero means no array; it cannot clash with an array's code, as those start at 0x1000.
int32_t arrayTypeCode(Object* obj)
{
    ArrayState* a = arrayOf(obj);
    return a ? typeCode(a->kind) : 0;
}

// No value means the object is not an array, while an empty array gives an empty vector.
std::optional<std::vector<Element>> arrayElements(const Object* array)
{
    ArrayState* a = arrayOf(const_cast<Object*>(array));
    if (!a) return std::nullopt;
    std::vector<Element> out;
    out.reserve(a->count);
    for (size_t i = 0; i < a->count; ++i) {
        switch (a->kind) {
            case ElementKind::Int32:
                out.emplace_back(a->at<int32_t>(i));
                break;
            case ElementKind::Int64:
                out.emplace_back(a->at<int64_t>(i));
                break;
            case ElementKind::Single:
                out.emplace_back(a->at<float>(i));
                break;
            case ElementKind::Double:
                out.emplace_back(a->at<double>(i));
                break;
            case ElementKind::Boolean:
                out.emplace_back(a->at<uint8_t>(i) != 0);
                break;
            case ElementKind::String:
                out.emplace_back(a->at<String*>(i));
                break;
            case ElementKind::Date:
            case ElementKind::Object:
                out.emplace_back(a->at<Object*>(i));
                // An Object pointer does not show whether it is a date, so the kind is copied from
                // the array.
                out.back().kind = a->kind;
                break;
        }
    }
    return out;
}

int32_t arrayUBound(const Object* array)
{
    return runtimeUBound(const_cast<Object*>(array));
}

Ref makeArray(ElementKind kind, const std::vector<Element>& elements, ArrayOptions options)
{
    auto* st = new ArrayState;
    st->kind = kind;
    st->options = options;
    // The count leaves out the spare element: three Int64 values take 32 bytes, yet index 3 stays
    // out of range.
    st->count = elements.size();
    // One spare element keeps the storage address non-null for an empty array.
    st->storage.assign((elements.size() + 1) * widthOf(kind), 0);
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        bool numberIn = !isHandle(e.kind);
        bool floatIn = e.kind == ElementKind::Single || e.kind == ElementKind::Double;
        // Any number or Boolean fits any non-handle array and is converted. A String array takes
        // strings and null objects, and the other handle arrays take elements of kind Object. A
        // misfit ends the process.
        bool fits = !isHandle(kind) ? numberIn
                    : kind == ElementKind::String
                        ? e.kind == ElementKind::String || (e.kind == ElementKind::Object && !e.p)
                        : e.kind == ElementKind::Object;
        if (!fits) {
            std::fprintf(stderr, "hostrt: element %zu does not fit the array's kind\n", i);
            std::abort();
        }
        int64_t iv = floatIn ? saturated<int64_t>(e.d) : e.i;
        double dv = floatIn ? e.d : static_cast<double>(e.i);
        switch (kind) {
            case ElementKind::Int32:
                // Converts from the double itself, not from iv: 3e9 fits an int64_t and would then
                // wrap to -1294967296, whereas this stores 2147483647.
                put<int32_t>(st->storage, i,
                             floatIn ? saturated<int32_t>(e.d) : static_cast<int32_t>(iv));
                break;
            case ElementKind::Int64:
                put<int64_t>(st->storage, i, iv);
                break;
            case ElementKind::Single:
                put<float>(st->storage, i, single(dv));
                break;
            case ElementKind::Double:
                put<double>(st->storage, i, dv);
                break;
            case ElementKind::Boolean:
                // Fractions are cut off before the test, so 0.5 is stored as false, and so is NaN.
                put<uint8_t>(st->storage, i, iv != 0);
                break;
            case ElementKind::String:
                // One reference per slot, so a string listed twice is locked twice, matching the
                // destructor's unlock for each slot.
                lockString(static_cast<String*>(e.p));
                put<void*>(st->storage, i, e.p);
                break;
            case ElementKind::Date:
            case ElementKind::Object:
                lock(static_cast<Object*>(e.p));
                put<void*>(st->storage, i, e.p);
                break;
        }
    }
    Object* obj = newBuiltIn("Array", st);
    // The address points into the state's vector, so the vector must not be resized while the
    // object lives. With direct off the word stays null and readers have to go through the getter.
    obj->storage = options.direct ? st->storage.data() : nullptr;
    return Ref::adopt(obj);
}

}  // namespace hostrt
