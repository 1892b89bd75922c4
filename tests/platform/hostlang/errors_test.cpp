// Syntax errors (reported with line, column, the line and a caret, before anything runs) and
// run-time errors (host exceptions of the right class, reported with the line when uncaught).
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

// Two table-driven suites share this row type. A kSyntax row has a printing line put in front of
// its source and must be refused with nothing printed, while a kRuntime row runs as written and
// must end in an uncaught exception. Line numbers in the expected messages therefore start at 2 in
// the first table and at 1 in the second. The remaining tests call the fixture's run directly, for
// programs that need a different check than a single message.
struct Case
{
    // Becomes the last part of the test's name through the generators below, so it must be unique
    // within its table and hold nothing but letters, digits and underscores, as GoogleTest
    // requires.
    const char* name;
    const char* source;
    // Compared exactly. A syntax case looks at the first line only, because the source line and
    // caret follow it; a run-time case compares the whole error output with this text plus a
    // newline.
    const char* message;  // the first line of the report
};

// Cases are shown by name in test reports.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Without a newline, find returns npos and substr then takes the whole string, so a one-line or
// empty report passes through unchanged.
std::string firstLine(const std::string& s)
{
    return s.substr(0, s.find('\n'));
}

// WithParamInterface adds only the parameter to the fixture, so the same ProgramTest also serves
// the plain TEST_F tests in this file.
class SyntaxErrors : public ProgramTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(SyntaxErrors, AreReportedBeforeAnythingRuns)
{
    // The first line prints: it must not run, since the error is found before the run.
    Outcome o = run(std::string("Print \"ran\"\n") + GetParam().source);
    EXPECT_EQ(o.status, hostlang::kSyntaxError);
    // The empty output is the proof that the prepended Print did not run. The status alone would
    // not tell a refusal from a program stopped halfway.
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(firstLine(o.err), GetParam().message);
}

// Positions count from 1, and the line includes the prepended Print. In "Dim x As Integer = y + 1"
// the name y follows 19 characters, which gives 2:20. An error at the end of a line points just
// past its last character, trailing space included, and a continued line with nothing after it is
// reported at the start of the next line, 3:1. Redeclared expects X to clash with x, so names
// match without regard to case, while the message keeps the spelling of the offending line.
const Case kSyntax[] = {
    {"UnterminatedString", "Dim s As String = \"abc\n", "test.rbs:2:19: unterminated string"},
    {"UnexpectedCharacter", "Dim x As Integer = 3 # 4\n",
     "test.rbs:2:22: unexpected character '#'"},
    {"MissingAs", "Dim x Integer\n", "test.rbs:2:7: expected 'as', found 'Integer'"},
    {"UnknownType", "Dim x As Widget\n", "test.rbs:2:10: unknown type 'Widget'"},
    {"UnknownName", "Dim x As Integer = y + 1\n", "test.rbs:2:20: unknown name 'y'"},
    {"Redeclared", "Dim x As Integer\nDim X As Double\n", "test.rbs:3:5: 'X' is already declared"},
    {"UndeclaredAssignment", "For i = 1 To 3\nNext\n",
     "test.rbs:2:5: 'i' is not a declared variable"},
    {"IfWithoutEndIf", "If True Then\n  Print \"x\"\n", "test.rbs:2:1: 'If' without 'End if'"},
    {"NextWithoutFor", "Next\n", "test.rbs:2:1: 'Next' without a matching block"},
    {"MissingExpression", "Dim x As Integer = \n",
     "test.rbs:2:20: expected an expression, found end of line"},
    {"ExtraTokens", "Print \"a\" \"b\"\n", "test.rbs:2:11: expected end of statement, found \"b\""},
    {"WrongArgumentCount", "Sub S(a As Integer)\nEnd Sub\nS 1, 2\n",
     "test.rbs:4:1: 'S' takes 1 argument(s), not 2"},
    {"BuiltinArgumentCount", "Print Str()\n", "test.rbs:2:7: 'Str' takes 1 argument(s), not 0"},
    {"ExitOutsideALoop", "Exit\n", "test.rbs:2:1: 'Exit' outside a loop"},
    {"ReturnValueInASub", "Sub S()\n  Return 3\nEnd Sub\n",
     "test.rbs:3:10: a Sub returns no value"},
    {"FunctionReturnWithoutValue", "Function F() As Integer\n  Return\nEnd Function\n",
     "test.rbs:3:9: 'Return' needs a value in a Function"},
    {"CatchOfANonExceptionClass", "Try\nCatch e As Dictionary\nEnd Try\n",
     "test.rbs:3:12: 'Dictionary' is not an exception class"},
    {"ClassAsValue", "Dim v As Variant = Dictionary\n",
     "test.rbs:2:20: the class 'Dictionary' is not a value (use New Dictionary)"},
    {"UnknownSharedMember", "Dim g As NSGraphicsQOB = NSGraphicsQOB.nothing\n",
     "test.rbs:2:40: NSGraphicsQOB has no shared method or constant 'nothing'"},
    {"NonConstantConst", "Dim x As Integer\nConst k = x\n",
     "test.rbs:3:11: a constant's value must be computed from literals"},
    {"SubInsideABlock", "If True Then\nSub S()\nEnd Sub\nEnd If\n",
     "test.rbs:3:1: a sub cannot be defined inside a block"},
    {"ContinuationWithoutALine", "Dim x As Integer = 1 + _\n",
     "test.rbs:3:1: expected an expression, found end of line"},
    // The host's constructs the runner lacks are named, wherever they stand.
    {"Module", "Module Geometry\nEnd Module\n",
     "test.rbs:2:1: Module is not supported by this runner"},
    {"Interface", "Interface Drawable\nEnd Interface\n",
     "test.rbs:2:1: Interface is not supported by this runner"},
    {"Enum", "Enum Colour\n  Red\nEnd Enum\n",
     "test.rbs:2:1: Enum is not supported by this runner"},
    {"Structure", "Structure Pair\n  a As Integer\nEnd Structure\n",
     "test.rbs:2:1: Structure is not supported by this runner"},
    {"Declare", "Declare Function getpid Lib \"libc\" () As Integer\n",
     "test.rbs:2:1: Declare is not supported by this runner"},
    {"EventInASub", "Sub S()\n  RaiseEvent Changed\nEnd Sub\n",
     "test.rbs:3:3: RaiseEvent is not supported by this runner"},
    {"AddHandler", "Sub S()\nEnd Sub\nAddHandler t.Action, AddressOf S\n",
     "test.rbs:4:1: AddHandler is not supported by this runner"},
    {"AddressOf", "Dim f As Variant = AddressOf Print\n",
     "test.rbs:2:20: AddressOf is not supported by this runner"},
    {"GoToInABlock", "If True Then\n  GoTo done\nEnd If\n",
     "test.rbs:3:3: GoTo is not supported by this runner"},
    {"ExceptionBlock", "Sub S()\nException e As RuntimeException\nEnd Sub\n",
     "test.rbs:3:1: Exception (a method's handler block; use Try ... Catch) is not supported by "
     "this runner"},
    {"Extends", "Sub Clear(Extends g As NSGraphicsQOB)\nEnd Sub\n",
     "test.rbs:2:11: Extends is not supported by this runner"},
    {"ParamArray", "Sub Sum(ParamArray n As Integer)\nEnd Sub\n",
     "test.rbs:2:9: ParamArray is not supported by this runner"},
    {"CompilerDirective", "#If DebugBuild Then\n#EndIf\n",
     "test.rbs:2:1: #If is not supported by this runner"},
    {"Pragma", "Sub S()\n  #Pragma DisableBackgroundTasks\nEnd Sub\n",
     "test.rbs:3:3: #Pragma is not supported by this runner"},
    {"ColourLiteral", "Dim c As Integer = &cFF0000\n",
     "test.rbs:2:20: &c (colour literals) is not supported by this runner"},
};

