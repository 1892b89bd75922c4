// Declared defaults: the text after '=' in a parameter of a declaration, read once per
// declaration, and the value a call passes when the argument is left out.
#include "calling.h"

#include <cstdlib>
#include <limits>

namespace hostrt {

namespace {

// Turns the text of a default into a value by trying the words, then a quoted string, then hex,
// whole and fractional numbers. parseDefault records whether that worked, and defaultArgument
// later produces the value for a call, making strings afresh each time.
bool parse(std::string_view s, DeclaredDefault& d)
{
    if (sameName(s, "nil")) return d.value = Value(), true;
    if (sameName(s, "true")) return d.value = Value(true), true;
    if (sameName(s, "false")) return d.value = Value(false), true;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        d.isString = true;
        d.bytes = std::string(s.substr(1, s.size() - 2));
        return true;
    }
    std::string t(s);
    char* end = nullptr;
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'h' || t[1] == 'H')) {
        // The result is narrowed to 32 bits, so &hFF is 255 and &hFFFFFFFF is -1.
        long long n = std::strtoll(t.c_str() + 2, &end, 16);
        if (*end) return false;
        d.value = Value(static_cast<int32_t>(n));
        return true;
    }
    if (t.find_first_of(".eE") == std::string::npos) {
        long long n = std::strtoll(t.c_str(), &end, 10);
        if (end == t.c_str() || *end) return false;
        // A decimal beyond the 32-bit range becomes an Int64: 3000000000 does, 5 stays an Integer.
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            d.value = Value(static_cast<int32_t>(n));
        else
            d.value = Value(static_cast<int64_t>(n));
        return true;
    }
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end) return false;
    d.value = Value(v);
    return true;
}

}  // namespace

DeclaredDefault parseDefault(const std::string& text)
{
    DeclaredDefault d;
    d.usable = parse(text, d);
    return d;
}

// The Value holds a plain pointer, so keep must outlive the call that uses it.
Value defaultArgument(const DeclaredDefault& d, std::vector<Ref>& keep)
{
    if (!d.isString) return d.value;
    keep.push_back(makeString(d.bytes));
    return Value(keep.back());
}

}  // namespace hostrt
