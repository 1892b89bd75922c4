// Host strings: the record older hosts read, encodings, the ready Core Foundation string, the
// string data record, and the byte-length global method.
#include "host_test.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace hosttest;
using hostrt::StringData;

namespace {

// Converts through a fixed 256-byte buffer that must also hold the terminating zero. If the text
// doesn't fit or can't be converted, the marker text comes back instead of an empty string, so a
// failed conversion shows up plainly in the comparison that called this.
std::string cfText(CFStringRef s)
{
    char buf[256] = {};
    if (!CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8)) return "<unconvertible>";
    return buf;
}

TEST_F(HostTest, StringRecordHasStorageAtByte4CharactersFromItsSecondByteAndLengthAtByte12)
{
    // The length 5 is passed explicitly because building from the bare literal would stop at the
    // embedded zero. The bytes are a, zero, b and the two UTF-8 bytes of é.
    Ref s = hostrt::makeString(std::string("a\0b\xC3\xA9", 5), kCFStringEncodingUTF8);
    const auto* record = reinterpret_cast<const unsigned char*>(s.get());
    const char* storage;
    uint32_t length;
    // Offsets are read with memcpy instead of through named fields, so the test pins the raw
    // layout itself. Four bytes fill the pointer only where pointers are 32 bits wide.
    std::memcpy(&storage, record + 4, 4);
    std::memcpy(&length, record + 12, 4);
    EXPECT_EQ(length, 5u);
    // The first byte of the storage isn't a character, so the text runs from storage[1] to
    // storage[5] and the closing zero sits at storage[6].
    EXPECT_EQ(std::string(storage + 1, length), std::string("a\0b\xC3\xA9", 5));
    EXPECT_EQ(storage[1 + length], '\0') << "a zero byte follows the characters";
}

TEST_F(HostTest, BuiltStringHasNoEncodingUntilOneIsSet)
{
    auto build = entry<String* (*)(const char*, int32_t)>("REALBuildString");
    auto getEnc = entry<uint32_t (*)(String*)>("REALGetStringEncoding");
    auto setEnc = entry<void (*)(String*, uint32_t)>("REALSetStringEncoding");
    auto cstr = entry<const char* (*)(String*)>("StringGetCString");
    auto unlock = entry<void (*)(String*)>("REALUnlockString");

    String* s = build("message", 7);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(hostrt::references(s), 1);
    // 0xFFFF is the answer for a string whose encoding was never set. Setting ASCII then makes the
    // same entry answer 0x0600, the Core Foundation constant.
    EXPECT_EQ(getEnc(s), 0xFFFFu);
    setEnc(s, kCFStringEncodingASCII);
    EXPECT_EQ(getEnc(s), 0x0600u);
    EXPECT_STREQ(cstr(s), "message");
    // Gives back the single reference the string was built with, so neither s nor the characters
    // obtained from it may be used after this.
    unlock(s);
    // A null pointer with a positive length and a negative length are both refused with null, so
    // there is nothing to unlock.
    EXPECT_EQ(build(nullptr, 3), nullptr);
    EXPECT_EQ(build("x", -1), nullptr);
}

TEST_F(HostTest, ReadyCFStringIsHandedOutOwnedOnlyWhenTheHostHasOne)
{
    auto getCF = entry<CFStringRef (*)(String*, unsigned char)>("REALGetStringCFString");
    auto copyCF = entry<CFStringRef (*)(String*, unsigned char)>("REALCopyStringCFString");
    Ref with = hostrt::makeString("caf\xC3\xA9", kCFStringEncodingUTF8, {.cfString = true});
    Ref without = hostrt::makeString("plain", kCFStringEncodingUTF8, {.cfString = false});
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this string asks for a ready CFString
    // that can't be made.
    Ref invalid = hostrt::makeString("\xFF\xFE", kCFStringEncodingUTF8, {.cfString = true});

    CFStringRef a = getCF(with.string(), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cfText(a), "caf\xC3\xA9");
    CFStringRef b = copyCF(with.string(), 0);
    EXPECT_EQ(a, b) << "the same ready string, with a reference for each caller";
    // Two releases balance the two calls. Here the entry named Get hands over a reference just as
    // Copy does, unlike the usual Core Foundation naming rule.
    CFRelease(a);
    CFRelease(b);
    EXPECT_EQ(getCF(without.string(), 0), nullptr);
    EXPECT_EQ(getCF(invalid.string(), 0), nullptr)
        << "bytes invalid in the encoding make no ready string";
    EXPECT_EQ(getCF(nullptr, 0), nullptr);
}

TEST_F(HostTest, StringDataIsACopyEndingInZeroAndIsGivenBack)
{
    auto get = entry<unsigned char (*)(String*, uint32_t, StringData*)>("PluginGetStringData");
    auto dispose = entry<void (*)(StringData*)>("PluginDisposeStringData");
    Ref s = hostrt::makeString("\x8E t\xE9", kCFStringEncodingMacRoman);  // "é t" then Latin 1 é

    StringData d{};
    // Passing 0xFFFF asks for the bytes as they are: all four come back unconverted, and the
    // record names the string's own encoding, MacRoman, whose constant is 0.
    ASSERT_TRUE(get(s.string(), 0xFFFF, &d));
    EXPECT_EQ(d.length, 4u);
    EXPECT_EQ(d.encoding, 0u);
    EXPECT_EQ(std::string(d.data, d.length), "\x8E t\xE9");
    EXPECT_EQ(d.data[d.length], '\0');
    // The string's characters start one byte into its storage, so this is the address the record
    // would hold if the host had lent its own buffer instead of a copy.
    EXPECT_NE(static_cast<const void*>(d.data), static_cast<const void*>(s.string()->storage + 1));
    // The count is compared with absolute values, here and after the dispose, so it has to be zero
    // when the test begins.
    EXPECT_EQ(hostrt::stringDataOutstanding(), 1);
    dispose(&d);
    EXPECT_EQ(hostrt::stringDataOutstanding(), 0);
}

