// Shared inside the host runtime stand-in: string records, built-in class helpers, global
// methods and the counters the test API reads.
#pragma once

#include <hostrt/hostrt.h>

#include "address_set.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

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

// The living objects and strings, tested inline on the paths of every entry (isLive and
// isLiveString answer the same for callers outside).
extern constinit AddressSet liveObjectSet;
extern constinit AddressSet liveStringSet;
inline bool livingObject(const void* p)
{
    return liveObjectSet.count(p) != 0;
}
inline bool livingString(const void* p)
{
    return liveStringSet.count(p) != 0;
}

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

// Counters: each adds delta and answers the new value.
long heldCocoaObjects(long delta);
long outstandingStringData(long delta);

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

// Host state of a built-in object, typed. The state types are final, so comparing the exact
// type answers what a dynamic_cast would, without walking the class hierarchy.
template <typename T>
T* stateOf(Object* obj)
{
    static_assert(std::is_final_v<T>, "host state types are final");
    HostState* st = obj ? obj->state : nullptr;
    return st && typeid(*st) == typeid(T) ? static_cast<T*>(st) : nullptr;
}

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
