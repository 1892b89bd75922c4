// Host strings and dates to NSString and NSCalendarDate, on hosts of every version.
#include <objc/runtime.h>

#include <optional>
#include <string>
#include <string_view>

#include "convert_test.h"
#include "host/wrappers.h"

using namespace objc::literals;
using hostrt::Ref;

namespace {

using NewNSStringTest = ConvertTest;

REALstring handle(const Ref& s)
{
    return s.as<REALstring>();
}

TEST_F(NewNSStringTest, NilHandleGivesNil)
{
    EXPECT_EQ(NewNSString(nullptr), nil);
    EXPECT_EQ(NewNSDate(nullptr), nil);
}

TEST_F(NewNSStringTest, ReadyCoreFoundationStringIsReturnedWithoutReadingBytes)
{
    NSString* ready = NSStr("ready");
    Ref s = hostrt::makeString("other bytes", kCFStringEncodingUTF8, (CFStringRef)ready);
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
        double version;
        long requests;
    } cases[] = {{2011.9, 1}, {2012.0, 2}, {2013.5, 2}};
    for (const Case& c : cases) {
        useHost(c.version);
        Ref s = hostrt::makeString("abc", kCFStringEncodingUTF8);
        hostrt::resetEntryCounts();
        EXPECT_EQ(text(NewNSString(handle(s))), "abc") << c.version;
        EXPECT_EQ(hostrt::callCount("REALGetStringCFString"), c.requests) << c.version;
    }
}

// Bytes as the host holds them, decoded by their encoding, through each way of reading them.
struct Decoding
{
    const char* name;
    std::string bytes;
    uint32_t encoding;
    std::optional<std::string> expected;  // UTF-8; none for nil
};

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
    {"UTF8WithZero", std::string("a\0b", 3), kCFStringEncodingUTF8, std::string("a\0b", 3)},
    {"Empty", "", kCFStringEncodingUTF8, ""},
    {"InvalidBytesGiveNil", "\xFF\xFE", kCFStringEncodingUTF8, std::nullopt},
    {"InvalidASCIIGivesNil", "\x80", kCFStringEncodingASCII, std::nullopt},
};

struct Path
{
    const char* name;
    double version;
    std::vector<const char*> removedEntries;
};

void PrintTo(const Decoding& d, std::ostream* os)
{
    *os << d.name;
}
void PrintTo(const Path& p, std::ostream* os)
{
    *os << p.name;
}

const Path kPaths[] = {
    {"StringData", 2013.5, {}},
    {"CopyWithDispose", 2013.0, {"PluginGetStringData"}},
    {"CopyWithFree", 2013.0, {"PluginGetStringData", "PluginDisposeStringData"}},
    {"StringRecord", 2012.5, {}},
    {"StringRecordOldestHost", 2010.0, {}},
};

class NewNSStringDecodingTest : public NewNSStringTest,
                                public ::testing::WithParamInterface<std::tuple<Path, Decoding>>
{
};

TEST_P(NewNSStringDecodingTest, DecodesTheBytesByTheirEncoding)
{
    const auto& [path, decoding] = GetParam();
    for (const char* entry : path.removedEntries)
        hostrt::removeEntry(entry);
    useHost(path.version);
    Ref s = hostrt::makeString(decoding.bytes, decoding.encoding);

    id result = NewNSString(handle(s));
    if (!decoding.expected) {
        EXPECT_EQ(result, nil);
    } else {
        ASSERT_NE(result, nil);
        EXPECT_EQ(text(result), *decoding.expected);
    }
    EXPECT_EQ(hostrt::references(s), 1) << "the caller's own reference is left alone";
}

