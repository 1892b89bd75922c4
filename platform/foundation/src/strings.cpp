// NSString and NSMutableString, and the Core Foundation string calls over the same objects.
// Text is kept as UTF-16 code units, so lengths and indexes are those of Cocoa.
#include <utf8proc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "encodings.h"
#include "internal.h"

namespace foundation {
namespace {

using objc::send;

Class stringClass()
{
    return "NSString"_cls;
}
Class mutableStringClass()
{
    return "NSMutableString"_cls;
}

bool isMutable(id s)
{
    return s && isKind(s, mutableStringClass());
}

StringObject* checked(CFTypeRef cf, const char* function)
{
    return static_cast<StringObject*>(checkedObject(cf, stringClass(), function, "a string"));
}

StringObject* checkedMutable(CFTypeRef cf, const char* function)
{
    StringObject* s = checked(cf, function);
    if (!isMutable(s))
        raiseInvalidArgument(std::string("*** ") + function + "() called with an immutable string");
    return s;
}

// Why a string argument is refused: nil, or an object that is not a string; empty when it is one.
std::string refusal(id self, SEL op, id other)
{
    if (!other) return methodLabel(self, op) + ": nil argument";
    if (!asString(other))
        return methodLabel(self, op) + ": " + object_getClassName(other) + " is not a string";
    return std::string();
}

void changed(StringObject* s)
{
    s->utf8Valid = false;
}

std::optional<CFStringEncoding> cfEncoding(NSStringEncoding e)
{
    switch (e) {
        case NSASCIIStringEncoding:
            return kCFStringEncodingASCII;
        case NSUTF8StringEncoding:
            return kCFStringEncodingUTF8;
        case NSISOLatin1StringEncoding:
            return kCFStringEncodingISOLatin1;
        case NSUnicodeStringEncoding:
            return kCFStringEncodingUTF16;
        case NSWindowsCP1252StringEncoding:
            return kCFStringEncodingWindowsLatin1;
        case NSMacOSRomanStringEncoding:
            return kCFStringEncodingMacRoman;
        case NSUTF16BigEndianStringEncoding:
            return kCFStringEncodingUTF16BE;
        case NSUTF16LittleEndianStringEncoding:
            return kCFStringEncodingUTF16LE;
        default:
            return std::nullopt;
    }
}

// Converts units to bytes of encoding, all or nothing.
std::optional<std::string> encodeAll(const std::u16string& units, CFStringEncoding encoding)
{
    if (!encodingSupported(encoding)) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < units.size();) {
        size_t used = encodeOne(units, i, encoding, out);
        if (!used) return std::nullopt;
        i += used;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Class methods.

id classString(Class self, SEL)
{
    return send<id>(send<id>(send<id>(self, "alloc"_sel), "init"_sel), "autorelease"_sel);
}

id withUnits(Class self, std::u16string units)
{
    return objc_autorelease(makeString(std::move(units), self));
}

id stringWithUTF8String(Class self, SEL op, const char* text)
{
    if (!text) raiseInvalidArgument(methodLabel(self, op) + ": NULL cString");
    auto units = decodeUTF8(text, std::strlen(text));
    return units ? withUnits(self, std::move(*units)) : nullptr;
}

id stringWithString(Class self, SEL op, NSString* other)
{
    if (std::string why = refusal(self, op, other); !why.empty()) raiseInvalidArgument(why);
    return withUnits(self, unitsOf(other));
}

id stringWithCharacters(Class self, SEL, const unichar* chars, NSUInteger length)
{
    return withUnits(self, chars ? std::u16string(reinterpret_cast<const char16_t*>(chars), length)
                                 : std::u16string());
}

id stringWithCString(Class self, SEL op, const char* text, NSStringEncoding encoding)
{
    if (!text) raiseInvalidArgument(methodLabel(self, op) + ": NULL cString");
    auto cf = cfEncoding(encoding);
    if (!cf) return nullptr;
    auto units = decodeBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text), *cf, false);
    return units ? withUnits(self, std::move(*units)) : nullptr;
}

id stringWithCapacity(Class self, SEL, NSUInteger)
{
    return classString(self, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Initialisers. A failing initialiser releases the receiver and answers nil, as Cocoa's do.

id initWithUnits(StringObject* self, std::optional<std::u16string> units)
{
    if (!units) {
        objc_release(self);
        return nullptr;
    }
    self->units = std::move(*units);
    changed(self);
    return self;
}

id initWithString(StringObject* self, SEL op, NSString* other)
{
    if (std::string why = refusal(self, op, other); !why.empty()) {
        objc_release(self);
        raiseInvalidArgument(why);
    }
    return initWithUnits(self, unitsOf(other));
}

id initWithUTF8String(StringObject* self, SEL op, const char* text)
{
    if (!text) {
        std::string label = methodLabel(self, op);
        objc_release(self);
        raiseInvalidArgument(label + ": NULL cString");
    }
    return initWithUnits(self, decodeUTF8(text, std::strlen(text)));
}

id initWithBytes(StringObject* self, SEL, const void* bytes, NSUInteger length,
                 NSStringEncoding encoding)
{
    auto cf = cfEncoding(encoding);
    if (!cf || (!bytes && length)) return initWithUnits(self, std::nullopt);
    return initWithUnits(self, decodeBytes(static_cast<const uint8_t*>(bytes), length, *cf, true));
}

id initWithCharacters(StringObject* self, SEL, const unichar* chars, NSUInteger length)
{
    return initWithUnits(self,
                         chars ? std::u16string(reinterpret_cast<const char16_t*>(chars), length)
                               : std::u16string());
}

// ---------------------------------------------------------------------------------------------
// Instance methods.

NSUInteger length(StringObject* self, SEL)
{
    return NSUInteger(self->units.size());
}

unichar characterAtIndex(StringObject* self, SEL op, NSUInteger index)
{
    if (index >= self->units.size())
        raise(NSRangeException, methodLabel(self, op) + ": Range or index out of bounds");
    return self->units[index];
}

const char* UTF8String(StringObject* self, SEL)
{
    if (!self->utf8Valid) {
        self->utf8 = encodeUTF8(self->units);
        self->utf8Valid = true;
    }
    return self->utf8.c_str();
}

// The bytes live in an autoreleased NSData, as Cocoa's inner pointer does.
const char* cStringUsingEncoding(StringObject* self, SEL, NSStringEncoding encoding)
{
    auto cf = cfEncoding(encoding);
    if (!cf) return nullptr;
    auto bytes = encodeAll(self->units, *cf);
    if (!bytes) return nullptr;
    bytes->append(*cf == kCFStringEncodingUTF8 || (*cf & 0xFF00) != 0x0100 ? 1 : 2, '\0');
    id data = send<id>(classNamed("NSData"), "dataWithBytes:length:"_sel,
                       static_cast<const void*>(bytes->data()), NSUInteger(bytes->size()));
    return static_cast<const char*>(send<const void*>(data, "bytes"_sel));
}

BOOL isEqualToString(StringObject* self, SEL, NSString* other)
{
    StringObject* o = asString(other);
    return o && o->units == self->units ? YES : NO;
}

BOOL isEqual(StringObject* self, SEL op, id other)
{
    return isEqualToString(self, op, static_cast<NSString*>(other));
}

NSUInteger hash(StringObject* self, SEL)
{
    return contentHash(self->units);
}

id description(StringObject* self, SEL)
{
    return self;
}

id copyWithZone(StringObject* self, SEL, void*)
{
    if (!isMutable(self)) return objc_retain(self);
    return makeString(self->units, stringClass());
}

id mutableCopyWithZone(StringObject* self, SEL, void*)
{
    return makeString(self->units, mutableStringClass());
}

NSInteger compare(StringObject* self, SEL op, NSString* other)
{
    const std::u16string& o = unitsOf(other);
    int c = self->units.compare(o);
    return c < 0 ? NSOrderedAscending : c > 0 ? NSOrderedDescending : NSOrderedSame;
}

void appendString(StringObject* self, SEL op, NSString* other)
{
    if (std::string why = refusal(self, op, other); !why.empty()) raiseInvalidArgument(why);
    self->units += unitsOf(other);
    changed(self);
}

void setString(StringObject* self, SEL op, NSString* other)
{
    if (std::string why = refusal(self, op, other); !why.empty()) raiseInvalidArgument(why);
    self->units = unitsOf(other);
    changed(self);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared helpers.

StringObject* asString(id object)
{
    if (!object || !isKind(object, stringClass())) return nullptr;
    return static_cast<StringObject*>(object);
}

NSString* makeString(std::u16string units, Class cls)
{
    auto* s = objc::create<StringObject>(cls ? cls : stringClass());
    s->units = std::move(units);
    return s;
}

NSString* autoreleased(NSString* s)
{
    return static_cast<NSString*>(objc_autorelease(s));
}

const std::u16string& unitsOf(id string)
{
    static const std::u16string empty;
    StringObject* s = asString(string);
    return s ? s->units : empty;
}

std::string utf8Of(id string)
{
    return encodeUTF8(unitsOf(string));
}

id retainedSelf(id self, SEL, void*)
{
    return objc_retain(self);
}

// A string's trace text shows its characters; it reads the C++ fields only, sending nothing.
std::string traceText(id object)
{
    static Class const cls = stringClass();
    if (!isKind(object, cls)) return std::string();
    return "@\"" + encodeUTF8(static_cast<StringObject*>(object)->units) + "\"";
}

void installStrings()
{
    Class root = classNamed("NSObject");
    Class str = objc_allocateClassPair(root, "NSString", 0);
    objc::setInstanceType<StringObject>(str);
    objc_registerClassPair(str);
    Class mut = objc_allocateClassPair(str, "NSMutableString", 0);
    objc_registerClassPair(mut);

    objc::addClassMethod<&classString>(str, "string");
    objc::addClassMethod<&stringWithUTF8String>(str, "stringWithUTF8String:");
    objc::addClassMethod<&stringWithString>(str, "stringWithString:");
    objc::addClassMethod<&stringWithCharacters>(str, "stringWithCharacters:length:");
    objc::addClassMethod<&stringWithCString>(str, "stringWithCString:encoding:");
    objc::addClassMethod<&stringWithCapacity>(mut, "stringWithCapacity:");

    objc::addMethod<&initWithString>(str, "initWithString:");
    objc::addMethod<&initWithUTF8String>(str, "initWithUTF8String:");
    objc::addMethod<&initWithBytes>(str, "initWithBytes:length:encoding:");
    objc::addMethod<&initWithCharacters>(str, "initWithCharacters:length:");
    objc::addMethod<&length>(str, "length");
    objc::addMethod<&characterAtIndex>(str, "characterAtIndex:");
    objc::addMethod<&UTF8String>(str, "UTF8String");
    objc::addMethod<&cStringUsingEncoding>(str, "cStringUsingEncoding:");
    objc::addMethod<&isEqual>(str, "isEqual:");
    objc::addMethod<&isEqualToString>(str, "isEqualToString:");
    objc::addMethod<&hash>(str, "hash");
    objc::addMethod<&description>(str, "description");
    objc::addMethod<&copyWithZone>(str, "copyWithZone:");
    objc::addMethod<&mutableCopyWithZone>(str, "mutableCopyWithZone:");
    objc::addMethod<&compare>(str, "compare:");
    objc::addMethod<&appendString>(mut, "appendString:");
    objc::addMethod<&setString>(mut, "setString:");
}

}  // namespace foundation

using namespace foundation;

// ---------------------------------------------------------------------------------------------
// Core Foundation strings.

extern "C" {

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation)
{
    if (numBytes < 0 || (!bytes && numBytes)) return nullptr;
    auto units = decodeBytes(bytes, size_t(numBytes), encoding, isExternalRepresentation);
    return units ? makeString(std::move(*units)) : nullptr;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding)
{
    if (!cStr) return nullptr;
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                   CFIndex(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (!chars && numChars)) return nullptr;
    return makeString(
        chars ? std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(numChars))
              : std::u16string());
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str)
{
    StringObject* s = checked(str, "CFStringCreateCopy");
    return static_cast<CFStringRef>(send<id>(s, "copy"_sel));
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength, CFStringRef str)
{
    StringObject* s = checked(str, "CFStringCreateMutableCopy");
    if (maxLength < 0 || (maxLength > 0 && s->units.size() > size_t(maxLength))) return nullptr;
    return static_cast<CFMutableStringRef>(makeString(s->units, mutableStringClass()));
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength)
{
    if (maxLength < 0) return nullptr;
    return static_cast<CFMutableStringRef>(makeString(std::u16string(), mutableStringClass()));
}

void CFStringAppend(CFMutableStringRef str, CFStringRef appended)
{
    StringObject* s = checkedMutable(str, "CFStringAppend");
    s->units += checked(appended, "CFStringAppend")->units;
    changed(s);
}

void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding encoding)
{
    StringObject* s = checkedMutable(str, "CFStringAppendCString");
    if (!cStr) return;
    auto units =
        decodeBytes(reinterpret_cast<const uint8_t*>(cStr), std::strlen(cStr), encoding, false);
    if (!units) return;
    s->units += *units;
    changed(s);
}

void CFStringNormalize(CFMutableStringRef str, CFStringNormalizationForm form)
{
    StringObject* s = checkedMutable(str, "CFStringNormalize");
    // utf8proc composes (C, KC) or decomposes (D, KD); COMPAT adds the compatibility mappings.
    int options = UTF8PROC_STABLE;
    switch (form) {
        case kCFStringNormalizationFormD:
            options |= UTF8PROC_DECOMPOSE;
            break;
        case kCFStringNormalizationFormKD:
            options |= UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT;
            break;
        case kCFStringNormalizationFormC:
            options |= UTF8PROC_COMPOSE;
            break;
        case kCFStringNormalizationFormKC:
            options |= UTF8PROC_COMPOSE | UTF8PROC_COMPAT;
            break;
        default:
            raiseInvalidArgument("*** CFStringNormalize() called with an unknown form");
    }
    std::string utf8 = encodeUTF8(s->units);
    utf8proc_uint8_t* out = nullptr;
    utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     utf8proc_ssize_t(utf8.size()), &out, utf8proc_option_t(options));
    if (n >= 0) {
        auto units = decodeUTF8(reinterpret_cast<const char*>(out), size_t(n));
        if (units) s->units = std::move(*units);
        changed(s);
    }
    std::free(out);
}

