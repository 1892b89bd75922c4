// Properties by name, the host's one implementation of property access: built-in accessors,
// plugin fields at their offsets, or the plugin's getter and setter; values converted between
// number kinds as the host language does; and the "REALGetPropValue..." and
// "REALSetPropValue..." entries.
#include "internal.h"
#include "text_cache.h"

#include <unordered_map>

namespace hostrt {
namespace {

// Reads by property name, any case; counters keep their address (the call layer holds them).
std::unordered_map<std::string, long, FoldedHash, FoldedEqual>& propertyReads()
{
    // Allocated once and never freed, so counters can still be reached while other static objects
    // are destroyed. Growing an unordered_map moves its buckets but not its elements, which is why
    // references and pointers to a count may be held indefinitely as long as nothing is erased.
    static auto& m = *new std::unordered_map<std::string, long, FoldedHash, FoldedEqual>;
    return m;
}

// How a property of a plugin class is stored: by its host type name.
PropValue::Kind kindOfType(std::string_view type)
{
    using K = PropValue::Kind;
    // Folded once so the tests below can be plain comparisons: "UInt32" becomes "uint32" and is
    // stored as Int32.
    std::string t = lowerName(type);
    if (t == "integer" || t == "int32" || t == "uint32" || t == "color" || t == "ptr")
        return K::Int32;
    if (t == "int64" || t == "uint64") return K::Int64;
    if (t == "single") return K::Single;
    if (t == "double") return K::Double;
    if (t == "boolean") return K::Boolean;
    if (t == "string") return K::String;
    // Any name not listed above is taken to be a class, so its field is read and written as an
    // Object pointer. A new value type has to be added to the list before a property can use it.
    return K::Object;
}

// Boolean counts as a number here, so it converts to and from the integer and floating kinds.
bool isNumber(PropValue::Kind k)
{
    return k != PropValue::Kind::String && k != PropValue::Kind::Object;
}

// Converts between number kinds as the host language does; strings and objects only to
// themselves.
bool convert(const PropValue& in, PropValue::Kind want, PropValue& out)
{
    using K = PropValue::Kind;
    out = PropValue{};
    out.kind = want;
    // The same kind is copied whole, pointers included, without taking a reference. For strings
    // and objects, in and out then share one reference, and only one of them may be released.
    if (in.kind == want) {
        out = in;
        return true;
    }
    // A refusal leaves in untouched, so a caller that owns its string or object still has to
    // release it.
    if (!isNumber(in.kind) || !isNumber(want)) return false;
    bool inFloat = in.kind == K::Single || in.kind == K::Double;
    bool wantFloat = want == K::Single || want == K::Double;
    // Floating kinds travel in d and all other numbers in i. Going from floating to whole drops
    // the fraction towards zero: 3.9 gives 3 and -2.7 gives -2.
    if (wantFloat)
        out.d = inFloat ? in.d : static_cast<double>(in.i);
    else
        out.i = inFloat ? static_cast<int64_t>(in.d) : in.i;
    // Keeps the low 32 bits: the Int64 value 4294967297 becomes 1.
    if (want == K::Int32) out.i = static_cast<int32_t>(out.i);
    // Runs after the step to a whole number, so a Double of 2.5 becomes 2 and then 1.
    if (want == K::Boolean) out.i = out.i != 0;
    // Rounds to single precision although d stays a double, so the value equals what a float field
    // would hold.
    if (want == K::Single) out.d = static_cast<float>(out.d);
    return true;
}

// Reads a plugin property: the field at its offset, or through the plugin's getter.
bool readPluginProperty(Object* obj, const PropertyInfo& p, PropValue& out)
{
    using K = PropValue::Kind;
    K kind = kindOfType(p.type);
    out = PropValue{};
    out.kind = kind;
    // A property without a getter cannot be read; out then has its kind but no reference to
    // release.
    if (!p.getter) return false;
    if (p.getter == kFieldAccessor) {
        // The class's data starts dataOffset bytes into the object and the field lies fieldOffset
        // bytes into that data: with 16 and 8, the field is 24 bytes from the object's start.
        char* field = reinterpret_cast<char*>(obj) + obj->cls->dataOffset + p.fieldOffset;
        switch (kind) {
            case K::Int32:
                out.i = *reinterpret_cast<int32_t*>(field);
                break;
            case K::Int64:
                out.i = *reinterpret_cast<int64_t*>(field);
                break;
            case K::Single:
                out.d = *reinterpret_cast<float*>(field);
                break;
            case K::Double:
                out.d = *reinterpret_cast<double*>(field);
                break;
            case K::Boolean:
                // The field is one byte, and any non-zero value reads as 1.
                out.i = *reinterpret_cast<uint8_t*>(field) != 0;
                break;
            case K::String:
                out.s = *reinterpret_cast<String**>(field);
                // The field keeps its own reference, so the reader gets a second one. Without it,
                // the caller's release would drop the reference the field relies on.
                lockString(out.s);
                break;
            case K::Object:
                out.o = *reinterpret_cast<Object**>(field);
                lock(out.o);
                break;
        }
        return true;
    }
    // When an accessor function is used, the same member holds a number passed as its second
    // argument, so one function can serve several properties.
    int32_t param = p.fieldOffset;
    switch (kind) {
        case K::Int32:
            out.i = reinterpret_cast<int32_t (*)(Object*, int32_t)>(p.getter)(obj, param);
            break;
        case K::Int64:
            out.i = reinterpret_cast<int64_t (*)(Object*, int32_t)>(p.getter)(obj, param);
            break;
        case K::Single:
            // The cast has to name the exact result type, because a float and a double come back
            // from a call in different forms; the widening to double happens afterwards.
            out.d = reinterpret_cast<float (*)(Object*, int32_t)>(p.getter)(obj, param);
            break;
        case K::Double:
            out.d = reinterpret_cast<double (*)(Object*, int32_t)>(p.getter)(obj, param);
            break;
        case K::Boolean:
            out.i = reinterpret_cast<bool (*)(Object*, int32_t)>(p.getter)(obj, param);
            break;
        case K::String:
            // A string or object a getter answers carries a reference, handed to the host.
            out.s = reinterpret_cast<String* (*)(Object*, int32_t)>(p.getter)(obj, param);
            // No lock here, unlike the field case: another reference would never be given back.
            // The call only notes that the reference has changed hands.
            handedToHost(out.s);
            break;
        case K::Object:
            out.o = reinterpret_cast<Object* (*)(Object*, int32_t)>(p.getter)(obj, param);
            handedToHost(out.o);
            break;
    }
    return true;
}

// Converts the value before touching the object, so a value of the wrong kind changes nothing. The
// converted value borrows the caller's reference; the field case adds one of its own.
bool writePluginProperty(Object* obj, const PropertyInfo& p, const PropValue& in)
{
    using K = PropValue::Kind;
    K kind = kindOfType(p.type);
    PropValue v;
    if (!convert(in, kind, v)) return false;
    if (!p.setter) return false;
    if (p.setter == kFieldAccessor) {
        char* field = reinterpret_cast<char*>(obj) + obj->cls->dataOffset + p.fieldOffset;
        switch (kind) {
            case K::Int32:
                *reinterpret_cast<int32_t*>(field) = static_cast<int32_t>(v.i);
                break;
            case K::Int64:
                *reinterpret_cast<int64_t*>(field) = v.i;
                break;
            case K::Single:
                *reinterpret_cast<float*>(field) = static_cast<float>(v.d);
                break;
            case K::Double:
                *reinterpret_cast<double*>(field) = v.d;
                break;
            case K::Boolean:
                *reinterpret_cast<uint8_t*>(field) = v.i != 0;
                break;
            // The field's reference is the class's: the host takes the new one on its behalf
            // and gives back the old one for it.
            case K::String: {
                auto** slot = reinterpret_cast<String**>(field);
                // The new string is locked before the old one is unlocked. If both are the same
                // string and the field holds its last reference, the other order would free it
                // just before it is stored again.
                lockString(v.s);
                pluginTook(v.s, true, "a field the host wrote");
                pluginGave(*slot, true, "a field the host wrote");
                unlockString(*slot);
                *slot = v.s;
                break;
            }
            case K::Object: {
                auto** slot = reinterpret_cast<Object**>(field);
                // Same order as for strings, for the same reason: assigning the object already in
                // the field must not destroy it.
                lock(v.o);
                pluginTook(v.o, false, "a field the host wrote");
                pluginGave(*slot, false, "a field the host wrote");
                unlock(*slot);
                *slot = v.o;
                break;
            }
        }
        return true;
    }
    int32_t param = p.fieldOffset;
    switch (kind) {
        case K::Int32:
            reinterpret_cast<void (*)(Object*, int32_t, int32_t)>(p.setter)(
                obj, param, static_cast<int32_t>(v.i));
            break;
        case K::Int64:
            reinterpret_cast<void (*)(Object*, int32_t, int64_t)>(p.setter)(obj, param, v.i);
            break;
        case K::Single:
            reinterpret_cast<void (*)(Object*, int32_t, float)>(p.setter)(obj, param,
                                                                          static_cast<float>(v.d));
            break;
        case K::Double:
            reinterpret_cast<void (*)(Object*, int32_t, double)>(p.setter)(obj, param, v.d);
            break;
        case K::Boolean:
            reinterpret_cast<void (*)(Object*, int32_t, bool)>(p.setter)(obj, param, v.i != 0);
            break;
        case K::String:
            // The setter gets the pointer on the caller's reference; none is added for it here,
            // unlike the field case.
            reinterpret_cast<void (*)(Object*, int32_t, String*)>(p.setter)(obj, param, v.s);
            break;
        case K::Object:
            reinterpret_cast<void (*)(Object*, int32_t, Object*)>(p.setter)(obj, param, v.o);
            break;
    }
    return true;
}

}  // namespace

// Finds or creates the counter for a name, starting at zero. Names that differ only in case share
// one, and the std::string is built only for a name not seen before.
long& propertyReadCounter(std::string_view name)
{
    auto& reads = propertyReads();
    auto it = reads.find(name);
    if (it == reads.end()) it = reads.emplace(std::string(name), 0).first;
    return it->second;
}

namespace {

// getProperty, counting the read with the counter of the name.
bool countedGetProperty(Object* obj, std::string_view name, PropValue& out, long& reads)
{
    out = PropValue{};
    if (!obj || !livingObject(obj)) return false;
    // Counted before the look-up, so reading a property the class lacks still counts, while a read
    // of a null or dead object does not.
    ++reads;
    const PropertyInfo* p = findProperty(obj->cls, name);
    // The fallback applies only when the class has no "Type" of its own; a declared property of
    // that name wins.
    if (!p && sameName(name, "Type")) {
        // Every value handed over as a variant answers its type code.
        out = intValue(varTypeOf(obj));
        return true;
    }
    return p && getPropertyValue(obj, *p, out);
}

// The read counter of a name a plugin passes to the entries, found once per name pointer.
long& readCounterOf(const char* name)
{
    // Keyed by pointer, with the text compared on each hit. Storing a counter's address is sound
    // because the counters never move, and two pointers to the same text end at the same counter.
    static auto& counters = *new TextCache<long*>;  // kept through exit
    if (long** c = counters.find(name)) return **c;
    long& c = propertyReadCounter(name);
    counters.remember(name, &c);
    return c;
}

}  // namespace

bool getProperty(Object* obj, std::string_view name, PropValue& out)
{
    // The counter is created before the object is checked, so a failed read can leave one at zero,
    // which propertyReadCount reports just like a missing one.
    return countedGetProperty(obj, name, out, propertyReadCounter(name));
}

// On success, a string or object in out carries one reference that the caller must release or pass
// on, whichever way the property is stored.
bool getPropertyValue(Object* obj, const PropertyInfo& p, PropValue& out)
{
    out = PropValue{};
    if (p.hostGet) {
        if (!p.hostGet(obj, out)) return false;
        // A host getter that marks its answer as owned hands over its reference; otherwise one is
        // added here, so both cases look alike to the caller.
        if (!out.owned) {
            lockString(out.s);
            lock(out.o);
        }
        out.owned = true;
        return true;
    }
    if (!readPluginProperty(obj, p, out)) return false;
    // Both paths of readPluginProperty already leave a reference with the value, so it only needs
    // marking.
    out.owned = true;
    return true;
}

bool setProperty(Object* obj, std::string_view name, const PropValue& value)
{
    if (!obj || !livingObject(obj)) return false;
    const PropertyInfo* p = findProperty(obj->cls, name);
    return p && setPropertyValue(obj, *p, value);
}

bool setPropertyValue(Object* obj, const PropertyInfo& p, const PropValue& value)
{
    // Either host accessor makes this a host property. One with only a getter is read-only, and
    // the write fails here instead of going on to the plugin path.
    if (p.hostGet || p.hostSet) return p.hostSet && p.hostSet(obj, value);
    return writePluginProperty(obj, p, value);
}

std::optional<int32_t> getInt32(Object* obj, std::string_view name)
{
    PropValue v, i;
    if (!getProperty(obj, name, v)) return std::nullopt;
    // Conversion to Int32 fails only for strings and objects, so only this path has a reference to
    // give back.
    if (!convert(v, PropValue::Kind::Int32, i)) {
        unlockString(v.s);
        unlock(v.o);
        return std::nullopt;
    }
    return static_cast<int32_t>(i.i);
}

std::optional<std::string> getStringBytes(Object* obj, std::string_view name)
{
    PropValue v;
    if (!getProperty(obj, name, v)) return std::nullopt;
    if (v.kind != PropValue::Kind::String) {
        unlock(v.o);
        return std::nullopt;
    }
    // The bytes are copied out first, since the unlock may free the string.
    std::string out = stringBytes(v.s);
    unlockString(v.s);
    return out;
}

long propertyReadCount(std::string_view name)
{
    // Uses find, so asking about a name never creates a counter for it.
    auto it = propertyReads().find(name);
    return it == propertyReads().end() ? 0 : it->second;
}

PropValue intValue(int64_t v, PropValue::Kind kind)
{
    PropValue p;
    p.kind = kind;
    p.i = v;
    return p;
}

PropValue doubleValue(double v, PropValue::Kind kind)
{
    PropValue p;
    p.kind = kind;
    p.d = v;
    return p;
}

// Takes no reference: the value borrows s, and the caller must keep the string alive while the
// value is in use.
PropValue stringValue(String* s)
{
    PropValue p;
    p.kind = PropValue::Kind::String;
    p.s = s;
    return p;
}

PropValue objectValue(Object* o)
{
    PropValue p;
    p.kind = PropValue::Kind::Object;
    p.o = o;
    return p;
}

namespace {

// The property getters hand strings and objects to the plugin with a reference.
template <PropValue::Kind K, typename T>
bool getPropValue(Object* obj, const char* name, T* value, const char* entryName)
{
    // Null arguments fail before anything is counted, and *value is written only on success.
    if (!obj || !name || !value) return false;
    PropValue v, c;
    if (!countedGetProperty(obj, name, v, readCounterOf(name))) return false;
    if (!convert(v, K, c)) {
        unlockString(v.s);
        unlock(v.o);
        return false;
    }
    // Chosen at compile time, because the number casts below would not compile for a String* or
    // Object* result.
    if constexpr (K == PropValue::Kind::String) {
        *value = c.s;
        // The reference obtained by the read passes to the plugin, so there is no unlock; the
        // entry's name is recorded with it.
        pluginTook(c.s, true, entryName);
    } else if constexpr (K == PropValue::Kind::Object) {
        *value = c.o;
        pluginTook(c.o, false, entryName);
    } else if constexpr (K == PropValue::Kind::Single || K == PropValue::Kind::Double) {
        *value = static_cast<T>(c.d);
    } else {
        *value = static_cast<T>(c.i);
    }
    return true;
}

bool getPropInt(Object* o, const char* n, int32_t* v)
{
    return getPropValue<PropValue::Kind::Int32>(o, n, v, "REALGetPropValueInt");
}
bool getPropInt64(Object* o, const char* n, int64_t* v)
{
    return getPropValue<PropValue::Kind::Int64>(o, n, v, "REALGetPropValueInt64");
}
bool getPropSingle(Object* o, const char* n, float* v)
{
    return getPropValue<PropValue::Kind::Single>(o, n, v, "REALGetPropValueSingle");
}
bool getPropDouble(Object* o, const char* n, double* v)
{
    return getPropValue<PropValue::Kind::Double>(o, n, v, "REALGetPropValueDouble");
}
bool getPropString(Object* o, const char* n, String** v)
{
    return getPropValue<PropValue::Kind::String>(o, n, v, "REALGetPropValueString");
}
bool getPropObject(Object* o, const char* n, Object** v)
{
    return getPropValue<PropValue::Kind::Object>(o, n, v, "REALGetPropValueObject");
}

// The value is converted to the property's kind further down, so writing 5 to a plugin's Double
// property stores 5.0.
bool setPropInt(Object* o, const char* n, int32_t v)
{
    return o && n && setProperty(o, n, intValue(v));
}
bool setPropString(Object* o, const char* n, String* v)
{
    return o && n && setProperty(o, n, stringValue(v));
}

// The getters repeat their entry names when they record references, so a name changed here has to
// change there too.
const EntryGroup propertyEntries{{
    entry<&getPropInt>("REALGetPropValueInt"),
    entry<&getPropInt64>("REALGetPropValueInt64"),
    entry<&getPropSingle>("REALGetPropValueSingle"),
    entry<&getPropDouble>("REALGetPropValueDouble"),
    entry<&getPropString>("REALGetPropValueString"),
    entry<&getPropObject>("REALGetPropValueObject"),
    entry<&setPropInt>("REALSetPropValueInt"),
    entry<&setPropString>("REALSetPropValueString"),
}};

}  // namespace
}  // namespace hostrt
