// The runner against Gambas, the BASIC a programmer of this family would pick on Linux. Each
// program of programs/ is written for both, NAME.rbs for the runner and NAME.gbs for Gambas, and
// both print the same text. Each iteration of the benchmark "Gambas/NAME" runs the two as whole
// processes on the core the bench is pinned to (which goes first alternates), checks that they
// printed the same, and sets these counters:
//
//   runner_ns, gambas_ns                  CPU time (user + system) of the whole process
//   runner_peak_bytes, gambas_peak_bytes  its peak resident size (ru_maxrss)
//   runner_base_ns, gambas_base_ns        the drawing program only: the raw cairo loop on that
//                                         side's own platform (fill_raw.c, i386 and native)
//   ratio                                 runner_ns / gambas_ns, each side first divided by its
//                                         base when it has one
//   runner_stopped, gambas_stopped        1 when that side hit the time bound (bound_seconds):
//                                         its time is then what it had taken when stopped, so
//                                         the ratio is a bound, and the outputs are not compared
//
// A side that hit the bound is not run again in later repetitions: its stopped run stands. A
// side that cannot be prepared or fails, or two sides that print different text, fail the
// benchmark with the reason, which the goal table prints in its rows.
//
// Before the first run the Gambas side is prepared in the build tree: each .gbs converted to a
// project (gbs3 --convert-script) and compiled (gbc3), which gbx3 then runs, so no script cache
// outside the build is read or written; and fill_raw.c built for the machine's own architecture.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compare.h"

namespace fs = std::filesystem;

namespace {

// How long one side may run before it is stopped (wall-clock seconds).
constexpr double kBoundSeconds = 15;

struct Program
{
    const char* name;
    bool drawing;  // divided by its platform's raw cairo loop
};

// clang-format off
const Program kPrograms[] = {
    {"empty", false},  // what every program pays to start; the peak the memory rows subtract
    {"loop", false},
    {"str", false},
    {"fib", false},
    {"calls", false},
    {"arr", false},
    {"sarr", false},
    {"fill", true},
};
// clang-format on

// One finished (or stopped) process.
struct Outcome
{
    std::string error;  // it could not be started, or it failed: why
    bool stopped = false;
    std::string out, err;
    double cpuNs = 0, peakBytes = 0;
};

using Command = std::vector<std::string>;

std::string describe(const Command& command)
{
    std::string text;
    for (const std::string& word : command)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Runs the command with no input, collecting what it prints; stops it (SIGKILL) once it has run
// for `bound` seconds.
Outcome run(const Command& command, double bound = kBoundSeconds)
{
    Outcome o;
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    const bool piped = pipe(out) == 0 && pipe(err) == 0;
    const pid_t child = piped ? fork() : -1;
    if (child < 0) {
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) close(fd);
        return o.error = std::string(piped ? "fork" : "pipe") + " failed", o;
    }
    if (child == 0) {
        std::freopen("/dev/null", "r", stdin);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s", argv[0]);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(bound));
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&o.out, &o.err};
    for (int open = 2; open > 0;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!o.stopped && left.count() <= 0) {
            kill(child, SIGKILL);
            o.stopped = true;
        }
        if (poll(fds, 2, o.stopped ? -1 : int(left.count()) + 1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, size_t(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return o.error = "wait4 failed", o;
    o.cpuNs = (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e9 +
              (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) * 1e3;
    o.peakBytes = double(usage.ru_maxrss) * 1024;
    if (o.stopped) return o;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ostringstream why;
        why << describe(command) << " failed ("
            << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status)))
            << "): " << bench::firstLine(o.err.empty() ? o.out : o.err);
        o.error = why.str();
    }
    return o;
}

// The program's path on the PATH, or "".
std::string onPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return "";
}

std::string source(const std::string& file)
{
    return std::string(BENCH_PROGRAMS_DIR) + "/" + file;
}

// What the Gambas side needs, made once in the build tree; a reason for each part that failed.
struct Prepared
{
    std::string gbx3;
    std::string gambasError;                    // for every program
    std::map<std::string, std::string> failed;  // program: why it could not be prepared
    std::string nativeRaw, nativeRawError;
};

// Builds fill_raw.c for the machine's own architecture against its own cairo.
void buildNativeRaw(Prepared& p, const fs::path& work)
{
    const std::string cc = onPath("cc");
    if (cc.empty()) return void(p.nativeRawError = "no native C compiler (cc) on the PATH");
    // The machine's own pkg-config search path, whatever an i386 build may have set.
    unsetenv("PKG_CONFIG_LIBDIR");
    unsetenv("PKG_CONFIG_PATH");
    Outcome flags = run({"pkg-config", "--cflags", "--libs", "cairo"});
    if (!flags.error.empty())
        return void(p.nativeRawError =
                        "the native cairo is not installed (libcairo2-dev): " + flags.error);
    p.nativeRaw = (work / "fill_raw_native").string();
    Command build = {cc, "-O2", "-o", p.nativeRaw, BENCH_RAW_SOURCE};
    std::stringstream words(flags.out);
    for (std::string w; words >> w;)
        build.push_back(w);
    if (Outcome made = run(build); !made.error.empty()) {
        p.nativeRaw.clear();
        p.nativeRawError = "the native raw cairo loop could not be built: " + made.error;
    }
}

