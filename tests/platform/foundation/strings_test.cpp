// Strings: decoding bytes in each encoding (invalid bytes give NULL), encoding back,
// normalisation, mutable copies, NSString messages and constant strings.
#include <CoreFoundation/CoreFoundation.h>

#include <functional>
#include <vector>

#include "fixture.h"

namespace {

// Runs tables of bytes and texts through the Core Foundation calls and the NSString messages, and
// compares the results unit by unit or byte by byte. The same object serves both interfaces, so a
// string made by one is often checked through the other. Strings from Create calls, alloc, copy
// and mutableCopy are owned by the test and released by hand, while those from class methods such
// as stringWithCapacity: are left to the fixture's pool. A missed release therefore fails in
// TearDown, after the test body has ended.
class Strings : public FoundationTest
{
};

// One row of the decoding table. When valid is false the call must return NULL, and expected is
// not looked at.
struct Decoding
{
    const char* name;
    std::vector<uint8_t> bytes;
    CFStringEncoding encoding;
    bool valid;
    std::u16string expected;
    // Changes how byte order marks count: with true, unmarked UTF-16 and UTF-32 are read as
    // big-endian and a UTF-8 mark is dropped; with false, unmarked input is in the machine's
    // order. Rows that leave it out get false.
    bool external = false;  // isExternalRepresentation
};

TEST_F(Strings, BytesDecodeInEachEncodingAndInvalidBytesGiveNull)
{
    // The refused UTF-8 rows would give a number if decoded carelessly: C0 AF gives 2F, a slash in
    // two bytes instead of one; ED A0 80 gives D800, a surrogate; F4 90 80 80 gives 110000, one
    // past the last code point. In the UTF-32BE row, 00 01 F6 00 is U+1F600, which must come out
    // as the two units D83D DE00.
    const Decoding cases[] = {
        {"MacRoman ASCII range", {'a', 'Z', '~'}, kCFStringEncodingMacRoman, true, u"aZ~"},
        {"MacRoman high bytes",
         {0x80, 0x8E, 0xA5, 0xC9, 0xCA, 0xDB, 0xDE, 0xF0, 0xF5, 0xFF},
         kCFStringEncodingMacRoman,
         true,
         u"\u00C4\u00E9\u2022\u2026\u00A0\u20AC\uFB01\uF8FF\u0131\u02C7"},
        {"ASCII", {'h', 'i', 0x7F}, kCFStringEncodingASCII, true, u"hi\x7F"},
        {"ASCII byte above 127", {'h', 0x80}, kCFStringEncodingASCII, false, u""},
        {"ISO Latin 1",
         {0x80, 0xE9, 0xFF},
         kCFStringEncodingISOLatin1,
         true,
         u"\u0080\u00E9\u00FF"},
        {"Windows Latin 1",
         {0x80, 0x8A, 0x9F, 0xE9},
         kCFStringEncodingWindowsLatin1,
         true,
         u"\u20AC\u0160\u0178\u00E9"},
        {"Windows Latin 1 undefined 0x81", {'a', 0x81}, kCFStringEncodingWindowsLatin1, false, u""},
        {"Windows Latin 1 undefined 0x9D", {0x9D}, kCFStringEncodingWindowsLatin1, false, u""},
        {"UTF-8 two, three and four bytes",
         {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
         kCFStringEncodingUTF8,
         true,
         u"\u00E9\u20AC\U0001F600"},
        {"UTF-8 four bytes then ASCII",
         {0xF0, 0x9F, 0x98, 0x80, 'a', 'b'},
         kCFStringEncodingUTF8,
         true,
         u"\U0001F600ab"},
        {"UTF-8 no bytes", {}, kCFStringEncodingUTF8, true, u""},
        {"UTF-8 lone continuation", {0x80}, kCFStringEncodingUTF8, false, u""},
        {"UTF-8 truncated sequence", {'a', 0xE2, 0x82}, kCFStringEncodingUTF8, false, u""},
        {"UTF-8 overlong slash", {0xC0, 0xAF}, kCFStringEncodingUTF8, false, u""},
        {"UTF-8 encoded surrogate", {0xED, 0xA0, 0x80}, kCFStringEncodingUTF8, false, u""},
        {"UTF-8 beyond U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, kCFStringEncodingUTF8, false, u""},
        {"UTF-16 with big-endian BOM",
         {0xFE, 0xFF, 0x00, 'A', 0x20, 0xAC},
         kCFStringEncodingUTF16,
         true,
         u"A\u20AC"},
        {"UTF-16 with little-endian BOM",
         {0xFF, 0xFE, 'A', 0x00},
         kCFStringEncodingUTF16,
         true,
         u"A"},
        {"UTF-16 without BOM is the machine's order",
         {'A', 0x00, 0xAC, 0x20},
         kCFStringEncodingUTF16,
         true,
         u"A\u20AC"},
        {"UTF-16BE", {0x00, 'A'}, kCFStringEncodingUTF16BE, true, u"A"},
        {"UTF-16LE keeps a BOM as a character",
         {0xFF, 0xFE, 'A', 0x00},
         kCFStringEncodingUTF16LE,
         true,
         u"\uFEFFA"},
        {"UTF-16 odd byte count", {'A', 0x00, 'B'}, kCFStringEncodingUTF16, false, u""},
        {"unsupported encoding", {'a'}, 0x0A01, false, u""},
        {"external UTF-16 without BOM is big-endian",
         {0x00, 'A', 0x20, 0xAC},
         kCFStringEncodingUTF16,
         true,
         u"A\u20AC",
         true},
        {"external UTF-16 honours a little-endian BOM",
         {0xFF, 0xFE, 'A', 0x00},
         kCFStringEncodingUTF16,
         true,
         u"A",
         true},
        {"external UTF-16, no bytes", {}, kCFStringEncodingUTF16, true, u"", true},
        {"UTF-32BE, a character beyond the BMP is a surrogate pair",
         {0, 0, 0, 'A', 0, 0x01, 0xF6, 0x00},
         kCFStringEncodingUTF32BE,
         true,
         u"A\U0001F600"},
        {"UTF-32LE", {'A', 0, 0, 0, 0xAC, 0x20, 0, 0}, kCFStringEncodingUTF32LE, true, u"A\u20AC"},
        {"UTF-32 with big-endian BOM",
         {0, 0, 0xFE, 0xFF, 0, 0, 0, 'A'},
         kCFStringEncodingUTF32,
         true,
         u"A"},
        {"UTF-32 without BOM is the machine's order",
         {'A', 0, 0, 0},
         kCFStringEncodingUTF32,
         true,
         u"A"},
        {"external UTF-32 without BOM is big-endian",
         {0, 0, 0, 'A'},
         kCFStringEncodingUTF32,
         true,
         u"A",
         true},
        {"UTF-32 surrogate code point", {0, 0xD8, 0, 0}, kCFStringEncodingUTF32LE, false, u""},
        {"UTF-32 beyond U+10FFFF", {0, 0x11, 0, 0}, kCFStringEncodingUTF32BE, false, u""},
        {"UTF-32 not a multiple of four bytes", {'A', 0, 0}, kCFStringEncodingUTF32LE, false, u""},
        {"external UTF-8 drops its BOM",
         {0xEF, 0xBB, 0xBF, 'A'},
         kCFStringEncodingUTF8,
         true,
         u"A",
         true},
    };
    for (const Decoding& c : cases) {
        // For the rows without bytes, data() may be null and the length is 0; that must give an
        // empty string, not NULL.
        CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault, c.bytes.data(),
                                                CFIndex(c.bytes.size()), c.encoding, c.external);
        if (!c.valid) {
            EXPECT_EQ(s, nullptr) << c.name;
            continue;
        }
        // Stops the test here, because unitsOf and CFRelease below need a real string.
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(unitsOf(s), c.expected) << c.name;
        CFRelease(s);
    }
}

TEST_F(Strings, EverySingleByteDecodesAndEncodesBackToItself)
{
    for (CFStringEncoding e : {kCFStringEncodingMacRoman, kCFStringEncodingISOLatin1}) {
        // Starts at 1 because a zero byte would end the C string and could not be told from an
        // empty result.
        for (int b = 1; b < 256; ++b) {
            UInt8 byte = UInt8(b);
            CFStringRef s = CFStringCreateWithBytes(nullptr, &byte, 1, e, false);
            ASSERT_NE(s, nullptr) << b;
            char back[4] = {};
            EXPECT_TRUE(CFStringGetCString(s, back, sizeof back, e)) << b;
            EXPECT_EQ(UInt8(back[0]), byte) << "encoding " << e << " byte " << b;
            CFRelease(s);
        }
    }
}

TEST_F(Strings, CStringConversionFailsForCharactersWithoutAFormOrAShortBuffer)
{
    CFStringRef euro = CFSTR("\u20AC");
    char b[8];
    EXPECT_FALSE(CFStringGetCString(euro, b, sizeof b, kCFStringEncodingISOLatin1));
    EXPECT_FALSE(CFStringGetCString(euro, b, sizeof b, kCFStringEncodingASCII));
    // Windows Latin 1 does have the euro sign, as the single byte 80, while ISO Latin 1 and ASCII
    // have no form for it and make the whole conversion fail.
    ASSERT_TRUE(CFStringGetCString(euro, b, sizeof b, kCFStringEncodingWindowsLatin1));
    EXPECT_EQ(std::string(b), "\x80");
    EXPECT_FALSE(CFStringGetCString(euro, b, 3, kCFStringEncodingUTF8));  // 3 bytes + NUL
    ASSERT_TRUE(CFStringGetCString(euro, b, 4, kCFStringEncodingUTF8));
    EXPECT_EQ(std::string(b), "\xE2\x82\xAC");
}

TEST_F(Strings, GetBytesReplacesOrStopsAtCharactersWithoutAForm)
{
    CFStringRef s = CFSTR("a\u20ACb");
    UInt8 out[8];
    CFIndex used = 0;
    // The result counts the UTF-16 units converted, and used counts the bytes written. With a loss
    // byte the euro sign becomes '?' and counts as converted, so all 3 units are done.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingASCII, '?', false, out,
                               sizeof out, &used),
              3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(used)), "a?b");
    // Loss byte 0 means no replacement: the conversion stops before the euro sign and reports the
    // one unit it managed.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingASCII, 0, false, out,
                               sizeof out, &used),
              1);
    EXPECT_EQ(used, 1);
    // A null buffer only measures: 1 + 3 + 1 bytes of UTF-8 give 5 for the same 3 units.
    EXPECT_EQ(
        CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used),
        3);
    EXPECT_EQ(used, 5);
}

