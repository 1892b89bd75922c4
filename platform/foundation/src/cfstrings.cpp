// The Core Foundation string calls: creation from bytes and characters, copies, appending,
// reading characters and converting to bytes, comparison. CFStringRef and NSString are the same
// objects (StringObject), so these calls read and change the units directly.
#include <cctype>
#include <cstring>

#include "encodings.h"
#include "strings.h"

using namespace foundation;
using objc::send;

extern "C" {

// The allocator is ignored. A null pointer is accepted with a length of 0; with any other length,
// or a negative one, the result is NULL.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation)
{
    if (numBytes < 0 || (!bytes && numBytes)) return nullptr;
    return makeString(bytes, size_t(numBytes), encoding, isExternalRepresentation);
}

// The text ends at the first zero byte, so this suits encodings whose characters contain none.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding)
{
    if (!cStr) return nullptr;
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                   CFIndex(std::strlen(cStr)), encoding, false);
}

// A null pointer with a count of 0 makes an empty string; the view is then built without touching
// the pointer.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (!chars && numChars)) return nullptr;
    return makeString(
        chars ? std::u16string_view(reinterpret_cast<const char16_t*>(chars), size_t(numChars))
              : std::u16string_view());
}

// Copying goes through the copy message, so the string's own class decides how it is done. The
// caller owns the result.
CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str)
{
    StringObject* s = checkedString(str, "CFStringCreateCopy");
    return static_cast<CFStringRef>(send<id>(s, "copy"_sel));
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength, CFStringRef str)
{
    StringObject* s = checkedString(str, "CFStringCreateMutableCopy");
    // A maxLength of 0 means no limit. Otherwise a source that is too long gives NULL, not a
    // shortened copy: five units with a limit of 3 fail. The limit is only compared here and is
    // not passed on to the new string.
    if (maxLength < 0 || (maxLength > 0 && s->units.size() > size_t(maxLength))) return nullptr;
    return static_cast<CFMutableStringRef>(makeString(s->units, mutableStringClass()));
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength)
{
    if (maxLength < 0) return nullptr;
    return static_cast<CFMutableStringRef>(makeString(std::u16string_view(), mutableStringClass()));
}

void CFStringAppend(CFMutableStringRef str, CFStringRef appended)
{
    StringObject* s = checkedMutableString(str, "CFStringAppend");
    // Units are changed directly, without a message to the string, so changed() has to follow each
    // edit.
    s->units.append(checkedString(appended, "CFStringAppend")->units);
    changed(s);
}

void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding encoding)
{
    StringObject* s = checkedMutableString(str, "CFStringAppendCString");
    if (!cStr) return;
    auto units =
        decodeBytes(reinterpret_cast<const uint8_t*>(cStr), std::strlen(cStr), encoding, false);
    // Bytes that do not decode leave the string as it was, with no error reported.
    if (!units) return;
    s->units.append(*units);
    changed(s);
}

CFIndex CFStringGetLength(CFStringRef str)
{
    return CFIndex(checkedString(str, "CFStringGetLength")->units.size());
}

// The index counts UTF-16 units, so a character outside the basic plane takes two indexes, one for
// each surrogate.
UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx)
{
    StringObject* s = checkedString(str, "CFStringGetCharacterAtIndex");
    if (idx < 0 || size_t(idx) >= s->units.size())
        raise(NSRangeException, "*** CFStringGetCharacterAtIndex(): index out of bounds");
    return s->units[size_t(idx)];
}

void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer)
{
    StringObject* s = checkedString(str, "CFStringGetCharacters");
    // The signs are tested before the unsigned sum: location -1 with length 3 would otherwise wrap
    // to 2 and could pass.
    if (range.location < 0 || range.length < 0 ||
        size_t(range.location) + size_t(range.length) > s->units.size())
        raise(NSRangeException, "*** CFStringGetCharacters(): range out of bounds");
    if (!buffer && range.length)
        raiseInvalidArgument("*** CFStringGetCharacters() called with a NULL buffer");
    // The range counts units of two bytes each, hence the doubling. No terminator is written.
    std::memcpy(buffer, s->units.data() + range.location, size_t(range.length) * 2);
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
    StringObject* s = checkedString(str, "CFStringGetCString");
    auto bytes = encodeAll(s->units, encoding);
    // The size must leave room for the terminator: "abc" in ASCII needs 4 bytes. On failure the
    // buffer is left untouched, with no partial text in it.
    if (!bytes || !buffer || bufferSize < 1 || bytes->size() + 1 > size_t(bufferSize)) return false;
    std::memcpy(buffer, bytes->data(), bytes->size());
    buffer[bytes->size()] = '\0';
    return true;
}

