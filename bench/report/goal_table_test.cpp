// The goal table read from figures files as the benchmark programs write them: a row's ratio,
// its spread and its verdict, for rows of two benchmarks, rows against Gambas (paired ratios, a
// side stopped at its bound, peaks less the empty program's) and rows whose benchmark failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The goal table's output for the figures given, one benchmark a line.
std::string goalTable(const std::string& figures)
{
    // A file of each test's own: ctest runs the tests of this file side by side.
    const std::string path = testing::TempDir() + "goal_table_figures_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ofstream(path) << figures;
    std::string out;
    if (FILE* table = popen((std::string(GOAL_TABLE) + " " + path).c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, table)) > 0;)
            out.append(buffer, got);
        EXPECT_EQ(pclose(table), 0);
    }
    return out;
}

// The table's line of the row that measures `measure`.
std::string row(const std::string& table, const std::string& measure)
{
    size_t at = table.find("\n" + measure + "  ");
    if (at == std::string::npos) return "no row \"" + measure + "\"";
    return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
}

const char* const kGambas = "bench_gambas/Gambas/";

TEST(GoalTable, TwoBenchmarksGiveTheRatioOfTheirMediansAndTheWidestSpread)
{
    const std::string table = goalTable(
        "bench_objc/CachedSend\t12\t12\tcpu_ns.min=10\tcpu_ns.max=14\n"
        "bench_objc/DirectCall\t10\t10\tcpu_ns.min=9\tcpu_ns.max=11\n");
    const std::string send = row(table, "cached message send");
    EXPECT_NE(send.find("12.0 ns"), std::string::npos) << send;
    EXPECT_NE(send.find("1.200x"), std::string::npos) << send;
    EXPECT_NE(send.find("0.91-1.56x"), std::string::npos) << send;  // 10 / 11 to 14 / 9
    EXPECT_NE(send.find("holds"), std::string::npos) << send;
    EXPECT_NE(row(table, "fillRect(x, y, w, h) through the plugin's handler")
                  .find("not measured: no figures for bench_graphics/FillRectHandler"),
              std::string::npos);
}

TEST(GoalTable, RowsAgainstGambasPairTheRunsAndSayWhatStoppedOrFailed)
{
    const std::string figures =
        std::string(kGambas) +
        "loop\t1\t4e9\trunner_ns=4e9\tgambas_ns=1e9\tratio=4\tratio.min=3.9\tratio.max=4.2\t"
        "runner_stopped=0\tgambas_stopped=0\tbound_seconds=15\n" +
        kGambas +
        "str\t1\t15e9\trunner_ns=15e9\tgambas_ns=0.5e9\tratio=30\tratio.min=29\tratio.max=31\t"
        "runner_stopped=1\tgambas_stopped=0\tbound_seconds=15\n" +
        kGambas +
        "fib\terror\tFAILED, the outputs differ: the runner printed \"1\", Gambas \"2\"\n" +
        kGambas + "calls\terror\tGambas is not installed\n" + kGambas +
        "fill\t1\t3e8\trunner_ns=3e8\tgambas_ns=2e8\trunner_base_ns=2e8\tgambas_base_ns=2e8\t"
        "ratio=1.5\trunner_stopped=0\tgambas_stopped=0\n" +
        kGambas + "empty\t1\t1e7\trunner_peak_bytes=10485760\tgambas_peak_bytes=3145728\n" +
        kGambas + "arr\t1\t1e9\trunner_peak_bytes=62914560\tgambas_peak_bytes=7340032\n" + kGambas +
        "sarr\t1\t1e9\trunner_peak_bytes=17825792\tgambas_peak_bytes=7340032\n";
    const std::string table = goalTable(figures);

    const std::string loop = row(table, "3 * 10^7 rounds of s = s + i Mod 7, runner");
    EXPECT_NE(loop.find("4000 ms"), std::string::npos) << loop;
    EXPECT_NE(loop.find(" 4.000x"), std::string::npos) << loop;
    EXPECT_NE(loop.find("3.90-4.20x"), std::string::npos) << loop;
    EXPECT_NE(loop.find("MISSES; its time: "), std::string::npos) << loop;

    const std::string str = row(table, "8 * (10^5 concatenations, Mid scan, InStr), runner");
    EXPECT_NE(str.find(">= 30.000x"), std::string::npos) << str;
    EXPECT_NE(str.find("MISSES; the runner was stopped at the 15 s time bound"), std::string::npos)
        << str;

    EXPECT_NE(row(table, "recursive Fib(32), runner")
                  .find("  FAILED, the outputs differ: the runner printed \"1\", Gambas \"2\""),
              std::string::npos);
    EXPECT_NE(row(table, "10^7 calls of a small Function, runner")
                  .find("not measured: Gambas is not installed"),
              std::string::npos);

    // Each side over its own raw loop: 1.5 against 1.
    const std::string fill = row(table, "10^6 fillRect into a bitmap, runner, over raw i386 cairo");
    EXPECT_NE(fill.find("1.50x raw"), std::string::npos) << fill;
    EXPECT_NE(fill.find("1.00x raw"), std::string::npos) << fill;
    EXPECT_NE(fill.find("1.500x"), std::string::npos) << fill;

    // Peaks less the empty program's: 50 MiB against 4 MiB, then 7 MiB against 4 MiB.
    const std::string ints = row(table, "peak resident growth, 10^6-element Integer array, runner");
    EXPECT_NE(ints.find("50.0 MiB"), std::string::npos) << ints;
    EXPECT_NE(ints.find("12.500x"), std::string::npos) << ints;
    EXPECT_NE(ints.find("MISSES; its bytes: "), std::string::npos) << ints;
    const std::string strings =
        row(table, "peak resident growth, 10^6-element String array, runner");
    EXPECT_NE(strings.find("1.750x"), std::string::npos) << strings;
    EXPECT_NE(strings.find("holds"), std::string::npos) << strings;
}

}  // namespace