// One row of the encoding table. Both range and converted are in UTF-16 units, whereas the size of
// bytes is what the call must report as used; the whole pair in UTF-8 is 2 units and 4 bytes.
struct Conversion
{
    const char* name;
    std::u16string units;
    CFRange range;
    CFStringEncoding encoding;
    UInt8 lossByte;
    std::string bytes;
    CFIndex converted;  // UTF-16 units
};

TEST_F(Strings, AnUnpairedSurrogateHasAFormOnlyInUTF16)
{
    // The literal is split because b is a hex digit: written together, \xD800b would be read as
    // one longer escape.
    const std::u16string lone =
                             u"a\xD800"
                             u"b",
                         pair = u"a\U0001F600b";
    // A pair is one character only when the range holds both halves. Range {0, 2} ends after D83D,
    // so that half is replaced and 2 units are done; in ISO Latin 1 the range {0, 4} holds the
    // full pair, which becomes a single '?' though 4 units are done. Expected bytes that contain
    // zeros give their length explicitly, or std::string would stop at the first one.
    const Conversion cases[] = {
        {"UTF-8, loss byte", lone, {0, 3}, kCFStringEncodingUTF8, '?', "a?b", 3},
        {"UTF-8, loss byte 0 stops",
         u"a\xDC00"
         u"b",
         {0, 3},
         kCFStringEncodingUTF8,
         0,
         "a",
         1},
        {"UTF-8, a pair cut by the range", pair, {0, 2}, kCFStringEncodingUTF8, '?', "a?", 2},
        {"UTF-8, the whole pair", pair, {1, 2}, kCFStringEncodingUTF8, 0, "\xF0\x9F\x98\x80", 2},
        {"Mac OS Roman", lone, {0, 3}, kCFStringEncodingMacRoman, '?', "a?b", 3},
        {"ISO Latin 1, a pair is one character",
         pair,
         {0, 4},
         kCFStringEncodingISOLatin1,
         '?',
         "a?b",
         4},
        {"UTF-16LE keeps it",
         lone,
         {0, 2},
         kCFStringEncodingUTF16LE,
         0,
         std::string("a\0\0\xD8", 4),
         2},
        {"UTF-32BE, loss byte",
         lone,
         {0, 3},
         kCFStringEncodingUTF32BE,
         '?',
         std::string("\0\0\0a\0\0\0?\0\0\0b", 12),
         3},
        {"UTF-32LE, the whole pair",
         pair,
         {1, 2},
         kCFStringEncodingUTF32LE,
         0,
         std::string("\x00\xF6\x01\x00", 4),
         2},
        {"UTF-16BE keeps it",
         lone,
         {1, 1},
         kCFStringEncodingUTF16BE,
         0,
         std::string("\xD8\0", 2),
         1},
    };
    for (const Conversion& c : cases) {
        CFStringRef s = CFStringCreateWithCharacters(
            nullptr, reinterpret_cast<const UniChar*>(c.units.data()), CFIndex(c.units.size()));
        UInt8 out[16];
        // Starts at a value no successful call reports, so a count left unset cannot pass for an
        // empty result.
        CFIndex used = -1;
        EXPECT_EQ(
            CFStringGetBytes(s, c.range, c.encoding, c.lossByte, false, out, sizeof out, &used),
            c.converted)
            << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(used)), c.bytes) << c.name;
        CFRelease(s);
    }

    CFStringRef s = CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(lone.data()), CFIndex(lone.size()));
    char b[16];
    // This call takes no loss byte, so one unpaired surrogate makes it fail as a whole. The
    // NSString message below reports the same failure as a null pointer.
    EXPECT_FALSE(CFStringGetCString(s, b, sizeof b, kCFStringEncodingUTF8));
    EXPECT_FALSE(CFStringGetCString(s, b, sizeof b, kCFStringEncodingISOLatin1));
    EXPECT_EQ(send<const char*>((id)s, "cStringUsingEncoding:"_sel,
                                NSStringEncoding(NSUTF8StringEncoding)),
              nullptr);
    CFRelease(s);
}

