// The language itself: each program prints what the dialect's rules say it computes.
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

// Small programs run in-process, and what they print is compared character for character with the
// expected text. A table of rows feeds one parameterized test, so another rule of the dialect
// needs one more row and no new test code. Two tests stand outside the table because they set run
// options, a seed or arguments, which a row has no field for. Rows share no program state: each
// source goes through its own call of run.
struct Case
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Adjacent literals join into one text without separators, so each program line has to end in
    // its own "\n".
    const char* source;
    // The whole output, including the newline that ends each Print; a program that prints "3" is
    // expected as "3\n".
    const char* printed;
};

// Cases are shown by name in test reports.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// ProgramTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class Language : public ProgramTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(Language, PrintsWhatTheProgramComputes)
{
    Outcome o = run(GetParam().source);
    // A failed expectation does not end the test, so the output is still compared after a bad
    // status, and the program's own error text is shown with it.
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out, GetParam().printed);
}

const Case kCases[] = {
    {"CommentsAndContinuation",
     "// a comment\n"
     "Dim x As Integer = 1 + _\n"
     "   2 ' another\n"
     "Print Str(x)\n",
     "3\n"},
    {"NamesIgnoreCase",
     "DIM Total AS INTEGER = 4\n"
     "pRiNt sTr(total * 2)\n",
     "8\n"},
    {"IntegerArithmeticWrapsAt32Bits",
     "Dim a As Integer = 2147483647\n"
     "a = a + 1\n"
     "Print Str(a)\n"
     "Dim b As Int64 = 2147483647\n"
     "b = b + 1\n"
     "Print Str(b)\n",
     "-2147483648\n2147483648\n"},
    {"DivisionAndPowersGiveDoubles",
     "Print Str(7 / 2)\n"
     "Print Str(7 \\ 2)\n"
     "Print Str(-7 Mod 3)\n"
     "Print Str(2 ^ 10)\n"
     "Print Str(-2 ^ 2)\n",
     "3.5\n3\n-1\n1024\n-4\n"},
    {"PrecedenceOfOperators",
     "Print Str(1 + 2 * 3)\n"
     "Print Str((1 + 2) * 3)\n"
     "Print Str(10 - 4 - 3)\n"
     "Print Str(2 * 3 Mod 4)\n"
     "If 1 + 1 = 2 And Not 3 < 2 Then Print \"yes\"\n",
     "7\n9\n3\n2\nyes\n"},
    {"HexAndBitwiseOperators",
     "Print Str(&hFF)\n"
     "Print Str(&hFFFFFFFF)\n"
     "Print Str(&h0F And &h3C)\n"
     "Print Str(&h0F Or &h30)\n"
     "Print Str(6 Xor 3)\n",
     "255\n-1\n12\n63\n5\n"},
    {"IntegersAtTheirLimitsWrapAndLoopsStop",
     "Dim m As Int64 = -9223372036854775807 - 1\n"
     "Print Str(-m) + \" \" + Str(Abs(m)) + \" \" + Str(m \\ -1)\n"
     "Dim n As Integer\n"
     "For i As Integer = 2147483645 To 2147483647\n"
     "  n = n + 1\n"
     "Next\n"
     "Dim s As String\n"
     "For k As Integer = 5 DownTo 1 Step 2\n"
     "  s = s + Str(k)\n"
     "Next\n"
     "Print Str(n) + \" \" + s\n"
     "Print Format(1e20, \"#,##0\")\n",
     "-9223372036854775808 -9223372036854775808 -9223372036854775808\n3 531\n"
     "100,000,000,000,000,000,000\n"},
    {"IntegerDivisionOfDoublesTruncatesAndClampsThem",
     "Dim z As Double\n"
     "Print Str(7.9 \\ 2) + \" \" + Str(1e300 \\ 1e10) + \" \" + Str((z / z) Mod 7)\n",
     "3 922337203 0\n"},
    {"DoublesStoredIntoIntegersAreTruncated",
     "Dim i As Integer = 2.9\n"
     "Dim j As Integer = -2.9\n"
     "Print Str(i) + \" \" + Str(j)\n"
     "Dim big As Integer = 1e12\n"
     "Dim small As Integer = -1 / 0\n"
     "Dim huge As Int64 = 1e12\n"
     "Print Str(big) + \" \" + Str(small) + \" \" + Str(huge)\n",
     "2 -2\n2147483647 -2147483648 1000000000000\n"},
    {"StringsCompareWithoutCaseAndConcatenate",
     "Dim s As String = \"Hello\"\n"
     "If s = \"HELLO\" Then Print \"same\"\n"
     "If \"abc\" < \"ABD\" Then Print \"less\"\n"
     "Print s + \", \" + \"world\"\n",
     "same\nless\nHello, world\n"},
    {"ConstantsAreFoldedAndTyped",
     "Const kWidth = 40 * 3\n"
     "Const kName As String = \"bar\"\n"
     "Print Str(kWidth) + kName\n",
     "120bar\n"},
    {"MultipleDeclarationsShareTheirType",
     "Dim a, b As Double\n"
     "Dim c As Integer = 2, d As String = \"x\"\n"
     "a = 1.5\n"
     "b = a * c\n"
     "Print Str(b) + d\n",
     "3x\n"},
    {"ForLoopsWithStepsAndBounds",
     "Dim s As String\n"
     "For i As Integer = 10 To 1 Step -3\n"
     "  s = s + Str(i) + \" \"\n"
     "Next\n"
     "For x As Double = 0 To 1 Step 0.25\n"
     "  s = s + Str(x) + \" \"\n"
     "Next x\n"
     "For k As Integer = 5 To 1\n"
     "  s = s + \"never\"\n"
     "Next\n"
     "Print s\n",
     "10 7 4 1 0 0.25 0.5 0.75 1 \n"},
    {"ForVariablesChangedInTheBodyAndLoopsInRecursiveFunctions",
     "Function Sum(n As Integer) As Integer\n"
     "  Dim t As Integer\n"
     "  For i As Integer = 1 To n\n"
     "    t = t + i\n"
     "    If i = 2 Then t = t + Sum(i - 1) * 100\n"
     "  Next\n"
     "  Return t\n"
     "End Function\n"
     "Dim s As String\n"
     "For i As Integer = 1 To 10\n"
     "  s = s + Str(i) + \" \"\n"
     "  i = i + 2\n"
     "Next\n"
     "Print s + Str(Sum(4))\n",
     "1 4 7 10 110\n"},
    {"ExitAndContinueNameTheirLoop",
     "Dim s As String\n"
     "For i As Integer = 1 To 3\n"
     "  Dim j As Integer = 0\n"
     "  While True\n"
     "    j = j + 1\n"
     "    If j = 2 Then Continue For\n"
     "    If i = 3 Then Exit For\n"
     "    s = s + Str(i) + \".\" + Str(j) + \" \"\n"
     "  Wend\n"
     "Next\n"
     "Print s\n",
     "1.1 2.1 \n"},
    {"SubsAndFunctionsBeforeOrAfterTheirDefinition",
     "Print Str(Fact(10))\n"
     "Greet \"Ada\"\n"
     "Greet\n"
     "Function Fact(n As Integer) As Integer\n"
     "  If n <= 1 Then Return 1\n"
     "  Return n * Fact(n - 1)\n"
     "End Function\n"
     "Sub Greet(who As String = \"world\")\n"
     "  Print \"hello \" + who\n"
     "End Sub\n",
     "3628800\nhello Ada\nhello world\n"},
    {"FunctionsSeeGlobalsAndKeepTheirOwnLocals",
     "Dim counter As Integer = 0\n"
     "Sub Bump(by As Integer)\n"
     "  Dim counter2 As Integer = by\n"
     "  counter = counter + counter2\n"
     "End Sub\n"
     "Bump 2\n"
     "Bump(3)\n"
     "Print Str(counter)\n"
     "Function NoReturn() As Double\n"
     "End Function\n"
     "Print Str(NoReturn())\n",
     "5\n0\n"},
    {"ArraysGrowShrinkAndAreShared",
     "Dim a(2) As Integer\n"
     "a(0) = 5\n"
     "a(2) = 7\n"
     "a.Append 9\n"
     "Dim b() As Integer = a\n"
     "b.Remove 0\n"
     "Print Str(Ubound(a)) + \" \" + Str(a(0)) + \" \" + Str(a(2))\n"
     "Redim a(5)\n"
     "a.Insert 0, 1\n"
     "Print Str(a.Ubound) + \" \" + Str(a(0)) + \" \" + Str(a.IndexOf(7)) + \" \" + "
     "Str(a.IndexOf(42))\n"
     "Dim names() As String = Array(\"x\", \"y\")\n"
     "Dim all As String\n"
     "For Each n As String In names\n"
     "  all = all + n\n"
     "Next\n"
     "Print all\n",
     "2 0 9\n6 1 2 -1\nxy\n"},
    {"VariantsHoldAnyValue",
     "Dim v As Variant = 3\n"
     "Print Str(v + 1)\n"
     "v = \"text\"\n"
     "Print v\n"
     "v = Nil\n"
     "If v Is Nil Then Print \"nil\"\n",
     "4\ntext\nnil\n"},
    {"ObjectsCompareByIdentityAndClass",
     "Dim d As New Dictionary\n"
     "Dim e As Dictionary = d\n"
     "Dim f As New Dictionary\n"
     "If d Is e And Not (d Is f) Then Print \"identity\"\n"
     "If d IsA Dictionary And Not (d IsA Date) Then Print \"class\"\n"
     "Dim x As Dictionary\n"
     "If x = Nil Then Print \"nil\"\n",
     "identity\nclass\nnil\n"},
    {"RndIsRepeatableForASeed",
     "Dim a As Double = Rnd\n"
     "Dim b As Double = Rnd\n"
     "If a >= 0 And a < 1 And b >= 0 And b < 1 And a <> b Then Print \"ok\"\n",
     "ok\n"},
};

