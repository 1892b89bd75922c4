// Conversions from host values to Cocoa objects: strings, dates, dictionaries and variants.
//
// Every conversion answers an object the caller does not own (autoreleased, or borrowed from a
// sibling object's instance data) or nil; none raises a host exception, and none touches the
// lock the caller holds on its argument. rbData is the scope-bound holder that gives back host
// locks and host string data on every way out of a conversion.
#pragma once

#include <objc/runtime.h>

#include <cstdint>

#include "host/records.h"
#include "host/wrappers.h"

// What a conversion must give back to the host when it leaves, by any way.
struct rbData
{
    REALstring lockedString = nullptr;  // one lock held by the holder
    REALobject lockedObject = nullptr;  // one lock held by the holder
    REALstringData stringData = {};     // handed out by the host, or a buffer of our own
    bool ownsStringData = false;        // stringData must be given back
    const void* bytes = nullptr;        // the bytes to convert
    uint32_t byteLength = 0;
    REALobject pathEntry = nullptr;  // a container the holder put on the conversion path

    rbData() = default;
    rbData(const rbData&) = delete;
    rbData& operator=(const rbData&) = delete;
    // Gives back everything held, in the order the host expects. Inline, as each item of a
    // conversion passes through several holders.
    ~rbData()
    {
        if (pathEntry) leavePath(pathEntry);
        if (lockedString) REALUnlockString(lockedString);
        if (lockedObject) REALUnlockObject(lockedObject);
        if (ownsStringData) giveBackStringData(stringData);
    }

  private:
    // Through the host's dispose entry, or with free for a buffer of our own when the host
    // has none.
    static void giveBackStringData(REALstringData& data);
    static void leavePath(REALobject container);
};

// How deep host containers (dictionaries and arrays) nest in one conversion.
constexpr int kMaxConversionDepth = 256;

// Puts a host container (a dictionary or an array) on the path of the conversion now running, for
// as long as the holder lives. False when the container is already on the path (it holds itself,
// directly or further down) or the path is kMaxConversionDepth long: the container then converts
// as nil, which the container around it stores as NSNull.
bool enterPath(rbData& holder, REALobject container);

// Lock a host object or string and let the holder give the lock back; when the host has no lock
// entry the value is neither locked nor held.
void lockInto(rbData& holder, REALobject object);
void lockInto(rbData& holder, REALstring string);

// A host string as an autoreleased NSString, or nil.
id NewNSString(REALstring string);

// A host date object as an autoreleased NSCalendarDate in the local time zone, or nil.
id NewNSDate(REALdate date);

// A host Dictionary as an autoreleased NSDictionary (NSMutableDictionary when it has items), or
// nil (also when it is met again inside itself, see enterPath).
id NewNSDictionary(REALdictionary dictionary);

// The host's variant type codes, as GetVariantType answers them. An array's code is kTypeArray
// plus the code of its element kind.
enum VariantType : int32_t
{
    kTypeNil = 0,
    kTypeInteger = 2,  // 32-bit
    kTypeInt64 = 3,
    kTypeSingle = 4,
    kTypeDouble = 5,
    kTypeCurrency = 6,  // read as a double
    kTypeDate = 7,
    kTypeString = 8,
    kTypeObject = 9,
    kTypeBoolean = 11,
    kTypeColor = 16,  // read as a 32-bit integer
    kTypeCFStringRef = 18,
    kTypeCString = 19,
    kTypeWString = 20,
    kTypePString = 21,
    kTypeText = 23,
    kTypeArray = 0x1000,
};

// The host's variant type code of a value.
int32_t GetVariantType(REALobject value);

// Any host value (a Variant, or the object or array it holds) as a Cocoa object, or nil.
id GetVariantAsNSObject(REALobject value);

// The object branch of GetVariantAsNSObject, for values of type kTypeObject.
id GetObjectAsNSObject(REALobject object);
