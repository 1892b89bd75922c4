// The command line of the runner: its options reach the run, a command line it cannot use is
// refused with a message naming the option and the value before anything is loaded or run, and
// an interrupt or the time limit stops a program (in a process of its own).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

// hostlang's main as the process's own, writing to its standard output and error.
int runMain(std::vector<std::string> args)
{
    // main expects the program's name as its first argument, so the options start at index 1.
    args.insert(args.begin(), "hostlang");
    // Holds pointers into the strings of args, so args must not change until main has returned.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refused.
// It makes a failing case show its command line.
void PrintTo(const Refused& r, std::ostream* os)
{
    for (const std::string& a : r.args)
        *os << a << ' ';
}

TEST_P(CommandLine, RefusesWhatItCannotUse)
{
    Outcome o = runCommandLineIn(".", GetParam().args);
    EXPECT_EQ(o.status, hostlang::kSetupError);
    // Compares the first line alone, as more may follow it; without a newline, find gives npos and
    // substr takes the whole text.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), GetParam().message);
}

// Several rows sit just past a limit: 16385 is one above the largest side, and 4294967296 one
// above the largest seed. The seed -1 must be refused, not wrapped to 4294967295. Trailing text as
// in 10x10junk or 2013.9x shows that a value must be used up completely, and ./x.rbs that another
// spelling of the program's path is still recognised.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        Refused{{}, "usage: hostlang [OPTIONS] FILE [ARGS...]"},
        Refused{{"--frobnicate", "x.rbs"}, "hostlang: unknown option --frobnicate"},
        Refused{{"--canvas", "0x10", "x.rbs"},
                "hostlang: --canvas takes WIDTHxHEIGHT, e.g. 480x300, not \"0x10\""},
        Refused{{"--canvas", "wide", "x.rbs"},
                "hostlang: --canvas takes WIDTHxHEIGHT, e.g. 480x300, not \"wide\""},
        Refused{{"--canvas", "10x10junk", "x.rbs"},
                "hostlang: --canvas takes WIDTHxHEIGHT, e.g. 480x300, not \"10x10junk\""},
        Refused{{"--canvas", "-4x4", "x.rbs"},
                "hostlang: --canvas takes WIDTHxHEIGHT, e.g. 480x300, not \"-4x4\""},
        Refused{{"--canvas", "100000x100000", "x.rbs"},
                "hostlang: --canvas 100000x100000 is beyond the limit of 16384x16384"},
        Refused{{"--canvas", "16384x16385", "x.rbs"},
                "hostlang: --canvas 16384x16385 is beyond the limit of 16384x16384"},
        Refused{{"--out", "x.png", "x.rbs"}, "hostlang: --out needs --canvas"},
        Refused{{"--canvas", "4x4", "--out", "x.rbs", "x.rbs"},
                "hostlang: --out x.rbs names the program file itself"},
        Refused{{"--canvas", "4x4", "--out", "./x.rbs", "x.rbs"},
                "hostlang: --out ./x.rbs names the program file itself"},
        Refused{{"--host-version"}, "hostlang: --host-version needs a value"},
        Refused{{"--host-version", "abc", "x.rbs"},
                "hostlang: --host-version takes a version number such as 2013.9, not \"abc\""},
        Refused{{"--host-version", "2013.9x", "x.rbs"},
                "hostlang: --host-version takes a version number such as 2013.9, not "
                "\"2013.9x\""},
        Refused{{"--seed", "abc", "x.rbs"},
                "hostlang: --seed takes a whole number from 0 to 4294967295, not \"abc\""},
        Refused{{"--seed", "-1", "x.rbs"},
                "hostlang: --seed takes a whole number from 0 to 4294967295, not \"-1\""},
        Refused{{"--seed", "4294967296", "x.rbs"},
                "hostlang: --seed takes a whole number from 0 to 4294967295, not "
                "\"4294967296\""},
        Refused{{"--time-limit", "soon", "x.rbs"},
                "hostlang: --time-limit takes a number of seconds above 0, not \"soon\""},
        Refused{{"--time-limit", "0", "x.rbs"},
                "hostlang: --time-limit takes a number of seconds above 0, not \"0\""},
        Refused{{"/no/such/program.rbs"},
                "cannot read /no/such/program.rbs: No such file or directory"},
        Refused{{"/"}, "cannot read /: it is a folder"}));

