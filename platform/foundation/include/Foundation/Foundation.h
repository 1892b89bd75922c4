// Foundation: geometry types, strings, numbers, values, collections, dates, exceptions, logging.
//
// Objective-C classes do not exist as C++ classes. A class is reached by name through the
// runtime ("NSString"_cls, objc_getClass) and every message is a typed send:
//
//     using namespace objc::literals;
//     NSString* s = objc::send<NSString*>("NSString"_cls, "stringWithUTF8String:"_sel, "abc");
//     unsigned n = objc::send<NSUInteger>(s, "length"_sel);
//
// The C++ types below (NSString, NSNumber, ...) only say what a pointer points at; they have no
// members, and instances are made by the classes' own factory messages. Each message is
// registered with its real signature, using the 32-bit types: NSInteger int, NSUInteger
// unsigned, CGFloat float, BOOL signed char, and the geometry structures with 4-byte floats
// (passed by value, encoded as "{_NSRect={_NSPoint=ff}{_NSSize=ff}}" and so on).
//
// Classes and the messages they answer, with their C++ types (R(args); instance side unless
// marked +). Objects travel as id or any pointer to the types below, all encoded "@".
//   NSObject            the runtime's root: alloc new init retain release autorelease copy
//                       mutableCopy class isKindOfClass: respondsToSelector: ...; Foundation adds
//                       description, "<NSFoo: 0x...>" (+description: the class name)
//   NSString            +string  +stringWithUTF8String:(const char*)  +stringWithString:(id)
//                       +stringWithCharacters:length:(const unichar*, NSUInteger)
//                       +stringWithCString:encoding:(const char*, NSStringEncoding)
//                       initWithString:(id)  initWithUTF8String:(const char*)
//                       initWithBytes:length:encoding:(const void*, NSUInteger, NSStringEncoding)
//                       initWithCharacters:length:  NSUInteger length
//                       unichar characterAtIndex:(NSUInteger)  const char* UTF8String
//                       const char* cStringUsingEncoding:(NSStringEncoding)  BOOL isEqual:(id)
//                       BOOL isEqualToString:(id)  NSUInteger hash  description
//                       NSComparisonResult compare:(id)  copyWithZone: mutableCopyWithZone:
//   NSMutableString     +stringWithCapacity:(NSUInteger)  appendString:(id)  setString:(id)
//   NSNumber            +numberWithBool:(BOOL)  +numberWithChar:(char)  +numberWithShort:(short)
//                       +numberWithInt:(int)  +numberWithLong:(long)  +numberWithLongLong:(long
//                       long)  +numberWithUnsignedInt:(unsigned)  +numberWithInteger:(NSInteger)
//                       +numberWithFloat:(float)  +numberWithDouble:(double)
//                       const char* objCType: "c" (bools, chars), "s", "i" (int, NSInteger),
//                       "l" (long), "q", "I", "f", "d"; BOOL boolValue, char charValue, short
//                       shortValue, int intValue, long longValue, long long longLongValue,
//                       unsigned unsignedIntValue, NSInteger integerValue, float floatValue,
//                       double doubleValue; isEqual: isEqualToNumber: (by value, 1 equals 1.0)
//                       compare: hash description stringValue. numberWithBool: answers the
//                       immortal kCFBooleanTrue or kCFBooleanFalse.
//   NSValue             +valueWithSize:(NSSize) +valueWithRect:(NSRect) +valueWithRange:(NSRange)
//                       +valueWithPoint:(NSPoint) (structures by value)
//                       +valueWithBytes:objCType:(const void*, const char*) copies as many bytes
//                       as the encoding takes on this target (8-byte scalars aligned to 4)
//                       NSSize sizeValue, NSRect rectValue, NSRange rangeValue, NSPoint
//                       pointValue (each raises NSInvalidArgumentException for another type)
//                       const char* objCType  getValue:(void*)  isEqual: hash description
//   NSData              +data  +dataWithBytes:length:(const void*, NSUInteger), a copy
//                       const void* bytes  NSUInteger length  isEqual: description
//   NSArray             +array  +arrayWithObject:(id)  NSUInteger count
//                       objectAtIndex:(NSUInteger) (NSRangeException beyond the end)
//                       lastObject  NSUInteger indexOfObject:(id)  BOOL containsObject:(id)
//   NSMutableArray      +arrayWithCapacity:(NSUInteger)  addObject:(id) (nil raises
//                       NSInvalidArgumentException)  insertObject:atIndex:(id, NSUInteger)
//                       removeObjectAtIndex:(NSUInteger)  removeAllObjects
//   NSDictionary        +dictionary  +dictionaryWithObject:forKey:(id, id)
//                       +dictionaryWithObjects:forKeys:(id, id) (arrays paired by index)
//                       NSUInteger count  objectForKey:(id)  allKeys  allValues (in the order
//                       keys were first added)  isEqual:  description
//   NSMutableDictionary +dictionaryWithCapacity:(NSUInteger)  setObject:forKey:(id object, id
//                       key) (key copied with copy, so its class must answer copyWithZone:;
//                       keys compared by hash and isEqual:; a nil key or object raises
//                       NSInvalidArgumentException)  removeObjectForKey:(id)  removeAllObjects
//   NSSet               +set  +setWithObject:(id)  +setWithArray:(id)  NSUInteger count
//                       member:(id)  BOOL containsObject:(id)  anyObject  allObjects (in the
//                       order members were first added)  isEqual:  description
//   NSMutableSet        +setWithCapacity:(NSUInteger)  addObject:(id) (retained; nil raises)
//                       removeObject:(id)  removeAllObjects
//   NSNull              +null, the immortal singleton; description "<null>"
//   NSDate              +date  +dateWithTimeIntervalSince1970:(NSTimeInterval)
//                       +dateWithTimeIntervalSinceReferenceDate:(NSTimeInterval)
//                       NSTimeInterval timeIntervalSince1970, timeIntervalSinceReferenceDate,
//                       timeIntervalSinceDate:(id)  isEqual: isEqualToDate: compare:
//   NSCalendarDate      +dateWithYear:month:day:hour:minute:second:timeZone:(NSInteger year,
//                       NSUInteger month, NSUInteger day, NSUInteger hour, NSUInteger minute,
//                       NSUInteger second, id zone) normalises values out of range (February
//                       30 is March 2 or 1; the unsigned fields are read as the signed values
//                       they carry); a nil zone is the default zone. A time the zone's clocks
//                       skip moves forward by the gap; a time they show twice is the first
//                       of its two instants. NSInteger yearOfCommonEra,
//                       monthOfYear, dayOfMonth, hourOfDay, minuteOfHour, secondOfMinute,
//                       dayOfWeek (0 Sunday)  timeZone  description "2001-03-02 00:00:00 +0100"
//   NSTimeZone          +defaultTimeZone +localTimeZone +systemTimeZone (the machine's zone)
//                       +timeZoneForSecondsFromGMT:(NSInteger) ("GMT+0100")
//                       +timeZoneWithName:(id) (GMT, UTC, GMT+hhmm and the machine's zone)
//                       name  NSInteger secondsFromGMT  NSInteger secondsFromGMTForDate:(id)
//   NSException         +exceptionWithName:reason:userInfo:(id, id, id)
//                       initWithName:reason:userInfo:  raise (throws objc::Exception)  name
//                       reason userInfo  description (the reason)
//   NSAutoreleasePool   +new (or alloc, init) opens a runtime pool; drain and release close it
//   NSURL               +fileURLWithPath:(id)  +fileURLWithPath:isDirectory:(id, BOOL)  path
//                       absoluteString  BOOL isFileURL  description (the CFURL objects)
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <objc/runtime.h>

