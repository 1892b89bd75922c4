// Registration of class definitions: the control version chosen for each host version, the
// raise of the data size, the current layout left as it is, the conversion to the legacy layout
// table by table, and what happens when memory for the legacy tables runs out.
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/entries.h"
#include "host/memory.h"
#include "host/registration.h"
#include "host/wrappers.h"

namespace {

// Speaks to the host as REALPluginMain would once it has chosen `controlVersion`.
void startHost(int32_t controlVersion)
{
    // registerPluginClass takes no version argument and goes by CurrentREALControlVersion, so the
    // tests that register call this first, and call it again to change layouts.
    gResolver = hostrt::resolver();
    CurrentREALControlVersion = controlVersion;
    RegisterPluginVersion(controlVersion);
}

TEST(ControlVersion, FollowsTheHostVersionThresholds)
{
    // NaN compares false with every threshold, so it must end at the lowest version, 9, just as
    // 0.0 does.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // std::nextafter(x, 0.0) is the largest double below x, so each pair pins a threshold as
    // inclusive: 2013.03 itself gives 12 and its lower neighbour already gives 11.
    struct Case
    {
        double hostVersion;
        int32_t controlVersion;
    } cases[] = {
        {2019.0, 12},
        {2013.03, 12},
        {std::nextafter(2013.03, 0.0), 11},
        {2013.0, 11},
        {std::nextafter(2013.0, 0.0), 10},
        {2012.0, 10},
        {std::nextafter(2012.0, 0.0), 9},
        {0.0, 9},
        {nan, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controlVersionFor(c.hostVersion), c.controlVersion) << c.hostVersion;
}

TEST(Registration, RaisesDataSizeToAMultipleOf16)
{
    // Without the entry nothing reaches the host, which would otherwise keep definitions that live
    // for a single turn of the loop.
    hostrt::removeEntry("PluginRegisterClass");
    struct Case
    {
        // Sizes go up to the next multiple of 16 and multiples stay: 17 becomes 32, 1 becomes 16,
        // while 0, 16 and 32 are left alone.
        int32_t dataSize, raised;
    } cases[] = {{16, 16}, {17, 32}, {0, 0}, {1, 16}, {32, 32}};
    for (const Case& c : cases) {
        fixture::FixtureClass tables;
        REALclassDefinition d = tables.definition("SizeQOB", c.dataSize);
        startHost(12);
        registerPluginClass(d);
        EXPECT_EQ(d.dataSize, c.raised) << c.dataSize;
    }
}

TEST(Registration, CurrentLayoutIsRegisteredAsItStandsWithItsVersion)
{
    static const char* const names[] = {"CurrentQOB10", "CurrentQOB11", "CurrentQOB12"};
    // One set of tables serves all three versions, which works only because the current layout
    // never writes into them; the last check of each turn proves it.
    static fixture::FixtureClass tables;
    static REALclassDefinition kept[3];  // the host keeps what it registers
    for (int32_t version : {10, 11, 12}) {
        const char* name = names[version - 10];
        REALclassDefinition& d = kept[version - 10];
        // 16 is already a multiple of 16, so raising the data size cannot show up as a difference
        // from `before`.
        d = tables.definition(name, 16);
        REALclassDefinition before = d;
        fixture::FixtureClass untouched;

        startHost(version);
        registerPluginClass(d);

        const hostrt::RegisteredClass* r = hostrt::registeredClass(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_FALSE(r->legacyLayout);
        EXPECT_EQ(r->words.size(), 29u);
        EXPECT_EQ(d.version, version);
        EXPECT_EQ(d.dataOffset, 24);
        // The two words that may change are patched into the snapshot, so the comparison demands
        // that all the others, words 13 to 15 and 25 to 28 among them, are as they were.
        before.version = version;
        before.dataOffset = 24;
        EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0) << "only the version and offset change";
        EXPECT_EQ(std::memcmp(&tables, &untouched, sizeof tables), 0)
            << "the tables stay as they are";
    }
}

// Each legacy record holds the leading words of its source record.
template <class Legacy, class Current>
void expectLeadingWords(const Legacy* legacy, const Current* source, int32_t count)
{
    // The loop reads through this pointer. The ASSERT leaves only the helper, and the test goes on
    // to its next table.
    ASSERT_NE(legacy, nullptr);
    // Each array is indexed with its own record size, but only sizeof(Legacy) bytes are compared,
    // so the words that the legacy record lacks are ignored.
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(std::memcmp(&legacy[i], &source[i], sizeof(Legacy)), 0) << "record " << i;
}

TEST(Registration, LegacyLayoutConvertsEveryTableInPlace)
{
    // Static, because the host keeps the registered definition and its tables after the test has
    // ended.
    static fixture::FixtureClass tables;
    static REALclassDefinition d = tables.definition("LegacyQOB", 17);
    // A second set built from the same initialisers, so it holds the same pointers. It stands for
    // the tables before the conversion, which writes into the word-11 records of `tables`.
    const fixture::FixtureClass original;
    const REALclassDefinition before = d;

    startHost(9);
    registerPluginClass(d);

    // The first 25 words of `d` now hold a legacy record; copying them out lets the checks use the
    // legacy field types. The data size of 17 given above appears here as 32.
    const REALclassDefinitionLegacy l = fixture::legacyWords(d);
    EXPECT_EQ(l.version, 9);
    EXPECT_EQ(l.name, before.name);
    EXPECT_EQ(l.superName, nullptr);
    EXPECT_EQ(l.dataSize, 32);
    EXPECT_EQ(l.dataOffset, 24) << "written by the host";
    EXPECT_EQ(l.constructor, before.constructor);
    EXPECT_EQ(l.destructor, before.destructor);

    EXPECT_EQ(l.propertyCount, 3);
    expectLeadingWords(l.properties, original.properties, 3);
    EXPECT_EQ(l.methodCount, 3);
    expectLeadingWords(l.methods, original.methods, 3);
    EXPECT_EQ(l.constantCount, 2);
    expectLeadingWords(l.constants, original.constants, 2);
    EXPECT_EQ(l.sharedPropertyCount, 1);
    expectLeadingWords(l.sharedProperties, original.sharedProperties, 1);
    EXPECT_EQ(l.sharedMethodCount, 2);
    expectLeadingWords(l.sharedMethods, original.sharedMethods, 2);

    // Word 11: 8-byte copies, and each source record points at its copy.
    EXPECT_EQ(l.eventCount, 2);
    expectLeadingWords(l.events, original.events, 2);
    // Each record must point at its own slot: record 1 at the second copy, not at the start of the
    // table.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tables.events[i].legacyCopy, &l.events[i]);

    EXPECT_EQ(l.eventInstances, before.eventInstances);
    EXPECT_EQ(l.eventInstanceCount, before.eventInstanceCount);
    EXPECT_EQ(l.interfaces, before.interfaces);
    // The fixture fills this pointer and sets its count to 5, so null and 0 here show that the
    // conversion cleared them.
    EXPECT_EQ(l.bindDescriptions, nullptr);
    EXPECT_EQ(l.bindDescriptionCount, 0);
    EXPECT_EQ(l.classFlags, 4u);
    // These four words lie beyond the 25 of the legacy record and must survive the write over the
    // front of the definition. They are read from `d` because `l` does not reach them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.extension[i], before.extension[i]) << "word " << 25 + i;

    // The conversion writes into no other source table.
    EXPECT_EQ(std::memcmp(tables.properties, original.properties, sizeof tables.properties), 0);
    EXPECT_EQ(std::memcmp(tables.methods, original.methods, sizeof tables.methods), 0);
    EXPECT_EQ(std::memcmp(tables.constants, original.constants, sizeof tables.constants), 0);

    const hostrt::RegisteredClass* r = hostrt::registeredClass("LegacyQOB");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->legacyLayout);
    EXPECT_EQ(r->words.size(), 25u);
}

TEST(Registration, LegacyLayoutCopiesWord2)
{
    static fixture::FixtureClass tables;
    static REALclassDefinition d = tables.definition("LegacyChildQOB");
    // The fixture leaves word 2 null, so only a name set here can show that the word is carried
    // over.
    static const char superName[] = "RuntimeException";
    d.superName = superName;
    startHost(9);
    registerPluginClass(d);
    EXPECT_EQ(fixture::legacyWords(d).superName, superName);
    const hostrt::RegisteredClass* r = hostrt::registeredClass("LegacyChildQOB");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->superclassName, "RuntimeException");
}

