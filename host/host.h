// The plugin's host bridge: the host's handle types and class-definition records, the wrappers of
// the host entries, the entry point and registration, host exceptions and the guarded call, and
// the readers of sibling objects.
//
// Every host service is reached through a wrapper below. Each wrapper resolves its entry through
// gResolver on first use and caches it; while the host lacks the entry the wrapper answers the
// zero of its result (0, null, false) and tries again at its next use. hostHas() tells a missing
// entry apart from an entry that answered zero.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>
#include <objc/runtime.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "host/entries.h"

// ---------------------------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------------------------
// Host entries.

enum class HostEntry
{
#define QOB_ENTRY_ID(name, result, params) name,
    QOB_HOST_ENTRIES(QOB_ENTRY_ID)
#undef QOB_ENTRY_ID
        count
};

// The entry's address, resolved on first use and cached; null (and asked again next time) while
// the host lacks it.
void* resolveEntry(HostEntry entry);

// True when the host offers the entry (resolving it now if need be).
inline bool hostHas(HostEntry entry)
{
    return resolveEntry(entry) != nullptr;
}

namespace hostentry {
template <HostEntry E>
struct Signature;
#define QOB_ENTRY_SIGNATURE(name, result, params) \
    template <>                                   \
    struct Signature<HostEntry::name>             \
    {                                             \
        using Result = result;                    \
        using Function = result params;           \
    };
QOB_HOST_ENTRIES(QOB_ENTRY_SIGNATURE)
#undef QOB_ENTRY_SIGNATURE

// Calls entry E with args, or answers the zero of its result when the host lacks it.
template <HostEntry E, class... A>
typename Signature<E>::Result call(A... args)
{
    using S = Signature<E>;
    auto f = reinterpret_cast<typename S::Function*>(resolveEntry(E));
    if (!f) return typename S::Result();
    return f(args...);
}

// Calls the function an entry handed out (an array getter, a global or object method), typed Fn,
// or answers Fn's zero result when it is null.
template <class Fn, class... A>
auto callProc(REALproc proc, A... args)
{
    using R = decltype(std::declval<Fn*>()(args...));
    if (!proc) return R();
    return reinterpret_cast<Fn*>(proc)(args...);
}
}  // namespace hostentry

// Version and registration.
inline void RegisterPluginVersion(int32_t controlVersion)
{
    hostentry::call<HostEntry::RegisterPluginVersion>(controlVersion);
}
inline double REALGetRBVersion()
{
    return hostentry::call<HostEntry::REALGetRBVersion>();
}
inline void REALRegisterClass(REALclassDefinition* definition)
{
    hostentry::call<HostEntry::PluginRegisterClass>(definition);
}

// Objects, strings and classes. A new object carries one reference for the caller.
inline REALobject REALnewInstance(const char* className)
{
    return hostentry::call<HostEntry::PluginNewInstance>(className);
}
inline void REALLockObject(REALobject o)
{
    hostentry::call<HostEntry::REALLockObject>(o);
}
inline void REALUnlockObject(REALobject o)
{
    hostentry::call<HostEntry::REALUnlockObject>(o);
}
inline void REALLockString(REALstring s)
{
    hostentry::call<HostEntry::REALLockString>(s);
}
inline void REALUnlockString(REALstring s)
{
    hostentry::call<HostEntry::REALUnlockString>(s);
}
inline REALclassRef REALGetClassRef(const char* className)
{
    return hostentry::call<HostEntry::pluginObjectType>(className);
}
inline bool REALObjectIsA(REALobject o, REALclassRef cls)
{
    return hostentry::call<HostEntry::RuntimeObjectIsa>(o, cls) != 0;
}
inline void REALRaiseException(REALobject exception)
{
    hostentry::call<HostEntry::RuntimeRaiseException>(exception);
}

// Methods by declaration; null when missing. Call the answer with hostentry::callProc.
inline REALproc REALLoadFrameworkMethod(const char* declaration)
{
    return hostentry::call<HostEntry::REALLoadGlobalMethod>(static_cast<const char*>(nullptr),
                                                            declaration);
}
inline REALproc REALLoadObjectMethod(REALobject o, const char* declaration)
{
    return hostentry::call<HostEntry::REALLoadObjectMethod>(o, declaration);
}

