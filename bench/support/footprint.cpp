// Footprint cases: each runs in a fresh child process (the program itself, started again with
// "--footprint=<name>"), so the heap it measures holds nothing freed by earlier benchmarks.
//
// The peak is the resident set's high-water mark (VmHWM), cleared at start() through
// /proc/self/clear_refs once free heap pages were given back (malloc_trim), less the resident
// size at that moment. The objects' bytes are what malloc has handed out and not taken back
// (mallinfo2: uordblks + hblkhd) between start() and stop().
#include "bench.h"

#include <objc/runtime.h>
#include <objc/testing.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace bench {

namespace {

std::map<std::string, FootprintCase>& cases()
{
    static std::map<std::string, FootprintCase> all;
    return all;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), 0 when it cannot be read.
double statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line[n] == ':')
            return std::stod(line.substr(n + 1)) * 1024;
    return 0;
}

double heapInUse()
{
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

constexpr const char* kFlag = "--footprint=";

// Runs the case in a child and reads its three figures; false with the reason in `error`.
bool runInChild(const std::string& name, Meter& figures, std::string& error)
{
    int out[2];
    if (pipe(out) != 0) return error = "pipe failed", false;
    const std::string flag = kFlag + name;
    pid_t child = fork();
    if (child < 0) return error = "fork failed", false;
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "footprint", flag.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return error = "the child process failed: " + text, false;
    if (std::sscanf(text.c_str(), "%lf %lf %lf", &figures.peakBytes, &figures.objectBytes,
                    &figures.objects) != 3)
        return error = "the child process answered \"" + text + "\"", false;
    return true;
}

void footprintBenchmark(benchmark::State& state, std::string name)
{
    Meter figures;
    std::string error;
    bool ok = false;
    for (auto _ : state)
        ok = runInChild(name, figures, error);
    if (ok && figures.peakBytes < 0) {
        ok = false;
        error = "the resident high-water mark cannot be cleared (/proc/self/clear_refs)";
    }
    if (!ok) return state.SkipWithError(error.c_str());
    state.counters["peak_bytes"] = figures.peakBytes;
    state.counters["object_bytes"] = figures.objectBytes;
    state.counters["objects"] = figures.objects;
}

}  // namespace

void Meter::start()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    cleared_ = bool(clear);
    startRss_ = statusBytes("VmRSS");
    startHeap_ = heapInUse();
    startObjects_ = objc::liveObjectCount();
}

void Meter::stop()
{
    // Without a cleared mark the peak would be the whole process's: it is not measured.
    peakBytes = cleared_ ? statusBytes("VmHWM") - startRss_ : -1;
    objectBytes = heapInUse() - startHeap_;
    objects = double(objc::liveObjectCount() - startObjects_);
}

int registerFootprint(const char* name, FootprintCase run)
{
    cases()[name] = run;
    benchmark::RegisterBenchmark((std::string("Footprint/") + name).c_str(), footprintBenchmark,
                                 std::string(name))
        ->Iterations(1)
        ->Repetitions(1);
    return 0;
}

int runFootprintChild(int argc, char** argv)
{
    const size_t n = std::strlen(kFlag);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, n) != 0) continue;
        auto found = cases().find(argv[i] + n);
        if (found == cases().end()) {
            std::printf("no footprint case %s\n", argv[i] + n);
            return 1;
        }
        Meter meter;
        found->second(meter);
        std::printf("%.0f %.0f %.0f\n", meter.peakBytes, meter.objectBytes, meter.objects);
        return 0;
    }
    return -1;
}

}  // namespace bench
