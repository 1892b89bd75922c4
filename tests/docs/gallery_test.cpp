// The gallery: every program draws the picture checked in under docs/gallery pixel for pixel,
// with the host version it is shown with, also on a machine that offers fontconfig more fonts;
// and README.md shows the grid made from the list.
#include <AppKit/AppKitTesting.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <hostlang/hostlang.h>
#include <objc/runtime.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  protected:
    void expectCheckedInPicture()
    {
        const docgen::GalleryProgram& p = GetParam();
        const std::string drawn = scratch() + "/" + p.name + ".png";
        std::string errors;
        ASSERT_EQ(docgen::renderGalleryProgram(p, SOURCE_DIR, drawn, &errors), 0) << errors;
        EXPECT_EQ(errors, "");
        EXPECT_EQ(
            differingPixels(drawn, SOURCE_DIR "/docs/gallery/" + std::string(p.name) + ".png"), 0)
            << "run ./run gallery";
    }
};

TEST_P(Gallery, DrawsItsCheckedInPicture)
{
    expectCheckedInPicture();
}

INSTANTIATE_TEST_SUITE_P(Programs, Gallery, ::testing::ValuesIn(docgen::gallery()),
                         [](const auto& info) { return std::string(info.param.name); });

// A machine with a font that the setup step does not install, offered to fontconfig as a user
// would offer it: a font folder of its own and a configuration (FONTCONFIG_FILE) that takes in
// the system's and prefers the new font for every text. The font is DejaVu Serif under another
// family name, "Machine Face", so it draws unlike any face the pictures use.
class GalleryWithMoreFonts : public Gallery
{
  protected:
    void SetUp() override
    {
        Gallery::SetUp();
        const std::string fonts = scratch() + "/fonts";
        std::filesystem::create_directories(fonts);
        std::string face = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
        ASSERT_FALSE(face.empty());
        renameFamily(face, "DejaVu Serif", "Machine Face");
        std::ofstream(fonts + "/MachineFace.ttf", std::ios::binary) << face;
        std::ofstream(scratch() + "/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
            << "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
            << "  <dir>" << fonts << "</dir>\n"
            << "  <cachedir>" << scratch() << "/cache</cachedir>\n"
            << "  <match target=\"pattern\"><edit name=\"family\" mode=\"prepend\" "
               "binding=\"strong\"><string>Machine Face</string></edit></match>\n"
            << "</fontconfig>\n";
        setenv("FONTCONFIG_FILE", (scratch() + "/fonts.conf").c_str(), 1);
        setenv("XDG_CACHE_HOME", (scratch() + "/cache").c_str(), 1);
    }

    // Renames the family in a font's name table, in its one-byte and its UTF-16 records alike
    // (the names are of equal length, so no offset moves).
    static void renameFamily(std::string& font, const std::string& from, const std::string& to)
    {
        auto replaceAll = [&font](const std::string& a, const std::string& b) {
            for (size_t at = font.find(a); at != std::string::npos; at = font.find(a, at + 1))
                font.replace(at, a.size(), b);
        };
        auto utf16 = [](const std::string& s) {
            std::string out;
            for (char c : s)
                out += std::string(1, '\0') + c;
            return out;
        };
        replaceAll(from, to);
        replaceAll(utf16(from), utf16(to));
    }

    // The family that the machine's own fontconfig configuration picks for family.
    static std::string machinesChoiceFor(const char* family)
    {
        FcConfig* config = FcInitLoadConfigAndFonts();
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* chosen = nullptr;
        std::string name =
            match && FcPatternGetString(match, FC_FAMILY, 0, &chosen) == FcResultMatch
                ? reinterpret_cast<const char*>(chosen)
                : "";
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
        return name;
    }
};

TEST_P(GalleryWithMoreFonts, DrawsItsCheckedInPictureAllTheSame)
{
    // The font is there for whoever reads the machine's configuration ...
    EXPECT_EQ(machinesChoiceFor("DejaVu Sans"), "Machine Face");
    // ... and changes none of the pictures.
    expectCheckedInPicture();
}

INSTANTIATE_TEST_SUITE_P(Programs, GalleryWithMoreFonts, ::testing::ValuesIn(docgen::gallery()),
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