TEST(Registration, HostReadsTheSameDeclarationsFromEitherLayout)
{
    // Two sets of tables, so that what the legacy conversion writes cannot touch the definition
    // registered in the current layout.
    static fixture::FixtureClass currentTables, legacyTables;
    static REALclassDefinition current = currentTables.definition("EitherCurrentQOB");
    static REALclassDefinition legacy = legacyTables.definition("EitherLegacyQOB");
    startHost(12);
    registerPluginClass(current);
    // The second start switches the control version from 12 to 9 between the two registrations, so
    // one host holds both classes.
    startHost(9);
    registerPluginClass(legacy);

    EXPECT_TRUE(hostrt::registrationErrors().empty());
    const hostrt::RegisteredClass* a = hostrt::registeredClass("EitherCurrentQOB");
    const hostrt::RegisteredClass* b = hostrt::registeredClass("EitherLegacyQOB");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(a->legacyLayout);
    EXPECT_TRUE(b->legacyLayout);

    // Rows become text, so that a mismatch prints as readable declarations, such as "Level() as
    // Integer flags 4 with setter".
    auto methods = [](const std::vector<hostrt::MethodRow>& rows) {
        std::vector<std::string> out;
        for (const auto& m : rows)
            out.push_back(m.declaration + " flags " + std::to_string(m.flags) +
                          (m.setter ? " with setter" : ""));
        return out;
    };
    auto properties = [](const std::vector<hostrt::PropertyRow>& rows) {
        std::vector<std::string> out;
        for (const auto& p : rows)
            out.push_back(p.name + " as " + p.type + " at " + std::to_string(p.fieldOffset));
        return out;
    };
    // Flags are printed in decimal: the fixture's 0x100000 on Show appears as 1048576.
    const std::vector<std::string> expectedMethods = {"Clear() flags 4",
                                                      "Level() as Integer flags 4 with setter",
                                                      "Show(w as window) flags 1048576"};
    EXPECT_EQ(methods(a->methods), expectedMethods);
    EXPECT_EQ(methods(b->methods), expectedMethods);
    EXPECT_EQ(methods(a->sharedMethods), methods(b->sharedMethods));
    // The line above only compares the two layouts with each other; the count rules out two empty
    // lists passing as equal.
    EXPECT_EQ(methods(b->sharedMethods).size(), 2u);
    const std::vector<std::string> expectedProperties = {
        "Width as Integer at 0", "Height as Integer at 4", "Ratio as Double at 8"};
    EXPECT_EQ(properties(a->properties), expectedProperties);
    EXPECT_EQ(properties(b->properties), expectedProperties);
    EXPECT_EQ(properties(a->sharedProperties), properties(b->sharedProperties));
    ASSERT_EQ(b->constants.size(), 2u);
    EXPECT_EQ(b->constants[1].declaration, "kFixtureTwo=2");
    EXPECT_EQ(a->constants[1].declaration, "kFixtureTwo=2");
}

