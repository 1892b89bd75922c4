// The balance fixture itself: it names what the plugin side kept, and does not count what the
// test holds or what was handed to the host.
#include "host_test.h"

#include <CoreFoundation/CoreFoundation.h>
#include <objc/runtime.h>

#include <gtest/gtest-spi.h>

using namespace hosttest;

namespace {

TEST_F(HostTest, ReportsAReferenceThePluginKeptWithItsEntryAndClass)
{
    auto newInstance = entry<Object* (*)(const char*)>("PluginNewInstance");
    auto unlock = entry<void (*)(Object*)>("REALUnlockObject");
    Object* d = newInstance("Dictionary");
    std::string report = imbalanceReport();
    EXPECT_NE(report.find("kept 1 reference(s) on Dictionary object"), std::string::npos) << report;
    EXPECT_NE(report.find("PluginNewInstance"), std::string::npos) << report;
    unlock(d);
    EXPECT_EQ(imbalanceReport(), "");
}

TEST_F(HostTest, ReportsStringsByTheirBytesAndOverReleases)
{
    auto toString = entry<String* (*)(Object*)>("VariantToString");
    auto lock = entry<void (*)(String*)>("REALLockString");
    auto unlock = entry<void (*)(String*)>("REALUnlockString");
    Ref v = hostrt::makeVariantString("leaky");
    String* s = toString(v.object());
    lock(s);
    std::string report = imbalanceReport();
    EXPECT_NE(report.find("kept 2 reference(s) on string \"leaky\" (taken through VariantToString, "
                          "REALLockString)"),
              std::string::npos)
        << report;
    unlock(s);
    unlock(s);
    Ref mine = hostrt::makeString("mine");
    lock(mine.string());
    unlock(mine.string());
    unlock(mine.string());  // the test's own reference, given back by the plugin side
    report = imbalanceReport();
    EXPECT_NE(report.find("gave back 1 reference(s) more than it took on string \"mine\""),
              std::string::npos)
        << report;
    mine.release();  // already dropped above
    hostrt::resetBalance();
}

// Records given back are used again: what a new record reports is only its own.
TEST_F(HostTest, AReferenceTakenAfterOthersWereGivenBackReportsOnlyItself)
{
    auto lockObject = entry<void (*)(Object*)>("REALLockObject");
    auto unlockObject = entry<void (*)(Object*)>("REALUnlockObject");
    auto lockString = entry<void (*)(String*)>("REALLockString");
    auto unlockString = entry<void (*)(String*)>("REALUnlockString");
    Ref d = hostrt::makeDictionary({});
    for (int i = 0; i < 3; ++i) {
        lockObject(d.object());
        unlockObject(d.object());
    }
    Ref s = hostrt::makeString("later");
    lockString(s.string());
    EXPECT_EQ(
        imbalanceReport(),
        "the plugin kept 1 reference(s) on string \"later\" (taken through REALLockString)\n");
    unlockString(s.string());
    lockObject(d.object());
    EXPECT_EQ(
        imbalanceReport(),
        "the plugin kept 1 reference(s) on Dictionary object (taken through REALLockObject)\n");
    unlockObject(d.object());
    EXPECT_EQ(imbalanceReport(), "");
}

// A record evens out whichever comes first, the reference taken or the one given back; one on an
// address that is no host handle is named by its kind alone and leaves no living handle behind.
TEST_F(HostTest, ARecordThatEvensOutLeavesNothingAlsoOnAnAddressThatIsNoHandle)
{
    int notAHandle[4] = {};
    Ref s = hostrt::makeString("mine");
    hostrt::pluginGave(&notAHandle[0], false, "test");
    hostrt::pluginTook(&notAHandle[2], true, "test");
    hostrt::pluginGave(s.string(), true, "test");
    std::string report = imbalanceReport();
    EXPECT_NE(report.find("the plugin gave back 1 reference(s) more than it took on object\n"
                          "the plugin kept 1 reference(s) on string (taken through test)\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("gave back 1 reference(s) more than it took on string \"mine\""),
              std::string::npos)
        << report;
    hostrt::pluginTook(&notAHandle[0], false, "test");
    hostrt::pluginGave(&notAHandle[2], true, "test");
    hostrt::pluginTook(s.string(), true, "test");
    EXPECT_EQ(imbalanceReport(), "");
    EXPECT_FALSE(hostrt::isLive(&notAHandle[0]));
    EXPECT_FALSE(hostrt::isLiveString(&notAHandle[2]));
    EXPECT_TRUE(hostrt::isLiveString(s.string()));
}

// A handle that dies while the plugin side holds a reference on it (its own having been dropped
// by someone else) is still reported by what it was and where the reference came from.
TEST_F(HostTest, AReferenceKeptOnAHandleThatDiedNamesItsClassOrBytesAndItsEntry)
{
    auto lockObject = entry<void (*)(Object*)>("REALLockObject");
    auto lockString = entry<void (*)(String*)>("REALLockString");
    Ref dict = hostrt::makeDictionary({});
    Ref str = hostrt::makeString("gone");
    Object* d = dict.object();
    String* s = str.string();
    lockObject(d);
    lockString(s);
    hostrt::unlock(d);  // the plugin's reference, dropped behind its back
    hostrt::unlockString(s);
    dict = Ref();
    str = Ref();
    EXPECT_FALSE(hostrt::isLive(d));
    EXPECT_FALSE(hostrt::isLiveString(s));
    std::string report = imbalanceReport();
    EXPECT_NE(
        report.find("kept 1 reference(s) on Dictionary object (taken through REALLockObject)"),
        std::string::npos)
        << report;
    EXPECT_NE(report.find("kept 1 reference(s) on string \"gone\" (taken through REALLockString)"),
              std::string::npos)
        << report;
    hostrt::resetBalance();
}

TEST_F(HostTest, ReferencesHandedToTheHostAndTheTestsOwnDoNotCount)
{
    auto newInstance = entry<Object* (*)(const char*)>("PluginNewInstance");
    Ref kept = hostrt::makeDictionary({});
    Object* returned = newInstance("Dictionary");
    hostrt::handedToHost(returned);
    Ref owner = Ref::adopt(returned);  // the host now owns it
    EXPECT_EQ(imbalanceReport(), "");
}

TEST_F(HostTest, CountsCocoaObjectsStillAliveAfterThePoolDrains)
{
    using namespace objc::literals;
    id kept = objc::send<id>("NSObject"_cls, "new"_sel);
    id dropped = objc::send<id>(objc::send<id>("NSObject"_cls, "new"_sel), "autorelease"_sel);
    (void)dropped;
    EXPECT_EQ(cocoaObjectsMade(), 2);
    drainPool();
    EXPECT_EQ(cocoaObjectsMade(), 1);
    objc::send<void>(kept, "release"_sel);
    EXPECT_EQ(cocoaObjectsMade(), 0);
}

// The fixture's own teardown fails the test; each case then mends what it left and starts over,
// so the real teardown passes.
TEST_F(HostTest, TeardownFailsOnAHostLockThePluginKept)
{
    auto lock = entry<void (*)(Object*)>("REALLockObject");
    auto unlock = entry<void (*)(Object*)>("REALUnlockObject");
    auto lockString = entry<void (*)(String*)>("REALLockString");
    auto unlockString = entry<void (*)(String*)>("REALUnlockString");
    Ref d = hostrt::makeDictionary({});
    lock(d.object());
    EXPECT_NONFATAL_FAILURE(BalanceTest::TearDown(),
                            "the plugin kept 1 reference(s) on Dictionary object (taken through "
                            "REALLockObject)");
    unlock(d.object());
    BalanceTest::SetUp();

    Ref s = hostrt::makeString("kept");
    lockString(s.string());
    EXPECT_NONFATAL_FAILURE(BalanceTest::TearDown(),
                            "the plugin kept 1 reference(s) on string \"kept\"");
    unlockString(s.string());
    BalanceTest::SetUp();
}

TEST_F(HostTest, TeardownFailsOnACocoaObjectThePluginDidNotRelease)
{
    using namespace objc::literals;
    id leaked = objc::send<id>("NSObject"_cls, "new"_sel);
    objc::send<id>(objc::send<id>("NSObject"_cls, "new"_sel), "autorelease"_sel);
    EXPECT_NONFATAL_FAILURE(BalanceTest::TearDown(),
                            "1 Cocoa object(s) made during the test are still alive");
    objc::send<void>(leaked, "release"_sel);
    BalanceTest::SetUp();

    // A ready string the host hands out is the host's only while the host string lives: the
    // caller's copy that outlives it is a leak.
    auto copyCF = entry<CFStringRef (*)(String*, unsigned char)>("REALGetStringCFString");
    CFStringRef kept;
    {
        Ref str = hostrt::makeString("ready", kCFStringEncodingUTF8, {.cfString = true});
        kept = copyCF(str.string(), 0);
        ASSERT_NE(kept, nullptr);
    }
    EXPECT_NONFATAL_FAILURE(BalanceTest::TearDown(),
                            "1 Cocoa object(s) made during the test are still alive");
    CFRelease(kept);
    BalanceTest::SetUp();
}

TEST_F(HostTest, StringDataNotGivenBackIsCounted)
{
    auto get =
        entry<unsigned char (*)(String*, uint32_t, hostrt::StringData*)>("PluginGetStringData");
    auto dispose = entry<void (*)(hostrt::StringData*)>("PluginDisposeStringData");
    Ref s = hostrt::makeString("abc");
    hostrt::StringData d{};
    ASSERT_TRUE(get(s.string(), 0xFFFF, &d));
    EXPECT_EQ(hostrt::stringDataOutstanding(), 1);
    dispose(&d);
    dispose(&d);  // a second dispose of the same record is harmless
    EXPECT_EQ(hostrt::stringDataOutstanding(), 0);
}

}  // namespace
