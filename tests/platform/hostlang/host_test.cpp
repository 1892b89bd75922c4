// The runner's view of the host: the trace, the canvas, Cocoa exceptions that leave the plugin,
// and the host versions, removed entries and missing sibling plugin it can run with.
#include <AppKit/AppKitTesting.h>
#include <Foundation/Foundation.h>
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <objc/runtime.h>
#include <objc/testing.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

using namespace objc::literals;
using appkit_testing::Pixel;

constexpr const char* kRedSquare =
    "Dim g As New NSGraphicsQOB\n"
    "g.SetColorRGB 1, 0, 0\n"
    "g.fillRect 0, 0, 4, 4\n";

// Sets only the canvas fields; tests add trace flags or a host version to the result. With a
// canvas, a New NSGraphicsQOB has a target to draw on, while without one its drawing methods raise
// NilObjectException.
hostlang::Options canvas(int w, int h, const std::string& out = "")
{
    hostlang::Options o;
    o.canvasWidth = w;
    o.canvasHeight = h;
    o.canvasOut = out;
    return o;
}

// The process id keeps test processes running at the same time from overwriting each other's
// pictures. Within one process the name alone must differ, and the caller removes the file.
std::string tempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            (std::string(name) + "-" + std::to_string(::getpid()) + ".png"))
        .string();
}

TEST_F(ProgramTest, TraceShowsEveryHostCallWithTheOverloadChosen)
{
    hostlang::Options o = canvas(8, 8);
    o.trace = true;
    Outcome r = run(std::string(kRedSquare) +
                        "Try\n"
                        "  g.strokeLine 0, 0\n"
                        "Catch e As TypeMismatchException\n"
                        "End Try\n"
                        "Dim s As NSSizeQOB = g.sizeWithAttributes(\"\")\n",
                    o);
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    EXPECT_EQ(r.err,
              "trace: 1: New NSGraphicsQOB [Constructor] -> NSGraphicsQOB object\n"
              "trace: 2: NSGraphicsQOB.SetColorRGB(1, 0, 0) [SetColorRGB(red as double, green as "
              "double, blue as double, alpha as double = 1.0)] -> done\n"
              "trace: 3: NSGraphicsQOB.fillRect(0, 0, 4, 4) [fillRect(x as double, y as double, w "
              "as double, h as double)] -> done\n"
              "trace: 5: NSGraphicsQOB.strokeLine(0, 0) -> failed: no overload of \"strokeLine\" "
              "fits (Integer 0, Integer 0): \"strokeLine(x1 as double, y1 as double, x2 as double, "
              "y2 as double)\" \"strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)\"\n"
              "trace: 8: NSGraphicsQOB.sizeWithAttributes(\"\") [sizeWithAttributes(text as "
              "string, DicAttributes as dictionary = nil) as NSSizeQOB] -> NSSizeQOB object\n");
}

TEST_F(ProgramTest, TraceWritesEachCallOnOneLineWithStringsEscaped)
{
    hostlang::Options o;
    o.trace = true;
    Outcome r =
        run("Dim d As New Dictionary\n"
            "Dim key As String = \"a\" + Chr(0) + \"b\"\n"
            "d.Value(key) = \"one\" + Chr(10) + \"two \" + Chr(34) + \"\\\" + Chr(9) + Chr(27)\n"
            "Dim v As Variant = d.Value(key)\n"
            "Dim g As New NSGraphicsQOB\n"
            "Try\n"
            "  g.fillRect key, 2\n"
            "Catch e As TypeMismatchException\n"
            "End Try\n",
            o);
    // The expected text below needs the raw string delimiter "trace" because its signatures
    // contain a parenthesis followed by a quote, which would end a plain raw string.
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    // Quotes, backslashes and control characters are escaped as in C.
    EXPECT_EQ(r.err, R"trace(trace: 1: New Dictionary -> Dictionary object
trace: 3: Dictionary.Value("a\0b") = "one\ntwo \"\\\t\x1B" [Value(key As Variant, Assigns value As Variant)] -> done
trace: 4: Dictionary.Value("a\0b") [Value(key As Variant) As Variant] -> "one\ntwo \"\\\t\x1B"
trace: 5: New NSGraphicsQOB [Constructor] -> NSGraphicsQOB object
trace: 7: NSGraphicsQOB.fillRect("a\0b", 2) -> failed: no overload of "fillRect" fits (String, Integer 2): "fillRect(r as NSRectQOB)" "fillRect(x as double, y as double, w as double, h as double, operation as integer)" "fillRect(x as double, y as double, w as double, h as double)"
)trace");
}

