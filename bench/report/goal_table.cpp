// The goal table: reads the figures files that the benchmark programs wrote in one run of
// `./run bench` (support/main.cpp gives their format) and prints each goal with its two sides,
// their ratio, the ratio's spread over the repetitions and whether it holds. A side without
// figures, or one that failed, leaves its row "not measured" with the reason (a failure whose
// reason starts with "FAILED", such as two programs that printed different text, as it stands).
//
//   goal_table [--repetitions=N] [--core=N] FIGURES...
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a row compares.
enum class Basis
{
    Iteration,  // CPU time per iteration
    Item,       // CPU time per item (from the items_per_second counter)
    Memory,     // one footprint run: peak resident growth against the objects' bytes
    // A program run by the runner and by Gambas in one benchmark (bench_gambas): their CPU
    // times (each divided by its raw cairo loop where the benchmark has one), paired run by run.
    Versus,
    // The same benchmark's peak resident sizes, each less that of the same side in `less`.
    VersusPeak,
};

struct Goal
{
    const char* measure;
    const char* against;
    const char* measured;   // program/benchmark of the measured side
    const char* reference;  // and of the side it is held against (null for Memory)
    Basis basis;
    double limit;  // the ratio must not exceed this; 0: a figure shown without a goal
    // A counter of the measured side shown beside the verdict, the value it must have (0: any),
    // and its unit.
    const char* counter = nullptr;
    double required = 0;
    const char* unit = nullptr;
    // A benchmark of the measured side's program whose time is taken off the measured time: the
    // part of it the row does not hold against the reference (VersusPeak: whose peaks are taken
    // off each side's).
    const char* less = nullptr;
    // Where the measured side's time goes, printed beside the verdict when the row misses.
    const char* whereTimeGoes = nullptr;
};

