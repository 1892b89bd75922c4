// The host's side of the plugin interface, as plugins and the host both see it: the
// class-definition records a plugin hands to the host, sequences of 32-bit words in the current
// layout (control version 10 and later) and in the shorter legacy layout (control version 9),
// with their flag values; and the variant type codes. Registration reads a definition through
// these views; the sibling plugin, a plugin of the host's own SDK, writes its definitions with
// them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostrt::sdk {

// Getter or setter word meaning "the host reads or writes the field itself at fieldOffset".
inline void* const kFieldAccess = reinterpret_cast<void*>(~std::uintptr_t{0});

// Flag of a class (classFlags) and of its methods and properties (flags): usable by programs
// without a user interface, console programs. The stand-in runs every program alike, so it
// records the flag and does not act on it.
constexpr std::uint32_t kConsoleSafeFlag = 0x4;

// Method flag of declarations that take a host window.
constexpr std::uint32_t kWindowMethodFlag = 0x100000;

// The first control version whose definitions use the current layout.
constexpr std::int32_t kFirstCurrentLayoutVersion = 10;

struct Property
{
    void* group;               // word 0
    const char* name;          // word 1
    const char* type;          // word 2: host type name
    std::uint32_t flags;       // word 3
    void* getter;              // word 4: function, or kFieldAccess
    void* setter;              // word 5: function, or kFieldAccess
    std::int32_t fieldOffset;  // word 6: byte offset in the instance data for field access
    std::uint32_t extra[5];    // words 7-11
};

struct LegacyProperty
{
    void* group;
    const char* name;
    const char* type;
    std::uint32_t flags;
    void* getter;
    void* setter;
    std::int32_t fieldOffset;
    std::uint32_t extra[3];  // words 7-9
};

struct Method
{
    void* function;           // word 0
    void* setter;             // word 1: called when a value is assigned through the name
    const char* declaration;  // word 2
    std::uint32_t flags;      // word 3
    std::uint32_t extra[2];   // words 4-5
};

struct LegacyMethod
{
    void* function;
    void* setter;
    const char* declaration;
    std::uint32_t flags;
};

struct Constant
{
    const char* declaration;  // word 0: "NAME=VALUE" or "NAME = VALUE"
    std::uint32_t extra[4];   // words 1-4
};

struct LegacyConstant
{
    const char* declaration;
    std::uint32_t extra[2];
};

// Records of the table at word 11 of the definition.
struct Event
{
    const char* declaration;  // word 0
    void* link;               // word 1
    std::uint32_t extra[2];   // words 2-3
};

struct LegacyEvent
{
    const char* declaration;
    void* link;
};

using InstanceCallback = void (*)(void* object);

// Words 0-24, the same in both layouts; the current layout adds words 25-28. Every word is zero
// unless it is set, so a definition written with designated initialisers names only its own.
#define HOSTRT_DEFINITION_WORDS(P, M, C, E)                                   \
    std::int32_t version{};             /* word 0: control version */         \
    const char* name{};                 /* word 1 */                          \
    const char* superclassName{};       /* word 2: null, or the superclass */ \
    std::uint32_t dataSize{};           /* word 3 */                          \
    std::uint32_t dataOffset{};         /* word 4: written at registration */ \
    InstanceCallback constructor{};     /* word 5 */                          \
    InstanceCallback destructor{};      /* word 6 */                          \
    P* properties{};                    /* word 7 */                          \
    std::int32_t propertyCount{};       /* word 8 */                          \
    M* methods{};                       /* word 9 */                          \
    std::int32_t methodCount{};         /* word 10 */                         \
    E* events{};                        /* word 11 */                         \
    std::int32_t eventCount{};          /* word 12 */                         \
    void* eventInstances{};             /* word 13 */                         \
    std::int32_t eventInstanceCount{};  /* word 14 */                         \
    void* interfaces{};                 /* word 15 */                         \
    void* bindings{};                   /* word 16 */                         \
    std::int32_t bindingCount{};        /* word 17 */                         \
    C* constants{};                     /* word 18 */                         \
    std::int32_t constantCount{};       /* word 19 */                         \
    std::uint32_t classFlags{};         /* word 20 */                         \
    P* sharedProperties{};              /* word 21 */                         \
    std::int32_t sharedPropertyCount{}; /* word 22 */                         \
    M* sharedMethods{};                 /* word 23 */                         \
    std::int32_t sharedMethodCount{};   /* word 24 */

struct LegacyDefinition
{
    HOSTRT_DEFINITION_WORDS(LegacyProperty, LegacyMethod, LegacyConstant, LegacyEvent)
};

struct Definition
{
    HOSTRT_DEFINITION_WORDS(Property, Method, Constant, Event)
    std::uint32_t reserved[4]{};  // words 25-28
};

#undef HOSTRT_DEFINITION_WORDS

static_assert(sizeof(void*) == 4, "the host records are 32-bit words");
static_assert(sizeof(Property) == 48);
static_assert(sizeof(LegacyProperty) == 40);
static_assert(sizeof(Method) == 24);
static_assert(sizeof(LegacyMethod) == 16);
static_assert(sizeof(Constant) == 20);
static_assert(sizeof(LegacyConstant) == 12);
static_assert(sizeof(Event) == 16);
static_assert(sizeof(LegacyEvent) == 8);
static_assert(sizeof(LegacyDefinition) == 100);
static_assert(sizeof(Definition) == 116);
static_assert(offsetof(Property, fieldOffset) == 24);
static_assert(offsetof(Definition, dataOffset) == 16);
static_assert(offsetof(Definition, constants) == 72);
static_assert(offsetof(Definition, classFlags) == 80);
static_assert(offsetof(Definition, sharedMethodCount) == 96);
static_assert(offsetof(Definition, reserved) == 100);
static_assert(offsetof(LegacyDefinition, sharedMethods) == offsetof(Definition, sharedMethods));

// The variant type codes, as "VarType(value As Variant) As Int32" answers them.
enum VarType : std::int32_t
{
    kTypeNil = 0,
    kTypeInteger = 2,
    kTypeInt64 = 3,
    kTypeSingle = 4,
    kTypeDouble = 5,
    kTypeCurrency = 6,
    kTypeDate = 7,
    kTypeString = 8,
    kTypeObject = 9,
    kTypeBoolean = 11,
    kTypeColor = 16,
    kTypeCFStringRef = 18,
    kTypeCString = 19,
    kTypeWString = 20,
    kTypePString = 21,
    kTypeText = 23,
    kTypeArray = 0x1000,  // added to the code of the elements of an array
};

}  // namespace hostrt::sdk
