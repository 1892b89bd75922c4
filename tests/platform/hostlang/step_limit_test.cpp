// The step limit of a run (Options::maxSteps): a program that takes more steps stops with its
// own status and a message naming the line, whatever Try blocks it is in, and gives back what it
// held; one within the limit, or run without a limit, runs to its end.
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

hostlang::Options limitedTo(uint64_t steps)
{
    hostlang::Options o;
    o.maxSteps = steps;
    return o;
}

TEST_F(ProgramTest, AnEndlessLoopStopsAtTheStepLimit)
{
    // The loop's body is empty: the body run still counts as a step.
    Outcome o = run("Print \"before\"\nWhile True\nWend\nPrint \"after\"\n", limitedTo(100));
    EXPECT_EQ(o.status, hostlang::kStepLimit);
    EXPECT_EQ(o.out, "before\n");
    EXPECT_EQ(o.err, "test.rbs:2: stopped after 100 steps, the limit of the run\n");
}

TEST_F(ProgramTest, StepsAreStatementsRunAndEmptyBlocksRun)
{
    // 1 For, 3 Prints, then 1 Print: 5 steps; an empty Else block run is 1 more.
    const std::string counted = "For i As Integer = 1 To 3\n  Print Str(i)\nNext\nPrint \"end\"\n";
    EXPECT_EQ(run(counted, limitedTo(5)).status, hostlang::kOk);
    Outcome over = run(counted, limitedTo(4));
    EXPECT_EQ(over.status, hostlang::kStepLimit);
    EXPECT_EQ(over.out, "1\n2\n3\n");
    EXPECT_EQ(over.err, "test.rbs:4: stopped after 4 steps, the limit of the run\n");

    const std::string empty = "If False Then\n  Print \"no\"\nElse\nEnd If\n";
    EXPECT_EQ(run(empty, limitedTo(2)).status, hostlang::kOk);
    EXPECT_EQ(run(empty, limitedTo(1)).status, hostlang::kStepLimit);
}

TEST_F(ProgramTest, NoCatchOrFinallyRunsWhenTheStepLimitStopsTheProgram)
{
    Outcome o = run(R"(Sub Forever()
  Do
  Loop
End Sub
Try
  Try
    Forever
  Catch e
    Print "caught"
  Finally
    Print "finally"
  End Try
Catch e As RuntimeException
  Print "caught outside"
End Try
)",
                    limitedTo(1000));
    EXPECT_EQ(o.status, hostlang::kStepLimit);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "test.rbs:2: stopped after 1000 steps, the limit of the run\n");
}

TEST_F(ProgramTest, AProgramStoppedAtTheStepLimitGivesBackWhatItHeld)
{
    // A drawing object with a target, a dictionary and a path are alive when the run stops; the
    // fixture checks the locks and Cocoa objects when the test ends.
    Outcome o = run(R"(Dim bitmap As New NSBitmapImageRepQOB(8, 8)
Dim g As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithNSBitmapImageRep(bitmap)
Dim style As New Dictionary
style.Value("NSFont") = NSFontQOB.fontWithName("DejaVuSans", 9)
While True
  g.saveGraphicsState
  g.drawAtPoint "x", New NSPointQOB(1, 1), style
  g.fill NSBezierPathQOB.bezierPathWithRect(0, 0, 4, 4)
Wend
)",
                    limitedTo(50));
    EXPECT_EQ(o.status, hostlang::kStepLimit) << o.err;
}

TEST_F(ProgramTest, TypedLoopsAndRecursionStopAtTheStepLimit)
{
    // A loop of typed integer statements, and a recursion whose conditions and sums are typed.
    Outcome loop =
        run("Dim s As Integer\nFor i As Integer = 1 To 2000000000\n  s = s + i Mod 7\nNext\n",
            limitedTo(1000));
    EXPECT_EQ(loop.status, hostlang::kStepLimit);
    EXPECT_EQ(loop.err, "test.rbs:3: stopped after 1000 steps, the limit of the run\n");
    Outcome fib = run(R"(Function Fib(n As Integer) As Integer
  If n < 2 Then Return n
  Return Fib(n - 1) + Fib(n - 2)
End Function
Print Str(Fib(40))
)",
                      limitedTo(5001));
    EXPECT_EQ(fib.status, hostlang::kStepLimit);
    EXPECT_EQ(fib.out, "");
    EXPECT_EQ(fib.err, "test.rbs:2: stopped after 5001 steps, the limit of the run\n");
}

TEST_F(ProgramTest, WithoutAStepLimitALongLoopRunsToItsEnd)
{
    Outcome o =
        run("Dim n As Integer\nFor i As Integer = 1 To 200000\n  n = n + 1\nNext\n"
            "Print Str(n)\n");
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out, "200000\n");
}

}  // namespace
}  // namespace hostlang_test
