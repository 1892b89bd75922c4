// The pictures on GNUstep: every gallery program and reference picture drawn again, each equal to
// the GNUstep picture checked in, and every difference from the stand-ins' beyond the tolerance
// accounted for, so that docs/platforms.md as generated now is the page checked in.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "compare.h"
#include "platforms.h"

namespace fs = std::filesystem;

namespace {

class PlatformPictures : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        out = fs::temp_directory_path() / ("gnustep-pictures-" + std::to_string(::getpid()));
        fs::remove_all(out);
        fs::create_directories(out / "reference");
        fs::create_directories(out / "gallery");
        drawing = platforms::draw(PROJECT_ROOT, out.string());
    }
    void TearDown() override { fs::remove_all(out); }

    fs::path out;
    platforms::Drawing drawing;
};

TEST_F(PlatformPictures, EveryDifferenceIsAccountedForAndThePageIsCurrent)
{
    platforms::Report report =
        platforms::compare(PROJECT_ROOT, out.string(), drawing, (out / "maps").string());
    for (const std::string& e : report.errors)
        ADD_FAILURE() << e;
    EXPECT_EQ(report.pictures, 50);
    EXPECT_EQ(report.markdown, platforms::readFile(PROJECT_ROOT "/docs/platforms.md"))
        << "docs/platforms.md is stale: ./run platforms";
    EXPECT_EQ(drawing.referenceMarkdown,
              platforms::readFile(PROJECT_ROOT "/docs/platforms/gnustep/NSGraphicsQOB.md"))
        << "the GNUstep reference is stale: ./run platforms";
}

TEST_F(PlatformPictures, GNUstepDrawsTheCheckedInPictures)
{
    int compared = 0;
    for (const std::string& rel : drawing.pictures) {
        fs::path checkedIn = fs::path(PROJECT_ROOT) / "docs/platforms/gnustep" / rel;
        if (!fs::exists(out / rel)) {
            EXPECT_FALSE(fs::exists(checkedIn)) << rel << " was not drawn";
            continue;
        }
        platforms::Difference d =
            platforms::comparePictures(checkedIn.string(), (out / rel).string(), "");
        ASSERT_TRUE(d.readable) << rel << ": " << d.why;
        EXPECT_EQ(d.differing, 0) << rel << " differs from the checked-in GNUstep picture";
        ++compared;
    }
    EXPECT_GE(compared, 49);
}

}  // namespace
