// Core Foundation over GNUstep's Foundation. Debian has no gnustep-corebase, so the CF calls the
// plugin, the host stand-in and the file manager make are written here as the Foundation
// messages they are bridged to: a CF string is an NSString, CFRelease is release, and a type ID
// is a class test. Allocators are accepted and ignored, as in the stand-in.
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

using namespace objc::literals;
using objc::send;

// Casts CF references straight to Foundation objects and forwards the calls as Objective-C
// messages, so a reference can pass between both worlds without a wrapper. String conversions in
// either direction go through foundationEncoding first, and the C-string functions are thin layers
// over the byte ones. References from the Create and Copy functions belong to the caller, who
// gives them back with CFRelease; CFURLGetString hands out one the caller does not own. The shared
// state is the registry of class names: _CFRuntimeRegisterClassName fills it and CFGetTypeID reads
// it, so a class has to be registered before its instances are asked for their type.
const CFAllocatorRef kCFAllocatorDefault = nullptr;

namespace {

// CF passes const pointers while messages need a plain id. Only the type changes here; no
// reference is taken.
id mutableObject(CFTypeRef cf)
{
    return static_cast<id>(const_cast<void*>(cf));
}

// The Foundation encoding of a CF encoding; 0 for one GNUstep does not convert.
NSStringEncoding foundationEncoding(CFStringEncoding encoding)
{
    switch (encoding) {
        case kCFStringEncodingMacRoman:
            return NSMacOSRomanStringEncoding;
        case kCFStringEncodingASCII:
            return NSASCIIStringEncoding;
        case kCFStringEncodingISOLatin1:
            return NSISOLatin1StringEncoding;
        case kCFStringEncodingWindowsLatin1:
            return NSWindowsCP1252StringEncoding;
        case kCFStringEncodingUTF8:
            return NSUTF8StringEncoding;
        // This encoding names no byte order, so converted data can start with a byte-order mark,
        // which CFStringGetBytes strips. The BE and LE encodings below fix the order and skip that
        // step.
        case kCFStringEncodingUnicode:
            return NSUnicodeStringEncoding;
        case kCFStringEncodingUTF16BE:
            return NSUTF16BigEndianStringEncoding;
        case kCFStringEncodingUTF16LE:
            return NSUTF16LittleEndianStringEncoding;
        default:
            // Callers test for 0 before sending any message, so an unknown encoding ends as a null
            // string or a count of 0.
            return 0;
    }
}

// The type IDs, one for each class a CF type is bridged to, in the order they are tested.
struct BridgedType
{
    const char* className;
    CFTypeID id;
};
// These numbers must equal what the CF...GetTypeID functions below return, since callers compare
// the two; change them together.
constexpr BridgedType kBridgedTypes[] = {
    {"NSMutableString", 7}, {"NSString", 7},      {"NSURL", 29},  {"NSNumber", 22},
    {"NSArray", 19},        {"NSDictionary", 18}, {"NSDate", 42}, {"NSData", 20},
};
// The answer for an object that is neither registered nor of a bridged class.
constexpr CFTypeID kObjectTypeID = 1;

// Guards registered(), which does no locking itself: hold this around the lookup and for as long
// as an iterator is used. It is not recursive.
std::mutex registeredLock;
std::unordered_map<std::string, CFTypeID>& registered()
{
    // Allocated once and never freed, so calls made during static destruction at exit still find a
    // live table.
    static auto* table = new std::unordered_map<std::string, CFTypeID>;
    return *table;
}

}  // namespace