TEST_F(Strings, CharactersAndCStringsMakeStrings)
{
    const UniChar chars[] = {'a', 0x00E9, 0xD83D, 0xDE00};
    CFStringRef s = CFStringCreateWithCharacters(nullptr, chars, 4);
    // Four units but three characters, since D83D DE00 is one character.
    EXPECT_EQ(CFStringGetLength(s), 4);
    EXPECT_EQ(toStdString(s), "a\u00E9\U0001F600");
    CFRelease(s);

    // A null pointer is accepted when the count is 0 and gives an empty string, not NULL.
    CFStringRef empty = CFStringCreateWithCharacters(nullptr, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CFStringGetLength(empty), 0);
    CFRelease(empty);

    CFStringRef roman = CFStringCreateWithCString(nullptr, "caf\x8E", kCFStringEncodingMacRoman);
    EXPECT_EQ(toStdString(roman), "caf\u00E9");
    CFRelease(roman);
    // In UTF-8, E9 opens a three-byte sequence that the end of the text cuts short. The same
    // letter was valid above as 8E in Mac OS Roman.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingUTF8), nullptr);
    // A null C string gives NULL here, whereas stringWithUTF8String: raises an exception for it.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

struct Normalisation
{
    std::u16string input;
    CFStringNormalizationForm form;
    std::u16string expected;
};

TEST_F(Strings, NormaliseToTheFourForms)
{
    // Forms D and C split and join accents: U+00E9 becomes e plus U+0301, and back. The K forms
    // also replace compatibility characters, so U+2460 becomes the digit 1 and the ligature U+FB01
    // becomes "fi". In the last row the text after the lone surrogate still composes.
    const Normalisation cases[] = {
        {u"caf\u00E9", kCFStringNormalizationFormD, u"cafe\u0301"},
        {u"cafe\u0301", kCFStringNormalizationFormC, u"caf\u00E9"},
        {u"\u00C5ngstr\u00F6m", kCFStringNormalizationFormD, u"A\u030Angstro\u0308m"},
        {u"\uFB01", kCFStringNormalizationFormD, u"\uFB01"},  // compatibility forms only
        {u"\uFB01", kCFStringNormalizationFormKD, u"fi"},
        {u"\u2460\u00E9", kCFStringNormalizationFormKC, u"1\u00E9"},
        {u"\u2460e\u0301", kCFStringNormalizationFormKD, u"1e\u0301"},
        {u"\U0001F600", kCFStringNormalizationFormD, u"\U0001F600"},
        // An unpaired surrogate is kept, and nothing composes or reorders across it.
        {u"\xD800", kCFStringNormalizationFormC, u"\xD800"},
        {u"caf\u00E9\xDC00\u00E9", kCFStringNormalizationFormD,
         u"cafe\u0301\xDC00"
         u"e\u0301"},
        {u"e\xD800\u0301", kCFStringNormalizationFormC, u"e\xD800\u0301"},
        {u"\xD83D"
         u"e\u0301",
         kCFStringNormalizationFormKC, u"\xD83D\u00E9"},
    };
    for (const Normalisation& c : cases) {
        CFStringRef in = CFStringCreateWithCharacters(
            nullptr, reinterpret_cast<const UniChar*>(c.input.data()), CFIndex(c.input.size()));
        // A limit of 0 means no limit, which matters because form D can lengthen the text.
        // Normalising works in place, so it needs this mutable copy and must leave the source as
        // it was.
        CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 0, in);
        CFStringNormalize(m, c.form);
        EXPECT_EQ(unitsOf(m), c.expected) << "form " << c.form;
        EXPECT_EQ(unitsOf(in), c.input) << "the original is unchanged";
        CFRelease(m);
        CFRelease(in);
    }
}

