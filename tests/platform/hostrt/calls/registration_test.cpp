// Registration: the definition read in the layout of the announced control version, every
// declaration parsed, dataOffset written back, and faulty definitions refused with the text of
// what could not be read.
#include "fixture_class.h"

#include <hostrt/calls.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace hostrt;
using ::testing::HasSubstr;

namespace {

template <class F>
F entryNamed(const char* name)
{
    // A name the resolver has no entry for comes back null. F is not checked, so a wrong signature
    // compiles and fails only when called.
    return reinterpret_cast<F>(resolver()(name));
}

void announce(int32_t version)
{
    entryNamed<void (*)(int32_t)>("RegisterPluginVersion")(version);
}

void registerRecord(void* definition)
{
    entryNamed<void (*)(void*)>("PluginRegisterClass")(definition);
}

// A definition of one class with the given tables; everything else null or zero.
sdk::Definition definition(const char* name, sdk::Method* methods = nullptr,
                           int32_t methodCount = 0)
{
    sdk::Definition d{};
    d.version = 12;
    d.name = name;
    d.dataSize = 4;
    d.methods = methods;
    d.methodCount = methodCount;
    return d;
}

// Fills the function slot of rows that are only registered; no test calls through it, so its
// signature need not match the declarations.
void* someFunction = reinterpret_cast<void*>(&announce);

class RegistrationTest : public ::testing::Test
{
  protected:
    // The fixture ends with a legacy registration; the definitions here are current ones.
    void SetUp() override
    {
        fixture::registerAll();
        // registerAll() does its work once per process, so without this line version 9, or
        // whatever an earlier test announced, would still be in force.
        announce(12);
    }
};

}  // namespace

TEST_F(RegistrationTest, CurrentLayoutRowsAreReadInOrderWithFlagsSettersAndOffsets)
{
    const RegisteredClass* c = registeredClass("CallsQOB");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->legacyLayout);
    EXPECT_EQ(c->controlVersion, 12);
    EXPECT_EQ(c->words.size(), 29u);
    // The raw words of the record count from 0: the methods table sits at word 9 and its count at
    // word 10.
    EXPECT_EQ(c->words[9], reinterpret_cast<uintptr_t>(fixture::callsClass.methods));
    EXPECT_EQ(c->superclassName, "BaseQOB");
    EXPECT_EQ(c->dataSize, sizeof(fixture::Data));
    EXPECT_EQ(c->dataOffset, 24u);
    EXPECT_EQ(fixture::callsClass.dataOffset, 24u);  // written back into the plugin's record

    ASSERT_EQ(c->methods.size(), size_t(fixture::callsClass.methodCount));
    for (size_t i = 0; i < c->methods.size(); ++i) {
        EXPECT_EQ(c->methods[i].declaration, fixture::callsClass.methods[i].declaration);
        EXPECT_EQ(c->methods[i].function, fixture::callsClass.methods[i].function);
    }
    // Rows are found by their place in the fixture's callsMethods, so a row inserted before these
    // shifts the indexes used here.
    const MethodRow& objects = c->methods[6];
    EXPECT_EQ(objects.parsed.name, "objects");
    EXPECT_EQ(objects.flags, sdk::kWindowMethodFlag);
    ASSERT_EQ(objects.parsed.params.size(), 4u);
    EXPECT_EQ(objects.parsed.params[2].type, "window");
    const MethodRow& level = c->methods[14];
    EXPECT_EQ(level.parsed.resultType, "integer");
    EXPECT_NE(level.setter, nullptr);
    // Parameter 5 of defaults is h. Its default stays the text as written, &h10, and is not turned
    // into 16 at registration.
    EXPECT_EQ(c->methods[13].parsed.params[5].defaultText, "&h10");

    ASSERT_EQ(c->properties.size(), 5u);
    EXPECT_EQ(c->properties[2].name, "ratio");
    EXPECT_EQ(c->properties[2].type, "Double");
    EXPECT_EQ(c->properties[2].fieldOffset, 8);
    EXPECT_EQ(c->properties[2].getter, sdk::kFieldAccess);
    // For doubled this word is not an offset but the number handed to its functions, so it may lie
    // past the end of Data.
    EXPECT_EQ(c->properties[4].fieldOffset, 77);
    EXPECT_NE(c->properties[4].getter, sdk::kFieldAccess);

    ASSERT_EQ(c->constants.size(), 3u);
    EXPECT_EQ(c->constants[0].name, "kPlain");
    EXPECT_EQ(c->constants[0].value, "1");
    EXPECT_EQ(c->constants[1].name, "kSpaced");
    EXPECT_EQ(c->constants[1].value, "2");
    // Name and value are trimmed, while the declaration keeps its spaces.
    EXPECT_EQ(c->constants[1].declaration, "kSpaced = 2");
    EXPECT_EQ(c->constants[2].type, "Integer");
    EXPECT_EQ(c->constants[2].value, "3");

    ASSERT_EQ(c->sharedMethods.size(), 2u);
    EXPECT_EQ(c->sharedMethods[1].parsed.params[1].defaultText, "2");
}