TEST(Registration, NullTableWithACountGivesANullLegacyTableAndKeepsTheCount)
{
    hostrt::removeEntry("PluginRegisterClass");  // the host could not read such a table
    fixture::FixtureClass tables;
    REALclassDefinition d = tables.definition("NullTablesQOB");
    d.properties = nullptr;
    d.methods = nullptr;
    d.events = nullptr;
    // The table pointer stays set here, so this covers the other way to a null result: records
    // present but a count of zero.
    d.constantCount = 0;  // a table with no records is not converted either
    startHost(9);
    registerPluginClass(d);

    const REALclassDefinitionLegacy l = fixture::legacyWords(d);
    EXPECT_EQ(l.properties, nullptr);
    EXPECT_EQ(l.propertyCount, 3);
    EXPECT_EQ(l.methods, nullptr);
    EXPECT_EQ(l.methodCount, 3);
    EXPECT_EQ(l.events, nullptr);
    EXPECT_EQ(l.eventCount, 2);
    EXPECT_EQ(l.constants, nullptr);
    EXPECT_EQ(l.constantCount, 0);
    // A null table does not stop the conversion; the tables after it are still made.
    EXPECT_NE(l.sharedMethods, nullptr);
    EXPECT_EQ(hostrt::callCount("PluginRegisterClass"), 0);
    // Nothing else owns the legacy tables. Three sources were null and the constants had no
    // records, so the shared methods and shared properties are the only blocks to free.
    std::free(l.sharedMethods);
    std::free(l.sharedProperties);
}