TEST_F(Strings, MutableCopiesAreMutableAndRespectTheirLimit)
{
    CFStringRef s = CFSTR("abc");
    // The limit is checked against the source: 3 units do not fit in 2, so there is no copy.
    EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 2, s), nullptr);
    CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 3, s);
    ASSERT_NE(m, nullptr);
    // The limit of 3 was enough for the copy and does not stop later growth: the text becomes 4
    // units long.
    CFStringAppend(m, CFSTR("d"));
    EXPECT_EQ(toStdString(m), "abcd");
    EXPECT_TRUE(send<BOOL>(m, "isKindOfClass:"_sel, "NSMutableString"_cls));
    EXPECT_EQ(CFGetTypeID(m), CFStringGetTypeID());
    CFRelease(m);

    // The cast satisfies the compiler, but the object is still a constant string; the call has to
    // notice that at run time and raise.
    auto [name, reason] =
        raisedBy([&] { CFStringNormalize((CFMutableStringRef)s, kCFStringNormalizationFormD); });
    EXPECT_EQ(name, "NSInvalidArgumentException");
    EXPECT_EQ(reason, "*** CFStringNormalize() called with an immutable string");
}

TEST_F(Strings, LengthCountsUTF16UnitsAndEqualityIsByContent)
{
    NSString* a = NSStr("x\U0001F600");
    EXPECT_EQ(send<NSUInteger>(a, "length"_sel), 3u);
    // Index 1 is the first half of the pair, returned as a bare unit. Index 3 equals the length
    // and is already out of range.
    EXPECT_EQ(send<unichar>(a, "characterAtIndex:"_sel, NSUInteger(1)), 0xD83D);
    EXPECT_EQ(raisedBy([&] { send<unichar>(a, "characterAtIndex:"_sel, NSUInteger(3)); }).first,
              "NSRangeException");

    id m = send<id>(a, "mutableCopy"_sel);
    EXPECT_NE(static_cast<id>(a), m);
    EXPECT_TRUE(send<BOOL>(a, "isEqual:"_sel, m));
    EXPECT_TRUE(send<BOOL>(m, "isEqualToString:"_sel, a));
    // Strings that compare equal must hash alike, mutable or not, or lookups in hashed collections
    // would miss them.
    EXPECT_EQ(send<NSUInteger>(a, "hash"_sel), send<NSUInteger>(m, "hash"_sel));
    send<void>(m, "appendString:"_sel, NSStr("!"));
    EXPECT_FALSE(send<BOOL>(a, "isEqual:"_sel, m));
    EXPECT_FALSE(send<BOOL>(a, "isEqual:"_sel, send<id>("NSNumber"_cls, "numberWithInt:"_sel, 1)));
    objc_release(m);

    // The copy is the same object with one more reference, so it still needs its own release.
    id copy = send<id>(a, "copy"_sel);
    EXPECT_EQ(copy, static_cast<id>(a)) << "an immutable string copies as itself";
    objc_release(copy);
}