Prepared prepare()
{
    Prepared p;
    const fs::path work = BENCH_WORK_DIR;
    std::error_code ignored;
    fs::remove_all(work, ignored);
    fs::create_directories(work);
    buildNativeRaw(p, work);

    p.gbx3 = onPath("gbx3");
    std::string gbs3 = onPath("gbs3"), gbc3 = onPath("gbc3");
    std::string missing;
    for (auto [path, what] : {std::pair{&p.gbx3, "gbx3 (gambas3-runtime)"},
                              {&gbs3, "gbs3 (gambas3-scripter)"},
                              {&gbc3, "gbc3 (gambas3-devel)"}})
        if (path->empty()) missing += (missing.empty() ? "" : ", ") + std::string(what);
    if (!missing.empty()) {
        p.gambasError = "Gambas is not installed, no " + missing +
                        " on the PATH (./run bench's setup installs it)";
        return p;
    }
    for (const Program& program : kPrograms) {
        const std::string name = program.name;
        Outcome step = run({gbs3, "--convert-script", source(name + ".gbs"), work.string()});
        if (step.error.empty()) step = run({gbc3, "-a", "-x", (work / name).string()});
        if (!step.error.empty()) p.failed[name] = step.error;
    }
    // The empty program once on each side: files into the page cache, and a first check that
    // Gambas runs at all.
    if (!p.failed.count("empty"))
        if (Outcome first = run({p.gbx3, (work / "empty").string()}); !first.error.empty())
            p.gambasError = "Gambas cannot run a program: " + first.error;
    run({BENCH_RUNNER, source("empty.rbs")});
    return p;
}

const Prepared& prepared()
{
    static const Prepared p = prepare();
    return p;
}

// The outcome of a side, or its stopped run of an earlier repetition, which stands.
Outcome runSide(const std::string& key, const Command& command)
{
    static std::map<std::string, Outcome> stopped;
    if (auto found = stopped.find(key); found != stopped.end()) return found->second;
    Outcome o = run(command);
    if (o.stopped) stopped[key] = o;
    return o;
}

void versus(benchmark::State& state, const Program& program)
{
    const Prepared& p = prepared();
    const std::string name = program.name;
    if (!p.gambasError.empty()) return state.SkipWithError(p.gambasError.c_str());
    if (auto f = p.failed.find(name); f != p.failed.end())
        return state.SkipWithError(
            ("the Gambas program could not be prepared: " + f->second).c_str());
    if (program.drawing && p.nativeRaw.empty())
        return state.SkipWithError(p.nativeRawError.c_str());

    // Each side's command, and its base (the raw cairo loop) when it has one.
    const Command runner = {BENCH_RUNNER, source(name + ".rbs")};
    const Command gambas = {p.gbx3, std::string(BENCH_WORK_DIR) + "/" + name};
    const Command runnerBase = {BENCH_RAW_I386}, gambasBase = {p.nativeRaw};

    static std::map<std::string, int> turns;
    for (auto _ : state) {
        const bool runnerFirst = turns[name]++ % 2 == 0;
        std::vector<bench::Side> sides(program.drawing ? 4 : 2);
        sides[0].label = "the runner";
        sides[1].label = "Gambas";
        if (program.drawing) {
            sides[2].label = "the raw cairo loop (i386)";
            sides[3].label = "the raw cairo loop (native)";
        }
        Outcome outcomes[4];
        const Command* commands[4] = {&runner, &gambas, &runnerBase, &gambasBase};
        for (size_t k = 0; k < sides.size(); ++k) {
            // The runner's and Gambas' runs take turns at going first, and so do the bases.
            const size_t i = runnerFirst ? k : k ^ 1;
            outcomes[i] = runSide(name + "/" + std::to_string(i), *commands[i]);
            sides[i].stopped = outcomes[i].stopped;
            sides[i].out = outcomes[i].out;
        }
        for (size_t i = 0; i < sides.size(); ++i)
            if (!outcomes[i].error.empty()) return state.SkipWithError(outcomes[i].error.c_str());
        if (std::string differ = bench::compareOutputs(sides); !differ.empty()) {
            std::fprintf(stderr, "bench_gambas: %s: %s\n", name.c_str(), differ.c_str());
            return state.SkipWithError(differ.c_str());
        }
        double runnerTime = outcomes[0].cpuNs, gambasTime = outcomes[1].cpuNs;
        if (program.drawing) {
            state.counters["runner_base_ns"] = outcomes[2].cpuNs;
            state.counters["gambas_base_ns"] = outcomes[3].cpuNs;
            runnerTime /= outcomes[2].cpuNs;
            gambasTime /= outcomes[3].cpuNs;
        }
        state.SetIterationTime(outcomes[0].cpuNs / 1e9);
        state.counters["runner_ns"] = outcomes[0].cpuNs;
        state.counters["gambas_ns"] = outcomes[1].cpuNs;
        state.counters["runner_peak_bytes"] = outcomes[0].peakBytes;
        state.counters["gambas_peak_bytes"] = outcomes[1].peakBytes;
        state.counters["ratio"] = gambasTime > 0 ? runnerTime / gambasTime : 0;
        state.counters["runner_stopped"] =
            outcomes[0].stopped || (program.drawing && outcomes[2].stopped);
        state.counters["gambas_stopped"] =
            outcomes[1].stopped || (program.drawing && outcomes[3].stopped);
        state.counters["bound_seconds"] = kBoundSeconds;
    }
}

[[maybe_unused]] const int registered = [] {
    for (const Program& program : kPrograms)
        benchmark::RegisterBenchmark((std::string("Gambas/") + program.name).c_str(), versus,
                                     program)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace
