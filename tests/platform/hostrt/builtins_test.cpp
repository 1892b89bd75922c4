// Memory blocks, folder items and their three ways, dates and windows.
#include "host_test.h"

#include <CoreServices/CoreServices.h>
#include <objc/runtime.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace hosttest;

namespace {

// Each option changes one answer and leaves the other alone, so a caller has to check the pointer
// and the size separately.
TEST_F(HostTest, MemoryBlockAnswersItsBytesAndSizeOrTheFailuresSet)
{
    auto ptr = entry<void* (*)(Object*)>("memoryBlockGetPtr");
    auto size = entry<int32_t (*)(Object*)>("memoryBlockGetSize");
    Ref block = hostrt::makeMemoryBlock(std::string("0123456789ABCDEF"));
    ASSERT_NE(ptr(block.object()), nullptr);
    EXPECT_EQ(std::memcmp(ptr(block.object()), "0123456789ABCDEF", 16), 0);
    EXPECT_EQ(size(block.object()), 16);

    // The pointer is withheld but the two bytes of "ab" are still reported as the size.
    Ref noPtr = hostrt::makeMemoryBlock("ab", {.nullPointer = true});
    EXPECT_EQ(ptr(noPtr.object()), nullptr);
    EXPECT_EQ(size(noPtr.object()), 2);
    // The reported size is handed through unchecked, even negative, whatever the block really
    // holds.
    Ref negative = hostrt::makeMemoryBlock("ab", {.reportedSize = -5});
    EXPECT_EQ(size(negative.object()), -5);
    Ref empty = hostrt::makeMemoryBlock("");
    EXPECT_EQ(size(empty.object()), 0);
    // An object of another class answers null and 0 instead of raising an error, so a size of 0
    // alone does not tell an empty block from a wrong object.
    Ref notABlock = hostrt::makeVariantInt32(1);
    EXPECT_EQ(ptr(notABlock.object()), nullptr);
    EXPECT_EQ(size(notABlock.object()), 0);
}

// Gives each test a real folder with three files, since FSRef and FSSpec can only be checked
// against items that exist on disk. The process id in the folder name keeps test processes running
// side by side apart; tests within one process reuse the same path, which is why TearDown has to
// empty it.
class FolderItemTest : public HostTest
{
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        dir =
            std::filesystem::temp_directory_path() / ("hostrt_items_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before a test looks at them. They are made out of alphabetical order on purpose
        // of the listing test: by creation, item 2 would be the accented name, not b.txt.
        std::ofstream(dir / "b.txt") << "b";
        std::ofstream(dir / "caf\xC3\xA9.txt") << "c";
        std::ofstream(dir / "a.txt") << "a";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        HostTest::TearDown();
    }
    // Only joins the names; the file need not exist, which the test of a missing item relies on.
    std::string path(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

using FSRefFn = unsigned char (*)(Object*, FSRef*, HFSUniStr255*);
using FSSpecFn = unsigned char (*)(FSSpec*, Object*);

std::string pathOf(const FSRef& ref)
{
    UInt8 buf[1024] = {};
    return FSRefMakePath(&ref, buf, sizeof buf) == noErr ? reinterpret_cast<char*>(buf) : "<none>";
}

TEST_F(FolderItemTest, EachWayDescribesTheItemWhenItSucceeds)
{
    auto fsRef = entry<FSRefFn>("REALFSRefFromFolderItem");
    auto fsSpec = entry<FSSpecFn>("REALFSSpecFromFolderItem");
    Ref item = hostrt::makeFolderItem(path("caf\xC3\xA9.txt"));

    FSRef ref;
    // A null name asks for the item itself; with a name buffer the same entry answers the parent
    // folder and the item's name instead.
    ASSERT_TRUE(fsRef(item.object(), &ref, nullptr));
    EXPECT_EQ(pathOf(ref), path("caf\xC3\xA9.txt"));

    FSRef parent;
    HFSUniStr255 name{};
    ASSERT_TRUE(fsRef(item.object(), &parent, &name));
    EXPECT_EQ(pathOf(parent), dir.string());
    // The name comes back in UTF-16 with the accented letter as one unit: the bytes C3 A9 become
    // 0xE9, so 9 bytes of UTF-8 give a length of 8. A decomposed letter would take two units and
    // fail the length check, which comes first so that the comparison covers only units that were
    // filled in.
    const UniChar expected[] = {'c', 'a', 'f', 0xE9, '.', 't', 'x', 't'};
    ASSERT_EQ(name.length, 8);
    EXPECT_EQ(std::memcmp(name.unicode, expected, sizeof expected), 0);

    FSSpec spec;
    ASSERT_TRUE(fsSpec(&spec, item.object()));
    FSRef fromSpec;
    // An FSSpec holds no full path, so it goes through an FSRef before it can be compared.
    ASSERT_EQ(FSpMakeFSRef(&spec, &fromSpec), noErr);
    EXPECT_EQ(pathOf(fromSpec), path("caf\xC3\xA9.txt"));
}

TEST_F(FolderItemTest, EachWayCanBeMadeToFailOnItsOwn)
{
    auto fsRef = entry<FSRefFn>("REALFSRefFromFolderItem");
    auto fsSpec = entry<FSSpecFn>("REALFSSpecFromFolderItem");
    struct Case
    {
        // A way not named in a row keeps its default, which is to succeed; the three flags after
        // it are the expected answers in the order item, parent and name, FSSpec.
        hostrt::FolderItemWays ways;
        bool self, parent, spec;
    } cases[] = {
        {{.fsRef = false}, false, true, true},
        {{.parentAndName = false}, true, false, true},
        {{.fsSpec = false}, true, true, false},
        {{.fsRef = false, .parentAndName = false, .fsSpec = false}, false, false, false},
    };
    for (const Case& c : cases) {
        // The file exists, so a failure here can only come from the way switched off.
        Ref item = hostrt::makeFolderItem(path("a.txt"), c.ways);
        FSRef ref;
        HFSUniStr255 name{};
        FSSpec spec;
        EXPECT_EQ(bool(fsRef(item.object(), &ref, nullptr)), c.self);
        EXPECT_EQ(bool(fsRef(item.object(), &ref, &name)), c.parent);
        EXPECT_EQ(bool(fsSpec(&spec, item.object())), c.spec);
    }
    Ref missing = hostrt::makeFolderItem(path("missing.txt"));
    FSRef ref;
    EXPECT_FALSE(fsRef(missing.object(), &ref, nullptr)) << "no FSRef names a missing item";
}

// Success does not promise a usable name: the parent is still right while the length is 0.
TEST_F(FolderItemTest, EmptyNameWaySucceedsWithANameOfLengthZero)
{
    auto fsRef = entry<FSRefFn>("REALFSRefFromFolderItem");
    Ref item = hostrt::makeFolderItem(path("a.txt"), {.emptyName = true});
    FSRef parent;
    HFSUniStr255 name{};
    ASSERT_TRUE(fsRef(item.object(), &parent, &name));
    EXPECT_EQ(name.length, 0);
    EXPECT_EQ(pathOf(parent), dir.string());
}

TEST_F(FolderItemTest, TrueItemIsFoundByDeclarationAndListsTheFolder)
{
    auto load = entry<void* (*)(Object*, const char*)>("REALLoadObjectMethod");
    auto unlock = entry<void (*)(Object*)>("REALUnlockObject");
    Ref folder = hostrt::makeFolderItem(dir.string());
    // The lookup takes a whole declaration and answers an untyped address. The cast must match
    // that declaration, with the receiver as an extra first argument.
    auto trueItem = reinterpret_cast<Object* (*)(Object*, int32_t)>(
        load(folder.object(), "TrueItem(Index as integer) as Folderitem"));
    ASSERT_NE(trueItem, nullptr);
    // Lookups are counted under the bare method name, not under the declaration passed.
    EXPECT_EQ(hostrt::methodLookupCount("TrueItem"), 1);
    // Indexes start at 1 and follow the names: a.txt, b.txt, then the accented one. So 2 is b.txt,
    // while 0 and 4 fall outside the three files and answer null.
    Object* second = trueItem(folder.object(), 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(hostrt::getStringBytes(second, "NativePath"), path("b.txt"));
    // The item returned carries a reference for the caller; kept, it would fail the balance check
    // at teardown.
    unlock(second);
    EXPECT_EQ(trueItem(folder.object(), 4), nullptr);
    EXPECT_EQ(trueItem(folder.object(), 0), nullptr);
    Ref dict = hostrt::makeDictionary({});
    EXPECT_EQ(load(dict.object(), "TrueItem(Index as integer) as Folderitem"), nullptr);
}

TEST_F(HostTest, DateAnswersItsFieldsExceptTheOneMadeToFail)
{
    const char* fields[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    const int32_t values[] = {2024, 2, 30, 23, 59, 61};  // passed as made, no range check
    Ref date = hostrt::makeDate(2024, 2, 30, 23, 59, 61);
    Ref failing = hostrt::makeDate(2024, 2, 30, 23, 59, 61, "Hour");
    auto getInt = entry<unsigned char (*)(Object*, const char*, int32_t*)>("REALGetPropValueInt");
    for (int i = 0; i < 6; ++i) {
        int32_t v = 0;
        EXPECT_TRUE(getInt(date.object(), fields[i], &v)) << fields[i];
        EXPECT_EQ(v, values[i]) << fields[i];
        // No field of this date is -1, so finding it afterwards proves that the failed read wrote
        // nothing.
        int32_t w = -1;
        EXPECT_EQ(bool(getInt(failing.object(), fields[i], &w)), i != 3) << fields[i];
        if (i == 3) {
            EXPECT_EQ(w, -1) << "a failed read leaves the value alone";
        }
    }
    // One read on each of the two dates; the one that failed counts as well.
    EXPECT_EQ(hostrt::propertyReadCount("Hour"), 2);
}

// The entries count each read under the name passed; a name buffer used again with another
// name reads and counts that one.
TEST_F(HostTest, PropertyReadsThroughAReusedNameBufferCountUnderEachName)
{
    Ref date = hostrt::makeDate(2024, 2, 29, 23, 58, 7);
    auto getInt = entry<unsigned char (*)(Object*, const char*, int32_t*)>("REALGetPropValueInt");
    const long minutes = hostrt::propertyReadCount("Minute");
    const long seconds = hostrt::propertyReadCount("Second");
    char name[16];
    int32_t v = 0;
    std::snprintf(name, sizeof name, "%s", "Minute");
    ASSERT_TRUE(getInt(date.object(), name, &v));
    EXPECT_EQ(v, 58);
    // The address is the same but the text is new. A lookup that went by the address alone would
    // answer 58 again instead of 7.
    std::snprintf(name, sizeof name, "%s", "Second");
    ASSERT_TRUE(getInt(date.object(), name, &v));
    EXPECT_EQ(v, 7);
    ASSERT_TRUE(getInt(date.object(), name, &v));
    // "Sec" is the beginning of "Second" and must not match it; the failed read is still counted,
    // under its own name.
    std::snprintf(name, sizeof name, "%s", "Sec");
    EXPECT_FALSE(getInt(date.object(), name, &v));
    EXPECT_EQ(hostrt::propertyReadCount("Minute"), minutes + 1);
    EXPECT_EQ(hostrt::propertyReadCount("Second"), seconds + 2);
    EXPECT_EQ(hostrt::propertyReadCount("Sec"), 1);
}

TEST_F(HostTest, WindowHandleIsItsNSWindowAsA32BitInteger)
{
    using namespace objc::literals;
    auto getInt = entry<unsigned char (*)(Object*, const char*, int32_t*)>("REALGetPropValueInt");
    id ns = objc::send<id>("NSObject"_cls, "new"_sel);  // any Cocoa object stands for the NSWindow
    {
        // The inner scope ends both windows before the test drops its own reference, so the count
        // of held objects can be seen returning to 0.
        Ref window = hostrt::makeWindow(ns);
        Ref unreadable = hostrt::makeWindow(ns, {.handleReadable = false});
        int32_t handle = 0;
        EXPECT_TRUE(getInt(window.object(), "Handle", &handle));
        // Where pointers are 64 bits wide only the low 32 bits survive, so the handle is compared
        // with an address cut the same way.
        EXPECT_EQ(handle, static_cast<int32_t>(reinterpret_cast<uintptr_t>(ns)));
        EXPECT_FALSE(getInt(unreadable.object(), "Handle", &handle));
        // Both windows hold the same object, so this counts holds and not distinct objects.
        EXPECT_EQ(hostrt::cocoaObjectsHeld(), 2) << "each window retains its NSWindow";
    }
    EXPECT_EQ(hostrt::cocoaObjectsHeld(), 0);
    objc::send<void>(ns, "release"_sel);
}

}  // namespace