// Short texts are kept inside the string object and longer ones beside it: texts of every
// length across that boundary, grown one character at a time, appended to themselves and set
// from themselves, keep every unit.
TEST_F(Strings, TextsKeepEveryUnitAsTheyGrowPastShortLengths)
{
    id m = send<id>("NSMutableString"_cls, "stringWithCapacity:"_sel, NSUInteger(0));
    std::u16string expected;
    for (int i = 0; i < 45; ++i) {
        // Odd positions get a Latin letter and even ones a unit from 4E00 up: i = 1 gives 'b', i =
        // 2 gives 4E02. Neighbours differ and both narrow and wide units occur, so a lost or
        // shifted unit shows.
        const char16_t unit = char16_t(i % 2 ? u'a' + i % 26 : 0x4E00 + i);
        // A second text of i equal letters, from 0 to 44, is built in one go, so lengths are tried
        // by decoding as well as by growth.
        const std::string utf8 = toStdString(NSStr(std::string(size_t(i), 'k')));
        ASSERT_EQ(utf8, std::string(size_t(i), 'k')) << "a decoded text of " << i << " units";
        send<void>(m, "appendString:"_sel,
                   send<id>("NSString"_cls, "stringWithCharacters:length:"_sel,
                            reinterpret_cast<const unichar*>(&unit), NSUInteger(1)));
        expected += unit;
        ASSERT_EQ(unitsOf((CFStringRef)m), expected) << "after " << i + 1 << " units";
    }
    // The source is also the target: if growing moves the text, the units still to be copied must
    // not be read from the old place. 45 units become 90.
    send<void>(m, "appendString:"_sel, m);
    expected += expected;
    EXPECT_EQ(unitsOf((CFStringRef)m), expected) << "appended to itself";
    // Clearing the target before reading the argument would lose the text, as they are one object.
    send<void>(m, "setString:"_sel, m);
    EXPECT_EQ(unitsOf((CFStringRef)m), expected) << "set from itself";

    id shortString = send<id>("NSMutableString"_cls, "stringWithCapacity:"_sel, NSUInteger(0));
    send<void>(shortString, "setString:"_sel, NSStr("abc"));
    // The same self-append on a short text, from 3 units to 6.
    send<void>(shortString, "appendString:"_sel, shortString);
    EXPECT_EQ(toStdString(static_cast<NSString*>(shortString)), "abcabc");
    send<void>(m, "setString:"_sel, shortString);
    EXPECT_EQ(toStdString(static_cast<NSString*>(m)), "abcabc") << "a long text set to a short one";
    // Asks for the UTF-8 form before the next change, so that a form kept from this call would be
    // noticed as stale afterwards.
    EXPECT_STREQ(send<const char*>(m, "UTF8String"_sel), "abcabc");
    send<void>(m, "appendString:"_sel, NSStr("\u00E9"));
    EXPECT_STREQ(send<const char*>(m, "UTF8String"_sel), "abcabc\u00E9")
        << "UTF8String follows a change";
}

