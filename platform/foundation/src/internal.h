// Foundation's private instance types and the helpers its files share.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keytable.h"
#include "units.h"

namespace foundation {

using namespace objc::literals;

// ---------------------------------------------------------------------------------------------
// Instance types. Members that hold objects own one retain, dropped by the destructor, which
// NSObject's dealloc runs.

struct StringObject : NSMutableString
{
    Units units;
    mutable std::unique_ptr<std::string> utf8;  // UTF8String's answer, rebuilt when stale
    mutable bool utf8Valid = false;
};

enum class NumberKind
{
    Bool,
    Char,
    Short,
    Int,
    Long,
    LongLong,
    UnsignedInt,
    Float,
    Double
};

struct NumberObject : NSNumber
{
    NumberKind kind = NumberKind::Int;
    union {
        int64_t integer = 0;  // the value of the integer kinds
        double real;          // the value of Float and Double (Float stored exactly as the float)
    };
};

struct ValueObject : NSValue
{
    std::string type;  // Objective-C type encoding
    std::vector<uint8_t> bytes;
};

struct DataObject : NSData
{
    std::vector<uint8_t> bytes;
};

struct ArrayObject : NSMutableArray
{
    std::vector<id> items;
    ~ArrayObject();
};

struct DictionaryObject : NSMutableDictionary
{
    KeyTable table;  // owns a reference on each key (a copy) and each value
    ~DictionaryObject();
};

struct SetObject : NSMutableSet
{
    KeyTable table;  // owns a reference on each member, kept as the key; values are nil
    ~SetObject();
};

struct TimeZoneObject : NSTimeZone
{
    bool system = false;  // the machine's zone: offsets from the C library for each instant
    int fixedOffset = 0;  // seconds east of GMT, when not system
    std::string name;
    int offsetAt(double secondsSince1970) const;
};

struct DateObject : NSCalendarDate
{
    double sinceReference = 0;       // seconds since 2001-01-01 00:00:00 GMT
    TimeZoneObject* zone = nullptr;  // NSCalendarDate only; retained
    ~DateObject();
};

struct ExceptionObject : NSException
{
    NSString* name = nullptr;
    NSString* reason = nullptr;
    NSDictionary* userInfo = nullptr;
    ~ExceptionObject();
};

struct PoolObject : NSAutoreleasePool
{
    void* token = nullptr;
};

struct URLObject : NSURL
{
    std::string path;  // absolute, decoded UTF-8, no trailing slash except for "/"
    bool directory = false;
    mutable NSString* string = nullptr;  // CFURLGetString's answer, made on first use
    ~URLObject();
};

// ---------------------------------------------------------------------------------------------
// Classes, registered once when the library loads (setup.cpp).

void installStrings();
void installNumbers();
void installValues();
void installCollections();
void installDates();
void installExceptions();
void installURLs();
void installDescriptions();

// ---------------------------------------------------------------------------------------------
// Shared helpers.

id immortal(id object);  // marks a process-lifetime object; liveObjectCount skips it
[[noreturn]] void raise(NSString* name, const std::string& reason);
[[noreturn]] void raiseInvalidArgument(const std::string& reason);

// The object a Core Foundation reference names, when it is an instance of cls or a subclass;
// NULL or another kind of object raises NSInvalidArgumentException naming the function and the
// kind expected ("a string").
id checkedObject(const void* cf, Class cls, const char* function, const char* kind);

StringObject* asString(id object);               // the string, or null when object is not one
NSUInteger textHash(std::u16string_view units);  // a string's hash: equal texts hash alike
NSString* makeString(std::u16string_view units, Class cls = nullptr);  // owned, +1
// Owned, +1, with the text of bytes in encoding; null when they are not valid in it.
NSString* makeString(const void* bytes, size_t length, CFStringEncoding encoding, bool external,
                     Class cls = nullptr);
NSString* autoreleased(NSString* s);
const Units& unitsOf(id string);  // an empty text for nil
std::string utf8Of(id string);    // lossless for valid UTF-16

// Decodes bytes into out, replacing its text; false when they are not valid in the encoding
// (out is then empty). decodeBytes and decodeUTF8 answer a new text instead.
bool decodeInto(Units& out, const uint8_t* bytes, size_t length, CFStringEncoding encoding,
                bool external);
std::optional<std::u16string> decodeUTF8(const char* bytes, size_t length);
std::string encodeUTF8(std::u16string_view units);  // lone surrogates become U+FFFD
std::optional<std::u16string> decodeBytes(const uint8_t* bytes, size_t length,
                                          CFStringEncoding encoding, bool external);

// The description of a value as collections print it: strings quoted when needed, nested
// collections indented by `level` steps of four spaces.
std::string describeNested(id object, int level);

// printf-style formatting with NSLog's directives.
std::string formatString(const std::string& format, va_list args);

// FNV-1a over the elements of a sequence, so objects of equal contents hash alike.
template <class Sequence>
NSUInteger contentHash(const Sequence& items)
{
    uint32_t h = 2166136261u;
    for (auto e : items)
        h = (h ^ uint32_t(e)) * 16777619u;
    return h;
}

id retainedSelf(id self, SEL, void* zone);  // copyWithZone: of immutable objects
std::string traceText(id object);           // the runtime's trace text for an object

// Whether object is an instance of cls or of a subclass; asks the runtime, sending nothing.
bool isKind(id object, Class cls);

Class classNamed(const char* name);  // objc_getClass, but never a missing class
NumberObject* booleanObject(bool value);
// isEqualToNumber: and hash of numbers: by value, so 1, 1.0 and YES are equal and hash alike.
bool numbersEqual(const NumberObject* a, const NumberObject* b);
NSUInteger numberHash(const NumberObject* n);

std::string methodLabel(id self, SEL op);  // "-[NSMutableArray addObject:]"

}  // namespace foundation
