// Programs that would exhaust the runner: expressions and nesting too deep to read, recursion too
// deep for the stack, arrays and strings beyond what they hold, memory running out. Each is a
// syntax error or a host exception the program can catch, never a crash.
#include <gtest/gtest.h>
#include <hostlang/syntax.h>
#include <pthread.h>
#include <sys/resource.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

// "x + x + ... + x" with n terms.
std::string sum(const std::string& term, int n)
{
    std::string s = term;
    for (int i = 1; i < n; ++i)
        s += " + " + term;
    return s;
}

TEST_F(ProgramTest, OperatorChainsBeyondTheTreeLimitAreRefusedWhereTheyGetTooDeep)
{
    // A tree of the expression is at most 1000 levels deep: the 1000th "+" of a chain makes the
    // 1001st level, at column 4 * 1000 + 3 of "y = x + x ...".
    Outcome chain = run("Dim x, y As Integer\ny = " + sum("x", 40000) + "\n");
    EXPECT_EQ(chain.status, hostlang::kSyntaxError);
    EXPECT_EQ(chain.err.substr(0, chain.err.find('\n')), "test.rbs:2:4003: nested too deeply");

    // A chain of members grows the tree the same way: the 1000th ".Count" is refused.
    std::string members = "Dim d As New Dictionary\nPrint Str(d";
    for (int i = 0; i < 1500; ++i)
        members += ".Count";
    Outcome member = run(members + ")\n");
    EXPECT_EQ(member.status, hostlang::kSyntaxError);
    EXPECT_EQ(member.err.substr(0, member.err.find('\n')),
              "test.rbs:2:" + std::to_string(13 + 6 * 999) + ": nested too deeply");
}

TEST_F(ProgramTest, LongExpressionsWithinTheLimitRunAndConstantOnesFoldAsTheyAreRead)
{
    // 999 terms make a tree 999 levels deep; 40,000 literals fold into one as they are read.
    Outcome o = run("Dim x As Integer = 2\nDim y As Integer = " + sum("x", 999) +
                    "\nPrint Str(y)\nPrint Str(" + sum("1", 40000) + ")\n");
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out, "1998\n40000\n");
}

TEST_F(ProgramTest, TheSyntaxCheckAnswersTheErrorAndItsPlace)
{
    EXPECT_FALSE(hostlang::checkSyntax("Dim x As Integer = 1\nPrint Str(x)\n"));
    std::optional<hostlang::SyntaxError> e =
        hostlang::checkSyntax("Dim x As Integer\nx = " + std::string(100000, '(') + "1\n");
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->what(), "nested too deeply");
    EXPECT_EQ(e->line, 2);
    EXPECT_GT(e->col, 5);
    e = hostlang::checkSyntax("Print Str(y)\n");
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->what(), "unknown name 'y'");
    EXPECT_EQ(e->line, 1);
    EXPECT_EQ(e->col, 11);
}

struct Threaded
{
    std::string source;
    Outcome outcome;
};

// Runs the program on a thread of its own with a stack of `stackBytes`, so that how deep it can
// recurse does not depend on the stack the test was started with.
Outcome runOnThread(const std::string& source, size_t stackBytes)
{
    Threaded t{source, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        auto* t = static_cast<Threaded*>(p);
        std::ostringstream out, err;
        hostlang::Options o;
        o.out = &out;
        o.err = &err;
        t->outcome.status = hostlang::runSource(t->source, "test.rbs", o);
        t->outcome.out = out.str();
        t->outcome.err = err.str();
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attr, body, &t), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return t.outcome;
}

TEST_F(ProgramTest, RecursionThatExhaustsTheStackRaisesStackOverflowException)
{
    // Each call evaluates a chain of 500 additions with the next call at its bottom, so a few
    // hundred calls, well within the limit of 1000 nested calls, fill an 8 MB stack.
    const std::string program =
        "Function F(n As Integer) As Integer\n"
        "  If n = 0 Then Return 0\n"
        "  Return F(n - 1) + " +
        sum("1", 500) +
        "\n"
        "End Function\n"
        "Try\n"
        "  Print Str(F(999))\n"
        "Catch e As StackOverflowException\n"
        "  Print \"caught: \" + e.Message\n"
        "End Try\n"
        "Print Str(F(3))\n"
        "Print Str(F(999))\n";
    for (size_t stack : {size_t{8} << 20, size_t{2} << 20}) {
        Outcome o = runOnThread(program, stack);
        EXPECT_EQ(o.status, hostlang::kUncaught) << stack;
        EXPECT_EQ(o.out, "caught: the stack is exhausted by nested calls of F\n1500\n") << stack;
        EXPECT_EQ(o.err,
                  "test.rbs:3: uncaught StackOverflowException: the stack is exhausted by nested "
                  "calls of F\n")
            << stack;
    }
}

