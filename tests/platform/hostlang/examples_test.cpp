// Every example program is a test: it runs to the end with the balance even, and its picture
// equals the checked-in one in docs/gallery pixel for pixel (or, for the failures example, it
// prints what the Parts say each failure raises).
#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

// Runs the example programs from their source folder through runFile, with output and errors
// caught in string streams. The drawing examples get a temporary path as their argument, and the
// picture they leave there is loaded and compared with the stored one. The failures example draws
// no picture to compare; its printed text is the result. One name selects the program, the stored
// picture and the test, so a new drawing example needs a .rbs file, a .png file and an entry in
// the list.
class Examples : public ProgramTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(Examples, DrawTheirCheckedInPicture)
{
    const std::string name = GetParam();
    // The example's name and the process ID together keep pictures from tests running side by side
    // apart.
    const std::string out = (std::filesystem::temp_directory_path() /
                             (name + "-" + std::to_string(::getpid()) + ".png"))
                                .string();
    hostlang::Options o;
    // The program's only argument, telling it where to write its picture.
    o.args = {out};
    // The options hold only the addresses of these streams, so the streams must live until the run
    // is over.
    std::ostringstream printed, errors;
    o.out = &printed;
    o.err = &errors;
    int status = hostlang::runFile(std::string(EXAMPLES_DIR "/") + name + ".rbs", o);
    // Stops here when the run failed, as there may be no picture to load; the caught errors are
    // shown as the reason.
    ASSERT_EQ(status, hostlang::kOk) << errors.str();
    EXPECT_EQ(errors.str(), "");
    NSImage* drawn = appkit_testing::loadPNG(out);
    NSImage* expected = appkit_testing::loadPNG(std::string(GALLERY_DIR "/") + name + ".png");
    // Both pictures must have loaded before they are compared, so a missing file is reported as
    // such and not as a difference in pixels.
    ASSERT_NE(drawn, nil);
    ASSERT_NE(expected, nil);
    // No tolerance is allowed: one differing pixel fails the test, so a deliberate change in
    // drawing also needs a new stored picture.
    EXPECT_EQ(appkit_testing::differingPixels(drawn, expected), 0);
    objc_release(drawn);
    objc_release(expected);
    std::remove(out.c_str());
}

// The names go into file paths and test names alike, so they are limited to characters that
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Gallery, Examples, ::testing::Values("demo", "barchart", "compositing"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ProgramTest, FailuresExampleCatchesEachKindOfFailure)
{
    std::ostringstream printed, errors;
    hostlang::Options o;
    o.out = &printed;
    o.err = &errors;
    int status = hostlang::runFile(EXAMPLES_DIR "/failures.rbs", o);
    // The status must be the normal one even though the program meets many failures, because it
    // catches each exception itself.
    EXPECT_EQ(status, hostlang::kOk) << errors.str();
    // The text is compared as a whole, so the order of the failures and the exact messages both
    // count. A Nil rectangle is the one entry that raises nothing. The last line shows that
    // drawing still works after all the caught exceptions, so a failed call must not leave the
    // graphics state unusable.
    EXPECT_EQ(printed.str(),
              "fillRect without a target: NilObjectException: No target for this NSGraphics\n"
              "fillRect(Nil As NSRectQOB): nothing raised, the empty rectangle is filled\n"
              "graphicsContextWithNSImage(Nil): NilObjectException: Image is nil\n"
              "restoreGraphicsState without a save: NSExceptionQOB: -[NSGraphicsContext "
              "restoreGraphicsState]: restore without a matching save\n"
              "fillRect with operation 99: NSExceptionQOB: NSRectFillUsingOperation: unknown "
              "compositing operation 99\n"
              "graphicsContextWithCGContext(a Dictionary): IllegalCastException: Variant does not "
              "contain a CGContextQOB.\n"
              "SetTransform(a String): NilObjectException: Transform is not a "
              "NSAffineTransformQOB object!\n"
              "sizes(3) of sizes(2): OutOfBoundsException: index 3 is outside 0 to 2\n"
              "a method of Nil: NilObjectException: Nil has no member \"redComponent\"\n"
              "strokeLine with two numbers: TypeMismatchException: no overload of \"strokeLine\" "
              "fits (Integer 1, Integer 2): \"strokeLine(x1 as double, y1 as double, x2 as double, "
              "y2 as double)\" \"strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)\"\n"
              "still drawing: True\n");
}

}  // namespace
}  // namespace hostlang_test
