// The host entries: one table row per entry (its name in the host, also its identifier here, its
// result type and its parameter types), the identifiers made from the table, and the one routine
// that resolves an entry through gResolver. Each entry is resolved on first use and cached; while
// the host lacks it, it is asked for again at the next use. entries.cpp holds the names and the
// slots; wrappers.h the typed wrapper of each entry.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>

#include <cstddef>
#include <utility>

#include "host/records.h"

// X(name, result, (parameters))
#define QOB_HOST_ENTRIES(X)                                                      \
    X(RegisterPluginVersion, void, (int32_t))                                    \
    X(REALGetRBVersion, double, ())                                              \
    X(PluginRegisterClass, void, (REALclassDefinition*))                         \
    X(PluginNewInstance, REALobject, (const char*))                              \
    X(REALLockObject, void, (REALobject))                                        \
    X(REALUnlockObject, void, (REALobject))                                      \
    X(REALLockString, void, (REALstring))                                        \
    X(REALUnlockString, void, (REALstring))                                      \
    X(pluginObjectType, REALclassRef, (const char*))                             \
    X(RuntimeObjectIsa, RBBoolean, (REALobject, REALclassRef))                   \
    X(RuntimeRaiseException, void, (REALobject))                                 \
    X(REALLoadGlobalMethod, REALproc, (const char*, const char*))                \
    X(REALLoadObjectMethod, REALproc, (REALobject, const char*))                 \
    X(REALGetPropValueInt, RBBoolean, (REALobject, const char*, int32_t*))       \
    X(REALGetPropValueInt64, RBBoolean, (REALobject, const char*, int64_t*))     \
    X(REALGetPropValueSingle, RBBoolean, (REALobject, const char*, float*))      \
    X(REALGetPropValueDouble, RBBoolean, (REALobject, const char*, double*))     \
    X(REALGetPropValueString, RBBoolean, (REALobject, const char*, REALstring*)) \
    X(REALGetPropValueObject, RBBoolean, (REALobject, const char*, REALobject*)) \
    X(REALSetPropValueInt, RBBoolean, (REALobject, const char*, int32_t))        \
    X(REALSetPropValueString, RBBoolean, (REALobject, const char*, REALstring))  \
    X(REALBuildString, REALstring, (const char*, int32_t))                       \
    X(REALGetStringEncoding, uint32_t, (REALstring))                             \
    X(REALSetStringEncoding, void, (REALstring, uint32_t))                       \
    X(REALGetStringCFString, CFStringRef, (REALstring, RBBoolean))               \
    X(PluginGetStringData, RBBoolean, (REALstring, uint32_t, REALstringData*))   \
    X(PluginDisposeStringData, void, (REALstringData*))                          \
    X(StringGetCString, const char*, (REALstring))                               \
    X(RuntimeUBound, int32_t, (REALarray))                                       \
    X(RuntimeArrayDirectGetGetProc, REALproc, (REALarray))                       \
    X(VariantToString, REALstring, (REALobject))                                 \
    X(VariantToSingle, float, (REALobject))                                      \
    X(VariantToDouble, double, (REALobject))                                     \
    X(VariantToInt64, int64_t, (REALobject))                                     \
    X(VariantToInt32, int32_t, (REALobject))                                     \
    X(memoryBlockGetPtr, void*, (REALobject))                                    \
    X(memoryBlockGetSize, int32_t, (REALobject))                                 \
    X(REALFSRefFromFolderItem, RBBoolean, (REALobject, FSRef*, HFSUniStr255*))   \
    X(REALFSSpecFromFolderItem, RBBoolean, (FSSpec*, REALobject))

// The resolver the host handed to REALPluginMain.
extern REALresolver gResolver;

enum class HostEntry
{
#define QOB_ENTRY_ID(name, result, params) name,
    QOB_HOST_ENTRIES(QOB_ENTRY_ID)
#undef QOB_ENTRY_ID
        count
};

namespace hostentry {
// One slot per entry, null until the host has given its address.
extern void* slots[static_cast<size_t>(HostEntry::count)];
// Asks gResolver for the entry and keeps its answer in the slot; for an empty slot only.
void* resolveFromHost(HostEntry entry);
}  // namespace hostentry

// The entry's address, resolved on first use and cached; null (and asked again next time) while
// the host lacks it. Inline, as every host call passes through it.
inline void* resolveEntry(HostEntry entry)
{
    void* slot = hostentry::slots[static_cast<size_t>(entry)];
    return slot ? slot : hostentry::resolveFromHost(entry);
}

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