TEST_F(RegistrationTest, LegacyLayoutReadsTheSameRowsAsTheCurrentOne)
{
    const RegisteredClass* current = registeredClass("CallsQOB");
    const RegisteredClass* legacy = registeredClass("LegacyQOB");
    ASSERT_NE(current, nullptr);
    ASSERT_NE(legacy, nullptr);
    EXPECT_TRUE(legacy->legacyLayout);
    EXPECT_EQ(legacy->controlVersion, 9);
    EXPECT_EQ(legacy->words.size(), 25u);
    EXPECT_EQ(legacy->words[0], 9u);
    EXPECT_EQ(legacy->superclassName, "BaseQOB");
    // Equal to the offset of CallsQOB; fixture::data() relies on that when it is given a LegacyQOB
    // object.
    EXPECT_EQ(fixture::legacyClass.dataOffset, 24u);

    auto sameMethods = [](const std::vector<MethodRow>& a, const std::vector<MethodRow>& b) {
        // A failed ASSERT leaves only this lambda, not the test, but it still keeps the loop from
        // indexing past the shorter list.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].declaration, b[i].declaration) << i;
            EXPECT_EQ(a[i].flags, b[i].flags) << i;
            EXPECT_EQ(a[i].function, b[i].function) << i;
            EXPECT_EQ(a[i].setter, b[i].setter) << i;
            EXPECT_TRUE(sameSignature(a[i].parsed, b[i].parsed)) << i;
        }
    };
    sameMethods(legacy->methods, current->methods);
    sameMethods(legacy->sharedMethods, current->sharedMethods);
    ASSERT_EQ(legacy->properties.size(), current->properties.size());
    for (size_t i = 0; i < current->properties.size(); ++i) {
        EXPECT_EQ(legacy->properties[i].name, current->properties[i].name);
        EXPECT_EQ(legacy->properties[i].type, current->properties[i].type);
        EXPECT_EQ(legacy->properties[i].getter, current->properties[i].getter);
        EXPECT_EQ(legacy->properties[i].fieldOffset, current->properties[i].fieldOffset);
    }
    ASSERT_EQ(legacy->constants.size(), current->constants.size());
    for (size_t i = 0; i < current->constants.size(); ++i)
        EXPECT_EQ(legacy->constants[i].declaration, current->constants[i].declaration);
}

