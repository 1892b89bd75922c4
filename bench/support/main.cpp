// The main of every benchmark program. Besides Google Benchmark's own console output, with
// --benchmark_out=<file> it writes the figures the goal table reads, one line a benchmark:
//
//   <program>/<benchmark> TAB <cpu ns per iteration> TAB <real ns> [TAB <counter>=<value>]...
//   <program>/<benchmark> TAB error TAB <message>
//
// The figures of a repeated benchmark are its medians, followed by the lowest and highest of its
// repetitions as counters: cpu_ns.min, cpu_ns.max, and <counter>.min, <counter>.max for each
// counter. A benchmark run once gives its one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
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
            const std::string name = nameOf(run);
            if (run.error_occurred) {
                if (failed_.insert(name).second)
                    out << name << "\terror\t" << run.error_message << '\n';
                continue;
            }
            const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) {
                // One repetition: it widens the range its median line reports.
                Range& r = ranges_[name];
                r.widen("cpu_ns", run.GetAdjustedCPUTime() * toNs);
                for (const auto& [counter, value] : run.counters)
                    r.widen(counter, double(value));
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration;
            if (!median && !single) continue;
            out << name << '\t' << run.GetAdjustedCPUTime() * toNs << '\t'
                << run.GetAdjustedRealTime() * toNs;
            for (const auto& [counter, value] : run.counters)
                out << '\t' << counter << '=' << double(value);
            if (median)
                for (const auto& [figure, lowHigh] : ranges_[name].figures)
                    out << '\t' << figure << ".min=" << lowHigh.first << '\t' << figure
                        << ".max=" << lowHigh.second;
            out << '\n';
        }
    }

  private:
    // The lowest and highest value of each figure over a benchmark's repetitions.
    struct Range
    {
        std::map<std::string, std::pair<double, double>> figures;
        void widen(const std::string& figure, double v)
        {
            auto [at, added] = figures.try_emplace(figure, v, v);
            at->second.first = std::min(at->second.first, v);
            at->second.second = std::max(at->second.second, v);
        }
    };

    // The function and its arguments: the name the goal table looks up.
    std::string nameOf(const Run& run) const
    {
        std::string name = program_ + "/" + run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        return name;
    }

    std::string program_;
    std::map<std::string, Range> ranges_;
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
