// The main of every benchmark program. Besides Google Benchmark's own console output, with
// --benchmark_out=<file> it writes the figures the goal table reads, one line a benchmark:
//
//   <program>/<benchmark> TAB <cpu ns per iteration> TAB <real ns> [TAB <counter>=<value>]...
//   <program>/<benchmark> TAB error TAB <message>
//
// The figures of a repeated benchmark are its medians; a benchmark run once gives its one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>

#include "bench.h"

namespace {

using Run = benchmark::BenchmarkReporter::Run;

class FiguresReporter : public benchmark::BenchmarkReporter
{
  public:
    explicit FiguresReporter(std::string program) : program_(std::move(program)) {}

    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::ostream& out = GetOutputStream();
        for (const Run& run : runs) {
            // The function and its arguments: the name the goal table looks up.
            std::string name = program_ + "/" + run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (run.error_occurred) {
                if (failed_.insert(name).second)
                    out << name << "\terror\t" << run.error_message << '\n';
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            out << name << '\t' << run.GetAdjustedCPUTime() * toNs << '\t'
                << run.GetAdjustedRealTime() * toNs;
            for (const auto& [counter, value] : run.counters)
                out << '\t' << counter << '=' << double(value);
            out << '\n';
        }
    }

  private:
    std::string program_;
    std::set<std::string> failed_;
};

std::string programName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool writesFile(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_out=", 16) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (int status = bench::runFootprintChild(argc, argv); status >= 0) return status;
    const bool file = writesFile(argc, argv);
    FiguresReporter figures(programName(argv[0]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(nullptr, file ? &figures : nullptr);
    benchmark::Shutdown();
    return 0;
}