TEST_F(RegistrationTest, TheAnnouncedVersionChoosesTheLayout)
{
    // Records of each version carry the class's name at word 1 in both layouts; a legacy
    // record read as a current one would find its methods table at the wrong place.
    static sdk::Method methods[] = {{someFunction, nullptr, "f as integer", 4, {}}};
    static sdk::LegacyMethod legacyMethods[] = {{someFunction, nullptr, "f as integer", 4}};
    // Kept by the host for the life of the process.
    static sdk::LegacyDefinition legacy{};
    static sdk::Definition current[3];
    struct Case
    {
        int32_t announced;
        const char* name;
        void* record;
    } cases[] = {{9, "Announced9", &legacy},
                 {10, "Announced10", &current[0]},
                 {11, "Announced11", &current[1]},
                 {12, "Announced12", &current[2]}};
    legacy.version = 9, legacy.name = "Announced9", legacy.dataSize = 4;
    legacy.methods = legacyMethods, legacy.methodCount = 1;
    for (int i = 0; i < 3; ++i) {
        // cases[0] is the legacy record, so current[i] pairs with cases[i + 1]: current[0] becomes
        // Announced10 with version 10. definition() sets the version to 12, so the case's own
        // version has to be written after it.
        current[i] = definition(cases[i + 1].name, methods, 1);
        current[i].version = cases[i + 1].announced;
    }
    for (const Case& k : cases) {
        announce(k.announced);
        registerRecord(k.record);
        const RegisteredClass* c = registeredClass(k.name);
        ASSERT_NE(c, nullptr) << k.name;
        // The boundary lies between 9, read as legacy, and 10, read as current.
        EXPECT_EQ(c->legacyLayout, k.announced < 10) << k.name;
        EXPECT_EQ(c->controlVersion, k.announced) << k.name;
        ASSERT_EQ(c->methods.size(), 1u) << k.name;
        EXPECT_EQ(c->methods[0].parsed.resultType, "integer") << k.name;
    }
    EXPECT_TRUE(registrationErrors().empty());
}

TEST(RegistrationWithoutAnnouncement, TheRecordsOwnVersionWordChoosesTheLayout)
{
    // Holds only while nothing in the process has announced a version, so this test stays off the
    // RegistrationTest fixture, and it needs a process of its own or a place before the tests that
    // announce.
    ASSERT_EQ(announcedControlVersion(), 0);
    static sdk::LegacyMethod methods[] = {{someFunction, nullptr, "g(x as double)", 4}};
    static sdk::LegacyDefinition d{};
    d.version = 9, d.name = "Unannounced", d.methods = methods, d.methodCount = 1;
    registerRecord(&d);
    const RegisteredClass* c = registeredClass("Unannounced");
    ASSERT_NE(c, nullptr);
    // With no announcement, the 9 in the record itself is what selects the legacy reading.
    EXPECT_TRUE(c->legacyLayout);
    EXPECT_EQ(c->methods.at(0).parsed.params.at(0).type, "double");
}

TEST_F(RegistrationTest, ANullTableReadsAsNoRowsWhateverItsCount)
{
    // The counts claim rows, 5 methods among them, but the table pointers are null; going by the
    // counts alone would read through null.
    static sdk::Definition d = definition("NullTables", nullptr, 5);
    d.propertyCount = 3, d.constantCount = 2, d.sharedMethodCount = 7;
    registerRecord(&d);
    const RegisteredClass* c = registeredClass("NullTables");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->methods.empty());
    EXPECT_TRUE(c->properties.empty());
    EXPECT_EQ(c->words[10], 5u);  // the count as read
}

namespace {

struct Faulty
{
    const char* what;
    sdk::Definition def;
    const char* reported;  // text the error must contain
};

sdk::Method badMethod[] = {{someFunction, nullptr, "broken(x as) as integer", 4, {}}};
// Row 0 parses; rows 1 and 2 do not, and both must be reported, so reading has to go on after the
// first error.
sdk::Method twoBad[] = {{someFunction, nullptr, "ok as integer", 4, {}},
                        {someFunction, nullptr, "first(", 4, {}},
                        {someFunction, nullptr, "second(a as integer) integer", 4, {}}};
sdk::Method noDeclaration[] = {{someFunction, nullptr, nullptr, 4, {}}};
sdk::Property badProperty[] = {
    {nullptr, "size", "two words", 6, sdk::kFieldAccess, sdk::kFieldAccess, 0, {}}};
// An equals sign with nothing after it and a missing equals sign are separate cases.
sdk::Constant noValue[] = {{"kEmpty=", {}}};
sdk::Constant noEquals[] = {{"kAlone", {}}};

std::vector<Faulty> faultyDefinitions()
{
    std::vector<Faulty> v;
    v.push_back({"bad method", definition("BadMethod", badMethod, 1), "broken(x as) as integer"});
    v.push_back({"bad shared", definition("BadShared"), "broken(x as) as integer"});
    v.back().def.sharedMethods = badMethod, v.back().def.sharedMethodCount = 1;
    v.push_back({"first of two", definition("TwoBad", twoBad, 3), "\"first(\""});
    // Registers the same faulty table again to look for the other error text. The name TwoBad is
    // still free because the first attempt was refused.
    v.push_back({"second of two", definition("TwoBad", twoBad, 3), "second(a as integer) integer"});
    v.push_back({"no declaration", definition("NoDecl", noDeclaration, 1), "has no declaration"});
    v.push_back({"bad property", definition("BadProperty"), "size as two words"});
    v.back().def.properties = badProperty, v.back().def.propertyCount = 1;
    v.push_back({"constant without value", definition("NoValue"), "kEmpty="});
    v.back().def.constants = noValue, v.back().def.constantCount = 1;
    v.push_back({"constant without =", definition("NoEquals"), "kAlone"});
    v.back().def.constants = noEquals, v.back().def.constantCount = 1;
    v.push_back(
        {"unknown superclass", definition("Orphan"), "\"NoSuchParentQOB\" is not registered"});
    v.back().def.superclassName = "NoSuchParentQOB";
    // Differs from CallsQOB only in case, so names must be matched without regard to case. The
    // clash exists because SetUp has run registerAll().
    v.push_back({"existing name", definition("callsqob"), "a class of that name exists"});
    v.push_back({"no name", definition(nullptr), "has no name"});
    return v;
}

}  // namespace

