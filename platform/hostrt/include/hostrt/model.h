// The host runtime's object and class model, shared by every part of the host stand-in.
//
// A host object is a 24-byte header followed by its instance data. Classes live in one registry,
// found by name without regard to case, as the host language does. Member declarations are
// parsed into name, parameters and result type. Each source file adds its group of named entries
// to one table, which the resolver answers from; every call through an entry is counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The library hides what its own files share; what this header declares is its interface.
#pragma GCC visibility push(default)

namespace hostrt {

struct ClassInfo;
struct String;
struct PreparedMethod;  // the call layer's preparation of a declaration

// Host-side state of a built-in object (a dictionary's items, a variant's value, ...), owned by
// the object and deleted after its destructor callbacks have run. `kind` tells the state types
// apart: each passes the address of a tag of its own.
struct HostState
{
    explicit HostState(const void* kind) : kind(kind) {}
    virtual ~HostState() = default;
    const void* const kind;
};

// The header of every host object. Instance data starts at byte 24, zero-filled when made.
struct Object
{
    ClassInfo* cls;      // 0: the object's class
    int32_t references;  // 4: references held on the object; it dies at zero
    void* storage;       // 8: arrays: address of the element storage, or null; otherwise null
    uint32_t serial;     // 12: creation number, unique within the process
    HostState* state;    // 16: host-side state of built-in classes, or null
    uint32_t reserved;   // 20: zero
};
static_assert(sizeof(Object) == 24, "host object header is 24 bytes");
constexpr uint32_t kInstanceDataOffset = 24;

// The instance data of an object (byte 24 onwards).
inline void* instanceData(Object* obj)
{
    return reinterpret_cast<char*>(obj) + kInstanceDataOffset;
}

// ---------------------------------------------------------------------------------------------
// Declarations: "name(param as type = default, ...) as result".

struct Param
{
    std::string name;
    std::string type;         // as written, e.g. "integer", "NSRectQOB", "string()"
    std::string defaultText;  // text after '=', trimmed; empty when there is none
    bool hasDefault = false;
    std::string modifier;  // "ByRef", "ByVal", "Assigns", "Extends" or empty
};

struct Declaration
{
    std::string name;
    std::vector<Param> params;
    std::string resultType;  // empty for a method that returns nothing
};

struct ParsedDeclaration
{
    std::optional<Declaration> declaration;
    std::string error;  // why the text could not be parsed; names the text
    explicit operator bool() const { return declaration.has_value(); }
    const Declaration& operator*() const { return *declaration; }
    const Declaration* operator->() const { return &*declaration; }
};

// Parses a method or property declaration. Types and names keep their spelling; comparisons
// between declarations ignore case and spacing (sameSignature).
ParsedDeclaration parseDeclaration(std::string_view text);

// True when two declarations name the same method: same name, same parameter types and same
// result type, compared without regard to case. Parameter names and defaults do not matter.
bool sameSignature(const Declaration& a, const Declaration& b);

// Case-insensitive comparison of host-language names and type names.
bool sameName(std::string_view a, std::string_view b);

// The characters of a host-language name: a letter or an underscore, then also digits.
inline bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// ---------------------------------------------------------------------------------------------
// Property values, as the property entries and the built-in accessors exchange them.

struct PropValue
{
    enum class Kind
    {
        Int32,
        Int64,
        Single,
        Double,
        Boolean,
        String,
        Object
    };
    Kind kind = Kind::Int32;
    int64_t i = 0;        // Int32, Int64, Boolean
    double d = 0;         // Single, Double
    String* s = nullptr;  // String: borrowed
    Object* o = nullptr;  // Object: borrowed
    bool owned = false;   // String, Object: the value carries a reference for the reader
};

// Host-side accessors of a built-in property. Results are borrowed unless the getter marks
// them owned (a string made for the read). A getter answers false when the value cannot be
// read (tests make properties fail this way).
using HostGetter = bool (*)(Object*, PropValue&);
using HostSetter = bool (*)(Object*, const PropValue&);

// The accessor word -1 of a property row: the host reads or writes the field itself.
inline void* const kFieldAccessor = reinterpret_cast<void*>(-1);

struct PropertyInfo
{
    std::string name{};
    std::string type{};       // host type name, e.g. "Integer", "String", "NSRectQOB"
    void* getter = nullptr;   // plugin getter(obj, param) or kFieldAccessor
    void* setter = nullptr;   // plugin setter(obj, param, value) or kFieldAccessor
    int32_t fieldOffset = 0;  // with kFieldAccessor: offset inside the instance data;
                              // otherwise passed to getter and setter as their param
    uint32_t flags = 0;
    HostGetter hostGet = nullptr;  // built-in classes
    HostSetter hostSet = nullptr;
};

struct MethodInfo
{
    Declaration decl{};
    std::string text{};        // the declaration as registered
    void* function = nullptr;  // C function taking the object first (instance methods)
    void* setter = nullptr;    // called when a value is assigned through the method's name
    uint32_t flags = 0;
    // Made by the call layer at the method's first use and kept with it: the parameters' types
    // and defaults, and the libffi call interfaces, each prepared at its first call.
    mutable std::shared_ptr<PreparedMethod> prepared{};
};

struct ConstantInfo
{
    std::string name{};
    std::string type{};  // empty when the declaration gives none
    std::string value{};
    std::string text{};
};

using ObjectCallback = void (*)(Object*);

struct ClassInfo
{
    std::string name{};
    ClassInfo* superclass = nullptr;
    uint32_t dataSize = 0;  // bytes of instance data
    uint32_t dataOffset = kInstanceDataOffset;
    ObjectCallback constructor = nullptr;  // per-instance constructor callback
    ObjectCallback destructor = nullptr;   // per-instance destructor callback
    std::vector<PropertyInfo> properties{};
    std::vector<PropertyInfo> sharedProperties{};
    std::vector<MethodInfo> methods{};
    std::vector<MethodInfo> sharedMethods{};
    std::vector<ConstantInfo> constants{};
    uint32_t classFlags = 0;
    bool builtIn = false;              // made by the host, not registered by a plugin
    const void* definition = nullptr;  // the plugin's class definition record
};

// The class registry. registerClass keeps the record for the life of the process and answers
// it, or null when a class of that name (ignoring case) exists already.
ClassInfo* registerClass(ClassInfo info);
ClassInfo* findClass(std::string_view name);
std::vector<ClassInfo*> allClasses();

// True when cls is ancestor or one of its subclasses.
bool isSubclass(const ClassInfo* cls, const ClassInfo* ancestor);
bool isa(const Object* obj, const ClassInfo* ancestor);

// Looks a member up in the class and then its superclasses (names ignore case).
const PropertyInfo* findProperty(const ClassInfo* cls, std::string_view name);
const MethodInfo* findMethod(const ClassInfo* cls, const Declaration& decl);
std::vector<const MethodInfo*> findMethods(const ClassInfo* cls, std::string_view name);

// ---------------------------------------------------------------------------------------------
// Objects and references.

// Makes an object of the class: header filled, instance data zero-filled, one reference for
// the caller; runs the constructor callbacks, the root class's first.
Object* newInstance(ClassInfo& cls);
// Adds or drops one reference. At zero the destructor callbacks run (the object's class first,
// then its superclasses), then the host state is deleted and the memory freed.
void lock(Object* obj);
void unlock(Object* obj);
int32_t references(const Object* obj);
// True while obj is a living host object (made by newInstance and not yet freed).
bool isLive(const void* obj);
size_t liveObjectCount();

// ---------------------------------------------------------------------------------------------
// The entry table. Every source file contributes its entries with one static EntryGroup:
//
//   static const hostrt::EntryGroup entries{{
//       hostrt::entry<&pluginNewInstance>("PluginNewInstance"),
//       hostrt::entry<&lockObject>("REALLockObject"),
//   }};
//
// entry<&f> answers a function that counts the call and then calls f; the resolver hands out
// that function, so every entry's calls are counted by one mechanism.

struct EntryRow
{
    const char* name;
    void* function;
    long* calls;
};

template <auto F>
struct CountedEntry;

template <typename R, typename... A, R (*F)(A...)>
struct CountedEntry<F>
{
    static inline long calls = 0;
    static R call(A... args)
    {
        ++calls;
        return F(args...);
    }
};

template <auto F>
EntryRow entry(const char* name)
{
    return {name, reinterpret_cast<void*>(&CountedEntry<F>::call), &CountedEntry<F>::calls};
}

class EntryGroup
{
  public:
    EntryGroup(std::initializer_list<EntryRow> rows);
};

// The resolver that plugins receive: entry name -> function, or null when the host has no such
// entry (or a test removed it). Every request is counted, answered or not.
using Resolver = void* (*)(const char*);
Resolver resolver();

// Entry controls for tests.
void removeEntry(std::string_view name);
void restoreEntry(std::string_view name);
bool hasEntry(std::string_view name);
long resolutionCount(std::string_view name);  // requests by this name, answered or not
long callCount(std::string_view name);        // calls through the entry's function
void resetEntryCounts();
std::vector<std::string> entryNames();

// The host version that "REALGetRBVersion" answers (default 2013.5).
void setHostVersion(double version);
double hostVersion();

}  // namespace hostrt

extern "C" void* hostrt_resolve(const char* name);

#pragma GCC visibility pop