CFIndex CFStringGetLength(CFStringRef str)
{
    return CFIndex(checked(str, "CFStringGetLength")->units.size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx)
{
    StringObject* s = checked(str, "CFStringGetCharacterAtIndex");
    if (idx < 0 || size_t(idx) >= s->units.size())
        raise(NSRangeException, "*** CFStringGetCharacterAtIndex(): index out of bounds");
    return s->units[size_t(idx)];
}

void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer)
{
    StringObject* s = checked(str, "CFStringGetCharacters");
    if (range.location < 0 || range.length < 0 ||
        size_t(range.location) + size_t(range.length) > s->units.size())
        raise(NSRangeException, "*** CFStringGetCharacters(): range out of bounds");
    if (!buffer && range.length)
        raiseInvalidArgument("*** CFStringGetCharacters() called with a NULL buffer");
    std::memcpy(buffer, s->units.data() + range.location, size_t(range.length) * 2);
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
    StringObject* s = checked(str, "CFStringGetCString");
    auto bytes = encodeAll(s->units, encoding);
    if (!bytes || !buffer || bufferSize < 1 || bytes->size() + 1 > size_t(bufferSize)) return false;
    std::memcpy(buffer, bytes->data(), bytes->size());
    buffer[bytes->size()] = '\0';
    return true;
}

CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen)
{
    StringObject* s = checked(str, "CFStringGetBytes");
    if (range.location < 0 || range.length < 0 ||
        size_t(range.location) + size_t(range.length) > s->units.size())
        raise(NSRangeException, "*** CFStringGetBytes(): range out of bounds");
    CFIndex used = 0;
    CFIndex converted = 0;
    auto put = [&](const std::string& bytes) {
        if (buffer && used + CFIndex(bytes.size()) > maxBufLen) return false;
        if (buffer) std::memcpy(buffer + used, bytes.data(), bytes.size());
        used += CFIndex(bytes.size());
        return true;
    };
    if (!encodingSupported(encoding)) {
        if (usedBufLen) *usedBufLen = 0;
        return 0;
    }
    if (isExternalRepresentation && encoding == kCFStringEncodingUTF16 &&
        !put(std::string("\xFF\xFE", 2))) {
        if (usedBufLen) *usedBufLen = 0;
        return 0;
    }
    size_t end = size_t(range.location + range.length);
    for (size_t i = size_t(range.location); i < end;) {
        std::string bytes;
        size_t n = encodeOne(s->units, i, encoding, bytes);
        if (!n) {
            if (!lossByte) break;
            bytes.assign(1, char(lossByte));
            n = 1;
        }
        if (!put(bytes)) break;
        converted += CFIndex(n);
        i += n;
    }
    if (usedBufLen) *usedBufLen = used;
    return converted;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    switch (encoding) {
        case kCFStringEncodingUTF8:
            return length * 3;
        case kCFStringEncodingUTF16:
        case kCFStringEncodingUTF16BE:
        case kCFStringEncodingUTF16LE:
            return length * 2;
        default:
            return length;
    }
}

