// Host strings: the record older hosts read, references, the ready Core Foundation string, and
// the string entries ("REALBuildString", "PluginGetStringData", "StringGetCString", ...).
#include "internal.h"

#include <cstdlib>
#include <cstring>

namespace hostrt {

namespace {

// Marks a record filled by fillStringData, which is how disposeStringData tells it from one the
// plugin filled itself.
constexpr uint32_t kStringDataMagic = 0x53444154;  // 'SDAT'

long stringDataOut = 0;  // records filled and not yet given back

inline void checkLiveString(const String* s, const char* what)
{
    checkLiving(s, kLivingString, what);
}

}  // namespace

// The text starts at storage + 1 and is followed by a zero byte. For "abc" five bytes are
// allocated: offset 0 lies before the text, 1 to 3 hold it and 4 stays zero. The string starts
// with one reference, which belongs to the caller.
String* newString(const char* bytes, size_t length, uint32_t encoding)
{
    auto* s = static_cast<String*>(std::calloc(1, sizeof(String)));
    s->references = 1;
    s->storage = static_cast<char*>(std::calloc(length + 2, 1));
    // An empty string may come with a null pointer, as buildString allows, and memcpy must not be
    // given one.
    if (length) std::memcpy(s->storage + 1, bytes, length);
    s->encoding = encoding;
    s->length = static_cast<uint32_t>(length);
    handleMade(s, kLivingString);
    return s;
}

// Takes over the caller's reference to cf without retaining it, and releases the string held
// before. The held-object count moves with each change, so passing null both releases and balances
// it.
void setReadyString(String* s, CFStringRef cf)
{
    if (s->cf) {
        CFRelease(s->cf);
        heldCocoaObjects(-1);
    }
    s->cf = cf;
    if (cf) heldCocoaObjects(+1);
}

void lockString(String* s)
{
    if (!s) return;
    checkLiveString(s, "lock");
    addReference(s);
}

void unlockString(String* s)
{
    if (!s) return;
    checkLiveString(s, "unlock");
    dropReference(s);
}

// The order matters: stringDying runs while the contents are still whole, the ready string and the
// bytes go next, and handleDied gets the pointer before the record itself is freed.
void stringDies(String* s)
{
    stringDying(s);
    setReadyString(s, nullptr);
    std::free(s->storage);
    handleDied(s);
    std::free(s);
}

int32_t references(const String* s)
{
    // Liveness is tested before the count is read, so the memory of a dead string is not touched.
    // Null and dead strings both answer 0.
    return s && livingString(s) ? s->references : 0;
}
bool isLiveString(const void* s)
{
    return s && livingString(s);
}

std::string stringBytes(const String* s)
{
    if (!s) return {};
    // Built from the stored length, so zero bytes inside the text are kept.
    return std::string(s->storage + 1, s->length);
}

Ref makeString(std::string_view bytes, uint32_t encoding, StringOptions options)
{
    String* s = newString(bytes.data(), bytes.size(), encoding);
    s->noStringData = !options.stringData;
    if (options.cfString) {
        // Core Foundation needs a definite encoding, so bytes without one are read as MacRoman.
        // The string's own encoding stays kNoEncoding.
        CFStringEncoding enc = encoding == kNoEncoding ? kCFStringEncodingMacRoman : encoding;
        setReadyString(s, CFStringCreateWithBytes(kCFAllocatorDefault,
                                                  reinterpret_cast<const UInt8*>(bytes.data()),
                                                  static_cast<CFIndex>(bytes.size()), enc, false));
    }
    return Ref::adopt(s);
}

Ref makeString(std::string_view bytes, uint32_t encoding, CFStringRef ready)
{
    String* s = newString(bytes.data(), bytes.size(), encoding);
    // setReadyString takes over a reference, so one is added here and the caller keeps its own.
    if (ready) setReadyString(s, static_cast<CFStringRef>(CFRetain(ready)));
    return Ref::adopt(s);
}

// ---------------------------------------------------------------------------------------------
// Entries.

namespace {

void lockStringEntry(String* s)
{
    if (s) handOut(s, "REALLockString");
}

void unlockStringEntry(String* s)
{
    if (s) takeBack(s);
}

String* buildString(const char* bytes, int32_t length)
{
    // A null pointer is accepted only with length 0, which gives an empty string. A negative
    // length must be refused before the cast to size_t, which would turn it into a huge size.
    if (length < 0 || (!bytes && length > 0)) return nullptr;
    String* s = newString(bytes, static_cast<size_t>(length), kNoEncoding);
    pluginTookLiving(s, true, "REALBuildString");
    return s;
}

uint32_t getStringEncoding(String* s)
{
    if (!s) return kNoEncoding;
    checkLiveString(s, "REALGetStringEncoding");
    return s->encoding;
}

void setStringEncoding(String* s, uint32_t encoding)
{
    if (!s) return;
    checkLiveString(s, "REALSetStringEncoding");
    // Only the label changes: the stored bytes and any ready string stay as they were.
    s->encoding = encoding;
}

// The ready string, with a reference the caller owns.
CFStringRef getStringCFString(String* s, unsigned char)
{
    if (!s) return nullptr;
    checkLiveString(s, "REALGetStringCFString");
    return s->cf ? static_cast<CFStringRef>(CFRetain(s->cf)) : nullptr;
}

CFStringRef copyStringCFString(String* s, unsigned char flag)
{
    return getStringCFString(s, flag);
}

// Fills the record with a copy of the bytes and a zero terminator.
bool fillStringData(StringData* out, std::string_view bytes, uint32_t encoding)
{
    // The four extra bytes are zeroed so that the text ends in a terminator even for encodings
    // with four-byte units. For "abc" the buffer is 7 bytes, with offsets 3 to 6 zero, while
    // length stays 3.
    char* buffer = static_cast<char*>(std::malloc(bytes.size() + 4));
    std::memcpy(buffer, bytes.data(), bytes.size());
    std::memset(buffer + bytes.size(), 0, 4);
    out->data = buffer;
    out->length = static_cast<uint32_t>(bytes.size());
    out->encoding = encoding;
    // Disposal frees the buffer through this word and not through data, so it does not depend on
    // what the plugin does with the data pointer.
    out->hostWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
    out->magic = kStringDataMagic;
    ++stringDataOut;
    return true;
}

// The bytes converted from the string's own encoding, out of line: false when they cannot be.
[[gnu::noinline]] bool fillConvertedStringData(const String* s, uint32_t encoding, StringData* out)
{
    std::string_view bytes = stringView(s);
    CFStringEncoding from = s->encoding == kNoEncoding ? kCFStringEncodingMacRoman : s->encoding;
    CFStringRef cf =
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                static_cast<CFIndex>(bytes.size()), from, false);
    if (!cf) return false;
    CFIndex n = CFStringGetLength(cf), used = 0;
    // This is a worst-case size for n characters. The buffer is cut down to the bytes really used
    // once the conversion is done.
    CFIndex max = CFStringGetMaximumSizeForEncoding(n, encoding);
    std::string converted(static_cast<size_t>(max), '\0');
    CFIndex done = CFStringGetBytes(cf, CFRange{0, n}, encoding, 0, false,
                                    reinterpret_cast<UInt8*>(converted.data()), max, &used);
    CFRelease(cf);
    // With a loss byte of 0, CFStringGetBytes stops at the first character the target encoding
    // cannot express. Fewer converted characters than n therefore means the conversion would lose
    // text, and no record is filled.
    if (done != n) return false;
    converted.resize(static_cast<size_t>(used));
    return fillStringData(out, converted, encoding);
}

// Fills the record with a copy of the bytes, in the string's own encoding when kNoEncoding or
// that encoding is asked for, else converted; false when they cannot be converted.
bool getStringData(String* s, uint32_t encoding, StringData* out)
{
    if (!s || !out) return false;
    checkLiveString(s, "PluginGetStringData");
    // Strings made with the stringData option off refuse here, so a caller can be tested against a
    // host that gives no data.
    if (s->noStringData) return false;
    if (encoding != kNoEncoding && encoding != s->encoding)
        return fillConvertedStringData(s, encoding, out);
    return fillStringData(out, stringView(s), s->encoding);
}

long foreignDisposed = 0;

void disposeStringData(StringData* data)
{
    if (!data) return;
    if (data->magic != kStringDataMagic) {
        // A record the plugin filled itself: the host frees the bytes it is given.
        std::free(const_cast<char*>(data->data));
        data->data = nullptr;
        ++foreignDisposed;
        return;
    }
    std::free(reinterpret_cast<char*>(static_cast<uintptr_t>(data->hostWord)));
    // With the magic and data cleared, a second disposal of the same record takes the foreign
    // branch and frees only a null pointer, not the buffer again.
    data->magic = 0;
    data->data = nullptr;
    --stringDataOut;
}

const char* stringGetCString(String* s)
{
    if (!s) return nullptr;
    checkLiveString(s, "StringGetCString");
    // Points into the string's own storage and adds no reference, so it is valid only while the
    // string lives. The zero byte newString leaves after the text ends it.
    return s->storage + 1;
}

// The global method "LenB( s as string ) as integer".
int32_t lenB(String* s)
{
    if (!s) return 0;
    checkLiveString(s, "LenB");
    // This is a count of bytes, not characters: a two-byte UTF-8 character counts as 2.
    return static_cast<int32_t>(s->length);
}

const EntryGroup stringEntries{{
    entry<&lockStringEntry>("REALLockString"),
    entry<&unlockStringEntry>("REALUnlockString"),
    entry<&buildString>("REALBuildString"),
    entry<&getStringEncoding>("REALGetStringEncoding"),
    entry<&setStringEncoding>("REALSetStringEncoding"),
    entry<&getStringCFString>("REALGetStringCFString"),
    entry<&copyStringCFString>("REALCopyStringCFString"),
    entry<&getStringData>("PluginGetStringData"),
    entry<&disposeStringData>("PluginDisposeStringData"),
    entry<&stringGetCString>("StringGetCString"),
}};

const GlobalMethod lenBMethod{"LenB( s as string ) as integer", reinterpret_cast<void*>(&lenB)};

}  // namespace

// Each fill adds one and each disposal of a host-filled record takes one away, so 0 means all of
// them were given back.
long stringDataOutstanding()
{
    return stringDataOut;
}

long stringDataDisposedForeign()
{
    return foreignDisposed;
}

}  // namespace hostrt
