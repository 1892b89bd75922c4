// The resolver: which entries it answers, removing and restoring them, the host version, and the
// counts of resolutions and calls.
#include "host_test.h"

#include <string>

using namespace hosttest;

namespace {

// The names AnswersEveryEntryThePluginUses insists on, passed to the resolver exactly as spelled
// here. The prefixes and capitals are irregular, as in "memoryBlockGetPtr" or "pluginObjectType",
// and must not be evened out. An entry added here must be answered by the host or that test fails.
const char* const kEntries[] = {
    "RegisterPluginVersion",
    "REALGetRBVersion",
    "PluginRegisterClass",
    "PluginNewInstance",
    "REALLockObject",
    "REALUnlockObject",
    "REALLockString",
    "REALUnlockString",
    "pluginObjectType",
    "RuntimeObjectIsa",
    "RuntimeRaiseException",
    "REALLoadGlobalMethod",
    "REALLoadObjectMethod",
    "REALGetPropValueInt",
    "REALGetPropValueInt64",
    "REALGetPropValueSingle",
    "REALGetPropValueDouble",
    "REALGetPropValueString",
    "REALGetPropValueObject",
    "REALSetPropValueInt",
    "REALSetPropValueString",
    "REALBuildString",
    "REALGetStringEncoding",
    "REALSetStringEncoding",
    "REALGetStringCFString",
    "REALCopyStringCFString",
    "PluginGetStringData",
    "PluginDisposeStringData",
    "StringGetCString",
    "RuntimeUBound",
    "RuntimeArrayDirectGetGetProc",
    "VariantToString",
    "VariantToSingle",
    "VariantToDouble",
    "VariantToInt64",
    "VariantToInt32",
    "memoryBlockGetPtr",
    "memoryBlockGetSize",
    "REALFSRefFromFolderItem",
    "REALFSSpecFromFolderItem",
};

TEST_F(HostTest, AnswersEveryEntryThePluginUses)
{
    for (const char* name : kEntries)
        EXPECT_NE(hostrt_resolve(name), nullptr) << name;
    EXPECT_EQ(hostrt_resolve("NoSuchEntry"), nullptr);
    EXPECT_EQ(hostrt_resolve(nullptr), nullptr);
}

TEST_F(HostTest, RemovedEntryIsNotAnsweredUntilRestored)
{
    // Kept to show that restoring gives back the same function; a pointer a plugin resolved
    // earlier then still equals a newly resolved one.
    void* before = hostrt_resolve("REALLockObject");
    hostrt::removeEntry("REALLockObject");
    EXPECT_FALSE(hostrt::hasEntry("REALLockObject"));
    EXPECT_EQ(hostrt_resolve("REALLockObject"), nullptr);
    EXPECT_NE(hostrt_resolve("REALUnlockObject"), nullptr);  // only the one named
    hostrt::restoreEntry("REALLockObject");
    EXPECT_EQ(hostrt_resolve("REALLockObject"), before);
}

TEST_F(HostTest, VersionEntryAnswersTheVersionSetAndCanBeRemoved)
{
    hostrt::setHostVersion(2012.5);
    // Resolved and called only after the version is set, and before the removal, as the resolver
    // answers null from then on.
    auto version = entry<double (*)()>("REALGetRBVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 2012.5);
    hostrt::removeEntry("REALGetRBVersion");
    EXPECT_EQ(hostrt_resolve("REALGetRBVersion"), nullptr);
}

TEST_F(HostTest, CountsResolutionsAnsweredOrNotAndCallsPerEntry)
{
    // Starts from zero, so that lookups and calls made before this point don't enter the exact
    // numbers below.
    hostrt::resetEntryCounts();
    auto build = entry<String* (*)(const char*, int32_t)>("REALBuildString");
    auto unlockString = entry<void (*)(String*)>("REALUnlockString");
    // Removed and then asked for once: the attempt counts as a resolution though the answer is
    // null, and the call count stays at 0. "Missing", which the host never had, is counted the
    // same way.
    hostrt::removeEntry("REALLockString");
    hostrt_resolve("REALLockString");
    hostrt_resolve("Missing");
    // Calls go through the pointers fetched above, so three rounds add three calls to each entry
    // but no resolution. Each string is unlocked at once, as the build hands its reference to the
    // caller.
    for (int i = 0; i < 3; ++i)
        unlockString(build("ab", 2));

    EXPECT_EQ(hostrt::resolutionCount("REALBuildString"), 1);
    EXPECT_EQ(hostrt::resolutionCount("REALLockString"), 1);
    EXPECT_EQ(hostrt::resolutionCount("Missing"), 1);
    EXPECT_EQ(hostrt::callCount("REALBuildString"), 3);
    EXPECT_EQ(hostrt::callCount("REALUnlockString"), 3);
    EXPECT_EQ(hostrt::callCount("REALLockString"), 0);
    hostrt::resetEntryCounts();
    EXPECT_EQ(hostrt::callCount("REALBuildString"), 0);
    EXPECT_EQ(hostrt::resolutionCount("REALBuildString"), 0);
}

TEST(Declaration, ParsesNameParametersDefaultsAndResult)
{
    // The two literals join into a single declaration with four parameters, the last two with
    // defaults.
    auto d = hostrt::parseDeclaration(
        "boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = 0, "
        "DicAttributes as dictionary = nil) as NSRectQOB");
    // The result tests false on failure and then carries the reason in error. The assertion must
    // stop the test here, because the lines below read through the result.
    ASSERT_TRUE(d) << d.error;
    EXPECT_EQ(d->name, "boundingRectWithSize");
    ASSERT_EQ(d->params.size(), 4u);
    EXPECT_EQ(d->params[1].name, "size");
    EXPECT_EQ(d->params[1].type, "NSSizeQOB");
    EXPECT_FALSE(d->params[1].hasDefault);
    EXPECT_TRUE(d->params[2].hasDefault);
    // Defaults are kept as the text written, here "0" and "nil", and are not turned into values.
    EXPECT_EQ(d->params[2].defaultText, "0");
    EXPECT_EQ(d->params[3].defaultText, "nil");
    EXPECT_EQ(d->resultType, "NSRectQOB");
}

// The table covers the optional parts: no parentheses at all, a result without parentheses, spaces
// inside them, a default, and modifiers. An empty result stands for a declaration that names no
// type.
TEST(Declaration, AcceptsTheHostsSpellings)
{
    struct Case
    {
        const char* text;
        const char* name;
        size_t params;
        const char* result;
    } cases[] = {
        {"flushGraphics", "flushGraphics", 0, ""},
        {"isFlipped as boolean", "isFlipped", 0, "boolean"},
        {"LenB( s as string ) as integer", "LenB", 1, "integer"},
        {"VarType(value As Variant) As Int32", "VarType", 1, "Int32"},
        {"SetColorBW(white as double, alpha as double = 1.0)", "SetColorBW", 2, ""},
        {"Sum(ByRef values() as integer, Assigns v as double) as double", "Sum", 2, "double"},
        {"TrueItem(Index as integer) as Folderitem", "TrueItem", 1, "Folderitem"},
    };
    // Each message carries the declaration, since all cases share the same assertions and a
    // failure would not otherwise say which one it was.
    for (const Case& c : cases) {
        auto d = hostrt::parseDeclaration(c.text);
        ASSERT_TRUE(d) << c.text << ": " << d.error;
        EXPECT_EQ(d->name, c.name) << c.text;
        EXPECT_EQ(d->params.size(), c.params) << c.text;
        EXPECT_EQ(d->resultType, c.result) << c.text;
    }
    auto arr =
        hostrt::parseDeclaration("Sum(ByRef values() as integer, Assigns v as double) as double");
    // The modifier is split off from the name, and the brackets of an array move from the name to
    // the type: "values() as integer" becomes the name "values" with the type "integer()".
    EXPECT_EQ(arr->params[0].modifier, "ByRef");
    EXPECT_EQ(arr->params[0].name, "values");
    EXPECT_EQ(arr->params[0].type, "integer()");
    EXPECT_EQ(arr->params[1].modifier, "Assigns");
}

TEST(Declaration, ReportsWhatItCannotParseWithTheText)
{
    // One mistake each, in order: empty text, no closing parenthesis, no "as", a comma with
    // nothing after it, an equals sign without a default, words after the list other than "as", a
    // name that starts with a digit, and a type in two words.
    const char* bad[] = {
        "",
        "draw(x as double",
        "draw(x double)",
        "draw(x as double,)",
        "draw(x as double = )",
        "draw(x as double) returns integer",
        "2draw(x as double)",
        "draw(x as dou ble)",
    };
    for (const char* text : bad) {
        auto d = hostrt::parseDeclaration(text);
        EXPECT_FALSE(d) << text;
        // The error must quote the whole declaration as it was given. For the empty text this
        // looks for a pair of quotes with nothing between them.
        EXPECT_NE(d.error.find(std::string("\"") + text + "\""), std::string::npos) << d.error;
    }
}

TEST(Declaration, SignaturesCompareByNameAndTypesIgnoringCaseNamesAndDefaults)
{
    // The first two differ in case, spacing and the parameter's name and still match. The third
    // has the names and parameter type of the first but another result type, which is enough to
    // tell them apart.
    auto a = hostrt::parseDeclaration("Value(key As Variant) As Variant");
    auto b = hostrt::parseDeclaration("value( k as variant )as VARIANT");
    auto c = hostrt::parseDeclaration("Value(key As Variant) As Integer");
    auto d = hostrt::parseDeclaration("VarType(value As Variant) As Integer");
    auto e = hostrt::parseDeclaration("VarType(value As Variant) As Int32");
    EXPECT_TRUE(hostrt::sameSignature(*a, *b));
    EXPECT_FALSE(hostrt::sameSignature(*a, *c));
    EXPECT_TRUE(hostrt::sameSignature(*d, *e)) << "Int32 is the host's Integer";
}

}  // namespace