TEST(Registration, WithoutPluginRegisterClassTheLegacyRecordIsStillWritten)
{
    hostrt::removeEntry("PluginRegisterClass");
    static fixture::FixtureClass tables;
    static REALclassDefinition d = tables.definition("UnregisteredQOB");
    startHost(9);
    registerPluginClass(d);
    EXPECT_EQ(d.version, 9);
    // The definition's record is replaced even though no registration can follow, so `methods` now
    // points at the converted table. The cast is for the comparison alone, since the field still
    // has the type of the current layout.
    EXPECT_NE(reinterpret_cast<const void*>(d.methods), tables.methods);
    EXPECT_EQ(hostrt::registeredClass("UnregisteredQOB"), nullptr);
}

TEST(FixProperties, CopiesWordsZeroToNineAndLeavesTheSourceAlone)
{
    fixture::FixtureClass tables;
    tables.properties[1].reserved[0] = 0xAAAAAAAA;  // word 7: copied
    tables.properties[1].reserved[3] = 0xBBBBBBBB;  // word 10: dropped
    // Taken after both marks are set, so the later comparison covers them too.
    const fixture::FixtureClass before = tables;
    REALpropertyLegacy* legacy = FixProperties(tables.properties, 3);
    expectLeadingWords(legacy, tables.properties, 3);
    EXPECT_EQ(legacy[1].reserved[0], 0xAAAAAAAAu);
    EXPECT_EQ(std::memcmp(&tables, &before, sizeof tables), 0);
    // The caller owns the block. It comes from pluginCalloc, which is std::calloc here, so
    // std::free is its match.
    std::free(legacy);

    // A null source, a zero count and a negative count all give null instead of an empty block.
    EXPECT_EQ(FixProperties(nullptr, 3), nullptr);
    EXPECT_EQ(FixProperties(tables.properties, 0), nullptr);
    EXPECT_EQ(FixProperties(tables.properties, -1), nullptr);
}

// Allocation `failAt` (1: the temporary record, then each table in turn) finds no memory.
int allocations = 0;
// Counted from 1, because the counter is raised before it is compared; 0 lets every allocation
// through.
int failAt = 0;
void* failingAllocate(size_t count, size_t size)
{
    return ++allocations == failAt ? nullptr : std::calloc(count, size);
}

