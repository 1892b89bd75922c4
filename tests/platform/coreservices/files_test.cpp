// The file manager: FSRefs of existing items, FSSpecs by folder ID and name, and the file URLs
// they turn into. Each test works in a fresh temporary folder.
#include <CoreServices/CoreServices.h>
#include <Foundation/Foundation.h>
#include <gtest/gtest.h>
#include <objc/testing.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace objc::literals;

namespace {

// Takes real files and folders on disk from path to FSRef, from FSRef to path, URL or FSSpec, and
// from FSSpec back to FSRef, checking the result codes on the way. The fixture keeps the resolved
// folder and the count of live objects, both set before the test body and used again in TearDown.
// There is no autorelease pool, so a URL made here must be released by hand; urlText does that for
// the one it is given. The helpers make and ref record a failure without ending the test.
class Files : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/fsref-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char resolved[4096];
        // The tests compare paths as text, and /tmp may itself be a symbolic link (on macOS it
        // leads to /private/tmp), so root_ has to be the resolved path.
        ASSERT_NE(realpath(pattern, resolved), nullptr);
        root_ = resolved;
        baseline_ = objc::liveObjectCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(objc::liveObjectCount(), baseline_) << "Core Foundation objects left alive";
        std::string command = "rm -rf '" + root_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Neither mkdir nor ofstream creates missing parents: "sub/x" needs make("sub", true) first.
    std::string make(const std::string& name, bool folder = false)
    {
        std::string path = root_ + "/" + name;
        if (folder)
            EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
        else
            std::ofstream(path) << "x";
        return path;
    }

    FSRef ref(const std::string& path, OSStatus expected = noErr, Boolean* isDirectory = nullptr)
    {
        FSRef r;
        // Fills the record with a non-zero pattern, so that bytes FSPathMakeRef leaves unset do
        // not pass for zeros.
        std::memset(&r, 0xAB, sizeof r);
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &r, isDirectory),
                  expected)
            << path;
        return r;
    }

    static std::string urlText(CFURLRef url)
    {
        // The string belongs to the URL, so it is copied out before the release. A null URL
        // becomes "(null)" and shows up as a text mismatch.
        std::string s = url ? toStdString(CFURLGetString(url)) : "(null)";
        if (url) CFRelease(url);
        return s;
    }

    static std::string pathOf(const FSRef& r)
    {
        UInt8 path[4096];
        if (FSRefMakePath(&r, path, sizeof path) != noErr) return "(none)";
        return reinterpret_cast<char*>(path);
    }

    std::string root_;
    long baseline_ = 0;
};

TEST_F(Files, RefsNameExistingItemsOnly)
{
    std::string file = make("plain.txt");
    std::string folder = make("folder", true);
    // Starts as the opposite of the expected answer, so the check fails if the call leaves it
    // alone.
    Boolean isDirectory = true;
    FSRef f = ref(file, noErr, &isDirectory);
    EXPECT_FALSE(isDirectory);
    FSRef d = ref(folder + "/", noErr, &isDirectory);
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(pathOf(f), file);
    EXPECT_EQ(pathOf(d), folder);
    ref(root_ + "/missing", fnfErr);
    ref(root_ + "/missing/deeper", fnfErr);
    EXPECT_EQ(FSPathMakeRef(nullptr, &f, nullptr), paramErr);
}

TEST_F(Files, RefsArePlainBytesThatCopyAndCompare)
{
    std::string file = make("a");
    FSRef original = ref(file);
    FSRef copy;
    std::memcpy(&copy, &original, sizeof copy);
    FSRef assigned = original;
    EXPECT_EQ(FSCompareFSRefs(&copy, &assigned), noErr);
    FSRef again = ref(root_ + "/./a");
    EXPECT_EQ(FSCompareFSRefs(&original, &again), noErr) << "the same item, however reached";
    FSRef other = ref(make("b"));
    EXPECT_EQ(FSCompareFSRefs(&original, &other), errFSRefsDifferent);
    // A zero-filled record is not a ref to some other item: comparing it gives paramErr, not
    // errFSRefsDifferent.
    FSRef garbage{};
    EXPECT_EQ(FSCompareFSRefs(&original, &garbage), paramErr);
    EXPECT_EQ(CFURLCreateFromFSRef(nullptr, &garbage), nullptr);
}

TEST_F(Files, RefsBecomeFileURLsWithAFinalSlashForFolders)
{
    std::string file = make("two words.txt");
    std::string folder = make("d\u00E9j\u00E0", true);
    FSRef f = ref(file), d = ref(folder);
    EXPECT_EQ(urlText(CFURLCreateFromFSRef(nullptr, &f)), "file://" + root_ + "/two%20words.txt");
    // Escaping works on UTF-8 bytes: U+00E9 is C3 A9 and U+00E0 is C3 A0, hence d%C3%A9j%C3%A0.
    EXPECT_EQ(urlText(CFURLCreateFromFSRef(nullptr, &d)), "file://" + root_ + "/d%C3%A9j%C3%A0/");
    FSRef slash = ref("/");
    // The root path already ends in its slash and must not gain a second one.
    EXPECT_EQ(urlText(CFURLCreateFromFSRef(nullptr, &slash)), "file:///");

    CFURLRef url = CFURLCreateFromFSRef(nullptr, &f);
    FSRef back;
    EXPECT_TRUE(CFURLGetFSRef(url, &back));
    EXPECT_EQ(FSCompareFSRefs(&back, &f), noErr);
    CFRelease(url);
}

