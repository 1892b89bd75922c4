// The runner's side of every program the bench runs against Gambas reads without a syntax error,
// so a change of the language that would leave a row unmeasured shows in the suite, not first in
// ./run bench. (Gambas is no dependency of the suite: its side is checked by the bench.)
#include <gtest/gtest.h>
#include <hostlang/hostlang.h>
#include <hostlang/syntax.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(GambasPrograms, EveryRunnerProgramReadsAndHasItsGambasTwin)
{
    std::ostringstream err;
    hostlang::Options options;
    options.err = &err;
    ASSERT_TRUE(hostlang::startHost(options)) << err.str();
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BENCH_PROGRAMS_DIR)) {
        if (entry.path().extension() != ".rbs") continue;
        ++programs;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const auto error = hostlang::checkSyntax(text.str());
        EXPECT_FALSE(error) << entry.path() << ":" << error->line << ":" << error->col << ": "
                            << error->what();
        std::filesystem::path twin = entry.path();
        EXPECT_TRUE(std::filesystem::exists(twin.replace_extension(".gbs"))) << twin;
    }
    EXPECT_EQ(programs, 8);  // empty, loop, str, fib, calls, arr, sarr, fill
}

}  // namespace
