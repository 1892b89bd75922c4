// The wrappers of the host entries, named as in the host's SDK.
//
// Each wrapper calls its entry through hostentry::call, which answers the zero of the result
// (0, null, false) while the host lacks the entry. hostHas() tells a missing entry apart from an
// entry that answered zero.
#pragma once

#include <cstdint>

#include "host/entries.h"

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
