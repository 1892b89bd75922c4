// The entry table and the resolver that plugins receive, with the controls tests use to remove
// entries, set the host version and read how often each entry was resolved and called.
#include <hostrt/model.h>

#include <map>
#include <set>
#include <string>

namespace hostrt {
namespace {

struct Table
{
    std::map<std::string, EntryRow, std::less<>> rows;
    // Removal is only a mark beside the rows, so restoreEntry can bring an entry back without
    // registering it again.
    std::set<std::string, std::less<>> removed;
    std::map<std::string, long, std::less<>> resolutions;
    double version = 2013.5;
};

// The table is built on first use, because EntryGroup objects in other source files fill it during
// static initialisation, whose order across files is not fixed.
Table& table()
{
    static Table t;
    return t;
}

}  // namespace

EntryGroup::EntryGroup(std::initializer_list<EntryRow> rows)
{
    // A later row with the same name replaces the earlier one.
    for (const EntryRow& row : rows)
        table().rows.insert_or_assign(row.name, row);
}

Resolver resolver()
{
    return &hostrt_resolve;
}

void removeEntry(std::string_view name)
{
    table().removed.emplace(name);
}

void restoreEntry(std::string_view name)
{
    if (auto it = table().removed.find(name); it != table().removed.end())
        table().removed.erase(it);
}

bool hasEntry(std::string_view name)
{
    return table().rows.find(name) != table().rows.end() && !table().removed.count(name);
}

long resolutionCount(std::string_view name)
{
    auto it = table().resolutions.find(name);
    return it == table().resolutions.end() ? 0 : it->second;
}

// Reads the counter through the row's pointer, so a removed entry still reports its calls.
long callCount(std::string_view name)
{
    auto it = table().rows.find(name);
    return it == table().rows.end() ? 0 : *it->second.calls;
}

void resetEntryCounts()
{
    table().resolutions.clear();
    for (auto& [name, row] : table().rows)
        *row.calls = 0;
}

std::vector<std::string> entryNames()
{
    std::vector<std::string> out;
    for (auto& [name, row] : table().rows)
        out.push_back(name);
    return out;
}

void setHostVersion(double version)
{
    table().version = version;
}
double hostVersion()
{
    return table().version;
}

}  // namespace hostrt

extern "C" void* hostrt_resolve(const char* name)
{
    using namespace hostrt;
    if (!name) return nullptr;
    Table& t = table();
    // Counting comes before the lookup, so requests for removed or unknown names are counted too.
    // try_emplace inserts 0 only for a new name: the first request leaves 1, the second 2.
    auto [it, fresh] = t.resolutions.try_emplace(name, 0);
    ++it->second;
    if (t.removed.count(name)) return nullptr;
    auto row = t.rows.find(name);
    return row == t.rows.end() ? nullptr : row->second.function;
}