#include <cstdarg>
#include <string>

typedef int NSInteger;
typedef unsigned NSUInteger;
typedef float CGFloat;
typedef double NSTimeInterval;
typedef uint16_t unichar;

static_assert(sizeof(NSInteger) == 4 && sizeof(CGFloat) == 4, "32-bit target");

enum : NSInteger
{
    NSNotFound = 0x7fffffff
};

typedef NSUInteger NSStringEncoding;
enum : NSStringEncoding
{
    NSASCIIStringEncoding = 1,
    NSUTF8StringEncoding = 4,
    NSISOLatin1StringEncoding = 5,
    NSUnicodeStringEncoding = 10,
    NSWindowsCP1252StringEncoding = 12,
    NSMacOSRomanStringEncoding = 30,
    NSUTF16StringEncoding = 10,
    NSUTF16BigEndianStringEncoding = 0x90000100,
    NSUTF16LittleEndianStringEncoding = 0x94000100
};

enum NSComparisonResult : NSInteger
{
    NSOrderedAscending = -1,
    NSOrderedSame = 0,
    NSOrderedDescending = 1
};

// ---------------------------------------------------------------------------------------------
// Geometry, with the 4-byte float fields of the 32-bit target.

struct NSPoint
{
    CGFloat x;
    CGFloat y;
};
struct NSSize
{
    CGFloat width;
    CGFloat height;
};
struct NSRect
{
    NSPoint origin;
    NSSize size;
};
struct NSRange
{
    NSUInteger location;
    NSUInteger length;
};
static_assert(sizeof(NSPoint) == 8 && sizeof(NSSize) == 8 && sizeof(NSRect) == 16 &&
              sizeof(NSRange) == 8);

