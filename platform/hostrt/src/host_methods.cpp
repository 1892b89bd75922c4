// Host methods the plugin finds through "REALLoadObjectMethod" by declaration (the dictionary's
// "Key" and "Value", the folder item's "TrueItem"), the counts of lookups and calls by method
// name that tests read, and hiding a method from the lookup.
#include "internal.h"

#include <map>
#include <set>

namespace hostrt {
namespace {

std::map<std::string, long>& methodLookups()
{
    static std::map<std::string, long> m;
    return m;
}

std::map<std::string, long>& methodCalls()
{
    static std::map<std::string, long> m;
    return m;
}

std::set<std::pair<std::string, std::string>>& hiddenMethods()
{
    static std::set<std::pair<std::string, std::string>> s;
    return s;
}

}  // namespace

long methodLookupCount(std::string_view methodName)
{
    auto it = methodLookups().find(lowerName(methodName));
    return it == methodLookups().end() ? 0 : it->second;
}

long methodCallCount(std::string_view methodName)
{
    auto it = methodCalls().find(lowerName(methodName));
    return it == methodCalls().end() ? 0 : it->second;
}

void countMethodCall(std::string_view methodName)
{
    ++methodCalls()[lowerName(methodName)];
}

void hideMethod(std::string_view className, std::string_view methodName, bool hidden)
{
    auto key = std::make_pair(lowerName(className), lowerName(methodName));
    if (hidden)
        hiddenMethods().insert(key);
    else
        hiddenMethods().erase(key);
}

namespace {

void* loadObjectMethod(Object* obj, const char* declaration)
{
    if (!obj || !declaration || !isLive(obj)) return nullptr;
    ParsedDeclaration p = parseDeclaration(declaration);
    ++methodLookups()[lowerName(p ? p->name : std::string(declaration))];
    if (!p) return nullptr;
    for (const ClassInfo* c = obj->cls; c; c = c->superclass)
        for (const MethodInfo& m : c->methods)
            if (sameSignature(m.decl, *p)) {
                if (hiddenMethods().count({lowerName(c->name), lowerName(m.decl.name)}))
                    return nullptr;
                return m.function;
            }
    return nullptr;
}

const EntryGroup methodEntries{{
    entry<&loadObjectMethod>("REALLoadObjectMethod"),
}};

}  // namespace
}  // namespace hostrt