TEST_F(HostTest, DisposingARecordTheHostDidNotFillFreesItsBytes)
{
    auto dispose = entry<void (*)(StringData*)>("PluginDisposeStringData");
    auto* bytes =
        static_cast<char*>(std::malloc(8));  // freed by the host, or LeakSanitizer says so
    std::memcpy(bytes, "abcd\0\0\0\0", 8);
    StringData own{bytes, 4, 0xFFFF, 0, 0};
    dispose(&own);
    EXPECT_EQ(own.data, nullptr);
    // A record that never came from the host is counted apart. The outstanding count stays at 0
    // and doesn't drop to -1, so it still balances get against dispose.
    EXPECT_EQ(hostrt::stringDataDisposedForeign(), 1);
    EXPECT_EQ(hostrt::stringDataOutstanding(), 0);
}

TEST_F(HostTest, StringCanBeMadeToGiveNoStringData)
{
    auto get = entry<unsigned char (*)(String*, uint32_t, StringData*)>("PluginGetStringData");
    Ref s =
        hostrt::makeString("abc", kCFStringEncodingUTF8, {.cfString = true, .stringData = false});
    StringData d{};
    // The refusal leaves the zeroed record untouched in its data field and counts nothing as
    // outstanding, which is why no dispose follows.
    EXPECT_FALSE(get(s.string(), 0xFFFF, &d));
    EXPECT_EQ(d.data, nullptr);
    EXPECT_EQ(hostrt::stringDataOutstanding(), 0);
}

TEST_F(HostTest, StringDataConvertsToARequestedEncodingOrAnswersFalse)
{
    auto get = entry<unsigned char (*)(String*, uint32_t, StringData*)>("PluginGetStringData");
    auto dispose = entry<void (*)(StringData*)>("PluginDisposeStringData");
    Ref s = hostrt::makeString("\x8E", kCFStringEncodingMacRoman);  // é

    StringData d{};
    // The single MacRoman byte 0x8E becomes the two bytes C3 A9, so the length in the record is
    // that of the converted text, not of the source string.
    ASSERT_TRUE(get(s.string(), kCFStringEncodingUTF8, &d));
    EXPECT_EQ(std::string(d.data, d.length), "\xC3\xA9");
    EXPECT_EQ(d.encoding, kCFStringEncodingUTF8);
    dispose(&d);
    StringData none{};
    EXPECT_FALSE(get(s.string(), kCFStringEncodingASCII, &none)) << "é has no ASCII form";
    EXPECT_EQ(none.data, nullptr);
}

TEST_F(HostTest, LenBIsAGlobalMethodFoundByItsDeclaration)
{
    auto load = entry<void* (*)(const char*, const char*)>("REALLoadGlobalMethod");
    // The lookup returns an untyped pointer, so the signature in this cast must agree with the
    // declaration text passed beside it; the compiler can't check one against the other.
    auto lenB =
        reinterpret_cast<int32_t (*)(String*)>(load(nullptr, "LenB( s as string ) as integer"));
    ASSERT_NE(lenB, nullptr);
    Ref s = hostrt::makeString("\xC3\xA9t\xC3\xA9", kCFStringEncodingUTF8);
    // Bytes are counted, not characters: é takes two, t one and é two, which makes 5 for three
    // characters.
    EXPECT_EQ(lenB(s.string()), 5);
    EXPECT_EQ(load(nullptr, "LenB(s as string) as double"), nullptr)
        << "the result type is part of it";
    EXPECT_EQ(load(nullptr, "Nothing(s as string)"), nullptr);
    hostrt::removeGlobalMethod("LenB");
    EXPECT_EQ(load(nullptr, "LenB( s as string ) as integer"), nullptr);
    // Lookups that fail are counted too: the one that succeeds, the one with the wrong result type
    // and the one after removal make 3. The lookup of "Nothing" doesn't count towards this name.
    EXPECT_EQ(hostrt::globalMethodLookupCount("LenB"), 3);
}

TEST_F(HostTest, StringLocksAreReferences)
{
    auto lock = entry<void (*)(String*)>("REALLockString");
    auto unlock = entry<void (*)(String*)>("REALUnlockString");
    Ref s = hostrt::makeString("x");
    // The plain pointer holds no reference of its own, so the count of 2 after the lock is the
    // Ref's plus the lock's.
    String* raw = s.string();
    lock(raw);
    EXPECT_EQ(hostrt::references(s), 2);
    unlock(raw);
    EXPECT_EQ(hostrt::references(s), 1);
    // Assigning an empty Ref drops the last reference. From here raw serves only as an address to
    // ask about and must not be used as a string.
    s = Ref();
    EXPECT_FALSE(hostrt::isLiveString(raw));
}

}  // namespace