TEST_F(Strings, UTF8StringsAndInvalidInput)
{
    id s = send<id>("NSString"_cls, "stringWithUTF8String:"_sel, "gr\u00FC\u00DF");
    EXPECT_STREQ(send<const char*>(s, "UTF8String"_sel), "gr\u00FC\u00DF");
    // The byte FF occurs in no UTF-8 sequence. Bad bytes give nil, while a null pointer raises.
    EXPECT_EQ(send<id>("NSString"_cls, "stringWithUTF8String:"_sel, "bad \xFF"), nullptr);
    auto [name, reason] = raisedBy([] {
        send<id>("NSString"_cls, "stringWithUTF8String:"_sel, static_cast<const char*>(nullptr));
    });
    EXPECT_EQ(name, "NSInvalidArgumentException");
    EXPECT_EQ(reason, "+[NSString stringWithUTF8String:]: NULL cString");

    id roman = send<id>(send<id>("NSString"_cls, "alloc"_sel), "initWithBytes:length:encoding:"_sel,
                        static_cast<const void*>("\x8E"), NSUInteger(1),
                        NSStringEncoding(NSMacOSRomanStringEncoding));
    EXPECT_EQ(toStdString(static_cast<NSString*>(roman)), "\u00E9");
    objc_release(roman);
    id ascii = send<id>(send<id>("NSString"_cls, "alloc"_sel), "initWithBytes:length:encoding:"_sel,
                        static_cast<const void*>("\x8E"), NSUInteger(1),
                        NSStringEncoding(NSASCIIStringEncoding));
    // The byte 8E is above 127, so ASCII refuses it. The initialiser returns nil, which leaves the
    // test nothing to release; the fixture's object count would show a string left behind.
    EXPECT_EQ(ascii, nullptr) << "the failed initialiser released the new string";
    // The bytes 00 41 are 'A' in big-endian order; read in little-endian order they would be
    // U+4100.
    id unmarked = send<id>(send<id>("NSString"_cls, "alloc"_sel),
                           "initWithBytes:length:encoding:"_sel, static_cast<const void*>("\0A"),
                           NSUInteger(2), NSStringEncoding(NSUnicodeStringEncoding));
    EXPECT_EQ(toStdString(static_cast<NSString*>(unmarked)), "A")
        << "unmarked UTF-16 is big-endian";
    objc_release(unmarked);

    // A string argument that is nil or another kind of object raises, it is not read as empty.
    id number = send<id>("NSNumber"_cls, "numberWithInt:"_sel, 5);
    id mutableString = send<id>("NSMutableString"_cls, "stringWithCapacity:"_sel, NSUInteger(4));
    // Pairs a call with the reason it must raise, which names the method and either the class of
    // the wrong argument or nil. In the initWithString: row the test keeps no pointer to the new
    // string, so it cannot release it after the exception.
    const std::pair<std::function<void()>, const char*> refused[] = {
        {[&] { send<id>("NSString"_cls, "stringWithString:"_sel, number); },
         "+[NSString stringWithString:]: NSNumber is not a string"},
        {[&] { send<id>(send<id>("NSString"_cls, "alloc"_sel), "initWithString:"_sel, number); },
         "-[NSString initWithString:]: NSNumber is not a string"},
        {[&] { send<void>(mutableString, "appendString:"_sel, number); },
         "-[NSMutableString appendString:]: NSNumber is not a string"},
        {[&] { send<void>(mutableString, "setString:"_sel, static_cast<id>(nullptr)); },
         "-[NSMutableString setString:]: nil argument"},
    };
    for (const auto& [call, reason] : refused)
        EXPECT_EQ(raisedBy(call).second, reason);
}