TEST_F(ProgramTest, AnArrayGrowsNoFurtherThanItsLimit)
{
    // 2^24 elements at most: Append and Insert on a full array raise, and it stays full.
    Outcome o =
        run("Dim a(16777215) As Integer\n"
            "Try\n"
            "  a.Append 1\n"
            "Catch e As OutOfBoundsException\n"
            "  Print e.Message\n"
            "End Try\n"
            "Try\n"
            "  a.Insert 0, 1\n"
            "Catch e As OutOfBoundsException\n"
            "  Print e.Message\n"
            "End Try\n"
            "Print Str(a.Count)\n"
            "a.Remove 0\n"
            "a.Append 7\n"
            "Print Str(a(16777215))\n");
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out,
              "an array holds at most 16777216 elements\n"
              "an array holds at most 16777216 elements\n"
              "16777216\n7\n");
}

TEST_F(ProgramTest, AStringGrowsNoFurtherThanItsLimit)
{
    // A string holds at most 2^26 bytes: doubling "x" succeeds 26 times, the 27th is refused
    // before the string is made, and the program goes on with the string it had.
    Outcome o =
        run("Dim s As String = \"x\"\n"
            "Dim doublings As Integer\n"
            "Try\n"
            "  While True\n"
            "    s = s + s\n"
            "    doublings = doublings + 1\n"
            "  Wend\n"
            "Catch e As OutOfMemoryException\n"
            "  Print Str(doublings) + \": \" + e.Message\n"
            "End Try\n"
            "If s <> \"\" Then Print \"kept\"\n"
            "s = s + s\n");
    EXPECT_EQ(o.status, hostlang::kUncaught);
    EXPECT_EQ(o.out,
              "26: out of memory: a String of 134217728 bytes is beyond the 67108864 a String can "
              "hold\nkept\n");
    EXPECT_EQ(o.err,
              "test.rbs:12: uncaught OutOfMemoryException: out of memory: a String of 134217728 "
              "bytes is beyond the 67108864 a String can hold\n");
}

TEST_F(ProgramTest, ALongChainOfArraysHoldingEachOtherIsDroppedWithoutRecursion)
{
    Outcome o =
        run("Dim head() As Variant\n"
            "For i As Integer = 1 To 200000\n"
            "  Dim cell() As Variant\n"
            "  cell.Append head\n"
            "  head = cell\n"
            "Next\n"
            "Print Str(head.Count)\n"
            "Dim empty() As Variant\n"
            "head = empty\n"
            "Print Str(head.Count)\n");
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out, "1\n0\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer an allocation that fails stops the process by design, so memory that
// truly runs out is tried in the plain build only.
TEST_F(ProgramTest, MemoryRunningOutRaisesOutOfMemoryExceptionInTheProgram)
{
    // The process may map only 256 MB more than it has while the program runs.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_TRUE(statm);
    unsigned long pages = 0;
    ASSERT_EQ(std::fscanf(statm, "%lu", &pages), 1);
    std::fclose(statm);
    rlimit limited = before;
    limited.rlim_cur = pages * 4096 + (rlim_t{256} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    Outcome o =
        run("Dim s As String = \"0123456789abcdef\"\n"
            "For i As Integer = 1 To 20\n"
            "  s = s + s\n"
            "Next\n"
            "Dim kept() As String\n"
            "Try\n"
            "  While True\n"
            "    kept.Append s + \"!\"\n"
            "  Wend\n"
            "Catch e As OutOfMemoryException\n"
            "  Print \"caught: \" + e.Message\n"
            "End Try\n"
            "Redim kept(-1)\n"
            "kept.Append s + \"!\"\n"
            "Print Str(kept.Count)\n");
    setrlimit(RLIMIT_AS, &before);
    EXPECT_EQ(o.status, hostlang::kOk) << o.err;
    EXPECT_EQ(o.out, "caught: out of memory\n1\n");
}
#endif

}  // namespace
}  // namespace hostlang_test

namespace hostlang_test {
namespace {

// A runaway program stops at the time limit, whichever loop or call it is in (an empty loop
// body among them), with what it printed kept; the next run in the process is not stopped.
TEST_F(ProgramTest, TheTimeLimitStopsARunawayProgramAndOnlyThatRun)
{
    hostlang::Options limited;
    limited.timeLimit = 0.05;
    const struct
    {
        const char* source;
        const char* err;
    } cases[] = {
        {"Print \"a\"\nWhile True\nWend\n",
         "test.rbs:2: interrupted: the time limit of 0.05 second(s) ran out\n"},
        {"Print \"a\"\nDo\nLoop Until False\n",
         "test.rbs:2: interrupted: the time limit of 0.05 second(s) ran out\n"},
        {"Function F(n As Integer) As Integer\n  Return n\nEnd Function\nPrint \"a\"\n"
         "Dim i As Integer\nWhile True\n  i = F(i)\nWend\n",
         nullptr},
    };
    for (const auto& c : cases) {
        Outcome o = run(c.source, limited);
        EXPECT_EQ(o.status, hostlang::kInterrupted) << c.source;
        EXPECT_EQ(o.out, "a\n");
        if (c.err)
            EXPECT_EQ(o.err, c.err);
        else
            EXPECT_NE(o.err.find(": interrupted: the time limit"), std::string::npos) << o.err;
    }
    Outcome after =
        run("Dim n As Integer\nFor i As Integer = 1 To 100000\n  n = n + 1\nNext\n"
            "Print Str(n)\n");
    EXPECT_EQ(after.status, hostlang::kOk) << after.err;
    EXPECT_EQ(after.out, "100000\n");
}

}  // namespace
}  // namespace hostlang_test