extern "C" {

CFTypeRef CFRetain(CFTypeRef cf)
{
    // A message to nil does nothing and answers zero, so without this check a null reference would
    // pass unnoticed.
    if (!cf) NSRaise(NSInvalidArgumentException, "CFRetain called with NULL");
    return objc_retain(mutableObject(cf));
}

void CFRelease(CFTypeRef cf)
{
    if (!cf) NSRaise(NSInvalidArgumentException, "CFRelease called with NULL");
    objc_release(mutableObject(cf));
}

CFTypeID _CFRuntimeRegisterClassName(const char* objcClassName)
{
    std::lock_guard<std::mutex> hold(registeredLock);
    // The size is read before the insertion, so the first name gets 100 and the second 101. A name
    // registered again keeps its first ID, and the table does not grow, so no number is skipped.
    // Starting at 100 keeps clear of the bridged IDs, which end at 42.
    auto [it, added] = registered().emplace(objcClassName, 100 + registered().size());
    return it->second;
}

// Registered classes first (nearest on the superclass chain), then the bridged ones.
CFTypeID CFGetTypeID(CFTypeRef cf)
{
    if (!cf) return _kCFRuntimeNotATypeID;
    id obj = mutableObject(cf);
    {
        std::lock_guard<std::mutex> hold(registeredLock);
        // Walking from the object's own class upwards lets a subclass of a registered class share
        // its ID, unless the subclass is registered too. The block ends the lock before the
        // isKindOfClass: messages below.
        for (Class c = object_getClass(obj); c; c = class_getSuperclass(c)) {
            auto it = registered().find(class_getName(c));
            if (it != registered().end()) return it->second;
        }
    }
    for (const BridgedType& t : kBridgedTypes) {
        Class cls = objc_getClass(t.className);
        // A class the runtime cannot find is skipped rather than passed on as Nil.
        if (cls && send<BOOL>(obj, "isKindOfClass:"_sel, cls)) return t.id;
    }
    return kObjectTypeID;
}

CFTypeID CFStringGetTypeID(void)
{
    return 7;
}
CFTypeID CFURLGetTypeID(void)
{
    return 29;
}
CFTypeID CFNumberGetTypeID(void)
{
    return 22;
}
CFTypeID CFArrayGetTypeID(void)
{
    return 19;
}
CFTypeID CFDictionaryGetTypeID(void)
{
    return 18;
}
CFTypeID CFDateGetTypeID(void)
{
    return 42;
}
CFTypeID CFDataGetTypeID(void)
{
    return 20;
}

// ---------------------------------------------------------------------------------------------
// Strings.

CFStringRef __CFStringMakeConstantString(const char* cStr)
{
    return NSConstStr(cStr);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation)
{
    NSStringEncoding ns = foundationEncoding(encoding);
    // A null pointer is accepted with a count of 0, which makes an empty string.
    if (!ns || numBytes < 0 || (!bytes && numBytes > 0)) return nullptr;
    id s = send<id>("NSString"_cls, "alloc"_sel);
    // The init's answer is returned, not the allocated object, because an init may replace its
    // receiver. The caller owns it.
    return send<NSString*>(s, "initWithBytes:length:encoding:"_sel, static_cast<const void*>(bytes),
                           NSUInteger(numBytes), ns);
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding)
{
    if (!cStr) return nullptr;
    // strlen stops at the first zero byte, so text holding zero bytes has to go through
    // CFStringCreateWithBytes with its count.
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                   CFIndex(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (!chars && numChars > 0)) return nullptr;
    id s = send<id>("NSString"_cls, "alloc"_sel);
    return send<NSString*>(s, "initWithCharacters:length:"_sel, chars, NSUInteger(numChars));
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength, CFStringRef str)
{
    if (!str) return nullptr;
    // A limit of 0 means none. With a limit of 5, a string of 6 units is refused and one of 5 is
    // copied; the copy itself does not remember the limit.
    if (maxLength > 0 && CFStringGetLength(str) > maxLength) return nullptr;
    return send<NSMutableString*>(mutableObject(str), "mutableCopy"_sel);
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return send<NSMutableString*>("NSMutableString"_cls, "new"_sel);
}

void CFStringAppend(CFMutableStringRef str, CFStringRef appended)
{
    send<void>(str, "appendString:"_sel, mutableObject(appended));
}

void CFStringNormalize(CFMutableStringRef str, CFStringNormalizationForm form)
{
    // Stays null for a form outside the four cases, and the string is then left as it was.
    SEL op = nullptr;
    switch (form) {
        case kCFStringNormalizationFormD:
            op = "decomposedStringWithCanonicalMapping"_sel;
            break;
        case kCFStringNormalizationFormKD:
            op = "decomposedStringWithCompatibilityMapping"_sel;
            break;
        case kCFStringNormalizationFormC:
            op = "precomposedStringWithCanonicalMapping"_sel;
            break;
        case kCFStringNormalizationFormKC:
            op = "precomposedStringWithCompatibilityMapping"_sel;
            break;
    }
    if (!str || !op) return;
    // The mapping answers a separate string, which is complete before setString: replaces the
    // contents of the original.
    send<void>(str, "setString:"_sel, send<id>(str, op));
}

CFIndex CFStringGetLength(CFStringRef str)
{
    // Counts UTF-16 units, so a character outside the basic plane counts as 2. A null string
    // answers 0, as send does for nil.
    return CFIndex(send<NSUInteger>(mutableObject(str), "length"_sel));
}

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx)
{
    return send<unichar>(mutableObject(str), "characterAtIndex:"_sel, NSUInteger(idx));
}

void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer)
{
    send<void>(mutableObject(str), "getCharacters:range:"_sel, buffer,
               NSMakeRange(NSUInteger(range.location), NSUInteger(range.length)));
}