// Converts as many whole characters as fit. It returns the number of UTF-16 units consumed, while
// usedBufLen receives the bytes produced, mark included. With a null buffer nothing is written and
// maxBufLen is ignored, so a first call can measure the space needed.
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen)
{
    StringObject* s = checkedString(str, "CFStringGetBytes");
    if (range.location < 0 || range.length < 0 ||
        size_t(range.location) + size_t(range.length) > s->units.size())
        raise(NSRangeException, "*** CFStringGetBytes(): range out of bounds");
    CFIndex used = 0;
    CFIndex converted = 0;
    // Stores a piece completely or not at all, so the output never ends inside a character.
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
    // An external representation in the machine's order starts with its byte-order mark.
    const std::string mark = encoding == kCFStringEncodingUTF16   ? std::string("\xFF\xFE", 2)
                             : encoding == kCFStringEncodingUTF32 ? std::string("\xFF\xFE\0\0", 4)
                                                                  : std::string();
    // The mark counts as used bytes but not as converted units. For "abc" in external UTF-16 with
    // a 4-byte buffer, the mark takes 2 bytes and "a" the other 2, so used is 4 and the result is
    // 1.
    if (isExternalRepresentation && !mark.empty() && !put(mark)) {
        if (usedBufLen) *usedBufLen = 0;
        return 0;
    }
    // The range alone: a surrogate pair that it cuts in two is two unpaired surrogates.
    auto text = std::u16string_view(s->units).substr(size_t(range.location), size_t(range.length));
    // The index moves only after a character has been stored, by the units it took: 2 for a
    // surrogate pair, otherwise 1.
    for (size_t i = 0; i < text.size();) {
        std::string bytes;
        size_t n = encodeOne(text, i, encoding, bytes);
        if (!n) {
            // A loss byte of 0 means no substitution: conversion stops at the first character the
            // encoding cannot hold, and the counts cover what came before it.
            if (!lossByte) break;
            // One loss byte for the character, pair or not; in UTF-32 a unit holding it.
            if (isUTF32(encoding))
                encodeOne(std::u16string(1, char16_t(lossByte)), 0, encoding, bytes);
            else
                bytes.assign(1, char(lossByte));
            n = characterAt(text, i).units;
        }
        if (!put(bytes)) break;
        converted += CFIndex(n);
        i += n;
    }
    if (usedBufLen) *usedBufLen = used;
    return converted;
}

// An upper bound per UTF-16 unit, without room for a byte-order mark or a terminator.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    switch (encoding) {
        case kCFStringEncodingUTF8:
            // One unit needs at most 3 bytes in UTF-8. A surrogate pair needs 4, within the 6
            // allowed for its two units, so 5 units give a bound of 15.
            return length * 3;
        case kCFStringEncodingUTF16:
        case kCFStringEncodingUTF16BE:
        case kCFStringEncodingUTF16LE:
            return length * 2;
        case kCFStringEncodingUTF32:
        case kCFStringEncodingUTF32BE:
        case kCFStringEncodingUTF32LE:
            return length * 4;
        default:
            return length;
    }
}

// A fixed answer that does not depend on the machine's settings.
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
    // Works on copies, because folding case below must not alter the caller's strings.
    std::u16string x(checkedString(a, "CFStringCompare")->units.view());
    std::u16string y(checkedString(b, "CFStringCompare")->units.view());
    if (options & kCFCompareCaseInsensitive) {
        for (auto* t : {&x, &y})
            for (char16_t& u : *t)
                if (u < 0x80) u = char16_t(std::tolower(u));
    }
    // Orders by unit value, not by language rules: "Z" (0x5A) sorts before "a" (0x61), but after
    // it once folded to "z" (0x7A). A string that is a prefix of the other sorts first.
    int c = x.compare(y);
    return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

}  // extern "C"