TEST_F(ProgramTest, CocoaTraceAddsTheMessagesOfEachCall)
{
    hostlang::Options o = canvas(8, 8);
    // Cocoa messages are listed under the host call that sent them, indented by four spaces, so
    // both traces are switched on.
    o.traceCocoa = o.trace = true;
    Outcome r =
        run("Dim g As NSGraphicsQOB = NSGraphicsQOB.graphicsContext\ng.fillRect 0, 0, 4, 4\n", o);
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    // fillRect with four numbers fills through NSRectFill, a function: no message is sent.
    const std::string fill =
        "trace: 2: NSGraphicsQOB.fillRect(0, 0, 4, 4) [fillRect(x as double, y as double, w as "
        "double, h as double)] -> done\n";
    // The nested find locates the second newline, so this takes the first two lines: the host call
    // and the first message it sent. The messages after that are left open here.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n', r.err.find('\n') + 1) + 1),
              "trace: 1: NSGraphicsQOB.graphicsContext [graphicsContext as NSGraphicsQOB] -> "
              "NSGraphicsQOB object\n"
              "    +[NSGraphicsContext currentContext]\n");
    // Ties the retain to the first call: it must be the last message before the line of call 2.
    EXPECT_NE(r.err.find("    -[NSGraphicsContext retain]\ntrace: 2: "), std::string::npos)
        << r.err;
    // The output must end with the fillRect line itself. Any message sent by that call would
    // follow it and break the match.
    EXPECT_EQ(r.err.substr(r.err.size() - fill.size()), fill);
}

// A site whose arguments are all literals makes them once; each call still meets its own
// receiver and the exception it raises.
TEST_F(ProgramTest, ASiteWithLiteralArgumentsMeetsEachReceiverAndExceptionAnew)
{
    // One call site goes through three states. Pass 1 fills and then invalidates g, pass 2 finds
    // no target and then sets g to Nil, and pass 3 fails on the Nil receiver. A site that
    // remembered its first receiver or outcome along with its literal arguments would print the
    // same line again.
    Outcome r = run(R"(Dim g As New NSGraphicsQOB
For i As Integer = 1 To 3
  Try
    g.fillRect(0, 0, 4, 4)
    Print "filled"
  Catch e As NilObjectException
    Print "caught: " + e.Message
  End Try
  If i = 1 Then g.invalidate
  If i = 2 Then g = Nil
Next
)",
                    canvas(8, 8));
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    EXPECT_EQ(r.out,
              "filled\ncaught: No target for this NSGraphics\ncaught: g.fillRect: g is Nil\n");
}

// A member called as a statement with literal arguments drops its result and gives back what
// the result held; the same call as an expression answers it.
TEST_F(ProgramTest, AMemberStatementDropsItsResultAndGivesBackWhatItHeld)
{
    // The loop reaches one statement site three times, dropping a result on each pass. The closing
    // Print asks for the same key again, so giving back the dropped results must not have released
    // the key that the Dictionary itself holds.
    Outcome r = run(R"(Dim d As New Dictionary
d.Value("a") = "first"
For i As Integer = 1 To 3
  d.Key(0)
Next
Print d.Key(0)
)");
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    EXPECT_EQ(r.out, "a\n");
}

