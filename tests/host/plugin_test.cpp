// The plugin's shared object loaded into the host stand-in as the host loads it: it registers
// NSGraphicsQOB in the current layout for hosts from 2012.0 and in the legacy layout before,
// and the host reads the same declarations back either way. This program also links the
// plugin's code, so the definition tables it compares against are the plugin's own.
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

#include "host/registration.h"

namespace {

struct HostCase
{
    std::optional<double> hostVersion;  // none: the host cannot tell its version
    int32_t controlVersion;
};

void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << "host " << (c.hostVersion ? std::to_string(*c.hostVersion) : "unknown")
        << ", control version " << c.controlVersion;
}

class PluginBundle : public ::testing::TestWithParam<HostCase>
{
};

void expectTheDefinitionsRows(const hostrt::RegisteredClass& r)
{
    const REALclassDefinition& d = NSGraphicsClass;  // this program's copy, never registered
    ASSERT_EQ(r.properties.size(), size_t(d.propertyCount));
    for (int32_t i = 0; i < d.propertyCount; ++i) {
        SCOPED_TRACE(d.properties[i].name);
        EXPECT_EQ(r.properties[i].name, d.properties[i].name);
        EXPECT_EQ(r.properties[i].type, d.properties[i].type);
        EXPECT_EQ(r.properties[i].flags, d.properties[i].flags);
        EXPECT_EQ(r.properties[i].fieldOffset, d.properties[i].fieldOffset);
    }
    ASSERT_EQ(r.methods.size(), size_t(d.methodCount));
    for (int32_t i = 0; i < d.methodCount; ++i) {
        EXPECT_EQ(r.methods[i].declaration, d.methods[i].declaration);
        EXPECT_EQ(r.methods[i].flags, d.methods[i].flags) << d.methods[i].declaration;
        EXPECT_EQ(r.methods[i].setter != nullptr, d.methods[i].setter != nullptr)
            << d.methods[i].declaration;
    }
    ASSERT_EQ(r.sharedMethods.size(), size_t(d.sharedMethodCount));
    for (int32_t i = 0; i < d.sharedMethodCount; ++i) {
        EXPECT_EQ(r.sharedMethods[i].declaration, d.sharedMethods[i].declaration);
        EXPECT_EQ(r.sharedMethods[i].flags, d.sharedMethods[i].flags);
    }
    ASSERT_EQ(r.constants.size(), size_t(d.constantCount));
    for (int32_t i = 0; i < d.constantCount; ++i)
        EXPECT_EQ(r.constants[i].declaration, d.constants[i].declaration);
}

TEST_P(PluginBundle, RegistersInTheLayoutOfTheHostAndReadsBackTheSameRows)
{
    const HostCase& c = GetParam();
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
    ASSERT_EQ(r->words.size(), legacy ? 25u : 29u);
    EXPECT_EQ(r->words[0], uint32_t(c.controlVersion));
    EXPECT_EQ(r->dataSize, 16u);
    EXPECT_EQ(r->dataOffset, 24u);
    EXPECT_EQ(r->words[8], 3u);
    EXPECT_EQ(r->words[10], 51u);
    EXPECT_EQ(r->words[19], 25u);
    EXPECT_EQ(r->words[24], 7u);
    for (size_t word : {11, 16, 17, 21, 25, 26, 27, 28}) {
        if (word >= r->words.size()) continue;
        EXPECT_EQ(r->words[word], 0u) << "word " << word;
    }
    expectTheDefinitionsRows(*r);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PluginBundle,
                         ::testing::Values(HostCase{2013.5, 12}, HostCase{2013.0, 11},
                                           HostCase{2012.0, 10}, HostCase{2011.9, 9},
                                           HostCase{std::nullopt, 9}),
                         [](const ::testing::TestParamInfo<HostCase>& info) {
                             std::string host = info.param.hostVersion
                                                    ? std::to_string(int(*info.param.hostVersion))
                                                    : "Unknown";
                             return "Host" + host + "ControlVersion" +
                                    std::to_string(info.param.controlVersion);
                         });

// The information list beside the shared object: <bundle>/Contents/Info.plist.
TEST(PluginBundleInfo, NamesTheRegionDictionaryVersionSignatureAndExecutable)
{
    namespace fs = std::filesystem;
    fs::path plugin = NSGRAPHICSQOB_PLUGIN;
    std::ifstream file(plugin.parent_path().parent_path() / "Info.plist");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    const std::string plist = text.str();

    auto valueOf = [&](const std::string& key) -> std::string {
        std::smatch m;
        std::regex entry("<key>" + key + "</key>\\s*<string>([^<]*)</string>");
        return std::regex_search(plist, m, entry) ? m[1].str() : "(missing)";
    };
    EXPECT_EQ(valueOf("CFBundleDevelopmentRegion"), "English");
    EXPECT_EQ(valueOf("CFBundleInfoDictionaryVersion"), "6.0");
    EXPECT_EQ(valueOf("CFBundleSignature"), "????");
    EXPECT_EQ(valueOf("CFBundleExecutable"), plugin.filename().string());
    EXPECT_EQ(valueOf("CFBundleName"), "NSGraphicsQOB");
    EXPECT_NE(valueOf("CFBundleIdentifier"), "(missing)");
    EXPECT_NE(valueOf("CFBundleVersion"), "(missing)");
}

}  // namespace