typedef NSPoint* NSPointPointer;
typedef NSRect* NSRectPointer;

inline NSPoint NSMakePoint(CGFloat x, CGFloat y)
{
    return NSPoint{x, y};
}
inline NSSize NSMakeSize(CGFloat w, CGFloat h)
{
    return NSSize{w, h};
}
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    return NSRect{{x, y}, {w, h}};
}
inline NSRange NSMakeRange(NSUInteger location, NSUInteger length)
{
    return NSRange{location, length};
}
inline CGFloat NSMinX(NSRect r)
{
    return r.origin.x;
}
inline CGFloat NSMinY(NSRect r)
{
    return r.origin.y;
}
inline CGFloat NSMaxX(NSRect r)
{
    return r.origin.x + r.size.width;
}
inline CGFloat NSMaxY(NSRect r)
{
    return r.origin.y + r.size.height;
}
inline CGFloat NSMidX(NSRect r)
{
    return r.origin.x + r.size.width / 2;
}
inline CGFloat NSMidY(NSRect r)
{
    return r.origin.y + r.size.height / 2;
}
inline CGFloat NSWidth(NSRect r)
{
    return r.size.width;
}
inline CGFloat NSHeight(NSRect r)
{
    return r.size.height;
}
inline BOOL NSEqualPoints(NSPoint a, NSPoint b)
{
    return a.x == b.x && a.y == b.y;
}
inline BOOL NSEqualSizes(NSSize a, NSSize b)
{
    return a.width == b.width && a.height == b.height;
}
inline BOOL NSEqualRects(NSRect a, NSRect b)
{
    return NSEqualPoints(a.origin, b.origin) && NSEqualSizes(a.size, b.size);
}
inline BOOL NSEqualRanges(NSRange a, NSRange b)
{
    return a.location == b.location && a.length == b.length;
}
inline BOOL NSIsEmptyRect(NSRect r)
{
    return !(r.size.width > 0 && r.size.height > 0);
}
inline NSUInteger NSMaxRange(NSRange r)
{
    return r.location + r.length;
}

OBJC_EXPORT extern const NSPoint NSZeroPoint;
OBJC_EXPORT extern const NSSize NSZeroSize;
OBJC_EXPORT extern const NSRect NSZeroRect;