// A site reached again while its own arguments are being made (a recursive Function) keeps
// the arguments, and the strings made for them, of the call it interrupted, traced or not.
TEST_F(ProgramTest, ACallMadeAgainWhileItsArgumentsAreMadeKeepsTheirArguments)
{
    // F(3) calls F(2), F(1) and F(0) while making the argument of HasKey at a single site. The
    // keys 0, 1 and 2 exist, so the results climb 0, 1, 2, 3; F(4) then asks for key 3, which is
    // missing, and answers -1. Attributes(2) does the same with strings: "text 2" is already made
    // when the inner call makes "text 1", and must still be intact when the outer call goes ahead.
    // The inner call finishes first, so "measured 1" comes before "measured 2".
    const char* program = R"(Dim d As New Dictionary
d.Value(0) = "zero"
d.Value(1) = "one"
d.Value(2) = "two"
Function F(n As Integer) As Integer
  If n = 0 Then Return 0
  If d.HasKey(F(n - 1)) Then Return n
  Return -1
End Function
Dim g As New NSGraphicsQOB
Function Attributes(n As Integer) As Dictionary
  If n > 0 Then
    Dim s As NSSizeQOB = g.sizeWithAttributes("text " + Str(n), Attributes(n - 1))
    Print "measured " + Str(n)
  End If
  Return Nil
End Function
Print Str(F(3)) + " " + Str(F(4))
Dim none As Dictionary = Attributes(2)
)";
    // Arguments are evaluated along a different path when traced, so both paths have to keep the
    // interrupted call's arguments and give the same output.
    for (bool trace : {false, true}) {
        hostlang::Options o = canvas(8, 8);
        o.trace = trace;
        Outcome r = run(program, o);
        EXPECT_EQ(r.status, hostlang::kOk) << r.err;
        EXPECT_EQ(r.out, "3 -1\nmeasured 1\nmeasured 2\n") << "trace " << trace;
    }
}

// The program never asks for a context. Its New NSGraphicsQOB draws on the canvas only because the
// runner has made that canvas current.
TEST_F(ProgramTest, CanvasIsCurrentWhileTheProgramRunsAndWrittenAtTheEnd)
{
    const std::string out = tempPath("canvas");
    Outcome r = run(kRedSquare, canvas(8, 8, out));
    // Stops here on failure, since the steps below need the written picture.
    ASSERT_EQ(r.status, hostlang::kOk) << r.err;
    NSImage* picture = appkit_testing::loadPNG(out);
    ASSERT_NE(picture, nil);
    EXPECT_EQ(appkit_testing::pixelAt(picture, 1, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(appkit_testing::pixelAt(picture, 3, 3), (Pixel{255, 0, 0, 255}));
    // Pixels (3, 3) and (4, 4) lie on either side of the square's corner, which pins its size
    // exactly; the rest of the canvas stays fully transparent.
    EXPECT_EQ(appkit_testing::pixelAt(picture, 4, 4), (Pixel{0, 0, 0, 0}));
    // The test owns the loaded image and has to release it, or the object would remain alive after
    // the test.
    objc_release(picture);
    std::remove(out.c_str());
}

// The program has a Catch clause without a class around the constructor, and still neither
// "caught" nor "after" may be printed. A Cocoa exception that leaves the plugin is not turned into
// a host exception; it ends the run with its own status.
TEST_F(ProgramTest, CocoaExceptionLeavingAConstructorStopsTheProgram)
{
    id reason = objc::send<id>("NSString"_cls, "stringWithUTF8String:"_sel, "no context today");
    id name = objc::send<id>("NSString"_cls, "stringWithUTF8String:"_sel, "NSGenericException");
    // Makes the currentContext message raise this exception. The constructor meets it when it
    // looks for the context to draw on.
    objc::faults::inject("currentContext",
                         objc::send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                                        name, reason, nil));
    Outcome r =
        run("Print \"before\"\nTry\n  Dim g As New NSGraphicsQOB\nCatch\n  Print \"caught\"\n"
            "End Try\nPrint \"after\"\n");
    // The injected fault is state outside this test's program: left in place, it would also strike
    // later tests that ask for the current context.
    objc::faults::clear();
    EXPECT_EQ(r.status, hostlang::kCocoaEscape);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_EQ(r.err,
              "test.rbs:3: Cocoa exception NSGenericException left the plugin: no context today\n");
}

TEST_F(ProgramTest, OlderHostGetsTheLegacyLayoutAndTheProgramStillDraws)
{
    const std::string out = tempPath("legacy");
    hostlang::Options o = canvas(8, 8, out);
    // The version is chosen before the run, because it decides the layout with which the plugin's
    // classes are registered.
    o.hostVersion = 2011.0;
    Outcome r = run(kRedSquare, o);
    ASSERT_EQ(r.status, hostlang::kOk) << r.err;
    // The class registration can still be read after the run, which lets the test confirm that the
    // legacy layout was really used. The picture alone would look the same with either layout.
    const hostrt::RegisteredClass* cls = hostrt::registeredClass("NSGraphicsQOB");
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->legacyLayout);
    EXPECT_EQ(cls->controlVersion, 9);
    NSImage* picture = appkit_testing::loadPNG(out);
    ASSERT_NE(picture, nil);
    EXPECT_EQ(appkit_testing::pixelAt(picture, 2, 2), (Pixel{255, 0, 0, 255}));
    objc_release(picture);
    std::remove(out.c_str());
}