// A word of those constructs is still a name the program may give its own variables.
TEST_F(ProgramTest, TheWordsOfUnsupportedConstructsRemainNames)
{
    // The words stand in a declaration, at the start of an assignment and inside an expression.
    // The assignment is the delicate one: a statement beginning with "event" must be told apart
    // from an unsupported construct by more than its first word.
    Outcome o =
        run("Dim event As Integer\nevent = 3\nDim module As String = \"m\"\n"
            "Print Str(event) + module\n");
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out, "3m\n");
}

// Expressions and blocks nest by separate routes, so each is driven past the limit on its own. A
// refusal must arrive as an ordinary syntax error instead of exhausting the stack of the test
// process.
TEST_F(ProgramTest, DeepNestingIsRefusedNotOverflowed)
{
    // The parentheses are never closed, so a parser without a depth limit would at best complain
    // of a missing ')'. Checking the message text below, not just the status, tells the two apart.
    Outcome parens = run("Dim x As Integer = " + std::string(100000, '(') + "1\n");
    EXPECT_EQ(parens.status, hostlang::kSyntaxError);
    EXPECT_NE(parens.err.find(": nested too deeply"), std::string::npos) << parens.err;
    std::string ifs;
    // No End If follows, so here too the depth has to be noticed on the way in, before the end of
    // the source brings up the 'If' without 'End if' error.
    for (int i = 0; i < 5000; ++i)
        ifs += "If True Then\n";
    Outcome blocks = run(ifs);
    EXPECT_EQ(blocks.status, hostlang::kSyntaxError);
    EXPECT_NE(blocks.err.find("nested too deeply"), std::string::npos) << blocks.err;
}

// The generator replaces GoogleTest's numeric suffixes with the row's name, giving for example
// Programs/SyntaxErrors.AreReportedBeforeAnythingRuns/MissingAs, which can be used in a filter.
INSTANTIATE_TEST_SUITE_P(Programs, SyntaxErrors, ::testing::ValuesIn(kSyntax),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, SyntaxErrorShowsTheLineAndACaret)
{
    Outcome o = run("Dim x As Integer\nx = (1 + 2\n");
    EXPECT_EQ(o.status, hostlang::kSyntaxError);
    // The second line has 10 characters, so the missing parenthesis is reported at column 11. The
    // report indents the source by 4, and the caret therefore stands after 4 + 10 = 14 spaces.
    // Nothing is put in front of this program, so its own line numbers hold.
    EXPECT_EQ(o.err,
              "test.rbs:2:11: expected ')', found end of line\n"
              "    x = (1 + 2\n"
              "              ^\n");
}