// The geometry structures as typed message arguments and results; trace texts as
// NSStringFromRect and its kin write them.
namespace objc {
template <>
struct Encoding<NSPoint>
{
    static constexpr const char* code = "{_NSPoint=ff}";
    static std::string describe(NSPoint v)
    {
        return "{" + describeFloat(v.x, 9) + ", " + describeFloat(v.y, 9) + "}";
    }
};
template <>
struct Encoding<NSSize>
{
    static constexpr const char* code = "{_NSSize=ff}";
    static std::string describe(NSSize v)
    {
        return "{" + describeFloat(v.width, 9) + ", " + describeFloat(v.height, 9) + "}";
    }
};
template <>
struct Encoding<NSRect>
{
    static constexpr const char* code = "{_NSRect={_NSPoint=ff}{_NSSize=ff}}";
    static std::string describe(NSRect v)
    {
        return "{" + Encoding<NSPoint>::describe(v.origin) + ", " +
               Encoding<NSSize>::describe(v.size) + "}";
    }
};
template <>
struct Encoding<NSRange>
{
    static constexpr const char* code = "{_NSRange=II}";
    static std::string describe(NSRange v)
    {
        return "{" + std::to_string(v.location) + ", " + std::to_string(v.length) + "}";
    }
};
}  // namespace objc

// ---------------------------------------------------------------------------------------------
// The remaining classes (the bridged ones are in CoreFoundation.h).

struct NSValue : NSObject
{
};
struct NSNull : NSObject
{
};
struct NSSet : NSObject
{
};
struct NSMutableSet : NSSet
{
};
struct NSCalendarDate : NSDate
{
};
struct NSTimeZone : NSObject
{
};
struct NSException : NSObject
{
};
struct NSAutoreleasePool : NSObject
{
};

extern "C" {

// Names of the standard exceptions (immortal NSString constants).
OBJC_EXPORT extern NSString* const NSGenericException;
OBJC_EXPORT extern NSString* const NSRangeException;
OBJC_EXPORT extern NSString* const NSInvalidArgumentException;
OBJC_EXPORT extern NSString* const NSInternalInconsistencyException;
OBJC_EXPORT extern NSString* const NSMallocException;

// Writes one line to standard error, "<date> <process>[<pid>:<tid>] <message>", adding a line
// feed only when the message does not end in one. The directives understood: %@ (description,
// "(null)" for nil), %d %i %u %x %X %o %c %s %f %e %g %p %%, with flags, width, precision and the
// length modifiers h, hh, l, ll, q, z. Tests read the messages through
// <Foundation/FoundationTesting.h>.
OBJC_EXPORT void NSLog(NSString* format, ...);
OBJC_EXPORT void NSLogv(NSString* format, va_list args);

OBJC_EXPORT NSString* NSStringFromPoint(NSPoint p);  // autoreleased, "{1, 2}"
OBJC_EXPORT NSString* NSStringFromSize(NSSize s);
OBJC_EXPORT NSString* NSStringFromRect(NSRect r);
OBJC_EXPORT NSString* NSStringFromRange(NSRange r);

}  // extern "C"

// ---------------------------------------------------------------------------------------------
// Stand-in helpers: C++ conveniences for code and tests written against this stand-in. They are
// not in the real Foundation; each is a shorthand for the messages named beside it.

// The constant string @"utf8": immortal and interned (equal texts give the same object).
OBJC_EXPORT NSString* NSConstStr(const char* utf8);
// [NSString stringWithUTF8String:utf8], autoreleased; nil for invalid UTF-8 or a null pointer.
OBJC_EXPORT NSString* NSStr(const char* utf8);
OBJC_EXPORT NSString* NSStr(const std::string& utf8);
// The string's UTF-8 text ([s UTF8String]); "" for nil.
OBJC_EXPORT std::string toStdString(NSString* s);
OBJC_EXPORT std::string toStdString(CFStringRef s);
// [[obj description] UTF8String]; "(null)" for nil.
OBJC_EXPORT std::string describeObject(id obj);
// [NSString stringWithFormat:format, ...], autoreleased, with NSLog's directives.
OBJC_EXPORT NSString* NSStringWithFormat(NSString* format, ...);
OBJC_EXPORT NSString* NSStringWithFormatv(NSString* format, va_list args);
// [[NSException exceptionWithName:name reason:reason userInfo:nil] raise].
[[noreturn]] OBJC_EXPORT void NSRaise(NSString* name, const std::string& reason);
