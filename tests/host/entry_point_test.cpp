// The steps of REALPluginMain on hosts of every version: the control version announced, the
// layout the class is registered in, and how they cope with a host that lacks the version or
// registration entries. The definition registered here is a fixture standing in for
// NSGraphicsQOB's.
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/entries.h"
#include "host/registration.h"

namespace {

fixture::FixtureClass fixtureTables;
REALclassDefinition fixtureClass = fixtureTables.definition("EntryFixtureQOB", 17);

struct HostCase
{
    double hostVersion;
    int32_t controlVersion;
    bool legacy;
};

// GoogleTest finds this by argument type and uses it in failure messages in place of the raw
// bytes.
void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << "host " << c.hostVersion << ", control version " << c.controlVersion;
}

class EntryPoint : public ::testing::TestWithParam<HostCase>
{
};

TEST_P(EntryPoint, AnnouncesTheControlVersionAndRegistersInItsLayout)
{
    const HostCase& c = GetParam();
    hostrt::setHostVersion(c.hostVersion);
    pluginMain(hostrt::resolver(), fixtureClass);

    EXPECT_EQ(gResolver, hostrt::resolver());
    EXPECT_EQ(rbversion, c.hostVersion);
    EXPECT_EQ(CurrentREALControlVersion, c.controlVersion);
    EXPECT_EQ(hostrt::announcedControlVersion(), c.controlVersion);
    const hostrt::RegisteredClass* r = hostrt::registeredClass("EntryFixtureQOB");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->legacyLayout, c.legacy);
    EXPECT_EQ(r->controlVersion, c.controlVersion);
    EXPECT_EQ(r->words[0], uint32_t(c.controlVersion));
    EXPECT_EQ(r->dataSize, 32u);
    EXPECT_EQ(r->methods.size(), 3u);
    EXPECT_EQ(fixtureClass.dataOffset, 24);
}

// 2013.03 already gets 12 while 2013.0 gets 11, and only the 2011.4 host gets the legacy layout.
INSTANTIATE_TEST_SUITE_P(Hosts, EntryPoint,
                         ::testing::Values(HostCase{2013.5, 12, false},
                                           HostCase{2013.03, 12, false},
                                           HostCase{2013.0, 11, false}, HostCase{2012.0, 10, false},
                                           HostCase{2011.4, 9, true}),
                         [](const ::testing::TestParamInfo<HostCase>& info) {
                             // Test names must be unique and two cases share version 12, so the
                             // host version is added: 2013.5 gives ControlVersion12From201350.
                             return "ControlVersion" + std::to_string(info.param.controlVersion) +
                                    "From" + std::to_string(int(info.param.hostVersion * 100));
                         });

TEST(EntryPointWithout, VersionEntryRegistersTheLegacyLayoutAsVersion9)
{
    hostrt::removeEntry("REALGetRBVersion");
    pluginMain(hostrt::resolver(), fixtureClass);
    EXPECT_EQ(rbversion, 0.0);
    EXPECT_EQ(CurrentREALControlVersion, 9);
    const hostrt::RegisteredClass* r = hostrt::registeredClass("EntryFixtureQOB");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->legacyLayout);
    EXPECT_EQ(fixtureClass.version, 9);
}

TEST(EntryPointWithout, RegisterPluginVersionStillRegisters)
{
    hostrt::removeEntry("RegisterPluginVersion");
    pluginMain(hostrt::resolver(), fixtureClass);
    EXPECT_EQ(hostrt::announcedControlVersion(), 0);
    EXPECT_EQ(hostrt::callCount("PluginRegisterClass"), 1);
}

TEST(EntryPointWithout, PluginRegisterClassReturnsQuietlyAfterConverting)
{
    hostrt::setHostVersion(2011.0);
    hostrt::removeEntry("PluginRegisterClass");
    pluginMain(hostrt::resolver(), fixtureClass);
    EXPECT_EQ(hostrt::registeredClass("EntryFixtureQOB"), nullptr);
    EXPECT_EQ(fixtureClass.version, 9);
    EXPECT_EQ(fixtureClass.dataSize, 32);
    EXPECT_EQ(fixtureTables.events[1].legacyCopy, &fixture::legacyWords(fixtureClass).events[1]);
}

}  // namespace

namespace {

// The host's entries of announcing and registering, recorded in the order they are called.
std::vector<std::string> hostCalls;
// Notes the call, then forwards it to the real entry so the host still acts on it.
void recordAnnouncement(int32_t controlVersion)
{
    hostCalls.push_back("RegisterPluginVersion " + std::to_string(controlVersion));
    reinterpret_cast<void (*)(int32_t)>(hostrt_resolve("RegisterPluginVersion"))(controlVersion);
}
void recordRegistration(REALclassDefinition* definition)
{
    hostCalls.push_back("PluginRegisterClass");
    reinterpret_cast<void (*)(REALclassDefinition*)>(hostrt_resolve("PluginRegisterClass"))(
        definition);
}
// Swaps just the two entries of interest; other names resolve as usual.
void* recordingResolver(const char* name)
{
    std::string entry(name);
    if (entry == "RegisterPluginVersion") return reinterpret_cast<void*>(&recordAnnouncement);
    if (entry == "PluginRegisterClass") return reinterpret_cast<void*>(&recordRegistration);
    return hostrt_resolve(name);
}

// A host that reads the definition by the announced version must have the announcement first.
TEST(EntryPointOrder, AnnouncesTheControlVersionBeforeRegistering)
{
    hostrt::setHostVersion(2013.5);
    pluginMain(&recordingResolver, fixtureClass);
    EXPECT_EQ(hostCalls,
              (std::vector<std::string>{"RegisterPluginVersion 12", "PluginRegisterClass"}));
}

}  // namespace

namespace {

// Every name the plugin asks the resolver for, in order.
std::vector<std::string> askedFor;
void* namesRecordingResolver(const char* name)
{
    askedFor.emplace_back(name);
    return hostrt_resolve(name);
}

// The announcement entry is found before the version is asked for, and a missing one is not
// asked for again when the time to announce comes.
TEST(EntryPointOrder, FindsTheAnnouncementEntryFirstAndAsksForItOnce)
{
    hostrt::removeEntry("RegisterPluginVersion");
    pluginMain(&namesRecordingResolver, fixtureClass);
    ASSERT_GE(askedFor.size(), 3u);
    EXPECT_EQ(askedFor[0], "RegisterPluginVersion");
    EXPECT_EQ(askedFor[1], "REALGetRBVersion");
    EXPECT_EQ(std::count(askedFor.begin(), askedFor.end(), "RegisterPluginVersion"), 1);
    EXPECT_EQ(hostrt::callCount("PluginRegisterClass"), 1);
}

}  // namespace