// No canvas is given, so fillRect has no target and would normally raise NilObjectException.
// Without the entry the plugin cannot raise, and the program carries on with its next statement.
TEST_F(ProgramTest, WithoutTheRaiseEntryPluginFailuresAreSoft)
{
    hostlang::Options o;
    o.withoutEntries = {"RuntimeRaiseException"};
    Outcome r = run("Dim g As New NSGraphicsQOB\ng.fillRect 0, 0, 1, 1\nPrint \"went on\"\n", o);
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    EXPECT_EQ(r.out, "went on\n");
    // Confirms that the entry was really absent, so that "went on" is not the result of a removal
    // that had no effect.
    EXPECT_FALSE(hostrt::hasEntry("RuntimeRaiseException"));
}

TEST_F(ProgramTest, UnknownEntryToRemoveIsASetupError)
{
    hostlang::Options o;
    o.withoutEntries = {"NoSuchEntry"};
    Outcome r = run("Print \"x\"\n", o);
    EXPECT_EQ(r.status, hostlang::kSetupError);
    // The message carries no file or line, since the mistake lies in the options and not in the
    // program.
    EXPECT_EQ(r.err, "the host has no entry \"NoSuchEntry\"\n");
}

TEST_F(ProgramTest, WithoutSiblingsTheirClassesAreUnknown)
{
    hostlang::Options o;
    o.siblings = false;
    Outcome r = run("Dim g As New NSGraphicsQOB\nDim r As NSRectQOB\n", o);
    EXPECT_EQ(r.status, hostlang::kSyntaxError);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "test.rbs:2:10: unknown type 'NSRectQOB'");
}

TEST_F(ProgramTest, ClassConstantsAndPropertiesReadThroughTheHost)
{
    Outcome r = run(
        R"(Print Str(NSGraphicsQOB.NSCompositeXOR) + " " + Str(NSGraphicsQOB.NSStringDrawingOneShot)
Dim g As New NSGraphicsQOB
Print Str(g.Valid) + " " + Str(g.Handle)
If g.Owner Is Nil Then Print "no owner"
)",
        canvas(4, 4));
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    // The handle has no fixed value, so the expected text borrows it from the actual output. "10
    // 16" and its newline take up indexes 0 to 5; searching from 6 finds the space after True, and
    // everything beyond it is copied. This line therefore checks only the text up to that space.
    EXPECT_EQ(r.out, "10 16\nTrue " + r.out.substr(r.out.find(' ', 6) + 1));
    // Covers the part copied above: the owner line must be present on a line of its own.
    EXPECT_NE(r.out.find("\nno owner\n"), std::string::npos);
}

// Assigning to a method name calls its setter form, and reading the name back calls the getter.
// The key "size" is assigned twice, so the count is 2 and the later value, 13, wins.
TEST_F(ProgramTest, SetterMethodsAndDictionaryValuesAreAssigned)
{
    Outcome r = run(R"(Dim g As New NSGraphicsQOB
g.shouldAntialias = False
Print Str(g.shouldAntialias)
g.imageInterpolation = NSGraphicsQOB.NSImageInterpolationHigh
Print Str(g.imageInterpolation)
Dim d As New Dictionary
d.Value("size") = 12.5
d.Value("name") = "DejaVu"
d.Value("size") = 13
Print Str(d.Count) + " " + Str(d.Value("size")) + " " + d.Value("name")
Print Str(d.HasKey("name")) + " " + Str(d.HasKey("colour"))
)",
                    canvas(4, 4));
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    EXPECT_EQ(r.out, "False\n3\n2 13 DejaVu\nTrue False\n");
}

// The New Dictionary has no variable to hold it: only the pending call keeps it alive while HasKey
// compares it with the key "k".
TEST_F(ProgramTest, ObjectsMadeAsArgumentsLiveUntilTheCallReturns)
{
    // Without and with the trace, which evaluate arguments along two paths.
    const char* program =
        "Dim d As New Dictionary\n"
        "d.Value(\"k\") = 1\n"
        "Print Str(d.HasKey(New Dictionary)) + \" \" + Str(d.HasKey(\"k\"))\n";
    EXPECT_EQ(run(program).out, "False True\n");
    hostlang::Options traced;
    traced.trace = true;
    EXPECT_EQ(run(program, traced).out, "False True\n");
}

