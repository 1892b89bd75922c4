// Host methods the plugin finds through "REALLoadObjectMethod" by declaration (the dictionary's
// "Key" and "Value", the folder item's "TrueItem"), the counts of lookups and calls by method
// name that tests read, and hiding a method from the lookup.
#include "internal.h"
#include "text_cache.h"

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
    // The method found for it in each class looked in, with the class that has it (null when
    // none has): found again only once a method is added to a class.
    struct Found
    {
        const ClassInfo* owner;
        const MethodInfo* method;
        uint32_t methodsAdded;
    };
    AddressMap<Found> byClass;
};

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

Wanted& wanted(const char* declaration)
{
    // Kept through exit, as the plugins that look methods up may be.
    static auto& parsed = *new std::unordered_map<std::string, Wanted, TextHash, std::equal_to<>>;
    static auto& byPointer = *new TextCache<Wanted*>;
    if (Wanted** w = byPointer.find(declaration)) return **w;
    std::string_view text = declaration;
    auto it = parsed.find(text);
    if (it == parsed.end()) {
        ParsedDeclaration p = parseDeclaration(text);
        Wanted w{p ? std::optional<Declaration>(*p) : std::nullopt,
                 &methodLookups()[lowerName(p ? p->name : std::string(text))],
                 {}};
        it = parsed.emplace(std::string(text), std::move(w)).first;
    }
    byPointer.remember(declaration, &it->second);
    return it->second;
}

// The first method along the class chain with the declaration's signature.
Wanted::Found findFor(const ClassInfo* cls, const Declaration& decl)
{
    for (const ClassInfo* c = cls; c; c = c->superclass)
        for (const MethodInfo& m : c->methods)
            if (sameSignature(m.decl, decl)) return {c, &m, methodsAdded()};
    return {nullptr, nullptr, methodsAdded()};
}

bool hidden(const ClassInfo* cls, const MethodInfo& m)
{
    return !hiddenMethods().empty() &&
           hiddenMethods().count({lowerName(cls->name), lowerName(m.decl.name)});
}

void* loadObjectMethod(Object* obj, const char* declaration)
{
    if (!obj || !declaration || !livingObject(obj)) return nullptr;
    Wanted& w = wanted(declaration);
    ++*w.lookups;
    if (!w.decl) return nullptr;
    bool made;
    Wanted::Found& f = w.byClass.at(obj->cls, made);
    if (made || f.methodsAdded != methodsAdded()) f = findFor(obj->cls, *w.decl);
    if (!f.method) return nullptr;
    return hidden(f.owner, *f.method) ? nullptr : f.method->function;
}

const EntryGroup methodEntries{{
    entry<&loadObjectMethod>("REALLoadObjectMethod"),
}};

}  // namespace
}  // namespace hostrt
