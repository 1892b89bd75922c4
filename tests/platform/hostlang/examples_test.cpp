// The failures example prints what each failure raises. The examples that draw are tests of the
// gallery (tests/docs): each runs with the balance even and draws its checked-in picture.
#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

// Runs the example file itself through runFile, with both outputs captured, and compares
// everything it prints. Each failure is caught inside the program, so the run as a whole must
// still end with kOk.
TEST_F(ProgramTest, FailuresExampleCatchesEachKindOfFailure)
{
    // Options holds pointers to these streams, so they have to outlive the call to runFile.
    std::ostringstream printed, errors;
    hostlang::Options o;
    o.out = &printed;
    o.err = &errors;
    // EXAMPLES_DIR must be a string literal macro, since it is joined to the file name by literal
    // concatenation.
    int status = hostlang::runFile(EXAMPLES_DIR "/failures.rbs", o);
    EXPECT_EQ(status, hostlang::kOk) << errors.str();
    // Order and wording both count. One entry raises nothing, the Nil rectangle, and the last line
    // shows that the program could still draw after all the failures before it.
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
              "a method of Nil: NilObjectException: none.redComponent: none is Nil\n"
              "strokeLine with two numbers: TypeMismatchException: no overload of \"strokeLine\" "
              "fits (Integer 1, Integer 2): \"strokeLine(x1 as double, y1 as double, x2 as double, "
              "y2 as double)\" \"strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)\"\n"
              "still drawing: True\n");
}

}  // namespace
}  // namespace hostlang_test