// Converts the whole range or nothing: a character without a form in the encoding stops the
// conversion unless lossByte allows a lossy one (GNUstep picks the substitute).
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen)
{
    // Cleared first so that every failing return below leaves a count of 0.
    if (usedBufLen) *usedBufLen = 0;
    NSStringEncoding ns = foundationEncoding(encoding);
    if (!str || !ns) return 0;
    id part = send<id>(mutableObject(str), "substringWithRange:"_sel,
                       NSMakeRange(NSUInteger(range.location), NSUInteger(range.length)));
    // lossByte acts only as a switch: any non-zero value permits substitution, but the byte itself
    // is not used.
    id data =
        send<id>(part, "dataUsingEncoding:allowLossyConversion:"_sel, ns, BOOL(lossByte != 0));
    if (!data) return 0;
    auto length = CFIndex(send<NSUInteger>(data, "length"_sel));
    // Foundation's UTF-16 carries a byte-order mark; CF writes one only for an external form.
    const auto* bytes = static_cast<const UInt8*>(send<const void*>(data, "bytes"_sel));
    // For example, "A" as little-endian UTF-16 with a mark is FF FE 41 00; skipping 2 bytes leaves
    // 41 00 and a length of 2.
    if (ns == NSUnicodeStringEncoding && !isExternalRepresentation && length >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        bytes += 2;
        length -= 2;
    }
    // With a null buffer nothing is copied and maxBufLen is ignored, so a caller can learn the
    // size needed from usedBufLen.
    if (buffer) {
        if (length > maxBufLen) return 0;
        std::memcpy(buffer, bytes, size_t(length));
    }
    if (usedBufLen) *usedBufLen = length;
    // The result counts UTF-16 units converted, while usedBufLen counts bytes: "é" in UTF-8 gives
    // 1 and 2.
    return range.length;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    switch (encoding) {
        case kCFStringEncodingUTF8:
            // The worst case for one UTF-16 unit is 3 bytes; a surrogate pair needs 4 for its two
            // units, within the 6 allowed. No room for a terminator is included.
            return length * 3;
        case kCFStringEncodingUnicode:
        case kCFStringEncodingUTF16BE:
        case kCFStringEncodingUTF16LE:
            return length * 2;
        default:
            return length;
    }
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
    if (!str || !buffer || bufferSize <= 0) return false;
    CFIndex used = 0;
    CFIndex length = CFStringGetLength(str);
    // One byte is held back for the terminator. "é" in UTF-8 needs 2 bytes, so a buffer of 2 fails
    // and one of 3 succeeds. Comparing with the full length turns a conversion that stopped into
    // false.
    if (CFStringGetBytes(str, CFRangeMake(0, length), encoding, 0, false,
                         reinterpret_cast<UInt8*>(buffer), bufferSize - 1, &used) != length)
        return false;
    buffer[used] = '\0';
    return true;
}

// ---------------------------------------------------------------------------------------------
// File URLs, as NSURL.

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory)
{
    if (!filePath || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
    id url = send<id>("NSURL"_cls, "alloc"_sel);
    return send<NSURL*>(url, "initFileURLWithPath:isDirectory:"_sel, mutableObject(filePath),
                        BOOL(isDirectory));
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory)
{
    if (!url || !pathComponent) return nullptr;
    // Only the path is taken from the URL, so the result is a new file URL built from the joined
    // path.
    id path = send<id>(mutableObject(url), "path"_sel);
    id joined = send<id>(path, "stringByAppendingPathComponent:"_sel, mutableObject(pathComponent));
    id made = send<id>("NSURL"_cls, "alloc"_sel);
    return send<NSURL*>(made, "initFileURLWithPath:isDirectory:"_sel, joined, BOOL(isDirectory));
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle)
{
    if (!url || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
    // The path getter gives no ownership, so the retain supplies the reference the caller will
    // release.
    return static_cast<CFStringRef>(objc_retain(send<id>(mutableObject(url), "path"_sel)));
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    if (!url || !buffer) return false;
    id path = send<id>(mutableObject(url), "path"_sel);
    const char* bytes = send<const char*>(path, "fileSystemRepresentation"_sel);
    // The terminator must fit too: "/tmp" is 4 bytes, so a buffer of 4 is refused and one of 5
    // accepted. On refusal the buffer is untouched.
    if (!bytes || CFIndex(std::strlen(bytes)) >= maxBufLen) return false;
    std::memcpy(buffer, bytes, std::strlen(bytes) + 1);
    return true;
}

CFStringRef CFURLGetString(CFURLRef url)
{
    // Not retained for the caller, who must retain the string to keep it.
    return url ? send<NSString*>(mutableObject(url), "absoluteString"_sel) : nullptr;
}

}  // extern "C"
