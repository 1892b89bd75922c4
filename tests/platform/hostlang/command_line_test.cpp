// The command line of the runner: its options reach the run, and a command line it cannot use
// is refused with a message before anything is loaded or run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

// Calls the runner's own main function inside the test process, with a program name put in front
// of the arguments, and checks the exit status and the captured output. Command lines that must be
// refused come from a table of arguments and first error lines; one that must work runs a small
// program written to a temporary file. The argument pointers refer to the strings in the local
// vector, so they are collected after the name is inserted, as the insertion moves the strings.
int runCommandLine(std::vector<std::string> args)
{
    args.insert(args.begin(), "hostlang");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return hostlang::main(static_cast<int>(argv.size()), argv.data());
}

struct Refused
{
    std::vector<std::string> args;
    const char* message;  // the first line on standard error
};

class CommandLine : public ProgramTest, public ::testing::WithParamInterface<Refused>
{
};

// GoogleTest finds this function through the type's namespace and prints the command line when a
// case fails.
void PrintTo(const Refused& r, std::ostream* os)
{
    for (const std::string& a : r.args)
        *os << a << ' ';
}

TEST_P(CommandLine, RefusesWhatItCannotUse)
{
    ::testing::internal::CaptureStderr();
    int status = runCommandLine(GetParam().args);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, hostlang::kSetupError);
    // Only the first line is compared, so further text may follow it. Without a line break, find
    // returns npos and substr takes the whole text.
    EXPECT_EQ(err.substr(0, err.find('\n')), GetParam().message);
}

// A zero width as in "0x10" is refused with the same message as a size that is no size at all.
// "--host-version" stands last, so there is no value left for it to take.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        Refused{{},
                "usage: hostlang [--trace[=cocoa]] [--host-version V] [--without ENTRY]... "
                "[--no-siblings] [--canvas WxH --out FILE.png] [--seed N] FILE [ARGS...]"},
        Refused{{"--frobnicate", "x.rbs"}, "hostlang: unknown option --frobnicate"},
        Refused{{"--canvas", "0x10", "x.rbs"},
                "hostlang: --canvas takes WIDTHxHEIGHT, e.g. 480x300"},
        Refused{{"--canvas", "wide", "x.rbs"},
                "hostlang: --canvas takes WIDTHxHEIGHT, e.g. 480x300"},
        Refused{{"--out", "x.png", "x.rbs"}, "hostlang: --out needs --canvas"},
        Refused{{"--host-version"}, "hostlang: --host-version needs a value"},
        Refused{{"/no/such/program.rbs"}, "cannot read /no/such/program.rbs"}));

TEST_F(ProgramTest, CommandLineRunsTheFileWithItsOptionsAndArguments)
{
    // The process ID in the name keeps test processes that run at the same time from overwriting
    // each other's program.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("args-" + std::to_string(::getpid()) + ".rbs"))
            .string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the runner opens it.
    std::ofstream(file) << "Dim a() As String = Args\n"
                           "Dim g As New NSGraphicsQOB\n"
                           "g.fillRect 0, 0, 1, 1\n"
                           "Print a(0) + a(1)\n";
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // What follows the file name belongs to the program: "one" and "two" become a(0) and a(1), and
    // it prints "onetwo". The canvas gives fillRect something to draw on.
    int status = runCommandLine({"--trace", "--canvas", "4x4", file, "one", "two"});
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    std::remove(file.c_str());
    EXPECT_EQ(status, hostlang::kOk) << err;
    EXPECT_EQ(out, "onetwo\n");
    // The 3 is the program line of the fillRect call. The trace also names the chosen overload,
    // here the one with four doubles, although the program passes integers.
    EXPECT_NE(err.find("trace: 3: NSGraphicsQOB.fillRect(0, 0, 1, 1) [fillRect(x as double, y as "
                       "double, w as double, h as double)] -> done\n"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace hostlang_test