TEST(Registration, OutOfMemoryLeavesTheDefinitionAsItWasAndRegistersNothing)
{
    // The entry stays available in this test, so the zero call count at the end means that the
    // plugin chose not to register.
    startHost(9);
    pluginCalloc = failingAllocate;
    // The temporary record and six tables: properties, methods, word 11, constants, shared
    // methods, shared properties.
    for (failAt = 1; failAt <= 7; ++failAt) {
        SCOPED_TRACE(failAt);
        allocations = 0;
        // Indexed by `failAt`, from 1 to 7, so slot 0 is spare and no round sees tables that an
        // earlier one has used.
        static fixture::FixtureClass tables[8];
        fixture::FixtureClass original;
        // 32 needs no raising, so the definition can be compared byte for byte.
        REALclassDefinition d = tables[failAt].definition("NoMemoryQOB", 32);
        const REALclassDefinition before = d;

        registerPluginClass(d);

        // Without the temporary record the conversion stops at once. When a table fails, the
        // others are still tried: with `failAt` 3 the methods find no memory, yet the count
        // reaches 7.
        EXPECT_EQ(allocations, failAt == 1 ? 1 : 7);
        EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
        // Covers the pointers from word-11 records to their copies. With `failAt` 5 those copies,
        // the fourth allocation, had already succeeded, and still no source record may be left
        // pointing at one.
        EXPECT_EQ(std::memcmp(&tables[failAt], &original, sizeof original), 0);
    }
    // pluginCalloc is global, so the real allocator has to be back before another test converts a
    // definition.
    pluginCalloc = std::calloc;
    EXPECT_EQ(hostrt::callCount("PluginRegisterClass"), 0);
    EXPECT_EQ(hostrt::registeredClass("NoMemoryQOB"), nullptr);
}

// Every block the legacy conversion allocates, in order, and those it frees; the temporary
// record's words as they stood when it was freed.
std::vector<void*> allocatedBlocks, freedBlocks;
REALclassDefinitionLegacy recordWhenFreed;
void* watchedCalloc(size_t count, size_t size)
{
    void* block = std::calloc(count, size);
    allocatedBlocks.push_back(block);
    return block;
}
void watchedFree(void* block)
{
    // Freeing null does nothing, so it is not counted among the freed blocks.
    if (!block) return;
    // The temporary record is the first block allocated. Its words must be copied before
    // std::free, after which they may no longer be read.
    if (!allocatedBlocks.empty() && block == allocatedBlocks.front())
        std::memcpy(&recordWhenFreed, block, sizeof recordWhenFreed);
    freedBlocks.push_back(block);
    std::free(block);
}

TEST(Registration, TheTemporaryRecordIsFreedAndTheLegacyTablesAreKept)
{
    static fixture::FixtureClass tables[2];
    static REALclassDefinition d[2];
    // First before the plugin has found "PluginRegisterClass", then with it.
    for (bool registers : {false, true}) {
        SCOPED_TRACE(registers ? "registered" : "without PluginRegisterClass");
        if (!registers) hostrt::removeEntry("PluginRegisterClass");
        REALclassDefinition& definition = d[registers];
        definition = tables[registers].definition(registers ? "FreedQOB" : "UnregisteredFreedQOB");
        allocatedBlocks.clear();
        freedBlocks.clear();
        // Started before the watchers go in, so that the lists hold only what registerPluginClass
        // allocates and frees.
        startHost(9);
        pluginCalloc = watchedCalloc;
        pluginFree = watchedFree;
        registerPluginClass(definition);
        pluginCalloc = std::calloc;
        pluginFree = std::free;
        hostrt::restoreEntry("PluginRegisterClass");

        EXPECT_EQ(hostrt::registeredClass(definition.name) != nullptr, registers);
        // The record first, then the tables: properties, methods, word 11, constants, shared
        // methods, shared properties. Only the record is freed, and the definition holds its
        // words.
        ASSERT_EQ(allocatedBlocks.size(), 7u);
        EXPECT_EQ(freedBlocks, std::vector<void*>{allocatedBlocks[0]});
        const REALclassDefinitionLegacy l = fixture::legacyWords(definition);
        const std::vector<void*> kept = {l.properties, l.methods,       l.events,
                                         l.constants,  l.sharedMethods, l.sharedProperties};
        // The order matters: shared methods are allocated before shared properties, and `kept`
        // lists them the same way.
        EXPECT_EQ(std::vector<void*>(allocatedBlocks.begin() + 1, allocatedBlocks.end()), kept);
        // The host puts its offset into the definition, not into the temporary record, which is
        // why the snapshot lacks it. Without registration neither side has it and they must match
        // as they are.
        if (registers) recordWhenFreed.dataOffset = 24;  // the host writes it after the copy
        EXPECT_EQ(std::memcmp(&l, &recordWhenFreed, sizeof l), 0);
    }
}

}  // namespace