TEST_F(Strings, ConstantStringsAreInternedAndImmortal)
{
    // Counted before the first use of the literal, so the check below also covers the making of
    // the constant.
    long before = objc::liveObjectCount();
    CFStringRef a = CFSTR("constant text");
    EXPECT_EQ(a, CFSTR("constant text"));
    EXPECT_EQ(NSConstStr("constant text"), a);
    EXPECT_EQ(objc::liveObjectCount(), before);
    // Two releases without a retain would destroy an ordinary string; the text must still be
    // readable after them.
    CFRelease(a);
    CFRelease(a);
    EXPECT_EQ(toStdString(a), "constant text");
    EXPECT_EQ(CFStringGetLength(CFSTR("")), 0);
}

}  // namespace

namespace {

TEST_F(Strings, TracesShowAStringsCharacters)
{
    NSString* a = NSStr("left");
    NSString* b = NSStr("right \u00E9");
    objc::trace::start();
    send<BOOL>(a, "isEqualToString:"_sel, b);
    send<BOOL>(a, "isEqual:"_sel, send<id>("NSNumber"_cls, "numberWithInt:"_sel, 1));
    objc::trace::stop();
    auto equal = objc::trace::of("isEqualToString:");
    ASSERT_EQ(equal.size(), 1u);
    EXPECT_EQ(equal[0].args, std::vector<std::string>{"@\"right \u00E9\""});
    auto other = objc::trace::of("isEqual:");
    ASSERT_EQ(other.size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the text is an address that changes
    // from run to run.
    EXPECT_EQ(other[0].args[0].rfind("<NSNumber 0x", 0), 0u) << other[0].args[0];
}

TEST_F(Strings, TracesEscapeCharactersThatWouldBreakTheLine)
{
    // Holds a NUL in the middle, so the string is made from a counted array. Control characters,
    // the quote and the backslash must come out escaped, while E9 is printable and stays itself.
    const UniChar units[] = {'a', 0, 'b', '\n', '"', '\\', 0x1B, 0xE9};
    CFStringRef text = CFStringCreateWithCharacters(nullptr, units, std::size(units));
    objc::trace::start();
    send<BOOL>(NSStr("x"), "isEqualToString:"_sel, const_cast<NSString*>(text));
    objc::trace::stop();
    // Released before the trace is read: the recorded arguments are text and must not depend on
    // the object.
    CFRelease(text);
    auto equal = objc::trace::of("isEqualToString:");
    ASSERT_EQ(equal.size(), 1u);
    EXPECT_EQ(equal[0].args, std::vector<std::string>{R"(@"a\0b\n\"\\\x1B)"
                                                      "\u00E9\""});
}

}  // namespace
