// Core Foundation: base types, strings, URLs, numbers, collections and the type-ID registry.
//
// Core Foundation objects are the Foundation objects themselves (toll-free bridging): a
// CFStringRef points at an NSString, CFRelease is release, and a CF object can be sent Cocoa
// messages after a cast, `(id)cfString`. The C++ types of the bridged classes are declared here
// so both headers share them; Foundation.h adds the rest.
//
// Type IDs: every CF type ID belongs to an Objective-C class, and CFGetTypeID answers the ID of
// the nearest registered class on the object's superclass chain. Other frameworks register
// their own types with _CFRuntimeRegisterClassName (see below), e.g. Core Graphics for its
// CGContext class.
#pragma once

#include <objc/runtime.h>

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Scalar types of the 32-bit target.

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef uint16_t UniChar;
typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef float Float32;
typedef double Float64;

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef double CFTimeInterval;
typedef double CFAbsoluteTime;  // seconds since 2001-01-01 00:00:00 GMT

static_assert(sizeof(CFIndex) == 4 && sizeof(CFTypeID) == 4, "32-bit target");

enum
{
    noErr = 0
};

struct CFRange
{
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
    return CFRange{location, length};
}

enum CFComparisonResult : CFIndex
{
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1
};

// ---------------------------------------------------------------------------------------------
// The bridged classes. Instances are reached by class name ("NSString"_cls) and messaged with
// objc::send; these types exist so that pointers say what they point at.

struct NSObject : objc_object
{
};
struct NSString : NSObject
{
};
struct NSMutableString : NSString
{
};
struct NSNumber : NSObject
{
};
struct NSArray : NSObject
{
};
struct NSMutableArray : NSArray
{
};
struct NSDictionary : NSObject
{
};
struct NSMutableDictionary : NSDictionary
{
};
struct NSData : NSObject
{
};
struct NSDate : NSObject
{
};
struct NSURL : NSObject
{
};

typedef const void* CFTypeRef;
typedef const NSString* CFStringRef;
typedef NSMutableString* CFMutableStringRef;
typedef const NSURL* CFURLRef;
typedef const NSNumber* CFNumberRef;
typedef const NSNumber* CFBooleanRef;
typedef const NSArray* CFArrayRef;
typedef NSMutableArray* CFMutableArrayRef;
typedef const NSDictionary* CFDictionaryRef;
typedef NSMutableDictionary* CFMutableDictionaryRef;
typedef const NSData* CFDataRef;
typedef const NSDate* CFDateRef;

// Allocators are accepted and ignored: every object comes from the default allocator.
struct __CFAllocator;
typedef const __CFAllocator* CFAllocatorRef;

extern "C" {

OBJC_EXPORT extern const CFAllocatorRef kCFAllocatorDefault;  // NULL, as on the real system

// ---------------------------------------------------------------------------------------------
// Base services. CFRetain and CFRelease are retain and release; a NULL argument raises
// NSInvalidArgumentException (the real system crashes).

OBJC_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
OBJC_EXPORT void CFRelease(CFTypeRef cf);
OBJC_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);
OBJC_EXPORT CFTypeRef CFAutorelease(CFTypeRef cf);
OBJC_EXPORT Boolean CFEqual(CFTypeRef a, CFTypeRef b);  // isEqual:
OBJC_EXPORT CFHashCode CFHash(CFTypeRef cf);            // hash
OBJC_EXPORT CFStringRef CFCopyDescription(CFTypeRef cf);

// The type ID of cf's class, or _kCFRuntimeNotATypeID (0) for NULL. Objects of classes that
// nobody registered answer the ID registered for NSObject.
OBJC_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);

// Registers the Objective-C class named objcClassName (it need not exist yet) as a Core
// Foundation type and answers its ID; registering a name again answers the same ID. CFGetTypeID
// of an instance of that class or of a subclass (unless the subclass has its own registration)
// answers this ID. Use it to implement a framework's XGetTypeID function.
OBJC_EXPORT CFTypeID _CFRuntimeRegisterClassName(const char* objcClassName);

enum
{
    _kCFRuntimeNotATypeID = 0
};

OBJC_EXPORT CFTypeID CFStringGetTypeID(void);
OBJC_EXPORT CFTypeID CFURLGetTypeID(void);
OBJC_EXPORT CFTypeID CFNumberGetTypeID(void);
OBJC_EXPORT CFTypeID CFBooleanGetTypeID(void);
OBJC_EXPORT CFTypeID CFArrayGetTypeID(void);
OBJC_EXPORT CFTypeID CFDictionaryGetTypeID(void);
OBJC_EXPORT CFTypeID CFDateGetTypeID(void);
OBJC_EXPORT CFTypeID CFDataGetTypeID(void);

// ---------------------------------------------------------------------------------------------
// Strings.

typedef UInt32 CFStringEncoding;

enum : CFStringEncoding
{
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingNextStepLatin = 0x0B01,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingNonLossyASCII = 0x0BFF,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1c000100,
    kCFStringEncodingInvalidId = 0xFFFFFFFFu
};