// Offsets count from 0, so offset 4 is the first outside a block of 4 bytes, and bytes not yet
// written read as 0. The raw string is split to insert the temporary directory, whose path differs
// between machines.
TEST_F(ProgramTest, BuiltInClassesAreMadeAndUsedByPrograms)
{
    Outcome r = run(R"(Dim m As New MemoryBlock(4)
m.Byte(1) = 200
Print Str(m.Size) + " " + Str(m.Byte(1)) + " " + Str(m.Byte(0))
Try
  m.Byte(4) = 1
Catch e As OutOfBoundsException
  Print e.Message
End Try
Try
  Dim big As New MemoryBlock(-1)
Catch e As OutOfBoundsException
  Print e.Message
End Try
Dim f As New FolderItem(")" +
                    std::filesystem::temp_directory_path().string() + R"(")
Print f.NativePath
Dim d As New Date
d.Year = 2024
d.Month = 12
Print Str(d.Year) + "-" + Str(d.Month)
)");
    EXPECT_EQ(r.status, hostlang::kOk) << r.err;
    EXPECT_EQ(r.out,
              "4 200 0\n"
              "offset 4 is outside a MemoryBlock of 4 bytes\n"
              "a MemoryBlock of -1 bytes cannot be made\n" +
                  std::filesystem::temp_directory_path().string() + "\n2024-12\n");
}

// Not a ProgramTest: the leak it provokes is what it checks.
TEST(ProgramBalance, LocksThePluginCannotGiveBackAreReported)
{
    std::ostringstream out, err;
    hostlang::Options o;
    // Takes away the entry through which the plugin gives back object locks. It can still lock the
    // bitmap as owner of the context, but not unlock it.
    o.withoutEntries = {"REALUnlockObject"};
    o.out = &out;
    o.err = &err;
    int status = hostlang::runSource(
        "Dim bitmap As New NSBitmapImageRepQOB(4, 4)\n"
        "Dim g As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithNSBitmapImageRep(bitmap)\n",
        "leak.rbs", o);
    // The program itself ran without an error; the status comes from the balance taken afterwards,
    // because a lock kept by a plugin counts as a failure.
    EXPECT_EQ(status, hostlang::kImbalance);
    // The owner lock stays, and with it the bitmap object and the Cocoa bitmap it wraps.
    EXPECT_EQ(err.str(),
              "leak.rbs: balance: the plugins kept 1 lock(s) on NSBitmapImageRepQOB object (taken "
              "through REALLockObject)\n"
              "leak.rbs: balance: 1 Cocoa object(s) still alive at the end\n");
    // Gives the kept lock back, so that the process ends without the leak.
    for (const hostrt::Imbalance& i : hostrt::balance())
        if (!i.isString) hostrt::unlock(static_cast<hostrt::Object*>(const_cast<void*>(i.handle)));
}

}  // namespace
}  // namespace hostlang_test

namespace hostlang_test {
namespace {

// Not a ProgramTest either: the program's own leak stays to the end of the process.
TEST(ProgramBalance, ACycleOfTheProgramsOwnIsReportedAsItsOwnWithTheCocoaObjectsItHolds)
{
    std::ostringstream out, err;
    hostlang::Options o;
    o.out = &out;
    o.err = &err;
    // The Dictionary holds itself under "self", so its reference count cannot fall to zero when
    // the program ends, and the path under the other key stays alive with it.
    int status = hostlang::runSource(
        "Dim d As New Dictionary\n"
        "d.Value(\"self\") = d\n"
        "d.Value(\"path\") = NSBezierPathQOB.bezierPath\n",
        "cycle.rbs", o);
    // In contrast to a lock kept by a plugin, a cycle the program made is reported but leaves the
    // status at kOk.
    EXPECT_EQ(status, hostlang::kOk);
    // Four host objects: the Dictionary, the path, and the two keys, which the Dictionary holds
    // as Variants; the path's NSBezierPath is the Cocoa object.
    EXPECT_EQ(err.str(),
              "cycle.rbs: balance: the program itself still holds 4 host object(s) at the end (the "
              "values inside them counted), and with them 1 Cocoa object(s), through a cycle of "
              "references it made (a Dictionary holding itself, or two holding each other); the "
              "plugins kept none\n");
}

}  // namespace
}  // namespace hostlang_test