CFStringEncoding CFStringGetSystemEncoding(void)
{
    return kCFStringEncodingMacRoman;
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding)
{
    return encodingSupported(encoding);
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options)
{
    std::u16string x = checked(a, "CFStringCompare")->units;
    std::u16string y = checked(b, "CFStringCompare")->units;
    if (options & kCFCompareCaseInsensitive) {
        for (auto* t : {&x, &y})
            for (char16_t& u : *t)
                if (u < 0x80) u = char16_t(std::tolower(u));
    }
    int c = x.compare(y);
    return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

}  // extern "C"

// ---------------------------------------------------------------------------------------------
// Stand-in helpers.

CFStringRef __CFStringMakeConstantString(const char* cStr)
{
    return NSConstStr(cStr);
}

NSString* NSConstStr(const char* utf8)
{
    // Never destroyed: the constants live as long as the process.
    static std::mutex* const lock = new std::mutex;
    static auto* const interned = new std::unordered_map<std::string, NSString*>;
    std::lock_guard guard(*lock);
    std::string key = utf8 ? utf8 : "";
    auto it = interned->find(key);
    if (it != interned->end()) return it->second;
    auto units = decodeUTF8(key.data(), key.size());
    auto* s = static_cast<NSString*>(immortal(makeString(units ? *units : std::u16string())));
    interned->emplace(key, s);
    return s;
}

NSString* NSStr(const char* utf8)
{
    if (!utf8) return nullptr;
    auto units = decodeUTF8(utf8, std::strlen(utf8));
    return units ? autoreleased(makeString(std::move(*units))) : nullptr;
}

NSString* NSStr(const std::string& utf8)
{
    auto units = decodeUTF8(utf8.data(), utf8.size());
    return units ? autoreleased(makeString(std::move(*units))) : nullptr;
}

std::string toStdString(NSString* s)
{
    return s ? utf8Of(s) : std::string();
}

std::string toStdString(CFStringRef s)
{
    return toStdString(const_cast<NSString*>(s));
}