// clang-format off
const Goal kGoals[] = {
    {"cached message send", "the same method through a C function pointer", "bench_objc/CachedSend", "bench_objc/DirectCall", Basis::Iteration, 1.5, nullptr, 0, nullptr, nullptr, "the cache probe and the signature test before the call"},
    {"fillRect(x, y, w, h) through the plugin's handler", "NSRectFill called directly", "bench_graphics/FillRectHandler", "bench_graphics/NSRectFill", Basis::Iteration, 1.05, nullptr, 0, nullptr, nullptr, "the handler's target test and the rectangle made from the host's doubles, a few nanoseconds beside one cairo fill"},
    {"NSRectFill, 10x10 pixel-aligned", "raw cairo rectangle + fill, same surface", "bench_appkit/NSRectFill10x10", "bench_appkit/CairoSameContext10x10", Basis::Iteration, 1.05, nullptr, 0, nullptr, nullptr, "finding the current context, the Copy operator and the check of cairo's status around the same fill"},
    // Two labels in turn, so both sides lay each out; then one label again and again.
    {"a label, two-entry attribute Dictionary, via plugin", "pango layout + show, same text and font", "bench_graphics/LabelThroughPlugin/changing:1", "bench_graphics/LabelWithPango/changing:1", Basis::Iteration, 1.3, nullptr, 0, nullptr, nullptr, "the attribute Dictionary's conversion and the NSString, beside pango's layout"},
    {"the same label again, via plugin", "pango show of the laid-out label", "bench_graphics/LabelThroughPlugin/changing:0", "bench_graphics/LabelWithPango/changing:0", Basis::Iteration, 1.3, nullptr, 0, nullptr, nullptr, "the attribute Dictionary's conversion, the NSString and the check that the layout is unchanged"},
    {"a 10^4-item dictionary, string keys, double values", "std::unordered_map, same keys, values", "bench_convert/DictionaryFromCxxValues/10000", "bench_convert/UnorderedMap/10000", Basis::Iteration, 3, nullptr, 0, nullptr, nullptr, "the NSString and NSNumber objects, their autorelease and Foundation's key hashing"},
    {"per item of that dictionary at 10^5 items", "the same at 10^3 items", "bench_convert/DictionaryFromCxxValues/100000", "bench_convert/DictionaryFromCxxValues/1000", Basis::Item, 1.3, nullptr, 0, nullptr, nullptr, "cache misses of a table that outgrows the caches"},
    // The dictionary's "Key" and "Value" methods are looked up once for all iterations.
    {"NewNSDictionary of that host Dictionary", "the same NSMutableDictionary from C++ values", "bench_convert/NewNSDictionary", "bench_convert/DictionaryFromCxxValues/10000", Basis::Iteration, 1.5, "method lookups", 2, "look-ups", nullptr, "14 host entry calls an item, timed alone in the next two rows"},
    // Its host entry calls alone, no Cocoa object made: the part of the ratio the host's side takes.
    {"the host calls of that NewNSDictionary, alone", "the same NSMutableDictionary from C++ values", "bench_convert/NewNSDictionaryHostCalls", "bench_convert/DictionaryFromCxxValues/10000", Basis::Iteration, 0},
    // What the plugin's side of the conversion costs: the whole less the host's calls.
    {"that NewNSDictionary less its host calls alone", "the same NSMutableDictionary from C++ values", "bench_convert/NewNSDictionary", "bench_convert/DictionaryFromCxxValues/10000", Basis::Iteration, 1.2, nullptr, 0, nullptr, "bench_convert/NewNSDictionaryHostCalls", "Foundation and the runtime as in the C++ build, the plugin's holders, dispatch and type tests (1.12x the C++ build's instructions, and in simulation the same data-cache misses), and each item's path through four libraries (the plugin, the host, Foundation, the runtime: indirect calls and instruction fetch, which the host calls alone meet less); under load the spread is wide"},
    {"10^6 doubles, direct path", "making the NSNumbers directly", "bench_convert/DoubleArray/getter:0", "bench_convert/NumbersFromCxxDoubles", Basis::Iteration, 1.3, nullptr, 0, nullptr, nullptr, "the version test and the element read of each element"},
    // The call site chooses its overload once for all iterations.
    {"host call through a prepared plan, fillRect", "the handler called directly", "bench_graphics/PreparedHostCall", "bench_graphics/FillRectHandler", Basis::Iteration, 1.5, "overload choices", 1, "overload choice", nullptr, "the test of the argument kinds, their marshalling and the libffi call"},
    {"host call by name (hostrt::call), fillRect", "the handler called directly", "bench_graphics/HostCallByName", "bench_graphics/FillRectHandler", Basis::Iteration, 0},
    {"the runner's 10^5-iteration fillRect loop", "the same loop in C++", "bench_hostlang/RunnerLoop", "bench_hostlang/CxxLoop", Basis::Iteration, 1.5, nullptr, 0, nullptr, nullptr, "the host's call site: receiver test, overload check, libffi call"},
    // The rectangle held in variables, so each call reads them and makes its host values anew.
    {"the same loop, x, y, w, h in variables", "the same loop in C++", "bench_hostlang/RunnerLoopVariables", "bench_hostlang/CxxLoop", Basis::Iteration, 1.5, nullptr, 0, nullptr, nullptr, "reading the four variables and making their host values at each call"},
    // The runner against Gambas: the same program for each (bench/gambas/programs), both whole
    // processes, printing the same text.
    {"an empty program (start-up), runner", "the same in Gambas", "bench_gambas/Gambas/empty", nullptr, Basis::Versus, 0},
    {"3 * 10^7 rounds of s = s + i Mod 7, runner", "the same in Gambas", "bench_gambas/Gambas/loop", nullptr, Basis::Versus, 1, nullptr, 0, nullptr, nullptr, "the For loop's step, the Mod and the addition, each a node of the tree evaluated in turn"},
    {"8 * (10^5 concatenations, Mid scan, InStr), runner", "the same in Gambas", "bench_gambas/Gambas/str", nullptr, Basis::Versus, 1, nullptr, 0, nullptr, nullptr, "the appends to the string, and Mid's and InStr's work on its text"},
    {"recursive Fib(32), runner", "the same in Gambas", "bench_gambas/Gambas/fib", nullptr, Basis::Versus, 1, nullptr, 0, nullptr, nullptr, "the call (Interp::call, over a third: the frame carved, the argument evaluated into it, the depth and stack checks), the If and the result passed back as a Value by Return"},
    {"10^7 calls of a small Function, runner", "the same in Gambas", "bench_gambas/Gambas/calls", nullptr, Basis::Versus, 1, nullptr, 0, nullptr, nullptr, "the call (the frame carved, the argument evaluated into it, the depth and stack checks) and the result passed back as a Value by Return"},
    {"10 * fill and sum a 10^6-element Integer array, runner", "the same in Gambas", "bench_gambas/Gambas/arr", nullptr, Basis::Versus, 1, nullptr, 0, nullptr, nullptr, "finding each element (a third): the index evaluated, checked against the size read through the storage's variant; and the Mod (an eighth)"},
    // Each side over the same fills in raw cairo on its own platform (i386 for the runner, the
    // machine's own for Gambas), so the platforms' cairo builds cancel out.
    {"10^6 fillRect into a bitmap, runner, over raw i386 cairo", "gb.cairo fills in Gambas, over raw native cairo", "bench_gambas/Gambas/fill", nullptr, Basis::Versus, 1, nullptr, 0, nullptr, nullptr, "what it adds to cairo's fill: the host's call site and its envelope (about a third), the runner's loop and host caller, AppKit, the plugin, and each call's autorelease pool"},
    {"peak resident growth, 10^6-element Integer array, runner", "the same in Gambas", "bench_gambas/Gambas/arr", nullptr, Basis::VersusPeak, 2, nullptr, 0, nullptr, "bench_gambas/Gambas/empty", "the elements' storage"},
    {"peak resident growth, 10^6-element String array, runner", "the same in Gambas", "bench_gambas/Gambas/sarr", nullptr, Basis::VersusPeak, 2, nullptr, 0, nullptr, "bench_gambas/Gambas/empty", "each element's string: its counted bytes and their header"},
    {"peak resident, 10^6-element conversion", "bytes of the objects it makes", "bench_convert/Footprint/DoubleArray", nullptr, Basis::Memory, 2, "objects", 0, "objects", nullptr, "the allocator's spare capacity and the autorelease pool's records"},
    {"peak resident, 10^5-item NewNSDictionary", "bytes of the objects it makes", "bench_convert/Footprint/Dictionary", nullptr, Basis::Memory, 2, "objects", 0, "objects", nullptr, "the allocator's spare capacity and the autorelease pool's records"},
};
// clang-format on

