// Loading a plugin's shared object: dlopen, "REALPluginMain" called with the resolver, its
// classes registered and callable; clear errors when the object or its entry is missing.
#include <hostrt/calls.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace hostrt;
using ::testing::HasSubstr;

// Follows a plugin through its whole start: the loader calls the entry, the entry announces 12 and
// registers ModuleQOB, and a shared call makes an object that then answers 42. made.owned keeps
// that object alive for the last call.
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
    // The count is taken after a first load, so it does not matter whether that load started the
    // plugin or found it already started.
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
    // This can hold only in a process where the fixture plugin has not been loaded, because that
    // plugin registers the same class name.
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
    // Comparing what both resolvers return for one name shows that the entry was given the host's
    // own services.
    EXPECT_EQ(seenResolver("PluginNewInstance"), resolver()("PluginNewInstance"));
    EXPECT_FALSE(startPlugin(nullptr));
}

namespace {
int32_t seven(void*)
{
    return 7;
}

sdk::LegacyMethod quietMethods[] = {
    {reinterpret_cast<void*>(&seven), nullptr, "seven as integer", sdk::kConsoleSafeFlag}};
// Has static storage, like its method table, so both outlive quietMain, which fills in the fields
// just before registering.
sdk::LegacyDefinition quietClass{};

void announcingMain(void* (*resolve)(const char*))
{
    reinterpret_cast<void (*)(int32_t)>(resolve("RegisterPluginVersion"))(12);
}

// Registers without announcing a version.
void quietMain(void* (*resolve)(const char*))
{
    quietClass.version = 9;
    quietClass.name = "QuietQOB";
    quietClass.methods = quietMethods;
    quietClass.methodCount = 1;
    reinterpret_cast<void (*)(void*)>(resolve("PluginRegisterClass"))(&quietClass);
}
}  // namespace

TEST(Loading, AnotherPluginsAnnouncementDoesNotChooseTheLayout)
{
    // The first entry announces 12 and registers nothing; the second registers a legacy record and
    // announces nothing. If the 12 carried over, quietClass would be taken for the current layout.
    ASSERT_TRUE(startPlugin(&announcingMain));
    ASSERT_TRUE(startPlugin(&quietMain));
    const RegisteredClass* c = registeredClass("QuietQOB");
    ASSERT_NE(c, nullptr) << ::testing::PrintToString(registrationErrors());
    EXPECT_TRUE(c->legacyLayout);
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(c->methods.size(), 1u);
    EXPECT_EQ(c->methods[0].declaration, "seven as integer");
}
