// Text helpers shared by the registry, the declaration parser and registration: host-language
// names compared, hashed and lower-cased without regard to case, and white space trimmed.
// Names are compared as the "C" locale does, ASCII letters only.
#include "internal.h"

#include <cctype>

namespace hostrt {
namespace {

char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string lowerName(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        c = folded(c);
    return out;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && folded(a[i]) != folded(b[i])) return false;
    return true;
}

size_t foldedHash(std::string_view name)
{
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(folded(c))) * 16777619u;
    return h;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

}  // namespace hostrt
