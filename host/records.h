// The host's handle types and class-definition records, laid out word for word as the host
// reads them; every size and offset the host fixes is checked here.
#pragma once

#include <cstddef>
#include <cstdint>

// Host handles: opaque pointers handed out by the host.

struct REALobjectStruct;  // any host object, also a variant
struct REALstringStruct;
struct REALwindowStruct;
struct _REALdictionary;
struct _REALdate;
struct REALarrayStruct;
struct REALclassRefStruct;

typedef REALobjectStruct* REALobject;
typedef REALstringStruct* REALstring;
typedef REALwindowStruct* REALwindow;
typedef _REALdictionary* REALdictionary;
typedef _REALdate* REALdate;
typedef REALarrayStruct* REALarray;
typedef REALclassRefStruct* REALclassRef;

// The host's boolean: one byte, non-zero is true.
typedef unsigned char RBBoolean;

// Any plugin function as the records hold it; the host calls it with its declared C types.
typedef void (*REALproc)(void);

// The resolver handed to REALPluginMain: entry name to entry address, or null.
typedef void* (*REALresolver)(const char* entryName);

// ---------------------------------------------------------------------------------------------
// Class-definition records, current layout. Every record is a sequence of 32-bit words.

// Getter and setter value of a property whose field the host reads and writes itself.
inline const REALproc REALstandardAccessor = reinterpret_cast<REALproc>(~uintptr_t{0});

struct REALproperty
{
    const char* group;  // word 0: null for every property here
    const char* name;
    const char* type;  // host type name, e.g. "Integer"
    uint32_t flags;
    REALproc getter;      // or REALstandardAccessor
    REALproc setter;      // or REALstandardAccessor
    int32_t fieldOffset;  // byte offset in the instance data, with standard accessors
    uint32_t reserved[5];
};

struct REALmethodEntry
{
    REALproc function;
    REALproc setter;  // called on assignment through the method's name; null for plain methods
    const char* declaration;
    uint32_t flags;
    uint32_t reserved[2];
};

struct REALconstantEntry
{
    const char* declaration;  // "NAME=value"
    uint32_t reserved[4];
};

// The records of word 11 of the definition.
struct REALevent
{
    const char* declaration;
    const void* legacyCopy;  // the legacy conversion writes the address of its copy here
    uint32_t reserved[2];
};

struct REALclassDefinition
{
    int32_t version;  // class-definition format version, set at entry
    const char* name;
    const char* superName;  // null: no host superclass
    int32_t dataSize;
    int32_t dataOffset;  // written by the host during registration
    REALproc constructor;
    REALproc destructor;
    REALproperty* properties;
    int32_t propertyCount;
    REALmethodEntry* methods;
    int32_t methodCount;
    REALevent* events;
    int32_t eventCount;
    const void* eventInstances;  // words 13-17 belong to the host; copied or zeroed only
    int32_t eventInstanceCount;
    const void* interfaces;
    const void* bindDescriptions;
    int32_t bindDescriptionCount;
    REALconstantEntry* constants;
    int32_t constantCount;
    uint32_t classFlags;
    REALproperty* sharedProperties;
    int32_t sharedPropertyCount;
    REALmethodEntry* sharedMethods;
    int32_t sharedMethodCount;
    const void* extension[4];  // words 25-28: absent from the legacy layout
};

static_assert(sizeof(void*) == 4, "the host records are 32-bit words");
static_assert(sizeof(REALproperty) == 48);
static_assert(sizeof(REALmethodEntry) == 24);
static_assert(sizeof(REALconstantEntry) == 20);
static_assert(sizeof(REALevent) == 16);
static_assert(sizeof(REALclassDefinition) == 116);
static_assert(offsetof(REALclassDefinition, dataOffset) == 4 * 4);
static_assert(offsetof(REALclassDefinition, events) == 11 * 4);
static_assert(offsetof(REALclassDefinition, constants) == 18 * 4);
static_assert(offsetof(REALclassDefinition, sharedMethodCount) == 24 * 4);
static_assert(offsetof(REALclassDefinition, extension) == 25 * 4);
static_assert(offsetof(REALproperty, fieldOffset) == 6 * 4);

// The legacy layout (control version 9): the same records, shortened.
struct REALpropertyLegacy
{
    const char* group;
    const char* name;
    const char* type;
    uint32_t flags;
    REALproc getter;
    REALproc setter;
    int32_t fieldOffset;
    uint32_t reserved[3];
};

struct REALmethodEntryLegacy
{
    REALproc function;
    REALproc setter;
    const char* declaration;
    uint32_t flags;
};

struct REALconstantEntryLegacy
{
    const char* declaration;
    uint32_t reserved[2];
};

struct REALeventLegacy
{
    const char* declaration;
    const void* legacyCopy;
};

// Words 0-24 of REALclassDefinition.
struct REALclassDefinitionLegacy
{
    int32_t version;
    const char* name;
    const char* superName;
    int32_t dataSize;
    int32_t dataOffset;
    REALproc constructor;
    REALproc destructor;
    REALpropertyLegacy* properties;
    int32_t propertyCount;
    REALmethodEntryLegacy* methods;
    int32_t methodCount;
    REALeventLegacy* events;
    int32_t eventCount;
    const void* eventInstances;
    int32_t eventInstanceCount;
    const void* interfaces;
    const void* bindDescriptions;
    int32_t bindDescriptionCount;
    REALconstantEntryLegacy* constants;
    int32_t constantCount;
    uint32_t classFlags;
    REALpropertyLegacy* sharedProperties;
    int32_t sharedPropertyCount;
    REALmethodEntryLegacy* sharedMethods;
    int32_t sharedMethodCount;
};

static_assert(sizeof(REALpropertyLegacy) == 40);
static_assert(sizeof(REALmethodEntryLegacy) == 16);
static_assert(sizeof(REALconstantEntryLegacy) == 12);
static_assert(sizeof(REALeventLegacy) == 8);
static_assert(sizeof(REALclassDefinitionLegacy) == 100);

// String data handed out by "PluginGetStringData"; the host owns the bytes until
// "PluginDisposeStringData". The last two words belong to the host.
struct REALstringData
{
    const void* data;  // the bytes, followed by a zero terminator
    uint32_t length;   // in bytes, terminator not counted
    uint32_t encoding;
    uint32_t reserved[2];
};
static_assert(sizeof(REALstringData) == 20);
