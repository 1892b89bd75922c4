// Images and bitmaps read from PNG files and bitmaps written to them, through the sibling
// methods as a host program calls them: what each kind of unreadable file says, and writing
// that answers false for every failure.
#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>
#include <objc/testing.h>
#include <siblings/siblings.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "balance.h"

namespace {

using namespace objc::literals;
using hostrt::CallResult;
using hostrt::Ref;

class ImageFiles : public BalanceTest
{
  protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        ASSERT_TRUE(siblings::loadSiblings());
        dir_ = ::testing::TempDir() + "image_files_" + std::to_string(getpid());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        BalanceTest::TearDown();
    }

    const std::string& folder() const { return dir_; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    static void write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A bitmap of 4 by 3 pixels written to path.
    static Ref writtenBitmap(const std::string& path)
    {
        CallResult made = hostrt::newObject("NSBitmapImageRepQOB", {int32_t(4), int32_t(3)});
        EXPECT_TRUE(made.ok()) << made.exceptionMessage();
        CallResult written = hostrt::call(made.owned, "writeToFile", {hostrt::makeString(path)});
        EXPECT_TRUE(written.ok() && written.value.boolean()) << written.exceptionMessage();
        return made.owned;
    }
    static std::string raised(const CallResult& r)
    {
        EXPECT_TRUE(r.called) << r.error;
        return r.raised() ? r.exceptionClass() + ": " + r.exceptionMessage() : "";
    }

  private:
    std::string dir_;
};

TEST_F(ImageFiles, AFileNoImageCanBeReadFromSaysWhy)
{
    const std::string whole = file("whole.png");
    writtenBitmap(whole);
    const std::string bytes = read(whole);
    write(file("cut.png"), bytes.substr(0, bytes.size() / 2));
    write(file("text.png"), "not a picture");
    const std::string withNul = whole + std::string(1, '\0') + ".txt";
    const struct
    {
        std::string path, why;
    } cases[] = {
        {file("none.png"), "there is no such file"},
        {folder(), "it is a folder"},
        {file("cut.png"), "it holds no whole PNG image"},
        {file("text.png"), "it holds no whole PNG image"},
        {withNul, "the path holds a NUL character"},
    };
    for (const char* cls : {"NSImageQOB", "NSBitmapImageRepQOB"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(cls) + " " + c.why);
            CallResult r = hostrt::newObject(cls, {hostrt::makeString(c.path)});
            const std::string shown = c.path == withNul ? whole + "\\0.txt" : c.path;
            EXPECT_EQ(raised(r),
                      "IOException: no PNG image can be read from \"" + shown + "\": " + c.why);
            EXPECT_EQ(siblings::wrappedObject(r.owned.object()), nil);
        }
    }
}

// A small file whose header states an image of 20000 by 20000 pixels (1.6 GB once decoded) is
// refused by AppKit before it is decoded, and its NSException reaches the host.
TEST_F(ImageFiles, AnImageLargerThanAppKitReadsIsRefusedNamingItsSize)
{
    const std::string bomb = file("bomb.png");
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {20000u, 20000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char(v >> shift);
    write(bomb, header + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0') +
                    std::string(1500000, '\0'));
    const std::string size =
        ": the PNG image in \"" + bomb +
        "\" is 20000 by 20000 pixels, more than the 67108864 pixels (8192 by 8192) an image "
        "may have";
    EXPECT_EQ(raised(hostrt::newObject("NSImageQOB", {hostrt::makeString(bomb)})),
              "NSExceptionQOB: -[NSImage initWithContentsOfFile:]" + size);
    EXPECT_EQ(raised(hostrt::newObject("NSBitmapImageRepQOB", {hostrt::makeString(bomb)})),
              "NSExceptionQOB: +[NSBitmapImageRep imageRepWithContentsOfFile:]" + size);
}

TEST_F(ImageFiles, WriteToFileAnswersFalseForEveryFailure)
{
    Ref bitmap = writtenBitmap(file("first.png"));

    // A path holding a NUL names no file: nothing is written, not even at the part before it.
    const std::string beforeNul = file("cut");
    CallResult nul =
        hostrt::call(bitmap, "writeToFile", {hostrt::makeString(beforeNul + '\0' + ".png")});
    EXPECT_EQ(raised(nul), "");
    EXPECT_FALSE(nul.value.boolean());
    EXPECT_FALSE(std::filesystem::exists(beforeNul));

    // PNG bytes that cannot be made (AppKit running out of memory for them) answer false too.
    id noMemory =
        objc::send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                       NSStr("NSMallocException"), NSStr("out of memory"), static_cast<id>(nil));
    objc::faults::inject("representationUsingType:properties:", noMemory);
    CallResult failed = hostrt::call(bitmap, "writeToFile", {hostrt::makeString(file("b.png"))});
    EXPECT_EQ(raised(failed), "");
    EXPECT_FALSE(failed.value.boolean());
    EXPECT_FALSE(std::filesystem::exists(file("b.png")));

    CallResult again = hostrt::call(bitmap, "writeToFile", {hostrt::makeString(file("b.png"))});
    EXPECT_TRUE(again.value.boolean());
    EXPECT_EQ(read(file("b.png")), read(file("first.png")));
}

}  // namespace