// Properties: true when the value was read; strings and objects carry a reference for the caller.
inline bool REALGetPropValueInt32(REALobject o, const char* name, int32_t* value)
{
    return hostentry::call<HostEntry::REALGetPropValueInt>(o, name, value) != 0;
}
inline bool REALGetPropValueInt64(REALobject o, const char* name, int64_t* value)
{
    return hostentry::call<HostEntry::REALGetPropValueInt64>(o, name, value) != 0;
}
inline bool REALGetPropValueSingle(REALobject o, const char* name, float* value)
{
    return hostentry::call<HostEntry::REALGetPropValueSingle>(o, name, value) != 0;
}
inline bool REALGetPropValueDouble(REALobject o, const char* name, double* value)
{
    return hostentry::call<HostEntry::REALGetPropValueDouble>(o, name, value) != 0;
}
inline bool REALGetPropValueString(REALobject o, const char* name, REALstring* value)
{
    return hostentry::call<HostEntry::REALGetPropValueString>(o, name, value) != 0;
}
inline bool REALGetPropValueObject(REALobject o, const char* name, REALobject* value)
{
    return hostentry::call<HostEntry::REALGetPropValueObject>(o, name, value) != 0;
}
inline bool REALSetPropValueInt32(REALobject o, const char* name, int32_t value)
{
    return hostentry::call<HostEntry::REALSetPropValueInt>(o, name, value) != 0;
}
inline bool REALSetPropValueString(REALobject o, const char* name, REALstring value)
{
    return hostentry::call<HostEntry::REALSetPropValueString>(o, name, value) != 0;
}

// Strings. A built string carries one reference for the caller; encodings are CFStringEncoding
// values, 0xFFFF when the string has none.
inline REALstring REALBuildString(const char* bytes, int32_t length)
{
    return hostentry::call<HostEntry::REALBuildString>(bytes, length);
}
inline uint32_t REALGetStringEncoding(REALstring s)
{
    return hostentry::call<HostEntry::REALGetStringEncoding>(s);
}
inline void REALSetStringEncoding(REALstring s, uint32_t encoding)
{
    hostentry::call<HostEntry::REALSetStringEncoding>(s, encoding);
}
// A Core Foundation string the caller owns, or null.
inline CFStringRef REALGetStringCFString(REALstring s, RBBoolean flag)
{
    return hostentry::call<HostEntry::REALGetStringCFString>(s, flag);
}
inline CFStringRef REALCopyStringCFString(REALstring s)
{
    return REALGetStringCFString(s, 0);
}
inline bool PluginGetStringData(REALstring s, uint32_t encoding, REALstringData* data)
{
    return hostentry::call<HostEntry::PluginGetStringData>(s, encoding, data) != 0;
}
inline void PluginDisposeStringData(REALstringData* data)
{
    hostentry::call<HostEntry::PluginDisposeStringData>(data);
}
inline const char* StringGetCString(REALstring s)
{
    return hostentry::call<HostEntry::StringGetCString>(s);
}

// Arrays. The getter answers the element at an index; string and object elements come locked.
inline int32_t REALGetArrayUBound(REALarray a)
{
    return hostentry::call<HostEntry::RuntimeUBound>(a);
}
inline REALproc REALArrayDirectGetGetProc(REALarray a)
{
    return hostentry::call<HostEntry::RuntimeArrayDirectGetGetProc>(a);
}
template <class T>
T REALGetArrayValue(REALarray a, int32_t index)
{
    return hostentry::callProc<T(REALarray, int32_t)>(REALArrayDirectGetGetProc(a), a, index);
}
inline int32_t REALGetArrayValueInt32(REALarray a, int32_t i)
{
    return REALGetArrayValue<int32_t>(a, i);
}
inline int64_t REALGetArrayValueInt64(REALarray a, int32_t i)
{
    return REALGetArrayValue<int64_t>(a, i);
}
inline float REALGetArrayValueSingle(REALarray a, int32_t i)
{
    return REALGetArrayValue<float>(a, i);
}
inline double REALGetArrayValueDouble(REALarray a, int32_t i)
{
    return REALGetArrayValue<double>(a, i);
}
inline uint8_t REALGetArrayValueUInt8(REALarray a, int32_t i)
{
    return REALGetArrayValue<uint8_t>(a, i);
}
inline REALstring REALGetArrayValueString(REALarray a, int32_t i)
{
    return REALGetArrayValue<REALstring>(a, i);
}
inline REALobject REALGetArrayValueObject(REALarray a, int32_t i)
{
    return REALGetArrayValue<REALobject>(a, i);
}

// Variants. A string comes with a reference for the caller. Use hostHas(HostEntry::VariantTo...)
// to learn whether the host offers the entry before falling back to the "...Value" property.
inline REALstring GetVariantString(REALobject v)
{
    return hostentry::call<HostEntry::VariantToString>(v);
}
inline float GetVariantSingle(REALobject v)
{
    return hostentry::call<HostEntry::VariantToSingle>(v);
}
inline double GetVariantDouble(REALobject v)
{
    return hostentry::call<HostEntry::VariantToDouble>(v);
}
inline int64_t GetVariantInt64(REALobject v)
{
    return hostentry::call<HostEntry::VariantToInt64>(v);
}
inline int32_t GetVariantInt32(REALobject v)
{
    return hostentry::call<HostEntry::VariantToInt32>(v);
}

