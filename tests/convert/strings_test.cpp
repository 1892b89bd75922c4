// Host strings and dates to NSString and NSCalendarDate, on hosts of every version.
#include <objc/runtime.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert_test.h"
#include "host/memory.h"
#include "host/wrappers.h"
#include "host_answers.h"

using namespace objc::literals;
using hostrt::Ref;

namespace {

using NewNSStringTest = ConvertTest;

// Borrows the handle without adding a reference: the Ref stays the owner, so it must outlive each
// use of the handle. The reference counts checked further down rely on this.
REALstring handle(const Ref& s)
{
    return s.as<REALstring>();
}

// Both converters must accept a null handle and answer nil for it; the fixture's teardown also
// checks that no host exception was raised on the way.
TEST_F(NewNSStringTest, NilHandleGivesNil)
{
    EXPECT_EQ(NewNSString(nullptr), nil);
    EXPECT_EQ(NewNSDate(nullptr), nil);
}

// The bytes differ from the ready text, so a result decoded from them could not pass. The
// comparison is by pointer: the very object the host gave must come back, not an equal copy. The
// zero counts rule out each of the ways of reading bytes.
TEST_F(NewNSStringTest, ReadyCoreFoundationStringIsReturnedWithoutReadingBytes)
{
    NSString* ready = NSStr("ready");
    Ref s = hostrt::makeString("other bytes", kCFStringEncodingUTF8, (CFStringRef)ready);
    // Counting starts after the string is made, so the counts below belong to the conversion
    // alone.
    hostrt::resetEntryCounts();

    EXPECT_EQ(NewNSString(handle(s)), (id)ready);
    EXPECT_EQ(hostrt::callCount("REALGetStringCFString"), 1);
    EXPECT_EQ(hostrt::callCount("PluginGetStringData"), 0);
    EXPECT_EQ(hostrt::callCount("StringGetCString"), 0);
    EXPECT_EQ(hostrt::callCount("REALLockString"), 0);
}

// Hosts from 2012.0 are asked for the ready string twice before the bytes are read; older
// hosts once.
TEST_F(NewNSStringTest, ReadyStringIsAskedForByVersion)
{
    struct Case
    {
        // 2011.9 and 2012.0 stand on either side of the version where the second asking begins.
        double version;
        long requests;
    } cases[] = {{2011.9, 1}, {2012.0, 2}, {2013.5, 2}};
    for (const Case& c : cases) {
        useHost(c.version);
        // Made without a ready string, so each asking comes back empty and the text has to come
        // from the bytes.
        Ref s = hostrt::makeString("abc", kCFStringEncodingUTF8);
        hostrt::resetEntryCounts();
        EXPECT_EQ(text(NewNSString(handle(s))), "abc") << c.version;
        EXPECT_EQ(hostrt::callCount("REALGetStringCFString"), c.requests) << c.version;
    }
}

// Bytes as the host holds them, decoded by their encoding, through each way of reading them.
struct Decoding
{
    // Becomes the second half of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    // Rows with zero bytes pass an explicit length, because building a std::string from a bare
    // literal would stop at the first zero.
    std::string bytes;
    uint32_t encoding;
    // An empty string and none are different expectations: the first demands a string object of no
    // characters, the second demands nil.
    std::optional<std::string> expected;  // UTF-8; none for nil
};

// Two rows traced: byte 0x8E in Mac Roman is U+00E9, which is C3 A9 in UTF-8, so "caf\x8E" is
// expected as "caf\xC3\xA9". The odd UTF-16 row has five bytes; two whole units give "hi" and the
// fifth byte is dropped instead of spoiling the result.
const Decoding kDecodings[] = {
    {"UTF8", "gr\xC3\xBC\xC3\x9F", kCFStringEncodingUTF8, "gr\xC3\xBC\xC3\x9F"},
    {"NoEncodingIsMacRoman", "caf\x8E", 0xFFFF, "caf\xC3\xA9"},
    {"MacRoman", "\xA5", kCFStringEncodingMacRoman, "\xE2\x80\xA2"},
    {"Latin1", "caf\xE9", kCFStringEncodingISOLatin1, "caf\xC3\xA9"},
    {"UTF16", std::string("h\0i\0", 4), 0x0100, "hi"},
    {"UTF16OddLengthLosesLastByte", std::string("h\0i\0!", 5), 0x0100, "hi"},
    // Encodings whose bytes hold zeros, and a zero inside UTF-8, keep every character.
    {"UTF16BE", std::string("\0h\0i", 4), kCFStringEncodingUTF16BE, "hi"},
    {"UTF16LE", std::string("h\0i\0", 4), kCFStringEncodingUTF16LE, "hi"},
    {"UTF32BE", std::string("\0\0\0h\0\0\0i", 8), kCFStringEncodingUTF32BE, "hi"},
    {"UTF32", std::string("h\0\0\0i\0\0\0", 8), kCFStringEncodingUTF32, "hi"},
    {"UTF8WithZero", std::string("a\0b", 3), kCFStringEncodingUTF8, std::string("a\0b", 3)},
    {"Empty", "", kCFStringEncodingUTF8, ""},
    {"InvalidBytesGiveNil", "\xFF\xFE", kCFStringEncodingUTF8, std::nullopt},
    {"InvalidASCIIGivesNil", "\x80", kCFStringEncodingASCII, std::nullopt},
};

// One way for the plugin to reach a string's bytes, forced by the host version together with the
// entries the host lacks.
struct Path
{
    const char* name;
    double version;
    std::vector<const char*> removedEntries;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// failure messages in place of its raw bytes.
void PrintTo(const Decoding& d, std::ostream* os)
{
    *os << d.name;
}
void PrintTo(const Path& p, std::ostream* os)
{
    *os << p.name;
}

// From 2013.0 the plugin asks for a string data record; without that entry it makes its own copy,
// given back through the dispose entry or, when that is gone too, with free. Below 2013.0 it reads
// the string's record directly. A new way of reading needs a row here to be run against every
// decoding.
const Path kPaths[] = {
    {"StringData", 2013.5, {}},
    {"CopyWithDispose", 2013.0, {"PluginGetStringData"}},
    {"CopyWithFree", 2013.0, {"PluginGetStringData", "PluginDisposeStringData"}},
    {"StringRecord", 2012.5, {}},
    {"StringRecordOldestHost", 2010.0, {}},
};

// The version and resolver setup comes from the first base and the parameter from the second; each
// test receives one pair of path and decoding.
class NewNSStringDecodingTest : public NewNSStringTest,
                                public ::testing::WithParamInterface<std::tuple<Path, Decoding>>
{
};

// Runs 5 paths by 14 decodings, 70 tests, so the same bytes must give the same text whichever way
// they are read.
TEST_P(NewNSStringDecodingTest, DecodesTheBytesByTheirEncoding)
{
    const auto& [path, decoding] = GetParam();
    for (const char* entry : path.removedEntries)
        hostrt::removeEntry(entry);
    // Replaces the 2013.5 that the fixture's SetUp chose, and must come before the conversion,
    // which picks its path by version.
    useHost(path.version);
    Ref s = hostrt::makeString(decoding.bytes, decoding.encoding);

    id result = NewNSString(handle(s));
    if (!decoding.expected) {
        EXPECT_EQ(result, nil);
    } else {
        // Stops the test here on nil, so that the text is only read from a real object.
        ASSERT_NE(result, nil);
        EXPECT_EQ(text(result), *decoding.expected);
    }
    // Any reference the conversion takes while reading must have been given back by now, on the
    // nil results as well.
    EXPECT_EQ(hostrt::references(s), 1) << "the caller's own reference is left alone";
}

INSTANTIATE_TEST_SUITE_P(AllPaths, NewNSStringDecodingTest,
                         ::testing::Combine(::testing::ValuesIn(kPaths),
                                            ::testing::ValuesIn(kDecodings)),
                         [](const auto& info) {
                             // Joins the two names, for example "CopyWithFree_UTF16BE", so a
                             // failing pair can be read off or filtered by name.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Mac OS Roman as Apple documents it (ROMAN.TXT, with the euro sign at 0xDB): bytes below 0x80
// are ASCII, and these are the characters of 0x80 to 0xFF.
const uint16_t kMacRomanHighHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

// One string carries all 256 byte values in order, so the character at index b must be the
// translation of byte b. Byte 0 comes first, which also shows that reading does not stop at a
// zero.
TEST_F(NewNSStringTest, EveryMacOSRomanByteBecomesItsCharacter)
{
    std::string bytes;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    Ref s = hostrt::makeString(bytes, kCFStringEncodingMacRoman);
    id result = NewNSString(handle(s));
    ASSERT_NE(result, nil);
    // Must hold before the loop, since characterAtIndex: raises for an index past the end.
    ASSERT_EQ(objc::send<NSUInteger>(result, "length"_sel), 256u);
    for (unsigned b = 0; b < 256; ++b) {
        // Bytes below 0x80 stand for themselves; the others index the table from 0x80. Byte 0xDB
        // gives index 0x5B, or 91, which holds 0x20AC, the euro sign.
        const unichar expected = b < 0x80 ? unichar(b) : kMacRomanHighHalf[b - 0x80];
        EXPECT_EQ(objc::send<unichar>(result, "characterAtIndex:"_sel, NSUInteger(b)), expected)
            << "byte 0x" << std::hex << b;
    }
}

// Run at 2013.0, the lowest version that takes this path. One fetch must be matched by one
// disposal, and neither the copy nor the lock may be used besides.
TEST_F(NewNSStringTest, HostsFrom2013UseTheStringDataRecordAndGiveItBack)
{
    useHost(2013.0);
    Ref s = hostrt::makeString("data", kCFStringEncodingUTF8);
    hostrt::resetEntryCounts();
    EXPECT_EQ(text(NewNSString(handle(s))), "data");
    EXPECT_EQ(hostrt::callCount("PluginGetStringData"), 1);
    EXPECT_EQ(hostrt::callCount("PluginDisposeStringData"), 1);
    EXPECT_EQ(hostrt::callCount("StringGetCString"), 0);
    EXPECT_EQ(hostrt::callCount("REALLockString"), 0);
}

// The fixture's 2013.5 host would use the string data record, so taking that entry away forces the
// copy.
TEST_F(NewNSStringTest, WithoutStringDataTheBytesAreCopiedThroughLenB)
{
    hostrt::removeEntry("PluginGetStringData");
    Ref s = hostrt::makeString("copied", kCFStringEncodingUTF8);
    hostrt::resetEntryCounts();

    // The bytes are copied by the length LenB answers (StringCopyTest shows the copy itself).
    EXPECT_EQ(text(NewNSString(handle(s))), "copied");
    EXPECT_EQ(hostrt::callCount("StringGetCString"), 1);
    EXPECT_EQ(hostrt::globalMethodLookupCount("LenB"), 1);
    // The copy is given back through the host's dispose entry, which frees it.
    EXPECT_EQ(hostrt::callCount("PluginDisposeStringData"), 1);
    // Goes up when the dispose entry is handed the plugin's own copy rather than a record the host
    // made; it stays 0 in the tests where the plugin frees the copy itself.
    EXPECT_EQ(hostrt::stringDataDisposedForeign(), 1);

    // The length function is looked up once and kept.
    EXPECT_EQ(text(NewNSString(handle(s))), "copied");
    EXPECT_EQ(hostrt::globalMethodLookupCount("LenB"), 1);
}

// Without the dispose entry the copy is freed with free (a leak shows under the sanitizers).
TEST_F(NewNSStringTest, WithoutDisposeEntryTheCopyIsFreedByThePlugin)
{
    hostrt::removeEntry("PluginGetStringData");
    hostrt::removeEntry("PluginDisposeStringData");
    Ref s = hostrt::makeString("freed", kCFStringEncodingUTF8);
    EXPECT_EQ(text(NewNSString(handle(s))), "freed");
    EXPECT_EQ(hostrt::stringDataDisposedForeign(), 0);
}

// Here the entry exists but refuses this string. The refusal is final: the result is nil although
// the entries for copying are still in place.
TEST_F(NewNSStringTest, RefusedStringDataGivesNil)
{
    Ref s = hostrt::makeString("unreadable", kCFStringEncodingUTF8, {.stringData = false});
    EXPECT_EQ(NewNSString(handle(s)), nil);
}

// Copying needs both the address and the length, so each is taken away in turn and either loss
// alone must give nil.
TEST_F(NewNSStringTest, MissingCopyEntriesGiveNil)
{
    hostrt::removeEntry("PluginGetStringData");
    struct Case
    {
        const char* missing;
        // Tells a global method, which the host looks up by its declaration, from a plain entry;
        // the two are removed by different calls.
        bool global;
    } cases[] = {{"StringGetCString", false}, {"LenB", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        if (c.global)
            hostrt::removeGlobalMethod(c.missing);
        else
            hostrt::removeEntry(c.missing);
        Ref s = hostrt::makeString("unreadable", kCFStringEncodingUTF8);
        EXPECT_EQ(NewNSString(handle(s)), nil);
        // Both restores run whichever kind was removed, so the next case lacks only its own piece.
        hostrt::restoreEntry(c.missing);
        hostrt::restoreGlobalMethod(c.missing);
    }
}

// A host whose StringGetCString answers no address gives no bytes to copy.
const char* noCString(REALstring)
{
    return nullptr;
}

TEST_F(NewNSStringTest, NoCStringAddressGivesNil)
{
    // Swaps in a single answer. Nothing has to put the resolver back, because the fixture's SetUp
    // sets it anew before each test.
    gResolver = host_answers::answering("StringGetCString", &noCString);
    hostrt::removeEntry("PluginGetStringData");
    // UTF-16 turns any bytes into characters, so bytes never written would show as a string.
    Ref s = hostrt::makeString(std::string("h\0i\0", 4), 0x0100);
    EXPECT_EQ(NewNSString(handle(s)), nil);
}

// 2012.9 lies just below the 2013.0 switch. The record is read in place, so the string is locked
// for the duration, and the single lock must be matched by a single unlock.
TEST_F(NewNSStringTest, OlderHostsReadTheRecordWhileHoldingALock)
{
    useHost(2012.9);
    Ref s = hostrt::makeString("record", kCFStringEncodingUTF8);
    hostrt::resetEntryCounts();
    EXPECT_EQ(text(NewNSString(handle(s))), "record");
    EXPECT_EQ(hostrt::callCount("REALLockString"), 1);
    EXPECT_EQ(hostrt::callCount("REALUnlockString"), 1);
    EXPECT_EQ(hostrt::callCount("PluginGetStringData"), 0);
    EXPECT_EQ(hostrt::callCount("StringGetCString"), 0);
}

// The lock is optional for reading, but an unlock without a lock would give back a reference that
// was never taken, hence the expected 0.
TEST_F(NewNSStringTest, OlderHostsWithoutLockEntryReadTheRecordUnlocked)
{
    useHost(2012.9);
    hostrt::removeEntry("REALLockString");
    Ref s = hostrt::makeString("record", kCFStringEncodingUTF8);
    hostrt::resetEntryCounts();
    EXPECT_EQ(text(NewNSString(handle(s))), "record");
    EXPECT_EQ(hostrt::callCount("REALUnlockString"), 0);
}

// The string is labelled UTF-8, where a lone 0x8E is invalid and would give nil. Getting the
// accented character therefore proves that the label was not available and Mac Roman was used.
TEST_F(NewNSStringTest, MissingEncodingEntryDecodesAsMacRoman)
{
    hostrt::removeEntry("REALGetStringEncoding");
    Ref s = hostrt::makeString("caf\x8E", kCFStringEncodingUTF8);
    EXPECT_EQ(text(NewNSString(handle(s))), "caf\xC3\xA9");
}

// rbData gives back what it holds also when an exception passes through its owner.
TEST_F(NewNSStringTest, HolderGivesBackOnEveryWayOut)
{
    Ref s = hostrt::makeString("held", kCFStringEncodingUTF8);
    Ref block = hostrt::makeMemoryBlock("1234");
    try {
        // Declared inside the try block so that unwinding destroys it before the counts after the
        // handler are checked.
        rbData data;
        // Each call adds one reference to its object and leaves the holder to release it, which
        // takes both counts from 1 to 2.
        lockInto(data, handle(s));
        lockInto(data, block.as<REALobject>());
        ASSERT_TRUE(PluginGetStringData(handle(s), 0xFFFF, &data.stringData));
        // The holder disposes of the record only when this is set, so it is set after the fetch
        // has succeeded.
        data.ownsStringData = true;
        EXPECT_EQ(hostrt::references(s), 2);
        EXPECT_EQ(hostrt::references(block), 2);
        throw std::runtime_error("passing through");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(hostrt::references(s), 1);
    EXPECT_EQ(hostrt::references(block), 1);
    EXPECT_EQ(hostrt::callCount("PluginDisposeStringData"), 1);
}

// ---------------------------------------------------------------------------------------------
// Dates.

using NewNSDateTest = ConvertTest;

REALdate dateHandle(const Ref& d)
{
    return d.as<REALdate>();
}

// Tracing covers the conversion only; the localTimeZone sent further down for comparison comes
// after the stop and is not counted.
TEST_F(NewNSDateTest, SixPropertiesMakeALocalCalendarDate)
{
    Ref d = hostrt::makeDate(2021, 7, 14, 9, 30, 15);
    objc::trace::start();
    id date = NewNSDate(dateHandle(d));
    objc::trace::stop();

    ASSERT_TRUE(isKindOf(date, "NSCalendarDate"));
    EXPECT_EQ(objc::send<NSInteger>(date, "yearOfCommonEra"_sel), 2021);
    EXPECT_EQ(objc::send<NSInteger>(date, "monthOfYear"_sel), 7);
    EXPECT_EQ(objc::send<NSInteger>(date, "dayOfMonth"_sel), 14);
    EXPECT_EQ(objc::send<NSInteger>(date, "hourOfDay"_sel), 9);
    EXPECT_EQ(objc::send<NSInteger>(date, "minuteOfHour"_sel), 30);
    EXPECT_EQ(objc::send<NSInteger>(date, "secondOfMinute"_sel), 15);
    EXPECT_EQ(objc::send<id>(date, "timeZone"_sel),
              objc::send<id>("NSTimeZone"_cls, "localTimeZone"_sel));
    EXPECT_EQ(objc::trace::of("localTimeZone").size(), 1u);
}

// February 2023 has 28 days, so February 30 rolls over to March 2, and hour 25 carries into the
// next day, March 3 at 01:00.
TEST_F(NewNSDateTest, ValuesArePassedOnUnchecked)
{
    Ref d = hostrt::makeDate(2023, 2, 30, 25, 0, 0);
    objc::trace::start();
    id date = NewNSDate(dateHandle(d));
    objc::trace::stop();

    auto sends = objc::trace::of("dateWithYear:month:day:hour:minute:second:timeZone:");
    ASSERT_EQ(sends.size(), 1u);
    // Leaves out the last argument, the time zone, and compares the six numbers as the trace
    // recorded them.
    EXPECT_THAT(std::vector<std::string>(sends[0].args.begin(), sends[0].args.end() - 1),
                ::testing::ElementsAre("2023", "2", "30", "25", "0", "0"));
    // Whatever the platform makes of February 30 is the result.
    EXPECT_EQ(objc::send<NSInteger>(date, "monthOfYear"_sel), 3);
    EXPECT_EQ(objc::send<NSInteger>(date, "dayOfMonth"_sel), 3);
}

// The parameter is the index, 0 to 5, of the date property whose reading fails.
class NewNSDateFailureTest : public NewNSDateTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NewNSDateFailureTest, NothingIsReadAfterTheFirstFailure)
{
    static const char* const kProperties[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    const int failing = GetParam();
    Ref d = hostrt::makeDate(2020, 1, 2, 3, 4, 5, kProperties[failing]);
    EXPECT_EQ(NewNSDate(dateHandle(d)), nil);
    // With failing = 2, Year, Month and Day are each read once and Hour, Minute and Second not at
    // all. This fixes both the order of reading and the stop at the first failure.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(hostrt::propertyReadCount(kProperties[i]), i <= failing ? 1 : 0)
            << kProperties[i];
}

// The end of the range is exclusive, giving 0 to 5; it has to agree with the six names in the
// test.
INSTANTIATE_TEST_SUITE_P(EachProperty, NewNSDateFailureTest, ::testing::Range(0, 6));

TEST_F(NewNSDateTest, MissingPropertyEntryGivesNil)
{
    hostrt::removeEntry("REALGetPropValueInt");
    Ref d = hostrt::makeDate(2020, 1, 2, 3, 4, 5);
    EXPECT_EQ(NewNSDate(dateHandle(d)), nil);
}

// ---------------------------------------------------------------------------------------------
// The plugin's own copy of a string's bytes, watched block by block. Each block the plugin
// allocates is filled with 0xAA first, so a byte it does not write cannot pass for a zero.

struct Block
{
    void* address;
    size_t size;
};
std::vector<Block> copies;          // the blocks pluginMalloc gave, in order
std::vector<std::string> released;  // the whole bytes of each block pluginFree was given
std::string disposedBytes;          // the record's data and the 4 bytes after, at disposal

void* watchedMalloc(size_t size)
{
    void* block = std::malloc(size);
    if (block) std::memset(block, 0xAA, size);
    // Keeps the size as well, because watchedFree and the size checks cannot learn it from the
    // address.
    copies.push_back({block, size});
    return block;
}
void* noMemory(size_t size)
{
    // Records the refused request with a null address, so a test can tell that memory was asked
    // for.
    copies.push_back({nullptr, size});
    return nullptr;
}
// Saves the contents before freeing, as they cannot be read afterwards. A block that is not in
// copies is freed without a record.
void watchedFree(void* block)
{
    for (const Block& b : copies)
        if (b.address == block) released.emplace_back(static_cast<const char*>(block), b.size);
    std::free(block);
}

// The host's dispose entry, seeing the record before the host frees it.
void disposeAfterReading(REALstringData* data)
{
    // Reading 4 bytes past the length is valid only for the plugin's own copy, which is allocated
    // that much larger: for "copied", 6 + 4 = 10 bytes.
    disposedBytes.assign(static_cast<const char*>(data->data), data->length + 4);
    // Passes the record on to the host's real entry, so the block is still freed and counted.
    host_answers::hostEntry<void(REALstringData*)>("PluginDisposeStringData")(data);
}

// Puts every test on the copying path of a 2013.5 host and routes the plugin's allocations through
// the watching functions above.
class StringCopyTest : public NewNSStringTest
{
  protected:
    void SetUp() override
    {
        NewNSStringTest::SetUp();
        hostrt::removeEntry("PluginGetStringData");
        pluginMalloc = watchedMalloc;
        pluginFree = watchedFree;
    }
    void TearDown() override
    {
        // These pointers are globals that outlive the fixture, so the standard functions go back
        // in for the tests that follow.
        pluginMalloc = std::malloc;
        pluginFree = std::free;
        NewNSStringTest::TearDown();
    }
};

// Built by count, since a string made from a literal of zeros would be empty.
const std::string kFourZeros(4, '\0');

TEST_F(StringCopyTest, CopyHoldsTheBytesAndFourZeroBytesAndGoesToTheDisposeEntry)
{
    gResolver = host_answers::answering("PluginDisposeStringData", &disposeAfterReading);
    Ref s = hostrt::makeString("copied", kCFStringEncodingUTF8);
    EXPECT_EQ(text(NewNSString(handle(s))), "copied");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].size, 6u + 4u);
    EXPECT_EQ(disposedBytes, "copied" + kFourZeros);
    EXPECT_TRUE(released.empty()) << "the host frees what its dispose entry is given";
    EXPECT_EQ(hostrt::stringDataDisposedForeign(), 1);
}

TEST_F(StringCopyTest, WithoutDisposeEntryThePluginFreesItsCopy)
{
    hostrt::removeEntry("PluginDisposeStringData");
    Ref s = hostrt::makeString("freed", kCFStringEncodingUTF8);
    EXPECT_EQ(text(NewNSString(handle(s))), "freed");
    ASSERT_EQ(copies.size(), 1u);
    // The whole block is compared: five letters and four zeros. A byte the plugin left unwritten
    // would show up as 0xAA.
    EXPECT_EQ(released, std::vector<std::string>{"freed" + kFourZeros});
    EXPECT_EQ(hostrt::stringDataDisposedForeign(), 0);
}

TEST_F(StringCopyTest, NoMemoryForTheCopyGivesNil)
{
    // Replaces the allocator that SetUp installed; TearDown puts back malloc.
    pluginMalloc = noMemory;
    Ref s = hostrt::makeString("unmade", kCFStringEncodingUTF8);
    EXPECT_EQ(NewNSString(handle(s)), nil);
    // One request was made and not repeated, and with no block there is nothing to hand to the
    // dispose entry.
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_EQ(hostrt::callCount("PluginDisposeStringData"), 0);
}

// A host whose LenB answers a negative length: nothing to copy.
int32_t negativeLength(REALstring)
{
    return -1;
}
REALproc loadNegativeLenB(const char*, const char* declaration)
{
    // Matches the exact text of the declaration, spaces included; any other lookup is answered as
    // not found.
    if (std::string_view(declaration) == "LenB( s as string ) as integer")
        return reinterpret_cast<REALproc>(&negativeLength);
    return nullptr;
}

TEST_F(StringCopyTest, NegativeLengthGivesNilWithoutACopy)
{
    gResolver = host_answers::answering("REALLoadGlobalMethod", &loadNegativeLenB);
    Ref s = hostrt::makeString("abc", kCFStringEncodingUTF8);
    EXPECT_EQ(NewNSString(handle(s)), nil);
    // The length has to be checked before allocating: -1 plus the 4 extra bytes would be a request
    // for 3 bytes that could well succeed.
    EXPECT_TRUE(copies.empty());
}

// ---------------------------------------------------------------------------------------------
// Ready strings on hosts of each age, and a host that has one only when asked again.

TEST_F(NewNSStringTest, OlderHostsGiveTheirReadyStringAtTheFirstAsking)
{
    // Below 2012.0 there is only one asking, so a ready string missed there would not be found
    // later.
    useHost(2011.5);
    NSString* ready = NSStr("ready");
    Ref s = hostrt::makeString("other bytes", kCFStringEncodingUTF8, (CFStringRef)ready);
    hostrt::resetEntryCounts();
    EXPECT_EQ(NewNSString(handle(s)), (id)ready);
    EXPECT_EQ(hostrt::callCount("REALGetStringCFString"), 1);
    EXPECT_EQ(hostrt::callCount("REALLockString"), 0);
}

// Counted here because the first asking is answered by the function below and never reaches the
// host's own entry.
int cfStringAskings = 0;
// Gives nothing the first time and the host's real answer from then on.
CFStringRef readyFromTheSecondAsking(REALstring s, RBBoolean flag)
{
    if (++cfStringAskings < 2) return nullptr;
    return host_answers::hostEntry<CFStringRef(REALstring, RBBoolean)>("REALGetStringCFString")(
        s, flag);
}

// At the fixture's 2013.5 the second asking must come before any bytes are read, which the zero
// count for the string data entry confirms.
TEST_F(NewNSStringTest, HostsFrom2012AreAskedAgainForTheReadyString)
{
    gResolver = host_answers::answering("REALGetStringCFString", &readyFromTheSecondAsking);
    NSString* ready = NSStr("second");
    Ref s = hostrt::makeString("other bytes", kCFStringEncodingUTF8, (CFStringRef)ready);
    hostrt::resetEntryCounts();
    EXPECT_EQ(NewNSString(handle(s)), (id)ready);
    EXPECT_EQ(cfStringAskings, 2);
    EXPECT_EQ(hostrt::callCount("PluginGetStringData"), 0);
}

// LenB is kept once the host has given it, and asked for again while it has not.
TEST_F(StringCopyTest, LenBIsAskedForAgainUntilTheHostHasIt)
{
    hostrt::removeGlobalMethod("LenB");
    Ref s = hostrt::makeString("later", kCFStringEncodingUTF8);
    EXPECT_EQ(NewNSString(handle(s)), nil);
    EXPECT_EQ(NewNSString(handle(s)), nil);
    hostrt::restoreGlobalMethod("LenB");
    EXPECT_EQ(text(NewNSString(handle(s))), "later");
    EXPECT_EQ(text(NewNSString(handle(s))), "later");
    // Two failed lookups and one that succeeds make 3; the fourth conversion uses the kept
    // function and adds none.
    EXPECT_EQ(hostrt::globalMethodLookupCount("LenB"), 3);
}

}  // namespace
