// Try, Catch and Finally: the order things run in, matching by class and superclass, and the
// exceptions that plugin calls and the runner raise.
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

// The first half checks order: the inner clause does not match, so the inner Finally prints before
// the outer Catch receives the exception. The second half raises a caught exception again; a
// clause naming its superclass catches it, and Is confirms that it is the same object, not a copy.
TEST_F(ProgramTest, AnUnmatchedExceptionRunsFinallyAndTravelsOn)
{
    Outcome o = run(R"(Try
  Try
    Raise New OutOfBoundsException("deep", 12)
  Catch e As NilObjectException
    Print "wrong clause"
  Finally
    Print "inner finally"
  End Try
Catch e As OutOfBoundsException
  Print "outer " + e.Message + " " + Str(e.ErrorNumber)
End Try
Try
  Raise New TypeMismatchException("again")
Catch e As TypeMismatchException
  Try
    Raise e
  Catch inner As RuntimeException
    If inner Is e Then Print "the same object is raised again"
  End Try
End Try
)");
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out, "inner finally\nouter deep 12\nthe same object is raised again\n");
}

// Each failure comes from the runner, not from a Raise: index 9 in an array of 0 to 1, a member of
// a variable never assigned, and a string stored into an Integer.
TEST_F(ProgramTest, RunnerErrorsAreCatchableByClass)
{
    Outcome o = run(R"(Dim a(1) As Integer
Try
  a(9) = 1
Catch e As OutOfBoundsException
  Print "bounds: " + e.Message
End Try
Dim d As Dictionary
Try
  Print Str(d.Count)
Catch e As NilObjectException
  Print "nil: " + e.Message
End Try
Try
  Dim x As Integer = "x"
Catch e As TypeMismatchException
  Print "type: " + e.Message
End Try
)");
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out,
              "bounds: index 9 is outside 0 to 1\n"
              "nil: d.Count: d is Nil\n"
              "type: cannot use \"x\" as Integer\n");
}

TEST_F(ProgramTest, PluginExceptionsReachTheProgramWhenTheCallReturns)
{
    // No context is current: the object has no target, and each drawing method raises.
    Outcome o = run(R"(Dim g As New NSGraphicsQOB
Dim reached As Boolean
Try
  g.fillRect 0, 0, 5, 5
  reached = True
Catch e As NilObjectException
  Print "caught " + e.Message + " " + Str(e.ErrorNumber)
End Try
If Not reached Then Print "the statement after the call did not run"
Try
  Dim c As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithCGContext(Nil)
Catch e As IllegalCastException
  Print e.Message
End Try
g.drawRect 0, 0, 1, 1
)");
    // The last drawRect stands outside any Try, so the same failure that was caught earlier now
    // ends the program.
    EXPECT_EQ(o.status, hostlang::kUncaught);
    EXPECT_EQ(o.out,
              "caught No target for this NSGraphics 0\n"
              "the statement after the call did not run\n"
              "Variant does not contain a CGContextQOB.\n");
    EXPECT_EQ(o.err, "test.rbs:15: uncaught NilObjectException: No target for this NSGraphics\n");
}

}  // namespace
}  // namespace hostlang_test
