// The table of host entries: each row is the entry's name in the host (also its identifier
// here), its result type and its parameter types. host.h turns the table into HostEntry and the
// wrappers; entries.cpp into the names and the slots that resolve each entry on first use.
#pragma once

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
