// The gallery: every program draws the picture checked in under docs/gallery pixel for pixel,
// with the host version it is shown with, and README.md shows the grid made from the list.
#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>
#include <hostlang/hostlang.h>
#include <objc/runtime.h>
#include <unistd.h>

#include <filesystem>

#include <sstream>

#include "docgen.h"
#include "docs_fixture.h"

namespace docgen {
// Names the program in a failing case's parameter.
void PrintTo(const GalleryProgram& p, std::ostream* os)
{
    *os << p.name;
}
}  // namespace docgen

namespace docs_test {
namespace {

class Gallery : public DocsTest, public ::testing::WithParamInterface<docgen::GalleryProgram>
{
};

TEST_P(Gallery, DrawsItsCheckedInPicture)
{
    const docgen::GalleryProgram& p = GetParam();
    const std::string drawn = scratch() + "/" + p.name + ".png";
    std::string errors;
    ASSERT_EQ(docgen::renderGalleryProgram(p, SOURCE_DIR, drawn, &errors), 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(differingPixels(drawn, SOURCE_DIR "/docs/gallery/" + std::string(p.name) + ".png"), 0)
        << "run ./run gallery";
}

INSTANTIATE_TEST_SUITE_P(Programs, Gallery, ::testing::ValuesIn(docgen::gallery()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocsTest, ReadmeShowsTheGalleryGrid)
{
    EXPECT_NE(readFile(SOURCE_DIR "/README.md").find(docgen::galleryGrid()), std::string::npos)
        << "README.md does not show the gallery's grid: run ./run gallery";
}

// README's first program is examples/first.rbs as it stands, and it draws: run from a folder of
// its own, it writes first.png there, an orange oval on a transparent bitmap; README shows its
// trace as the runner prints it.
TEST_F(DocsTest, ReadmeShowsTheFirstProgramWhichDrawsWhereItIsRun)
{
    const std::string program = readFile(SOURCE_DIR "/examples/first.rbs");
    ASSERT_FALSE(program.empty());
    EXPECT_NE(readFile(SOURCE_DIR "/README.md").find("```\n" + program + "```"), std::string::npos)
        << "README.md does not show examples/first.rbs";

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch());
    hostlang::Options o;
    std::ostringstream out, err;
    o.out = &out;
    o.err = &err;
    std::filesystem::copy_file(SOURCE_DIR "/examples/first.rbs", scratch() + "/first.rbs");
    int status = hostlang::runFile("first.rbs", o);
    std::filesystem::current_path(before);
    ASSERT_EQ(status, hostlang::kOk) << err.str();
    EXPECT_EQ(out.str() + err.str(), "");
    NSImage* picture = appkit_testing::loadPNG(scratch() + "/first.png");
    ASSERT_NE(picture, nil);
    EXPECT_EQ(appkit_testing::pixelAt(picture, 100, 50).a, 255);                 // inside the oval
    EXPECT_EQ(appkit_testing::pixelAt(picture, 2, 2), appkit_testing::Pixel{});  // outside
    EXPECT_TRUE(NSEqualRects(appkit_testing::inkBounds(picture, appkit_testing::Pixel{}),
                             NSMakeRect(50, 10, 100, 80)));
    objc_release(picture);

    // And its trace is the one README shows.
    o.trace = true;
    std::ostringstream traced;
    o.err = &traced;
    std::filesystem::current_path(scratch());
    status = hostlang::runFile("first.rbs", o);
    std::filesystem::current_path(before);
    EXPECT_EQ(status, hostlang::kOk) << traced.str();
    EXPECT_NE(readFile(SOURCE_DIR "/README.md")
                  .find("$ ./run program --trace first.rbs\n" + traced.str()),
              std::string::npos)
        << "README.md does not show the trace of first.rbs:\n"
        << traced.str();
}

}  // namespace
}  // namespace docs_test
