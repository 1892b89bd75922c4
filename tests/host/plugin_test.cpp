// The plugin's shared object loaded into the host stand-in as the host loads it: it registers
// NSGraphicsQOB in the current layout for hosts from 2012.0 and in the legacy layout before,
// the host reads the rows of the host contract back either way, and calls through either
// layout draw, answer and translate Cocoa exceptions.
#include <AppKit/AppKitTesting.h>
#include <Foundation/Foundation.h>
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>
#include <objc/testing.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

#include "balance.h"
#include "nsgraphics_definition.h"

namespace {

using namespace objc::literals;
using objc::send;

// One row of the registration test: what the host reports as its version, and the control version
// the plugin must announce in answer, such as 2013.0 with 11.
struct HostCase
{
    std::optional<double> hostVersion;  // none: the host cannot tell its version
    int32_t controlVersion;
};

// googletest picks this overload up by its name when it prints a parameter; without it a failing
// case would be shown as raw bytes.
void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << "host " << (c.hostVersion ? std::to_string(*c.hostVersion) : "unknown")
        << ", control version " << c.controlVersion;
}

class PluginBundle : public ::testing::TestWithParam<HostCase>
{
};

// Compares what the host read back with the contract's tables, row by row and in order. A failed
// ASSERT returns from this helper only, so the calling test carries on after it.
void expectTheContractsRows(const hostrt::RegisteredClass& r)
{
    using namespace nsgraphics_definition;
    // The loop below indexes both lists with one counter, so a difference in length has to stop
    // here.
    ASSERT_EQ(r.properties.size(), kProperties.size());
    for (size_t i = 0; i < kProperties.size(); ++i) {
        SCOPED_TRACE(kProperties[i].name);
        EXPECT_EQ(r.properties[i].name, kProperties[i].name);
        EXPECT_EQ(r.properties[i].type, kProperties[i].type);
        EXPECT_EQ(r.properties[i].flags, kProperties[i].flags);
        EXPECT_EQ(r.properties[i].fieldOffset, kProperties[i].fieldOffset);
    }
    // A wrong row count leaves just this lambda, so the shared methods and the constants are still
    // compared when the methods differ.
    auto expectMethods = [](const std::vector<hostrt::MethodRow>& actual,
                            const std::vector<MethodText>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].declaration);
            EXPECT_EQ(actual[i].declaration, expected[i].declaration);
            EXPECT_EQ(actual[i].flags, expected[i].flags);
            // The contract names a setter while the host's row holds a pointer, so the two can be
            // compared only on whether there is one.
            EXPECT_EQ(actual[i].setter != nullptr, expected[i].setter.name != nullptr);
        }
    };
    expectMethods(r.methods, kMethods);
    expectMethods(r.sharedMethods, kSharedMethods);
    ASSERT_EQ(r.constants.size(), kConstants.size());
    for (size_t i = 0; i < kConstants.size(); ++i)
        EXPECT_EQ(r.constants[i].declaration, kConstants[i]);
}

TEST_P(PluginBundle, RegistersInTheLayoutOfTheHostAndReadsBackTheSameRows)
{
    const HostCase& c = GetParam();
    // The version is settled before the load, because loading is what makes the plugin choose its
    // layout and register. The case without a version removes the entry itself, so the plugin has
    // nothing to ask.
    if (c.hostVersion)
        hostrt::setHostVersion(*c.hostVersion);
    else
        hostrt::removeEntry("REALGetRBVersion");

    hostrt::LoadResult loaded = hostrt::loadPlugin(NSGRAPHICSQOB_PLUGIN);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_TRUE(hostrt::registrationErrors().empty());
    EXPECT_EQ(hostrt::announcedControlVersion(), c.controlVersion);

    const hostrt::RegisteredClass* r = hostrt::registeredClass("NSGraphicsQOB");
    ASSERT_NE(r, nullptr);
    const bool legacy = c.controlVersion == 9;
    EXPECT_EQ(r->legacyLayout, legacy);
    // Fatal on failure, because words up to index 24 are read below, and 24 is the last word of
    // the 25-word legacy record.
    ASSERT_EQ(r->words.size(), legacy ? 25u : 29u);
    EXPECT_EQ(r->words[0], uint32_t(c.controlVersion));
    EXPECT_EQ(r->dataSize, 16u);
    EXPECT_EQ(r->dataOffset, 24u);
    using namespace nsgraphics_definition;
    EXPECT_EQ(r->words[8], kProperties.size());
    EXPECT_EQ(r->words[10], kMethods.size());
    EXPECT_EQ(r->words[19], kConstants.size());
    EXPECT_EQ(r->words[24], kSharedMethods.size());
    // Words that must be zero in this class. 25 to 28 exist only in the 29-word layout and are
    // skipped for the legacy one.
    for (size_t word : {11, 16, 17, 21, 25, 26, 27, 28}) {
        if (word >= r->words.size()) continue;
        EXPECT_EQ(r->words[word], 0u) << "word " << word;
    }
    expectTheContractsRows(*r);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PluginBundle,
                         ::testing::Values(HostCase{2013.5, 12}, HostCase{2013.0, 11},
                                           HostCase{2012.0, 10}, HostCase{2011.9, 9},
                                           HostCase{std::nullopt, 9}),
                         [](const ::testing::TestParamInfo<HostCase>& info) {
                             // The cast drops the fraction, so 2013.5 and 2013.0 both give
                             // "Host2013". The control version appended below keeps the names
                             // unique, which googletest requires: Host2013ControlVersion12 and
                             // Host2013ControlVersion11.
                             std::string host = info.param.hostVersion
                                                    ? std::to_string(int(*info.param.hostVersion))
                                                    : "Unknown";
                             return "Host" + host + "ControlVersion" +
                                    std::to_string(info.param.controlVersion);
                         });

