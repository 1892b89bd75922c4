// Host methods the plugin finds through "REALLoadObjectMethod" by declaration (the dictionary's
// "Key" and "Value", the folder item's "TrueItem"), the counts of lookups and calls by method
// name that tests read, and hiding a method from the lookup.
#include "internal.h"

#include <map>
#include <optional>
#include <set>
#include <unordered_map>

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

long& methodCallCounter(std::string_view methodName)
{
    return methodCalls()[lowerName(methodName)];
}

void countMethodCall(std::string_view methodName)
{
    ++methodCallCounter(methodName);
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

// A declaration the plugin looks a method up by, parsed once: plugins pass the constant texts of
// their code, so a look-up parses nothing and counts through a counter found once.
struct Wanted
{
    std::optional<Declaration> decl;
    long* lookups;
};

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

const Wanted& wanted(const char* declaration)
{
    static std::unordered_map<std::string, Wanted, TextHash, std::equal_to<>> parsed;
    std::string_view text = declaration;
    if (auto it = parsed.find(text); it != parsed.end()) return it->second;
    ParsedDeclaration p = parseDeclaration(text);
    Wanted w{p ? std::optional<Declaration>(*p) : std::nullopt,
             &methodLookups()[lowerName(p ? p->name : std::string(text))]};
    return parsed.emplace(std::string(text), std::move(w)).first->second;
}

bool hidden(const ClassInfo* cls, const MethodInfo& m)
{
    return !hiddenMethods().empty() &&
           hiddenMethods().count({lowerName(cls->name), lowerName(m.decl.name)});
}

void* loadObjectMethod(Object* obj, const char* declaration)
{
    if (!obj || !declaration || !isLive(obj)) return nullptr;
    const Wanted& w = wanted(declaration);
    ++*w.lookups;
    if (!w.decl) return nullptr;
    for (const ClassInfo* c = obj->cls; c; c = c->superclass)
        for (const MethodInfo& m : c->methods)
            if (sameSignature(m.decl, *w.decl)) return hidden(c, m) ? nullptr : m.function;
    return nullptr;
}

const EntryGroup methodEntries{{
    entry<&loadObjectMethod>("REALLoadObjectMethod"),
}};

}  // namespace
}  // namespace hostrt
