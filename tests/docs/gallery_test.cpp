// The gallery: every program draws the picture checked in under docs/gallery pixel for pixel,
// with the host version it is shown with, and README.md shows the grid made from the list.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace docs_test