// A separate class is needed because parameters are instantiated per suite: sharing SyntaxErrors
// would run both tables through both test bodies.
class RuntimeErrors : public ProgramTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(RuntimeErrors, StopTheProgramWithTheLineClassAndMessage)
{
    Outcome o = run(GetParam().source);
    EXPECT_EQ(o.status, hostlang::kUncaught);
    // Comparing all of the error output, not its first line, also rules out any further report
    // after the uncaught exception.
    EXPECT_EQ(o.err, std::string(GetParam().message) + "\n");
}

const Case kRuntime[] = {
    {"IndexOutOfBounds", "Dim a(2) As Integer\nPrint Str(a(3))\n",
     "test.rbs:2: uncaught OutOfBoundsException: index 3 is outside 0 to 2"},
    {"NegativeIndex", "Dim a() As String\na(-1) = \"x\"\n",
     "test.rbs:2: uncaught OutOfBoundsException: index -1 is outside 0 to -1"},
    // Elements of arrays of numbers are read and stored where the array keeps them.
    {"IndexOutOfBoundsOnStore", "Dim a(2) As Integer\nDim i As Integer = 5\na(i) = i * 2\n",
     "test.rbs:3: uncaught OutOfBoundsException: index 5 is outside 0 to 2"},
    {"IndexOutOfBoundsOnRead",
     "Dim a(2) As Integer\nDim i As Integer = 3\nDim s As Integer = a(i) + 1\n",
     "test.rbs:3: uncaught OutOfBoundsException: index 3 is outside 0 to 2"},
    {"IndexNotAnInteger", "Dim a(2) As Double\na(1.5) = 2.5\n",
     "test.rbs:2: uncaught TypeMismatchException: an index must be an integer"},
    {"ArrayTooLarge", "Dim n As Integer = 100000000\nDim a(n) As Integer\n",
     "test.rbs:2: uncaught OutOfBoundsException: an array bound of 100000000 is above 16777215"},
    {"StringIntoInteger", "Dim x As Integer\nx = \"3\"\n",
     "test.rbs:2: uncaught TypeMismatchException: cannot use \"3\" as Integer"},
    {"AddingStringAndNumber", "Dim s As String = \"a\"\nPrint s + 1\n",
     "test.rbs:2: uncaught TypeMismatchException: cannot apply + to String and Integer"},
    {"ConditionNotBoolean", "If 1 Then Print \"x\"\n",
     "test.rbs:1: uncaught TypeMismatchException: 1 is not a Boolean"},
    {"NilReceiver", "Dim d As Dictionary\nPrint Str(d.Count)\n",
     "test.rbs:2: uncaught NilObjectException: d.Count: d is Nil"},
    {"NoOverloadFits", "Dim g As New NSGraphicsQOB\ng.fillRect \"a\", 2\n",
     "test.rbs:2: uncaught TypeMismatchException: no overload of \"fillRect\" fits (String, "
     "Integer 2): "
     "\"fillRect(r as NSRectQOB)\" \"fillRect(x as double, y as double, w as double, h as double, "
     "operation as integer)\" \"fillRect(x as double, y as double, w as double, h as double)\""},
    {"UnknownMethod", "Dim d As New Dictionary\nd.Frobnicate\n",
     "test.rbs:2: uncaught UnsupportedOperationException: Dictionary has no member \"Frobnicate\""},
    {"AssignedMethodWithoutASetter", "Dim v As Variant = New NSGraphicsQOB\nv.fill = 3\n",
     "test.rbs:2: uncaught UnsupportedOperationException: \"fill\" of NSGraphicsQOB cannot be "
     "assigned"},
    {"WrongClassAssigned", "Dim v As Variant = New Dictionary\nDim g As NSGraphicsQOB = v\n",
     "test.rbs:2: uncaught IllegalCastException: a Dictionary is not a NSGraphicsQOB"},
    {"IntegerDivisionByZero", "Dim z As Integer\nPrint Str(1 \\ z)\n",
     "test.rbs:2: uncaught DivisionByZeroException: integer division by zero"},
    {"EndlessRecursion", "Sub R()\n  R\nEnd Sub\nR\n",
     "test.rbs:2: uncaught StackOverflowException: too many nested calls of R"},
    {"RaisedInASubReportsItsLine",
     "Sub Fail()\n  Raise New RuntimeException(\"from the sub\", 7)\nEnd Sub\nFail\n",
     "test.rbs:2: uncaught RuntimeException: from the sub"},
    {"RaiseOfANonException", "Raise New Dictionary\n",
     "test.rbs:1: uncaught TypeMismatchException: Dictionary object is not an exception"},
};

// Row names need to be unique within this table only, since the suite name is part of the full
// test name.
INSTANTIATE_TEST_SUITE_P(Programs, RuntimeErrors, ::testing::ValuesIn(kRuntime),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hostlang_test