struct Figure
{
    double cpuNs = 0;
    std::string error;  // the benchmark failed or was skipped, and why
    std::map<std::string, double> counters;

    // A counter, 0 when it is not there.
    double counter(const std::string& name) const
    {
        auto found = counters.find(name);
        return found == counters.end() ? 0 : found->second;
    }
};

using Figures = std::map<std::string, Figure>;

// A figure's median with the lowest and highest of its repetitions (all three the same for a
// benchmark run once), and what follows from it by arithmetic on ranges.
struct Spread
{
    double mid = 0, lo = 0, hi = 0;
};

// The median of the figure ("cpu_ns" or a counter) and the range that support/main.cpp wrote
// beside it as <figure>.min and <figure>.max.
Spread spreadOf(const Figure& f, const std::string& figure)
{
    const double mid = figure == "cpu_ns" ? f.cpuNs : f.counter(figure);
    auto lo = f.counters.find(figure + ".min"), hi = f.counters.find(figure + ".max");
    if (lo == f.counters.end() || hi == f.counters.end()) return {mid, mid, mid};
    return {mid, lo->second, hi->second};
}

Spread minus(Spread a, Spread b)
{
    return {a.mid - b.mid, a.lo - b.hi, a.hi - b.lo};
}

// Both positive: the widest the quotient can be.
Spread over(Spread a, Spread b)
{
    return {a.mid / b.mid, a.lo / b.hi, a.hi / b.lo};
}

void readFigures(const char* path, Figures& figures)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "goal_table: cannot read %s\n", path);
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, '\t');)
            fields.push_back(f);
        if (fields.size() < 3) continue;
        Figure& f = figures[fields[0]];
        if (fields[1] == "error") {
            f.error = fields[2];
            continue;
        }
        f.cpuNs = std::atof(fields[1].c_str());
        for (size_t i = 3; i < fields.size(); ++i)
            if (size_t eq = fields[i].find('='); eq != std::string::npos)
                f.counters[fields[i].substr(0, eq)] = std::atof(fields[i].c_str() + eq + 1);
    }
}

std::string format(const char* fmt, double v, const char* unit)
{
    char b[32];
    std::snprintf(b, sizeof b, fmt, v);
    return std::string(b) + unit;
}

// Three significant digits, trailing zeros kept: 12.0, 1.50, 490.
std::string threeDigits(double v, const char* unit)
{
    return format(v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v, unit);
}

std::string duration(double ns)
{
    if (ns >= 1e6) return threeDigits(ns / 1e6, " ms");
    if (ns >= 1e3) return threeDigits(ns / 1e3, " us");
    return threeDigits(ns, " ns");
}

std::string bytes(double b)
{
    return format("%.1f", b / (1024 * 1024), " MiB");
}