enum CFStringNormalizationForm : CFIndex
{
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3
};

typedef CFOptionFlags CFStringCompareFlags;
enum : CFStringCompareFlags
{
    kCFCompareCaseInsensitive = 1
};

// A constant string: immortal, and the same object for equal texts. CFSTR("text").
OBJC_EXPORT CFStringRef __CFStringMakeConstantString(const char* cStr);
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")

// Supported encodings: Mac OS Roman, ASCII, ISO Latin 1, Windows Latin 1, UTF-8 and the UTF-16
// forms (kCFStringEncodingUnicode honours a byte-order mark; without one it reads big-endian
// bytes for an external representation and the machine's order otherwise). Bytes that are not
// valid in the encoding, or an unsupported encoding, give NULL.
OBJC_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes,
                                                CFIndex numBytes, CFStringEncoding encoding,
                                                Boolean isExternalRepresentation);
OBJC_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                                  CFStringEncoding encoding);
OBJC_EXPORT CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                                     CFIndex numChars);
OBJC_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str);
// maxLength 0 means no limit; a longer string gives NULL.
OBJC_EXPORT CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                                         CFStringRef str);
OBJC_EXPORT CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
OBJC_EXPORT void CFStringAppend(CFMutableStringRef str, CFStringRef appended);
OBJC_EXPORT void CFStringAppendCString(CFMutableStringRef str, const char* cStr,
                                       CFStringEncoding encoding);
OBJC_EXPORT void CFStringNormalize(CFMutableStringRef str, CFStringNormalizationForm form);

OBJC_EXPORT CFIndex CFStringGetLength(CFStringRef str);  // in UTF-16 code units
OBJC_EXPORT UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx);
OBJC_EXPORT void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer);
// False when the buffer is too small or a character has no form in the encoding.
OBJC_EXPORT Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                                       CFStringEncoding encoding);
// Converts the characters of range into buffer (NULL: only measure); characters without a form
// in the encoding become lossByte, or stop the conversion when lossByte is 0. An unpaired
// surrogate has a form only in the UTF-16 encodings. Answers the number of characters (UTF-16
// units) converted and stores the bytes used.
OBJC_EXPORT CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding,
                                     UInt8 lossByte, Boolean isExternalRepresentation,
                                     UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
OBJC_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
OBJC_EXPORT CFStringEncoding CFStringGetSystemEncoding(void);  // Mac OS Roman
OBJC_EXPORT Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
OBJC_EXPORT CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b,
                                               CFStringCompareFlags options);

// ---------------------------------------------------------------------------------------------
// File URLs.

enum CFURLPathStyle : CFIndex
{
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,
    kCFURLWindowsPathStyle = 2
};

// Only POSIX paths are supported; a relative path is taken against the current directory.
// A directory URL ends in a slash.
OBJC_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef filePath,
                                                   CFURLPathStyle pathStyle, Boolean isDirectory);
OBJC_EXPORT CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url,
                                                           CFStringRef pathComponent,
                                                           Boolean isDirectory);
OBJC_EXPORT CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
OBJC_EXPORT CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
OBJC_EXPORT CFStringRef CFURLGetString(CFURLRef url);  // "file:///a%20b/c", not retained
OBJC_EXPORT Boolean CFURLHasDirectoryPath(CFURLRef url);
OBJC_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase,
                                                     UInt8* buffer, CFIndex maxBufLen);

// ---------------------------------------------------------------------------------------------
// Numbers, booleans, data, dates and collections (the bridged Foundation objects).

typedef CFIndex CFNumberType;
enum : CFNumberType
{
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14
};

OBJC_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType type,
                                       const void* valuePtr);
OBJC_EXPORT CFNumberType CFNumberGetType(CFNumberRef number);
// Stores the value converted to type; false when the conversion loses information.
OBJC_EXPORT Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);

OBJC_EXPORT extern const CFBooleanRef kCFBooleanTrue;  // [NSNumber numberWithBool:YES]
OBJC_EXPORT extern const CFBooleanRef kCFBooleanFalse;
OBJC_EXPORT Boolean CFBooleanGetValue(CFBooleanRef boolean);

OBJC_EXPORT CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
OBJC_EXPORT CFIndex CFDataGetLength(CFDataRef data);
OBJC_EXPORT const UInt8* CFDataGetBytePtr(CFDataRef data);

OBJC_EXPORT CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);
OBJC_EXPORT CFDateRef CFDateCreate(CFAllocatorRef alloc, CFAbsoluteTime at);
OBJC_EXPORT CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);
OBJC_EXPORT extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;  // 978307200.0

OBJC_EXPORT CFIndex CFArrayGetCount(CFArrayRef array);
OBJC_EXPORT const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex idx);
OBJC_EXPORT CFIndex CFDictionaryGetCount(CFDictionaryRef dict);
OBJC_EXPORT const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key);
// Fills keys and values (either may be NULL) in the order allKeys lists them.
OBJC_EXPORT void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys,
                                              const void** values);

}  // extern "C"
