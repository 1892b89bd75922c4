// The members of a class by name, and the nearest names to one it lacks.
#include "members.h"

#include <hostrt/hostrt.h>

#include <algorithm>
#include <cctype>

namespace hostlang {

namespace {

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The edit distance of two names: insertions, deletions, substitutions and swaps of two
// neighbours, each counting one.
size_t distance(const std::string& a, const std::string& b)
{
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Adds the name unless one of the same letters (an overload) is there already.
void addName(std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names)
        if (hostrt::sameName(n, name)) return;
    names.push_back(name);
}

const std::string& nameOf(const hostrt::MethodInfo& m)
{
    return m.decl.name;
}
template <class Member>
const std::string& nameOf(const Member& m)
{
    return m.name;
}

// The names of two kinds of member of the class and its superclasses, each name once.
template <class A, class B>
std::vector<std::string> namesIn(const hostrt::ClassInfo* cls, std::vector<A> hostrt::ClassInfo::*a,
                                 std::vector<B> hostrt::ClassInfo::*b)
{
    std::vector<std::string> names;
    for (const hostrt::ClassInfo* c = cls; c; c = c->superclass) {
        for (const A& m : c->*a)
            addName(names, nameOf(m));
        for (const B& m : c->*b)
            addName(names, nameOf(m));
    }
    return names;
}

}  // namespace

bool hasMember(const hostrt::ClassInfo* cls, std::string_view name)
{
    return hostrt::findProperty(cls, name) || !hostrt::findMethods(cls, name).empty();
}

std::vector<std::string> memberNames(const hostrt::ClassInfo* cls)
{
    return namesIn(cls, &hostrt::ClassInfo::methods, &hostrt::ClassInfo::properties);
}

std::vector<std::string> sharedMemberNames(const hostrt::ClassInfo* cls)
{
    return namesIn(cls, &hostrt::ClassInfo::sharedMethods, &hostrt::ClassInfo::constants);
}

std::string didYouMean(std::string_view name, const std::vector<std::string>& names)
{
    // Near enough: one edit in a short name, up to three in a long one.
    const std::string wanted = lowered(name);
    const size_t limit = std::min<size_t>(3, 1 + wanted.size() / 4);
    std::vector<std::pair<size_t, std::string>> near;
    for (const std::string& n : names)
        if (size_t d = distance(wanted, lowered(n)); d <= limit) near.emplace_back(d, n);
    if (near.empty()) return "";
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (near.size() > 3) near.resize(3);
    std::string text = "; did you mean ";
    for (size_t i = 0; i < near.size(); ++i)
        text += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + near[i].second;
    return text + "?";
}

std::string noMemberMessage(const hostrt::ClassInfo* cls, std::string_view name)
{
    return cls->name + " has no member \"" + std::string(name) + "\"" +
           didYouMean(name, memberNames(cls));
}

}  // namespace hostlang
