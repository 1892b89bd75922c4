// Global methods ("LenB( s as string ) as integer", "VarType(value As Variant) As Int32") that
// "REALLoadGlobalMethod" finds by declaration, removing one for tests, and the lookup counts.
#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace hostrt {
namespace {

// Keeps a list of global methods that GlobalMethod constructors fill and loadGlobalMethod searches
// by signature. Removing a method only puts its lower-cased name in a set that the search
// consults, so restoring it needs no new registration. The list, the set and the lookup counts are
// function-local statics, ready at first use whatever order static objects are constructed in.
struct Global
{
    Declaration decl;
    std::string text;
    void* function;
};

std::vector<Global>& globals()
{
    static std::vector<Global> g;
    return g;
}

std::set<std::string>& removedGlobals()
{
    static std::set<std::string> s;
    return s;
}

std::map<std::string, long>& globalLookups()
{
    static std::map<std::string, long> m;
    return m;
}

}  // namespace

GlobalMethod::GlobalMethod(const char* declaration, void* function)
{
    ParsedDeclaration p = parseDeclaration(declaration);
    if (!p) {
        std::fprintf(stderr, "hostrt: %s\n", p.error.c_str());
        std::abort();
    }
    globals().push_back({*p, declaration, function});
}

void removeGlobalMethod(std::string_view name)
{
    // Works by name alone, so it hides every signature registered under that name, including ones
    // registered later.
    removedGlobals().insert(lowerName(name));
}
void restoreGlobalMethod(std::string_view name)
{
    removedGlobals().erase(lowerName(name));
}

long globalMethodLookupCount(std::string_view name)
{
    auto it = globalLookups().find(lowerName(name));
    return it == globalLookups().end() ? 0 : it->second;
}

namespace {

void* loadGlobalMethod(const char* module, const char* declaration)
{
    if (!declaration) return nullptr;
    ParsedDeclaration p = parseDeclaration(declaration);
    // Counted before any test can fail, so removed, unknown and module-qualified lookups count
    // too; a declaration that does not parse is counted under its whole text.
    ++globalLookups()[lowerName(p ? p->name : std::string(declaration))];
    if (!p || module) return nullptr;
    for (const Global& g : globals())
        if (sameSignature(g.decl, *p) && !removedGlobals().count(lowerName(g.decl.name)))
            return g.function;
    return nullptr;
}

const EntryGroup globalEntries{{
    entry<&loadGlobalMethod>("REALLoadGlobalMethod"),
}};

}  // namespace
}  // namespace hostrt
