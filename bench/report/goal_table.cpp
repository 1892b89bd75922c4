// The goal table: reads the figures files that the benchmark programs wrote in one run of
// `./run bench` (support/main.cpp gives their format) and prints each goal with its two sides,
// their ratio and whether it holds. A side without figures, or one that failed, leaves its row
// "not measured" with the reason.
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
    // part of it the row does not hold against the reference.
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
    {"that NewNSDictionary less its host calls alone", "the same NSMutableDictionary from C++ values", "bench_convert/NewNSDictionary", "bench_convert/DictionaryFromCxxValues/10000", Basis::Iteration, 1.2, nullptr, 0, nullptr, "bench_convert/NewNSDictionaryHostCalls", "Foundation and the runtime as in the C++ build, and the plugin's holders, dispatch and type tests"},
    {"10^6 doubles, direct path", "making the NSNumbers directly", "bench_convert/DoubleArray/getter:0", "bench_convert/NumbersFromCxxDoubles", Basis::Iteration, 1.3, nullptr, 0, nullptr, nullptr, "the version test and the element read of each element"},
    // The call site chooses its overload once for all iterations.
    {"host call through a prepared plan, fillRect", "the handler called directly", "bench_graphics/PreparedHostCall", "bench_graphics/FillRectHandler", Basis::Iteration, 1.5, "overload choices", 1, "overload choice", nullptr, "the test of the argument kinds, their marshalling and the libffi call"},
    {"host call by name (hostrt::call), fillRect", "the handler called directly", "bench_graphics/HostCallByName", "bench_graphics/FillRectHandler", Basis::Iteration, 0},
    {"the runner's 10^5-iteration fillRect loop", "the same loop in C++", "bench_hostlang/RunnerLoop", "bench_hostlang/CxxLoop", Basis::Iteration, 1.5, nullptr, 0, nullptr, nullptr, "the host's call site: receiver test, overload check, libffi call"},
    // The rectangle held in variables, so each call reads them and makes its host values anew.
    {"the same loop, x, y, w, h in variables", "the same loop in C++", "bench_hostlang/RunnerLoopVariables", "bench_hostlang/CxxLoop", Basis::Iteration, 1.5, nullptr, 0, nullptr, nullptr, "reading the four variables and making their host values at each call"},
    {"peak resident, 10^6-element conversion", "bytes of the objects it makes", "bench_convert/Footprint/DoubleArray", nullptr, Basis::Memory, 2, "objects", 0, "objects", nullptr, "the allocator's spare capacity and the autorelease pool's records"},
    {"peak resident, 10^5-item NewNSDictionary", "bytes of the objects it makes", "bench_convert/Footprint/Dictionary", nullptr, Basis::Memory, 2, "objects", 0, "objects", nullptr, "the allocator's spare capacity and the autorelease pool's records"},
};
// clang-format on

struct Figure
{
    double cpuNs = 0;
    std::string error;  // the benchmark failed or was skipped, and why
    std::map<std::string, double> counters;
};

using Figures = std::map<std::string, Figure>;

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

struct Row
{
    std::string cells[7];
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

double basisValue(const Figure& f, Basis basis, std::string& why)
{
    if (basis != Basis::Item) return f.cpuNs;
    auto rate = f.counters.find("items_per_second");
    if (rate == f.counters.end() || rate->second <= 0) {
        why = "no items_per_second counter";
        return 0;
    }
    return 1e9 / rate->second;
}

Row evaluate(const Goal& g, const Figures& figures)
{
    Row row{{g.measure, g.against, "", "", "",
             g.limit > 0 ? format("<= %.3g", g.limit, "x") : "none", ""}};
    std::string why;
    const Figure* m = side(figures, g.measured, why);
    const Figure* r = g.basis == Basis::Memory ? m : side(figures, g.reference, why);
    double mv = 0, rv = 0;
    if (m && r) {
        if (g.basis == Basis::Memory) {
            mv = m->counters.count("peak_bytes") ? m->counters.at("peak_bytes") : 0;
            rv = m->counters.count("object_bytes") ? m->counters.at("object_bytes") : 0;
            if (rv <= 0) why = "no object bytes counted";
        } else {
            mv = basisValue(*m, g.basis, why);
            rv = basisValue(*r, g.basis, why);
            if (g.less)
                if (const Figure* l = side(figures, g.less, why))
                    mv -= basisValue(*l, g.basis, why);
        }
    }
    if (!why.empty() || rv <= 0) {
        row.cells[6] = "not measured: " + (why.empty() ? std::string("no time") : why);
        return row;
    }
    const double ratio = mv / rv;
    const bool memory = g.basis == Basis::Memory;
    const char* perItem = g.basis == Basis::Item ? "/item" : "";
    row.cells[2] = memory ? bytes(mv) : duration(mv) + perItem;
    row.cells[3] = memory ? bytes(rv) : duration(rv) + perItem;
    // Three decimals, so a ratio just over its goal does not print as the goal itself.
    row.cells[4] = format("%.3f", ratio, "x");
    bool holds = g.limit <= 0 || ratio <= g.limit;
    std::string note;
    if (g.counter) {
        auto c = m->counters.find(g.counter);
        if (c == m->counters.end()) {
            holds = false;
            note = std::string(", no ") + g.counter + " counted";
        } else {
            if (g.required != 0 && c->second != g.required) holds = false;
            note = format(", %.0f ", c->second, g.unit);
            if (g.required != 0) note += format(" (goal %.0f)", g.required, "");
        }
    }
    if (!holds && g.whereTimeGoes) note += std::string("; its time: ") + g.whereTimeGoes;
    row.cells[6] = (g.limit <= 0 ? "shown for comparison" : holds ? "holds" : "MISSES") + note;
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
    rows.push_back({{"measure", "against", "measured", "reference", "ratio", "goal", "verdict"}});
    for (const Goal& g : kGoals)
        rows.push_back(evaluate(g, figures));

    size_t width[6] = {};
    for (const Row& r : rows)
        for (int c = 0; c < 6; ++c)
            width[c] = std::max(width[c], r.cells[c].size());
    std::printf("\nGoals\n\n");
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < 6; ++c)
            std::printf(c >= 2 && c <= 4 ? "%*s  " : "%-*s  ", int(width[c]),
                        rows[i].cells[c].c_str());
        std::printf("%s\n", rows[i].cells[6].c_str());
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
        "pool's records of them.\n",
        repetitions.c_str(), core.c_str());
    return 0;
}