// Calls through the loaded plugin in the current and the legacy layout: drawing reaches the
// current context, a guarded getter answers, and a Cocoa exception inside it comes back as a
// host exception (a RuntimeException naming it, since no sibling plugin is loaded here).
class PluginBundleCalls : public BalanceTest, public ::testing::WithParamInterface<double>
{
  protected:
    // Runs even when an ASSERT has left the test early, so an injected fault or the current
    // context cannot reach the next test. The base's own TearDown comes last, after both are gone.
    void TearDown() override
    {
        objc::faults::clear();
        appkit_testing::resetThreadState();
        BalanceTest::TearDown();
    }
};

TEST_P(PluginBundleCalls, DrawAnswerAndTranslateCocoaExceptions)
{
    // 2013.5 leads to the current layout and 2011.0 to the legacy one; everything after the load
    // is the same for both.
    hostrt::setHostVersion(GetParam());
    hostrt::LoadResult loaded = hostrt::loadPlugin(NSGRAPHICSQOB_PLUGIN);
    ASSERT_TRUE(loaded) << loaded.error;
    NSBitmapImageRep* bitmap = appkit_testing::makeBitmap(4, 4);
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel,
               send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap));
    {
        // The inner block destroys the object and the call results before the bitmap they drew
        // into is released.
        hostrt::CallResult made = hostrt::newObject("NSGraphicsQOB", {});
        ASSERT_TRUE(made.ok()) << made.error;
        // A reference into `made`, not a second owner, so `made` has to outlive the calls below.
        const hostrt::Ref& g = made.owned;
        EXPECT_TRUE(hostrt::call(g, "SetColorRGB", {1.0, 0.0, 0.0}).ok());
        EXPECT_TRUE(hostrt::call(g, "fillRect", {1.0, 0.0, 2.0, 3.0}).ok());
        // The rectangle starts at x 1, y 0 and is 2 wide and 3 high, so it covers columns 1 to 2
        // and rows 0 to 2. Pixel (1, 2) lies in its last row, and the ink bounds show that nothing
        // outside was painted.
        EXPECT_EQ(appkit_testing::pixelAt(bitmap, 1, 2), (appkit_testing::Pixel{255, 0, 0, 255}));
        EXPECT_TRUE(NSEqualRects(appkit_testing::inkBounds(bitmap, {}), NSMakeRect(1, 0, 2, 3)));

        hostrt::CallResult flipped = hostrt::call(g, "isFlipped");
        EXPECT_TRUE(flipped.ok());
        EXPECT_FALSE(flipped.value.boolean());
        // Injected only after the plain getter has answered, so that the same object is seen both
        // to work and to fail.
        objc::faults::inject("isDrawingToScreen",
                             send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                                      NSStr("NSGenericException"), NSStr("from the bundle"), nil));
        hostrt::CallResult failed = hostrt::call(g, "isDrawingToScreen");
        // This call is meant to end in an exception, so the test asserts that it was made, not
        // that it is ok(). The Cocoa exception must not come out itself; the host sees a
        // RuntimeException whose message joins name and reason with a colon, and the getter's
        // value is false.
        ASSERT_TRUE(failed.called) << failed.error;
        EXPECT_FALSE(failed.cocoaException);
        EXPECT_EQ(failed.exceptionClass(), "RuntimeException");
        EXPECT_EQ(failed.exceptionMessage(), "NSGenericException: from the bundle");
        EXPECT_FALSE(failed.value.boolean());
    }
    objc_release(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PluginBundleCalls, ::testing::Values(2013.5, 2011.0),
                         [](const auto& info) {
                             return std::string(info.param < 2012 ? "Legacy" : "Current");
                         });

// The information list beside the shared object: <bundle>/Contents/Info.plist.
TEST(PluginBundleInfo, NamesTheRegionDictionaryVersionSignatureAndExecutable)
{
    namespace fs = std::filesystem;
    // Two steps up from the shared object: first its own folder, then Contents, where the list
    // lies.
    fs::path plugin = NSGRAPHICSQOB_PLUGIN;
    std::ifstream file(plugin.parent_path().parent_path() / "Info.plist");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    const std::string plist = text.str();

    // Finds the string element that directly follows the key and returns its text. A key that is
    // absent, or followed by another kind of value, gives "(missing)". The key goes into the
    // pattern unescaped, so it must hold no regex metacharacters.
    auto valueOf = [&](const std::string& key) -> std::string {
        std::smatch m;
        std::regex entry("<key>" + key + "</key>\\s*<string>([^<]*)</string>");
        return std::regex_search(plist, m, entry) ? m[1].str() : "(missing)";
    };
    EXPECT_EQ(valueOf("CFBundleDevelopmentRegion"), "English");
    EXPECT_EQ(valueOf("CFBundleInfoDictionaryVersion"), "6.0");
    EXPECT_EQ(valueOf("CFBundleSignature"), "????");
    // The system finds a bundle's binary through this key, so it has to equal the real file name,
    // extension included.
    EXPECT_EQ(valueOf("CFBundleExecutable"), plugin.filename().string());
    EXPECT_EQ(valueOf("CFBundleName"), "NSGraphicsQOB");
    // Only the presence of these two is required, so their values can change without touching the
    // test.
    EXPECT_NE(valueOf("CFBundleIdentifier"), "(missing)");
    EXPECT_NE(valueOf("CFBundleVersion"), "(missing)");
}

}  // namespace