// The process ID keeps test processes running at the same time apart; within one process the name
// must differ. Only the path is made here: the caller creates the file and removes it.
std::string temporaryPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() /
            (name + "-" + std::to_string(::getpid()) + ".rbs"))
        .string();
}

TEST_F(ProgramTest, HelpPrintsTheUsageAndEveryOption)
{
    Outcome o = runCommandLineIn(".", {"--help"});
    const std::string& out = o.out;
    EXPECT_EQ(o.status, hostlang::kOk);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(out.substr(0, out.find('\n')), "usage: hostlang [OPTIONS] FILE [ARGS...]");
    // The space in "--trace " keeps it from matching the --trace=cocoa entry. The search starts
    // with a newline and two spaces, so a mention within a sentence does not count.
    for (const char* option : {"--trace ", "--trace=cocoa", "--host-version", "--without",
                               "--no-siblings", "--canvas", "--out", "--seed", "--time-limit"})
        EXPECT_NE(out.find(std::string("\n  ") + option), std::string::npos) << option;
}

TEST_F(ProgramTest, AnOutFolderThatCannotBeWrittenIsReportedBeforeTheProgramRuns)
{
    const std::string file = temporaryPath("out");
    std::ofstream(file) << "Print \"ran\"\n";
    const std::string folder = std::filesystem::temp_directory_path().string();
    // Three ways an output path can be unusable: its folder is missing, its parent is a plain
    // file, or the path is itself a folder.
    struct Case
    {
        std::string out, message;
    } cases[] = {
        {"/no/such/folder/x.png",
         "cannot write /no/such/folder/x.png: the folder /no/such/folder does not exist\n"},
        {file + "/x.png", "cannot write " + file + "/x.png: " + file + " is not a folder\n"},
        {folder, "cannot write " + folder + ": it is a folder\n"},
    };
    for (const Case& c : cases) {
        Outcome o = runCommandLineIn(".", {"--canvas", "4x4", "--out", c.out, file});
        EXPECT_EQ(o.status, hostlang::kSetupError) << c.out;
        // The program would print "ran", so empty output shows that the path was checked before it
        // started.
        EXPECT_EQ(o.out, "") << c.out;
        EXPECT_EQ(o.err, c.message);
    }
    std::remove(file.c_str());
}

TEST_F(ProgramTest, AnUnreadableProgramFileSaysWhy)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
    const std::string file = temporaryPath("unreadable");
    std::ofstream(file) << "Print \"ran\"\n";
    // Takes away read permission only after the text is written. The file can still be removed
    // below, since that depends on the folder's permissions.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    Outcome o = runCommandLineIn(".", {file});
    std::remove(file.c_str());
    EXPECT_EQ(o.status, hostlang::kSetupError);
    EXPECT_EQ(o.err, "cannot read " + file + ": Permission denied\n");
}

// The runner's command line in a process of its own, with what it printed and its exit status.
struct Child
{
    // Stays -1 when the pipes or the fork fail, which is why the tests assert that pid is above 0
    // before using the pipes.
    pid_t pid = -1;
    int out = -1, err = -1;  // the read ends of its standard output and error