// Without this name generator the tests would be numbered by position, and inserting a row would
// rename those after it.
INSTANTIATE_TEST_SUITE_P(Programs, Language, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares whole outputs and not fixed numbers, so the generator may change as long as equal seeds
// still give equal sequences.
TEST_F(ProgramTest, RndFollowsItsSeed)
{
    // Two draws are printed so that the comparison covers how the sequence continues as well as
    // its first value.
    const char* program = "Print Str(Rnd) + \" \" + Str(Rnd)\n";
    hostlang::Options a, b;
    // Separate option objects with the same seed show that the result depends on the seed's value;
    // the generator must start afresh in each run, or the second would continue the first one's
    // sequence.
    a.seed = b.seed = 7;
    EXPECT_EQ(run(program, a).out, run(program, b).out);
    hostlang::Options c;
    c.seed = 8;
    EXPECT_NE(run(program, a).out, run(program, c).out);
    // Without a seed, the clock gives one.
    EXPECT_NE(run(program).out, run(program).out);
}

// Args holds just the given arguments, in order: the loop prints "one" and "two", with no program
// name ahead of them as argv would have.
TEST_F(ProgramTest, ArgsAreThePrograms)
{
    hostlang::Options o;
    o.args = {"one", "two"};
    Outcome r = run("For Each a As String In Args\n  Print a\nNext\n", o);
    EXPECT_EQ(r.out, "one\ntwo\n");
}

}  // namespace
}  // namespace hostlang_test