enum Column
{
    kMeasure,
    kAgainst,
    kMeasured,
    kReference,
    kRatio,
    kSpread,
    kGoal,
    kVerdict,
    kColumns
};

struct Row
{
    std::string cells[kColumns];
};

// One side's figure, or the reason it is not there.
const Figure* side(const Figures& figures, const char* name, std::string& why)
{
    auto found = figures.find(name);
    if (found == figures.end()) {
        why = std::string("no figures for ") + name;
        return nullptr;
    }
    if (!found->second.error.empty()) {
        why = found->second.error;
        return nullptr;
    }
    return &found->second;
}

// The time a row compares: per iteration, or per item from the items_per_second counter.
Spread basisValue(const Figure& f, Basis basis, std::string& why)
{
    if (basis != Basis::Item) return spreadOf(f, "cpu_ns");
    const Spread rate = spreadOf(f, "items_per_second");
    if (rate.lo <= 0) {
        why = "no items_per_second counter";
        return {};
    }
    return {1e9 / rate.mid, 1e9 / rate.hi, 1e9 / rate.lo};
}

// The two sides of a row and their ratio, or the reason in `why`.
struct Sides
{
    Spread measured, reference, ratio;
    bool perBase = false;  // the sides are multiples of their raw loops, not times
    bool stopped = false;  // the measured side hit its time bound: the ratio is a lower bound
};

Sides measureSides(const Goal& g, const Figures& figures, std::string& why)
{
    Sides s;
    const Figure* m = side(figures, g.measured, why);
    if (!m) return s;
    switch (g.basis) {
        case Basis::Memory:
            s.measured = spreadOf(*m, "peak_bytes");
            s.reference = spreadOf(*m, "object_bytes");
            if (s.reference.lo <= 0) why = "no object bytes counted";
            break;
        case Basis::Versus:
            s.perBase = m->counters.count("runner_base_ns") > 0;
            s.measured = spreadOf(*m, "runner_ns");
            s.reference = spreadOf(*m, "gambas_ns");
            if (s.perBase) {
                s.measured = over(s.measured, spreadOf(*m, "runner_base_ns"));
                s.reference = over(s.reference, spreadOf(*m, "gambas_base_ns"));
            }
            s.stopped = m->counter("runner_stopped") > 0;
            // Both sides ran in each repetition: the ratio is paired run by run.
            s.ratio = spreadOf(*m, "ratio");
            if (s.reference.lo <= 0) why = "no time";
            if (m->counter("gambas_stopped") > 0)
                why = format("Gambas was stopped at the %.0f s time bound",
                             m->counter("bound_seconds"), "");
            return s;
        case Basis::VersusPeak: {
            s.measured = spreadOf(*m, "runner_peak_bytes");
            s.reference = spreadOf(*m, "gambas_peak_bytes");
            if (const Figure* l = side(figures, g.less, why)) {
                s.measured = minus(s.measured, spreadOf(*l, "runner_peak_bytes"));
                s.reference = minus(s.reference, spreadOf(*l, "gambas_peak_bytes"));
            }
            if (why.empty() && s.reference.lo <= 0) why = "Gambas' peak did not grow";
            break;
        }
        case Basis::Iteration:
        case Basis::Item:
            if (const Figure* r = side(figures, g.reference, why)) {
                s.measured = basisValue(*m, g.basis, why);
                s.reference = basisValue(*r, g.basis, why);
                if (g.less)
                    if (const Figure* l = side(figures, g.less, why))
                        s.measured = minus(s.measured, basisValue(*l, g.basis, why));
            }
            if (why.empty() && s.reference.lo <= 0) why = "no time";
            break;
    }
    if (why.empty()) s.ratio = over(s.measured, s.reference);
    return s;
}

