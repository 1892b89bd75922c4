// Host Dictionary to NSDictionary. The dictionary is walked through its own Key and Value
// methods; the methods of the last dictionary seen are kept in a one-entry cache, so converting
// one dictionary looks them up once, not once per item.
#include <Foundation/Foundation.h>

#include "convert/convert.h"
#include "host/wrappers.h"

using namespace objc::literals;

namespace {

// The one-entry cache; compared by handle only, never cleared.
REALdictionary LastDictionary = nullptr;
REALproc LastDictionaryGetter = nullptr;     // Value(key As Variant) As Variant
REALproc LastDictionaryKeyGetter = nullptr;  // Key(index As Integer) As Variant

void refreshMethodCache(REALdictionary dictionary)
{
    if (LastDictionary == dictionary) return;
    LastDictionary = dictionary;
    auto* object = reinterpret_cast<REALobject>(dictionary);
    LastDictionaryGetter = REALLoadObjectMethod(object, "Value(key As Variant) As Variant");
    LastDictionaryKeyGetter = REALLoadObjectMethod(object, "Key(index As Integer) As Variant");
}

id orNull(id object)
{
    return object ? object : objc::send<id>("NSNull"_cls, "null"_sel);
}

}  // namespace

id NewNSDictionary(REALdictionary dictionary)
{
    if (!dictionary) return nil;
    auto* object = reinterpret_cast<REALobject>(dictionary);
    rbData onPath;
    if (!enterPath(onPath, object)) return nil;
    int32_t count = 0;
    REALGetPropValueInt32(object, "Count", &count);
    if (count <= 0) return objc::send<id>("NSDictionary"_cls, "dictionary"_sel);

    id result =
        objc::send<id>("NSMutableDictionary"_cls, "dictionaryWithCapacity:"_sel, NSUInteger(count));
    if (!result) return nil;
    for (int32_t i = 0; i < count; ++i) {
        // The holders give the key and then the value back on every way out of the item.
        rbData valueHold, keyHold;
        refreshMethodCache(dictionary);
        REALobject key = hostentry::callProc<REALobject(REALobject, int32_t)>(
            LastDictionaryKeyGetter, object, i);
        keyHold.lockedObject = key;
        refreshMethodCache(dictionary);
        REALobject value = hostentry::callProc<REALobject(REALobject, REALobject)>(
            LastDictionaryGetter, object, key);
        valueHold.lockedObject = value;
        if (!key) continue;
        id cocoaKey = GetVariantAsNSObject(key);
        id cocoaValue = GetVariantAsNSObject(value);
        cocoaKey = orNull(cocoaKey);
        cocoaValue = orNull(cocoaValue);
        objc::send<void>(result, "setObject:forKey:"_sel, cocoaValue, cocoaKey);
    }
    return result;
}
