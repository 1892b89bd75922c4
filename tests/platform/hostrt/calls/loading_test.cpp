// Loading a plugin's shared object: dlopen, "REALPluginMain" called with the resolver, its
// classes registered and callable; clear errors when the object or its entry is missing.
#include <hostrt/calls.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace hostrt;
using ::testing::HasSubstr;

TEST(Loading, APluginIsStartedWithTheResolverAndItsClassCanBeCalled)
{
    LoadResult loaded = loadPlugin(FIXTURE_PLUGIN);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_NE(loaded.handle, nullptr);
    EXPECT_EQ(announcedControlVersion(), 12);
    EXPECT_GE(resolutionCount("PluginRegisterClass"), 1);

    const RegisteredClass* c = registeredClass("ModuleQOB");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->legacyLayout);
    CallResult made = callShared("ModuleQOB", "make");
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_EQ(call(made.owned, "answer").value.integer(), 42);
}

TEST(Loading, APluginIsStartedOncePerProcess)
{
    ASSERT_TRUE(loadPlugin(FIXTURE_PLUGIN));
    long registrations = callCount("PluginRegisterClass");
    LoadResult again = loadPlugin(FIXTURE_PLUGIN);
    EXPECT_TRUE(again) << again.error;
    EXPECT_EQ(callCount("PluginRegisterClass"), registrations);
    EXPECT_TRUE(registrationErrors().empty());
}

TEST(Loading, AMissingFileIsReportedWithTheLoadersText)
{
    LoadResult r = loadPlugin("/nonexistent/plugin.so");
    EXPECT_FALSE(r);
    EXPECT_THAT(r.error, HasSubstr("/nonexistent/plugin.so"));
    EXPECT_THAT(r.error, HasSubstr("No such file"));
}

TEST(Loading, ASharedObjectWithoutTheEntryPointIsReported)
{
    LoadResult r = loadPlugin(NO_ENTRY_PLUGIN);
    EXPECT_FALSE(r);
    EXPECT_THAT(r.error, HasSubstr("has no REALPluginMain"));
    EXPECT_THAT(r.error, HasSubstr("undefined symbol"));
    EXPECT_EQ(registeredClass("ModuleQOB"), nullptr);
}

namespace {
void* (*seenResolver)(const char*) = nullptr;

void linkedMain(void* (*resolve)(const char*))
{
    seenResolver = resolve;
}
}  // namespace

TEST(Loading, ALinkedPluginEntryIsCalledWithTheHostResolver)
{
    LoadResult r = startPlugin(&linkedMain);
    ASSERT_TRUE(r) << r.error;
    ASSERT_NE(seenResolver, nullptr);
    EXPECT_EQ(seenResolver("PluginNewInstance"), resolver()("PluginNewInstance"));
    EXPECT_FALSE(startPlugin(nullptr));
}