Row evaluate(const Goal& g, const Figures& figures)
{
    Row row{{g.measure, g.against, "", "", "", "",
             g.limit > 0 ? format("<= %.3g", g.limit, "x") : "none", ""}};
    std::string why;
    const Sides s = measureSides(g, figures, why);
    if (!why.empty()) {
        row.cells[kVerdict] = why.rfind("FAILED", 0) == 0 ? why : "not measured: " + why;
        return row;
    }
    const bool memory = g.basis == Basis::Memory || g.basis == Basis::VersusPeak;
    const char* perItem = g.basis == Basis::Item ? "/item" : "";
    auto show = [&](double v) {
        return memory ? bytes(v) : s.perBase ? format("%.2f", v, "x raw") : duration(v) + perItem;
    };
    row.cells[kMeasured] = show(s.measured.mid);
    row.cells[kReference] = show(s.reference.mid);
    // Three decimals, so a ratio just over its goal does not print as the goal itself.
    row.cells[kRatio] = (s.stopped ? ">= " : "") + format("%.3f", s.ratio.mid, "x");
    row.cells[kSpread] = s.ratio.lo == s.ratio.hi
                             ? "one run"
                             : format("%.2f", s.ratio.lo, "") + format("-%.2f", s.ratio.hi, "x");
    bool holds = (g.limit <= 0 || s.ratio.mid <= g.limit) && !s.stopped;
    std::string note;
    if (s.stopped)
        note = "; the runner was stopped at the " +
               format("%.0f", figures.at(g.measured).counter("bound_seconds"), " s") +
               " time bound, so the ratio is at least this and its output was not compared";
    if (g.counter) {
        auto c = figures.at(g.measured).counters.find(g.counter);
        if (c == figures.at(g.measured).counters.end()) {
            holds = false;
            note += std::string(", no ") + g.counter + " counted";
        } else {
            if (g.required != 0 && c->second != g.required) holds = false;
            note += format(", %.0f ", c->second, g.unit);
            if (g.required != 0) note += format(" (goal %.0f)", g.required, "");
        }
    }
    if (!holds && g.whereTimeGoes)
        note += std::string(memory ? "; its bytes: " : "; its time: ") + g.whereTimeGoes;
    row.cells[kVerdict] = (g.limit <= 0 ? "shown for comparison"
                           : holds      ? "holds"
                                        : "MISSES") +
                          note;
    return row;
}

}  // namespace

int main(int argc, char** argv)
{
    Figures figures;
    std::string repetitions = "?", core = "?";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--repetitions=", 14) == 0)
            repetitions = argv[i] + 14;
        else if (std::strncmp(argv[i], "--core=", 7) == 0)
            core = argv[i] + 7;
        else
            readFigures(argv[i], figures);
    }

    std::vector<Row> rows;
    rows.push_back(
        {{"measure", "against", "measured", "reference", "ratio", "spread", "goal", "verdict"}});
    for (const Goal& g : kGoals)
        rows.push_back(evaluate(g, figures));

    // Every column padded to its widest cell but the verdict, the last; the figures to the right.
    size_t width[kVerdict] = {};
    for (const Row& r : rows)
        for (int c = 0; c < kVerdict; ++c)
            width[c] = std::max(width[c], r.cells[c].size());
    std::printf("\nGoals\n\n");
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < kVerdict; ++c)
            std::printf(c >= kMeasured && c <= kSpread ? "%*s  " : "%-*s  ", int(width[c]),
                        rows[i].cells[c].c_str());
        std::printf("%s\n", rows[i].cells[kVerdict].c_str());
        if (i == 0) {
            size_t total = 0;
            for (size_t w : width)
                total += w + 2;
            std::printf("%s\n", std::string(total + 7, '-').c_str());
        }
    }
    std::printf(
        "\nTimes are CPU time per iteration (per item where marked), each the median of %s "
        "repetitions\nrun in random interleaving, every program pinned to core %s; both sides "
        "of a row run in\nthe same process. Memory: each case runs once in a fresh child "
        "process; \"measured\" is the\ngrowth of its resident high-water mark (VmHWM, cleared "
        "through /proc/self/clear_refs after\nmalloc_trim) over the conversion, \"reference\" the "
        "heap bytes malloc handed out and did not\ntake back over it (mallinfo2 uordblks + "
        "hblkhd) with the results alive: the objects, their\nstorage and the autorelease "
        "pool's records of them.\n"
        "\nThe runner against Gambas (bench/gambas): each program run by both as whole processes "
        "on the\nsame core, in each repetition (which goes first alternates), and checked to "
        "print the same\ntext; Gambas runs the program compiled into the build tree (gbx3). A "
        "side's time is its\nprocess's CPU time (user + system), the drawing row's its time "
        "over the same fills in raw\ncairo on its own platform (i386, and the machine's own "
        "for Gambas); the ratio is the median\nof the repetitions' ratios. Peak growth: the "
        "process's peak resident size (ru_maxrss) less\nthat of the same side's empty "
        "program.\n"
        "\nSpread: the lowest and highest ratio over the repetitions; for two sides run apart, the "
        "lowest\nand highest either side's repetitions allow (fastest against slowest).\n",
        repetitions.c_str(), core.c_str());
    return 0;
}