TEST_F(RegistrationTest, AFaultyDefinitionIsReportedWithItsTextAndNotRegistered)
{
    // The vector lives only until the loop ends, which suits definitions that are refused; one
    // that was accepted would leave the host with a dangling record.
    for (Faulty& f : faultyDefinitions()) {
        // Drops the errors of the case before, which could otherwise satisfy this one's check.
        clearRegistrationErrors();
        // Null for a new name, the existing class for callsqob. Comparing with it afterwards
        // covers both: nothing was added, and CallsQOB was not replaced.
        const ClassInfo* before = f.def.name ? findClass(f.def.name) : nullptr;
        ::testing::internal::CaptureStderr();
        registerRecord(&f.def);
        // Ends the capture before the first ASSERT, which could return and leave stderr
        // redirected.
        std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(registrationErrors().empty()) << f.what;
        std::string all;
        for (const std::string& e : registrationErrors())
            all += e + "\n";
        EXPECT_THAT(all, HasSubstr(f.reported)) << f.what;
        EXPECT_THAT(err, HasSubstr(f.reported)) << f.what;
        // The offset is written back only on success, so a refused record keeps its 0.
        EXPECT_EQ(f.def.dataOffset, 0u) << f.what;
        if (f.def.name) {
            EXPECT_EQ(findClass(f.def.name), before) << f.what;
        }
    }
}

TEST_F(RegistrationTest, TheVersionEntryAnswersTheHostVersionTheTestSets)
{
    auto version = entryNamed<double (*)()>("REALGetRBVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 2013.5);
    setHostVersion(2012.0);
    // The same function pointer now gives the new value, so the version is read at each call and
    // not fixed when the entry is resolved.
    EXPECT_EQ(version(), 2012.0);
    // This test puts back neither the version nor the entry, so a later test in the same process
    // should not count on them.
    removeEntry("REALGetRBVersion");
    EXPECT_EQ(resolver()("REALGetRBVersion"), nullptr);
}

TEST_F(RegistrationTest, SubclassesAreObjectsOfTheirSuperclasses)
{
    auto isa = entryNamed<bool (*)(void*, void*)>("RuntimeObjectIsa");
    auto classRef = entryNamed<void* (*)(const char*)>("pluginObjectType");
    Ref leaf = makeObject("LeafQOB");
    ASSERT_TRUE(leaf);
    // LeafQOB reaches BaseQOB through CallsQOB, two steps up, so the check has to follow the whole
    // chain; OtherQOB is not on it.
    EXPECT_TRUE(isa(leaf.get(), classRef("BaseQOB")));
    EXPECT_TRUE(isa(leaf.get(), classRef("CallsQOB")));
    EXPECT_FALSE(isa(leaf.get(), classRef("OtherQOB")));
    // The subclass's instance data is as large as its superclass's.
    EXPECT_EQ(fixture::data(leaf.get())->scale, 1.5f);
}
