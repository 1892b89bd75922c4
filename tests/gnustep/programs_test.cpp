// Host programs on GNUstep: README's first program draws, and Cocoa exceptions raised inside
// GNUstep reach the program as host exceptions (inside a guarded call) or stop it (outside one).
#include <cairo.h>
#include <gtest/gtest.h>
#include <hostlang/hostlang.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Ran
{
    int status;
    std::string printed;
    std::string errors;
};

Ran run(const std::string& source, const std::vector<std::string>& args = {})
{
    hostlang::Options o;
    std::ostringstream out, err;
    o.out = &out;
    o.err = &err;
    o.args = args;
    int status = hostlang::runSource(source, "test.rbs", o);
    return {status, out.str(), err.str()};
}

const char* const kCanvas =
    "Dim bitmap As New NSBitmapImageRepQOB(100, 40)\n"
    "Dim g As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithNSBitmapImageRep(bitmap)\n"
    "Dim style As New Dictionary\n"
    "style.Value(\"NSFont\") = NSColorQOB.redColor   ' not a font\n";

TEST(GnustepPrograms, TheReadmesFirstProgramDrawsItsOval)
{
    std::string png = (std::filesystem::temp_directory_path() / "gnustep-first.png").string();
    std::string source = "Dim given() As String = Args\n";
    std::string first;
    {
        std::ifstream in(PROJECT_ROOT "/examples/first.rbs");
        std::stringstream s;
        s << in.rdbuf();
        first = s.str();
    }
    // The program writes first.png; here it writes into the temporary folder.
    size_t at = first.find("\"first.png\"");
    ASSERT_NE(at, std::string::npos);
    first.replace(at, 11, "given(0)");
    Ran r = run(source + first, {png});
    ASSERT_EQ(r.status, hostlang::kOk) << r.errors;
    EXPECT_EQ(r.printed, "");
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(s), 200);
    auto pixel = [&](int x, int yFromTop) {
        const unsigned char* row =
            cairo_image_surface_get_data(s) + yFromTop * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x];
    };
    // The oval's centre is the colour set, 0.9 0.3 0.1 in 8-bit samples; the corner is clear.
    uint32_t centre = pixel(100, 50);
    EXPECT_EQ(centre >> 24, 255u);
    EXPECT_NEAR(double((centre >> 16) & 0xff), 0.9 * 255, 1.0);
    EXPECT_NEAR(double((centre >> 8) & 0xff), 0.3 * 255, 1.0);
    EXPECT_NEAR(double(centre & 0xff), 0.1 * 255, 1.0);
    EXPECT_EQ(pixel(2, 2), 0u);
    cairo_surface_destroy(s);
}

TEST(GnustepPrograms, ACocoaExceptionInsideGNUstepIsCaughtAsNSExceptionQOB)
{
    Ran r = run(std::string(kCanvas) +
                "Try\n"
                "  g.drawAtPoint \"text\", New NSPointQOB(4, 4), style\n"
                "  Print \"nothing raised\"\n"
                "Catch e As NSExceptionQOB\n"
                "  Print \"caught: \" + e.Message\n"
                "End Try\n");
    EXPECT_EQ(r.status, hostlang::kOk) << r.errors;
    // The message is the NSException's reason: GNUstep's for a colour asked what only a font
    // answers.
    EXPECT_EQ(r.printed.rfind("caught: ", 0), 0u) << r.printed;
    EXPECT_NE(r.printed.find("does not recognize"), std::string::npos) << r.printed;
}

TEST(GnustepPrograms, AnUncaughtTranslatedExceptionStopsTheProgramWithItsClass)
{
    Ran r = run(std::string(kCanvas) + "g.drawAtPoint \"text\", New NSPointQOB(4, 4), style\n" +
                "Print \"not reached\"\n");
    EXPECT_EQ(r.status, hostlang::kUncaught);
    EXPECT_EQ(r.printed, "");
    EXPECT_NE(r.errors.find("test.rbs:5: uncaught NSExceptionQOB: "), std::string::npos)
        << r.errors;
}

TEST(GnustepPrograms, ACocoaExceptionOutsideAGuardedCallLeavesThePlugin)
{
    // lockFocus on an image of size zero raises NSImageCacheException, on GNUstep as in Cocoa;
    // the image constructor does not translate it.
    Ran r =
        run("Dim image As New NSImageQOB(0, 0)\n"
            "Dim g As New NSGraphicsQOB(image)\n"
            "Print \"not reached\"\n");
    EXPECT_EQ(r.status, hostlang::kCocoaEscape);
    EXPECT_NE(r.errors.find("test.rbs:2: Cocoa exception NSImageCacheException left the plugin"),
              std::string::npos)
        << r.errors;
}

}  // namespace
