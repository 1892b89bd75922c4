// Shared inside the host runtime stand-in: string records, built-in class helpers, global
// methods and the counters the test API reads.
#pragma once

#include <hostrt/hostrt.h>

#include "handles.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace hostrt {

// A name lower-cased: host-language names ignore case, so maps of names use this as their key.
std::string lowerName(std::string_view name);
// A hash of a name that ignores case, consistent with sameName; and the hash and equality that
// key maps of names by their own text, looked up without building a lower-cased string.
size_t foldedHash(std::string_view name);
struct FoldedHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return foldedHash(name); }
};
struct FoldedEqual
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return sameName(a, b); }
};
// The text without the white space around it.
std::string_view trim(std::string_view s);

String* newString(const char* bytes, size_t length, uint32_t encoding);
void setReadyString(String* s, CFStringRef cf);  // takes over the reference of cf
// The characters of a string in place (empty for null), followed by a zero byte.
inline std::string_view stringView(const String* s)
{
    return s ? std::string_view(s->storage + 1, s->length) : std::string_view();
}
// pluginTook for a handle the entry has just made or locked, so it is known to be living.
void pluginTookLiving(const void* handle, bool isString, const char* entry);
// Called as a string dies: a balance record still open on it keeps its bytes for the report.
void stringDying(const String* s);

// References on living objects and strings, inline on the paths of the entries; lock, unlock,
// lockString and unlockString are these after the liveness test. A dying object ignores them.
// At zero the string dies, out of line; so does the object, once the objects already dying
// (whose destructors may have released it) are done.
void objectDies(Object* obj);
void stringDies(String* s);
inline void addReference(Object* obj)
{
    if (obj->references > 0) ++obj->references;
}
inline void dropReference(Object* obj)
{
    if (obj->references > 0 && --obj->references == 0) objectDies(obj);
}
inline void addReference(String* s)
{
    ++s->references;
}
inline void dropReference(String* s)
{
    if (--s->references <= 0) stringDies(s);
}

// A reference on a living object or string handed to the plugin side through the entry, and
// one the plugin side gives back, recorded for the balance with one look-up of the handle.
[[gnu::always_inline]] inline void handOut(Object* obj, const char* entry)
{
    HandleInfo& h = checkedHandle(obj, kLivingObject, "lock");
    addReference(obj);
    tookOn(h, obj, false, entry);
}
[[gnu::always_inline]] inline void handOut(String* s, const char* entry)
{
    HandleInfo& h = checkedHandle(s, kLivingString, "lock");
    addReference(s);
    tookOn(h, s, true, entry);
}
[[gnu::always_inline]] inline void takeBack(Object* obj)
{
    gaveOn(checkedHandle(obj, kLivingObject, "unlock"), obj, false);
    dropReference(obj);
}
[[gnu::always_inline]] inline void takeBack(String* s)
{
    gaveOn(checkedHandle(s, kLivingString, "unlock"), s, true);
    dropReference(s);
}

// The count of Cocoa objects the host holds: adds delta and answers the new value.
long heldCocoaObjects(long delta);

// A global method that "REALLoadGlobalMethod" finds by its declaration.
struct GlobalMethod
{
    GlobalMethod(const char* declaration, void* function);
};

// Host methods count their calls by name; a method called often keeps its counter.
void countMethodCall(std::string_view methodName);
long& methodCallCounter(std::string_view methodName);

// Property access once the property is found (obj living): what getProperty and setProperty do
// after their look-up. The read count of a name, which getProperty adds to.
bool getPropertyValue(Object* obj, const PropertyInfo& p, PropValue& out);
bool setPropertyValue(Object* obj, const PropertyInfo& p, const PropValue& value);
long& propertyReadCounter(std::string_view name);

// A host state type T derives from StateOfKind<T>, whose tag marks its objects. The state types
// are final, so comparing the tag answers what a dynamic_cast would, with one load.
template <typename T>
struct StateOfKind : HostState
{
    static constexpr char tag = 0;
    StateOfKind() : HostState(&tag) {}
};

// Host state of a built-in object, typed.
template <typename T>
T* stateOf(Object* obj)
{
    static_assert(std::is_final_v<T>, "host state types are final");
    HostState* st = obj ? obj->state : nullptr;
    return st && st->kind == &StateOfKind<T>::tag ? static_cast<T*>(st) : nullptr;
}
// The same for a handle that may not be a living object: null then.
template <typename T>
[[gnu::always_inline]] inline T* livingStateOf(Object* obj)
{
    return obj && livingObject(obj) ? stateOf<T>(obj) : nullptr;
}

// Exceptions raised through "RuntimeRaiseException" so far (what raiseCount answers), read inline
// around every plugin call.
extern long raisedTotal;

// A host exception raised by one of the host's own methods, through the host's raise entry:
// the program meets it when the method returns, as with a plugin's.
void raiseInHost(const char* className, const std::string& message);

// Registers a built-in class at load time; superclass by name (registered before).
ClassInfo* builtInClass(const char* name, const char* superclass = nullptr);
void addProperty(ClassInfo* cls, const char* name, const char* type, HostGetter get,
                 HostSetter set = nullptr);
void addMethod(ClassInfo* cls, const char* declaration, void* function);
// How many methods addMethod has added: method look-ups remembered per class are made again
// once it changes.
uint32_t& methodsAdded();
ClassInfo& classNamed(const char* name);  // a built-in class that must exist

// Makes an object of a built-in class with its host state (the object owns it).
Object* newBuiltIn(const char* className, HostState* state);

// The variant type code of any host value; arrayTypeCode is 0 for an object that is no array.
int32_t varTypeOf(Object* obj);
int32_t arrayTypeCode(Object* obj);

// PropValue helpers.
PropValue intValue(int64_t v, PropValue::Kind kind = PropValue::Kind::Int32);
PropValue doubleValue(double v, PropValue::Kind kind = PropValue::Kind::Double);
PropValue stringValue(String* s);
PropValue objectValue(Object* o);

}  // namespace hostrt

namespace hostrt {
// Dictionary key equality: strings and numbers by value (within one type code), everything
// else by identity.
bool sameKey(Object* a, Object* b);
// A hash consistent with sameKey.
size_t keyHash(Object* key);
}  // namespace hostrt
