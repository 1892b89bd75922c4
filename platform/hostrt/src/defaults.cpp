// Declared defaults: the text after '=' in a parameter of a declaration, as the value a call
// passes when the argument is left out.
#include "calling.h"

#include <cstdlib>
#include <limits>

namespace hostrt {

bool defaultValue(const std::string& text, Value& out, std::vector<Ref>& keep)
{
    std::string_view s = text;
    if (sameName(s, "nil")) return out = Value(), true;
    if (sameName(s, "true")) return out = Value(true), true;
    if (sameName(s, "false")) return out = Value(false), true;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        keep.push_back(makeString(s.substr(1, s.size() - 2)));
        out = Value(keep.back());
        return true;
    }
    std::string t(s);
    char* end = nullptr;
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'h' || t[1] == 'H')) {
        long long n = std::strtoll(t.c_str() + 2, &end, 16);
        if (*end) return false;
        out = Value(static_cast<int32_t>(n));
        return true;
    }
    if (t.find_first_of(".eE") == std::string::npos) {
        long long n = std::strtoll(t.c_str(), &end, 10);
        if (end == t.c_str() || *end) return false;
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            out = Value(static_cast<int32_t>(n));
        else
            out = Value(static_cast<int64_t>(n));
        return true;
    }
    double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end) return false;
    out = Value(d);
    return true;
}

}  // namespace hostrt