    // Starts hostlang with the arguments; its standard output is flushed at every write when
    // `unbuffered` (so the test can wait for a line), block-buffered into the pipe otherwise.
    static Child start(std::vector<std::string> args, bool unbuffered)
    {
        int o[2], e[2];
        if (::pipe(o) != 0 || ::pipe(e) != 0) return {};
        // fork copies text still waiting in the C output buffers, and the child could then write
        // the test's own output into the pipe.
        std::fflush(nullptr);
        Child c;
        c.pid = ::fork();
        // The child must not return into the test runner. It leaves through _exit, which skips the
        // exit handlers and static destructors copied from the parent.
        if (c.pid == 0) {
            ::dup2(o[1], 1);
            ::dup2(e[1], 2);
            for (int fd : {o[0], o[1], e[0], e[1]})
                ::close(fd);
            if (unbuffered) std::cout << std::unitbuf;
            ::_exit(runMain(std::move(args)));
        }
        ::close(o[1]);
        ::close(e[1]);
        // The parent has closed its own write ends by now; otherwise readAll would wait for an end
        // of file that cannot come.
        c.out = o[0];
        c.err = e[0];
        return c;
    }
    static std::string readLine(int fd)
    {
        // Reads one byte at a time so that nothing after the newline is taken from the pipe;
        // readAll can then return the rest. End of file also ends the line.
        std::string line;
        char ch;
        while (::read(fd, &ch, 1) == 1 && ch != '\n')
            line += ch;
        return line;
    }
    static std::string readAll(int fd)
    {
        // Returns once the write end is closed, normally when the child ends, and closes the
        // descriptor, so it can be called once for each pipe.
        std::string all;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            all.append(buf, static_cast<size_t>(n));
        ::close(fd);
        return all;
    }
    // The exit status, or -1 when the process did not exit by itself.
    int wait() const
    {
        int status = 0;
        // A child killed by a signal gives -1, so dying from SIGINT is not mistaken for the
        // runner's own exit with kInterrupted.
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
};

class Interrupts : public ProgramTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(Interrupts, StopTheProgramAtItsLineWithStatus130)
{
    const std::string file = temporaryPath("interrupted");
    std::ofstream(file) << "Print \"running\"\n"
                           "Dim n As Integer\n"
                           "While True\n"
                           "  n = n + 1\n"
                           "Wend\n";
    Child c = Child::start({file}, true);
    ASSERT_GT(c.pid, 0);
    // Without this wait the signal could arrive before the runner is ready for it and simply kill
    // the child.
    EXPECT_EQ(Child::readLine(c.out), "running");  // the loop has begun
    ::kill(c.pid, GetParam());
    // Both pipes are read to their end before wait, because a child blocked on a full pipe would
    // not exit.
    std::string rest = Child::readAll(c.out), err = Child::readAll(c.err);
    int status = c.wait();
    std::remove(file.c_str());
    EXPECT_EQ(status, hostlang::kInterrupted);
    EXPECT_EQ(rest, "");
    EXPECT_TRUE(err == file + ":3: interrupted\n" || err == file + ":4: interrupted\n") << err;
}

// Names the cases by the signal's description instead of by index.
INSTANTIATE_TEST_SUITE_P(Signals, Interrupts, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(strsignal(info.param)); });

TEST_F(ProgramTest, TheTimeLimitStopsARunawayProgramAfterFlushingWhatItPrinted)
{
    const std::string file = temporaryPath("runaway");
    std::ofstream(file) << "Sub Spin()\n"
                           "  Do\n"
                           "  Loop\n"
                           "End Sub\n"
                           "Print \"before\"\n"
                           "Spin\n";
    // Block-buffered: what the program printed reaches the pipe only if the runner flushes it.
    Child c = Child::start({"--time-limit", "0.2", file}, false);
    ASSERT_GT(c.pid, 0);
    std::string out = Child::readAll(c.out), err = Child::readAll(c.err);
    int status = c.wait();
    std::remove(file.c_str());
    // The time limit ends with the same status as a signal; the message tells the two apart.
    EXPECT_EQ(status, hostlang::kInterrupted);
    EXPECT_EQ(out, "before\n");
    EXPECT_EQ(err, file + ":2: interrupted: the time limit of 0.2 second(s) ran out\n");
}

TEST_F(ProgramTest, CommandLineRunsTheFileWithItsOptionsAndArguments)
{
    const std::string file = temporaryPath("args");
    std::ofstream(file) << "Dim a() As String = Args\n"
                           "Dim g As New NSGraphicsQOB\n"
                           "g.fillRect 0, 0, 1, 1\n"
                           "Print a(0) + a(1)\n";
    // What stands before the file belongs to the runner and what follows it to the program, so
    // Args starts with "one" at index 0.
    Outcome o = runCommandLineIn(".", {"--trace", "--canvas", "4x4", file, "one", "two"});
    const std::string &out = o.out, &err = o.err;
    const int status = o.status;
    std::remove(file.c_str());
    EXPECT_EQ(status, hostlang::kOk) << err;
    EXPECT_EQ(out, "onetwo\n");
    // The trace goes to standard error, which leaves the program's output as plain "onetwo". The 3
    // is the line of the fillRect call in the program.
    EXPECT_NE(err.find("trace: 3: NSGraphicsQOB.fillRect(0, 0, 1, 1) [fillRect(x as double, y as "
                       "double, w as double, h as double)] -> done\n"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace hostlang_test