INSTANTIATE_TEST_SUITE_P(AllPaths, NewNSStringDecodingTest,
                         ::testing::Combine(::testing::ValuesIn(kPaths),
                                            ::testing::ValuesIn(kDecodings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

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

TEST_F(NewNSStringTest, WithoutStringDataTheBytesAreCopiedThroughLenB)
{
    hostrt::removeEntry("PluginGetStringData");
    Ref s = hostrt::makeString("copied", kCFStringEncodingUTF8);
    hostrt::resetEntryCounts();

    // A UTF-8 C string is read up to its terminator: the copy must end in zero bytes.
    EXPECT_EQ(text(NewNSString(handle(s))), "copied");
    EXPECT_EQ(hostrt::callCount("StringGetCString"), 1);
    EXPECT_EQ(hostrt::globalMethodLookupCount("LenB"), 1);
    // The copy is given back through the host's dispose entry, which frees it.
    EXPECT_EQ(hostrt::callCount("PluginDisposeStringData"), 1);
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

TEST_F(NewNSStringTest, RefusedStringDataGivesNil)
{
    Ref s = hostrt::makeString("unreadable", kCFStringEncodingUTF8, {.stringData = false});
    EXPECT_EQ(NewNSString(handle(s)), nil);
}

TEST_F(NewNSStringTest, MissingCopyEntriesGiveNil)
{
    hostrt::removeEntry("PluginGetStringData");
    struct Case
    {
        const char* missing;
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
        hostrt::restoreEntry(c.missing);
        hostrt::restoreGlobalMethod(c.missing);
    }
}

// A host whose StringGetCString answers no address gives no bytes to copy.
const char* noCString(REALstring)
{
    return nullptr;
}
void* resolveWithoutCString(const char* name)
{
    if (std::string_view(name) == "StringGetCString") return reinterpret_cast<void*>(&noCString);
    return hostrt_resolve(name);
}

TEST_F(NewNSStringTest, NoCStringAddressGivesNil)
{
    gResolver = resolveWithoutCString;
    hostrt::removeEntry("PluginGetStringData");
    // UTF-16 turns any bytes into characters, so bytes never written would show as a string.
    Ref s = hostrt::makeString(std::string("h\0i\0", 4), 0x0100);
    EXPECT_EQ(NewNSString(handle(s)), nil);
}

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

TEST_F(NewNSStringTest, OlderHostsWithoutLockEntryReadTheRecordUnlocked)
{
    useHost(2012.9);
    hostrt::removeEntry("REALLockString");
    Ref s = hostrt::makeString("record", kCFStringEncodingUTF8);
    hostrt::resetEntryCounts();
    EXPECT_EQ(text(NewNSString(handle(s))), "record");
    EXPECT_EQ(hostrt::callCount("REALUnlockString"), 0);
}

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
        rbData data;
        lockInto(data, handle(s));
        lockInto(data, block.as<REALobject>());
        ASSERT_TRUE(PluginGetStringData(handle(s), 0xFFFF, &data.stringData));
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

TEST_F(NewNSDateTest, ValuesArePassedOnUnchecked)
{
    Ref d = hostrt::makeDate(2023, 2, 30, 25, 0, 0);
    objc::trace::start();
    id date = NewNSDate(dateHandle(d));
    objc::trace::stop();

    auto sends = objc::trace::of("dateWithYear:month:day:hour:minute:second:timeZone:");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_THAT(std::vector<std::string>(sends[0].args.begin(), sends[0].args.end() - 1),
                ::testing::ElementsAre("2023", "2", "30", "25", "0", "0"));
    // Whatever the platform makes of February 30 is the result.
    EXPECT_EQ(objc::send<NSInteger>(date, "monthOfYear"_sel), 3);
    EXPECT_EQ(objc::send<NSInteger>(date, "dayOfMonth"_sel), 3);
}

class NewNSDateFailureTest : public NewNSDateTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NewNSDateFailureTest, NothingIsReadAfterTheFirstFailure)
{
    static const char* const kProperties[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    const int failing = GetParam();
    Ref d = hostrt::makeDate(2020, 1, 2, 3, 4, 5, kProperties[failing]);
    EXPECT_EQ(NewNSDate(dateHandle(d)), nil);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(hostrt::propertyReadCount(kProperties[i]), i <= failing ? 1 : 0)
            << kProperties[i];
}

INSTANTIATE_TEST_SUITE_P(EachProperty, NewNSDateFailureTest, ::testing::Range(0, 6));

TEST_F(NewNSDateTest, MissingPropertyEntryGivesNil)
{
    hostrt::removeEntry("REALGetPropValueInt");
    Ref d = hostrt::makeDate(2020, 1, 2, 3, 4, 5);
    EXPECT_EQ(NewNSDate(dateHandle(d)), nil);
}

}  // namespace