TEST_F(Files, ARefWhoseItemWentAwayGivesNoPathAndNoURL)
{
    std::string file = make("gone.txt");
    FSRef f = ref(file);
    // The ref was made while the file existed, so it stays well formed and the error is fnfErr,
    // not paramErr.
    ASSERT_EQ(unlink(file.c_str()), 0);
    UInt8 path[4096];
    EXPECT_EQ(FSRefMakePath(&f, path, sizeof path), fnfErr);
    EXPECT_EQ(CFURLCreateFromFSRef(nullptr, &f), nullptr);
}

TEST_F(Files, CatalogInfoGivesTheNameTheParentAndTheSpec)
{
    make("sub", true);
    std::string file = make("sub/na\u0308me:x");
    FSRef f = ref(file);
    HFSUniStr255 name;
    FSSpec itemSpec;
    FSRef parent;
    // Mac OS Roman has no combining diaeresis: the itemSpec fails, the other answers stand.
    ASSERT_EQ(FSGetCatalogInfo(&f, kFSCatInfoNone, nullptr, &name, &itemSpec, &parent), bdNamErr);
    // The Unicode name keeps the POSIX spelling, 7 units with the colon as it is; the swap to a
    // slash belongs to the FSSpec name.
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name.unicode), name.length),
              u"na\u0308me:x");
    EXPECT_EQ(pathOf(parent), root_ + "/sub");
    EXPECT_EQ(FSGetCatalogInfo(&f, kFSCatInfoNone, nullptr, &name, nullptr, &parent), noErr);

    FSSpec romanItemSpec;
    std::string roman = make("sub/caf\u00E9:1");
    FSRef r = ref(roman);
    ASSERT_EQ(FSGetCatalogInfo(&r, kFSCatInfoNone, nullptr, nullptr, &romanItemSpec, nullptr),
              noErr);
    // A Pascal string: name[0] is the length, here 6, and the text starts at name + 1 with no NUL
    // to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(romanItemSpec.name + 1), romanItemSpec.name[0]),
              "caf\x8E/1")
        << "Mac OS Roman, with the POSIX colon shown as a slash";

    FSRef top = ref("/");
    EXPECT_EQ(FSGetCatalogInfo(&top, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent), fnfErr);
}

TEST_F(Files, SpecsRoundTripToRefs)
{
    make("folder", true);
    FSRef item = ref(make("folder/item"));
    FSSpec itemSpec;
    ASSERT_EQ(FSGetCatalogInfo(&item, kFSCatInfoNone, nullptr, nullptr, &itemSpec, nullptr), noErr);
    FSSpec copy = itemSpec;  // plain bytes
    FSRef back;
    ASSERT_EQ(FSpMakeFSRef(&copy, &back), noErr);
    EXPECT_EQ(FSCompareFSRefs(&back, &item), noErr);
    EXPECT_EQ(urlText(CFURLCreateFromFSRef(nullptr, &back)), "file://" + root_ + "/folder/item");

    FSSpec sibling;
    const UInt8 missing[] = "\x07missing";
    EXPECT_EQ(FSMakeFSSpec(itemSpec.vRefNum, itemSpec.parID, missing, &sibling), fnfErr)
        << "the folder exists, the item does not";
    // Despite fnfErr the spec is filled in, so it can name an item that does not exist yet.
    EXPECT_EQ(SInt32(sibling.parID), SInt32(itemSpec.parID));
    EXPECT_EQ(FSpMakeFSRef(&sibling, &back), fnfErr);
    const UInt8 itemName[] = "\x04item";
    ASSERT_EQ(FSMakeFSSpec(itemSpec.vRefNum, itemSpec.parID, itemName, &sibling), noErr);
    ASSERT_EQ(FSpMakeFSRef(&sibling, &back), noErr);
    EXPECT_EQ(FSCompareFSRefs(&back, &item), noErr);

    FSSpec bad = itemSpec;
    // Each bad spec starts from the good one, so a single field is wrong and decides the error:
    // folder, volume, then name.
    bad.parID = 999999;
    EXPECT_EQ(FSpMakeFSRef(&bad, &back), dirNFErr);
    bad = itemSpec;
    bad.vRefNum = 7;
    EXPECT_EQ(FSpMakeFSRef(&bad, &back), nsvErr);
    bad = itemSpec;
    std::memset(bad.name + 1, 'a', sizeof bad.name - 1);
    bad.name[0] = sizeof bad.name;  // one byte longer than the record holds
    EXPECT_EQ(FSpMakeFSRef(&bad, &back), bdNamErr);
}

TEST_F(Files, TheRootFolderHasTheHFSFolderIDs)
{
    FSRef top = ref("/");
    FSSpec itemSpec;
    ASSERT_EQ(FSGetCatalogInfo(&top, kFSCatInfoNone, nullptr, nullptr, &itemSpec, nullptr), noErr);
    // The root's spec still carries a parent ID, although asking for the root's parent as an FSRef
    // gives fnfErr.
    EXPECT_EQ(SInt32(itemSpec.parID), kFSRootParentID);
    FSRef back;
    ASSERT_EQ(FSpMakeFSRef(&itemSpec, &back), noErr);
    EXPECT_EQ(pathOf(back), "/");

    FSRef tmp = ref("/tmp");
    ASSERT_EQ(FSGetCatalogInfo(&tmp, kFSCatInfoNone, nullptr, nullptr, &itemSpec, nullptr), noErr);
    EXPECT_EQ(SInt32(itemSpec.parID), kFSRootFolderID);
}

}  // namespace