// Memory blocks and folder items.
inline void* REALMemoryBlockGetPtr(REALobject block)
{
    return hostentry::call<HostEntry::memoryBlockGetPtr>(block);
}
inline int32_t REALMemoryBlockGetSize(REALobject block)
{
    return hostentry::call<HostEntry::memoryBlockGetSize>(block);
}
inline bool REALFSRefFromFolderItem(REALobject item, FSRef* ref, HFSUniStr255* name)
{
    return hostentry::call<HostEntry::REALFSRefFromFolderItem>(item, ref, name) != 0;
}
inline bool REALFSSpecFromFolderItem(FSSpec* fsSpec, REALobject item)
{
    return hostentry::call<HostEntry::REALFSSpecFromFolderItem>(fsSpec, item) != 0;
}

// ---------------------------------------------------------------------------------------------
// Entry and registration.

extern REALresolver gResolver;
extern double rbversion;                     // the host's version; 0.0 when it cannot tell
extern int32_t CurrentREALControlVersion;    // class-definition format version: 9 to 12
extern REALclassDefinition NSGraphicsClass;  // defined with its tables in graphics/

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALresolver resolver);

// The format version for a host version: 12 from 2013.03, 11 from 2013.0, 10 from 2012.0, else 9.
int32_t controlVersionFor(double hostVersion);

// Raises dataSize to a multiple of 16, converts the definition to the legacy layout when
// CurrentREALControlVersion is 9 or less, and registers it. When memory for the legacy tables
// cannot be had, the definition is left as it was and nothing is registered.
void registerPluginClass(REALclassDefinition& definition);

// Allocates the legacy records and tables, zero-filled (calloc); tests replace it to run out.
extern void* (*legacyAllocate)(size_t count, size_t size);

// A new zero-filled table of legacy property records, words 0-9 of each; null for a null table
// or a count of 0 or less (and when memory cannot be had).
REALpropertyLegacy* FixProperties(const REALproperty* properties, int32_t count);

// ---------------------------------------------------------------------------------------------
// Host exceptions and Cocoa exceptions.

// Raises a host exception of the named class (a "RuntimeException" when that class cannot be
// made) with the message and error number. Returns; the host raises it when the call returns.
void RaiseException(const char* className, const char* message, unsigned long errorNumber = 0);

// Logs a caught NSException and raises the host exception that the sibling support makes of it.
void RaiseNSExceptionQOB(id exception);

// Lets the sibling support prepare itself before guarded calls.
void CocoaInit();

extern id instances;                // the NSException class's instances dictionary, unretained
extern bool ExceptionsInitialized;  // PrepareNSExceptionQOB has been sent

// The guarded call: runs the Cocoa messages; an NSException they raise is translated into a host
// exception and the default result is returned. Other Cocoa exception objects are raised again
// unchanged, and C++ exceptions pass through.
template <class R, class F>
R guarded(R defaultResult, F&& messages)
{
    // The result is stored only once the messages have returned: a structure result may be
    // written in place while its message runs, so a raise would leave it half written.
    try {
        return messages();
    } catch (const objc::Exception& e) {
        if (!e.isNSException()) throw;
        RaiseNSExceptionQOB(e.object());
    }
    return defaultResult;
}

template <class F>
void guarded(F&& messages)
{
    try {
        messages();
    } catch (const objc::Exception& e) {
        if (!e.isNSException()) throw;
        RaiseNSExceptionQOB(e.object());
    }
}

// ---------------------------------------------------------------------------------------------
// Sibling objects: their instance data begins 24 bytes into the host object.

constexpr size_t kSiblingDataOffset = 24;

// The instance data of a sibling object; null for nil.
inline void* siblingData(REALobject o)
{
    return o ? reinterpret_cast<unsigned char*>(o) + kSiblingDataOffset : nullptr;
}

// The value of type T at byte `offset` of a sibling's instance data (zeros for nil).
template <class T>
T siblingValue(REALobject o, size_t offset = 0)
{
    T value{};
    if (o) std::memcpy(&value, static_cast<unsigned char*>(siblingData(o)) + offset, sizeof(T));
    return value;
}

// The object a sibling wraps (the first word of its instance data), not retained; nil for nil.
template <class T = id>
T siblingHandle(REALobject o)
{
    static_assert(sizeof(T) == 4);
    return siblingValue<T>(o);
}

// Stores a value into the instance data of a sibling object the plugin has just made.
template <class T>
void setSiblingValue(REALobject o, const T& value, size_t offset = 0)
{
    if (o) std::memcpy(static_cast<unsigned char*>(siblingData(o)) + offset, &value, sizeof(T));
}

// The class test: true when the host knows the class and counts o as one of it. The class
// reference is asked for afresh each time; false for nil and when an entry is missing.
bool isInstanceOf(REALobject o, const char* className);
