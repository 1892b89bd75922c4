// The built-in functions, one table row each. Strings count characters (UTF-8 code points) and
// positions from 1, as the host language does.
#include "builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "interp.h"

namespace hostlang {

namespace {

using ArgList = std::vector<Value>;

double num(Interp& in, const Value& v, const char* fn)
{
    if (!v.isNumber())
        raise(exc::kTypeMismatch, std::string(fn) + " needs a number, not " + describe(v), in.line);
    return v.number();
}

const std::string& text(Interp& in, const Value& v, const char* fn)
{
    if (v.kind != Kind::String)
        raise(exc::kTypeMismatch, std::string(fn) + " needs a String, not " + describe(v), in.line);
    return v.s;
}

int64_t whole(Interp& in, const Value& v, const char* fn)
{
    if (!v.isInteger())
        raise(exc::kTypeMismatch, std::string(fn) + " needs an Integer, not " + describe(v),
              in.line);
    return v.i;
}

// Byte offsets of the code points of a UTF-8 string, and its byte length at the end.
std::vector<size_t> codePoints(const std::string& s)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
    at.push_back(s.size());
    return at;
}

// Characters [first, first + count) of s, 0-based, clamped to the string.
std::string slice(const std::string& s, int64_t first, int64_t count)
{
    std::vector<size_t> at = codePoints(s);
    int64_t n = static_cast<int64_t>(at.size()) - 1;
    first = std::clamp<int64_t>(first, 0, n);
    int64_t last = std::clamp<int64_t>(count < 0 ? n : first + count, first, n);
    return s.substr(at[static_cast<size_t>(first)],
                    at[static_cast<size_t>(last)] - at[static_cast<size_t>(first)]);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Value math(Interp& in, ArgList& a, double (*f)(double), const char* name)
{
    return Value::dbl(f(num(in, a[0], name)));
}

// Format(number, "#,##0.00"): zeros are digits always shown, # digits shown when needed, a comma
// groups thousands, the digits after the point give the precision, a trailing % multiplies by 100.
std::string format(double v, const std::string& spec)
{
    size_t point = spec.find('.');
    std::string intPart = spec.substr(0, point);
    std::string fracPart = point == std::string::npos ? "" : spec.substr(point + 1);
    bool percent = !spec.empty() && spec.back() == '%';
    if (percent) v *= 100;
    int decimals = static_cast<int>(std::count_if(fracPart.begin(), fracPart.end(),
                                                  [](char c) { return c == '0' || c == '#'; }));
    int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    bool group = intPart.find(',') != std::string::npos;
    int length = std::snprintf(nullptr, 0, "%.*f", decimals, std::fabs(v));
    std::vector<char> buffer(static_cast<size_t>(std::max(length, 0)) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, std::fabs(v));
    std::string digits(buffer.data());
    size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : digits.substr(dot + 1);
    // Trailing # places drop their zeros.
    int optional = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '#'));
    while (optional-- > 0 && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (whole == "0" && minInt == 0) whole.clear();
    while (static_cast<int>(whole.size()) < minInt)
        whole.insert(whole.begin(), '0');
    if (group)
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<size_t>(i), ",");
    bool zero = digits.find_first_not_of("0.") == std::string::npos;
    std::string out = (v < 0 && !zero ? "-" : "") + whole;
    if (!frac.empty()) out += "." + frac;
    if (out.empty() || out == "-") out += "0";
    return percent ? out + "%" : out;
}

// The type an array of such values has as its element type: the value's kind, or its class.
Type typeOf(Interp& in, const Value& v)
{
    static const struct
    {
        Kind kind;
        Type::Base base;
        const char* name;
    } scalars[] = {
        {Kind::Integer, Type::Integer, "Integer"}, {Kind::Int64, Type::Int64, "Int64"},
        {Kind::Single, Type::Single, "Single"},    {Kind::Double, Type::Double, "Double"},
        {Kind::Boolean, Type::Boolean, "Boolean"}, {Kind::String, Type::String, "String"},
    };
    Type t;
    for (const auto& s : scalars)
        if (v.kind == s.kind) {
            t.base = s.base;
            t.name = s.name;
            return t;
        }
    if (v.kind != Kind::Object)
        raise(exc::kTypeMismatch, "Array cannot hold " + describe(v), in.line);
    t.base = Type::Class;
    t.cls = v.obj()->cls;
    t.name = t.cls->name;
    return t;
}

const Builtin kBuiltins[] = {
    {"print", 0, 1,
     [](Interp& in, ArgList& a) {
         in.out << (a.empty() ? "" : toText(a[0])) << '\n';
         return Value();
     }},
    {"str", 1, 1,
     [](Interp& in, ArgList& a) {
         if (!a[0].isNumber() && a[0].kind != Kind::Boolean && a[0].kind != Kind::String)
             raise(exc::kTypeMismatch, "Str needs a number, not " + describe(a[0]), in.line);
         return Value::string(toText(a[0]));
     }},
    {"cstr", 1, 1, [](Interp&, ArgList& a) { return Value::string(toText(a[0])); }},
    {"val", 1, 1,
     [](Interp& in, ArgList& a) {
         const std::string& s = text(in, a[0], "Val");
         const char* start = s.c_str();
         while (*start == ' ')
             ++start;
         if (start[0] == '&' && (start[1] == 'h' || start[1] == 'H'))
             return Value::dbl(static_cast<double>(std::strtoll(start + 2, nullptr, 16)));
         return Value::dbl(std::strtod(start, nullptr));
     }},
    {"format", 2, 2,
     [](Interp& in, ArgList& a) {
         return Value::string(format(num(in, a[0], "Format"), text(in, a[1], "Format")));
     }},
    {"len", 1, 1,
     [](Interp& in, ArgList& a) {
         return Value::integer(static_cast<int64_t>(codePoints(text(in, a[0], "Len")).size()) - 1);
     }},
    {"mid", 2, 3,
     [](Interp& in, ArgList& a) {
         int64_t start = whole(in, a[1], "Mid");
         if (start < 1) raise(exc::kOutOfBounds, "Mid starts at 1", in.line);
         int64_t count = a.size() > 2 ? whole(in, a[2], "Mid") : -1;
         if (a.size() > 2 && count < 0)
             raise(exc::kOutOfBounds, "Mid cannot take a negative length", in.line);
         return Value::string(slice(text(in, a[0], "Mid"), start - 1, count));
     }},
    {"left", 2, 2,
     [](Interp& in, ArgList& a) {
         return Value::string(
             slice(text(in, a[0], "Left"), 0, std::max<int64_t>(0, whole(in, a[1], "Left"))));
     }},
    {"right", 2, 2,
     [](Interp& in, ArgList& a) {
         const std::string& s = text(in, a[0], "Right");
         int64_t n = static_cast<int64_t>(codePoints(s).size()) - 1;
         int64_t k = std::clamp<int64_t>(whole(in, a[1], "Right"), 0, n);
         return Value::string(slice(s, n - k, k));
     }},
    {"instr", 2, 3,
     [](Interp& in, ArgList& a) {
         // InStr([start,] text, find): the position of find, or 0.
         size_t first = a.size() == 3 ? 1 : 0;
         int64_t start = a.size() == 3 ? whole(in, a[0], "InStr") : 1;
         std::string s = lower(text(in, a[first], "InStr"));
         std::string f = lower(text(in, a[first + 1], "InStr"));
         std::vector<size_t> at = codePoints(s);
         if (start < 1 || start > static_cast<int64_t>(at.size())) return Value::integer(0);
         size_t found = s.find(f, at[static_cast<size_t>(start - 1)]);
         if (found == std::string::npos) return Value::integer(0);
         return Value::integer(std::lower_bound(at.begin(), at.end(), found) - at.begin() + 1);
     }},
    {"uppercase", 1, 1,
     [](Interp& in, ArgList& a) {
         std::string s = text(in, a[0], "Uppercase");
         for (char& c : s)
             c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return Value::string(s);
     }},
    {"lowercase", 1, 1,
     [](Interp& in, ArgList& a) { return Value::string(lower(text(in, a[0], "Lowercase"))); }},
    {"trim", 1, 1,
     [](Interp& in, ArgList& a) {
         const std::string& s = text(in, a[0], "Trim");
         size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
         return Value::string(b == std::string::npos ? "" : s.substr(b, e - b + 1));
     }},
    {"chr", 1, 1,
     [](Interp& in, ArgList& a) {
         int64_t c = whole(in, a[0], "Chr");
         if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
             raise(exc::kOutOfBounds, "Chr needs a code point, not " + std::to_string(c), in.line);
         std::string s;
         auto u = static_cast<uint32_t>(c);
         if (u < 0x80) {
             s += static_cast<char>(u);
         } else if (u < 0x800) {
             s += static_cast<char>(0xC0 | (u >> 6));
             s += static_cast<char>(0x80 | (u & 0x3F));
         } else if (u < 0x10000) {
             s += static_cast<char>(0xE0 | (u >> 12));
             s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
             s += static_cast<char>(0x80 | (u & 0x3F));
         } else {
             s += static_cast<char>(0xF0 | (u >> 18));
             s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
             s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
             s += static_cast<char>(0x80 | (u & 0x3F));
         }
         return Value::string(s);
     }},
    {"asc", 1, 1,
     [](Interp& in, ArgList& a) {
         const std::string& s = text(in, a[0], "Asc");
         if (s.empty()) return Value::integer(0);
         auto b = [&](size_t i) {
             return i < s.size() ? static_cast<unsigned char>(s[i]) & 0x3Fu : 0u;
         };
         auto c = static_cast<unsigned char>(s[0]);
         uint32_t u = c < 0x80   ? c
                      : c < 0xE0 ? ((c & 0x1Fu) << 6) | b(1)
                      : c < 0xF0 ? ((c & 0x0Fu) << 12) | (b(1) << 6) | b(2)
                                 : ((c & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
         return Value::integer(u);
     }},
    {"abs", 1, 1,
     [](Interp& in, ArgList& a) {
         if (a[0].isInteger())
             return a[0].i < 0 ? (a[0].kind == Kind::Int64 ? Value::int64(negated(a[0].i))
                                                           : Value::integer(negated(a[0].i)))
                               : a[0];
         return Value::dbl(std::fabs(num(in, a[0], "Abs")));
     }},
    {"sin", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::sin, "Sin"); }},
    {"cos", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::cos, "Cos"); }},
    {"tan", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::tan, "Tan"); }},
    {"atan", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::atan, "Atan"); }},
    {"atan2", 2, 2,
     [](Interp& in, ArgList& a) {
         return Value::dbl(std::atan2(num(in, a[0], "Atan2"), num(in, a[1], "Atan2")));
     }},
    {"sqrt", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::sqrt, "Sqrt"); }},
    {"exp", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::exp, "Exp"); }},
    {"log", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::log, "Log"); }},
    {"floor", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::floor, "Floor"); }},
    {"ceil", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::ceil, "Ceil"); }},
    {"round", 1, 1, [](Interp& in, ArgList& a) { return math(in, a, std::round, "Round"); }},
    {"pow", 2, 2,
     [](Interp& in, ArgList& a) {
         return Value::dbl(std::pow(num(in, a[0], "Pow"), num(in, a[1], "Pow")));
     }},
    {"min", 2, 64,
     [](Interp& in, ArgList& a) {
         Value best = a[0];
         for (Value& v : a)
             if (num(in, v, "Min") < best.number()) best = v;
         return best;
     }},
    {"max", 2, 64,
     [](Interp& in, ArgList& a) {
         Value best = a[0];
         for (Value& v : a)
             if (num(in, v, "Max") > best.number()) best = v;
         return best;
     }},
    {"rnd", 0, 0, [](Interp& in, ArgList&) { return Value::dbl(in.nextRandom()); }},
    {"ubound", 1, 2,
     [](Interp& in, ArgList& a) {
         // Ubound(array [, dimension]): the upper bound of the dimension, from 1 (the first).
         if (a[0].kind != Kind::Array) raise(exc::kTypeMismatch, "Ubound needs an array", in.line);
         const ArrayValue& v = *a[0].array;
         int64_t d = a.size() > 1 ? whole(in, a[1], "Ubound") : 1;
         if (d < 1 || d > static_cast<int64_t>(v.dimensions()))
             raise(exc::kOutOfBounds,
                   "the array has no dimension " + std::to_string(d) + " (it has " +
                       std::to_string(v.dimensions()) + ")",
                   in.line);
         size_t n = v.dims.empty() ? v.items.size() : v.dims[static_cast<size_t>(d - 1)];
         return Value::integer(static_cast<int64_t>(n) - 1);
     }},
    {"array", 1, 256,
     [](Interp& in, ArgList& a) {
         // The element type is the first element's: Array(1, 2, 3) is an Integer().
         Type t = typeOf(in, a[0]);
         Type arrayType = t;
         arrayType.isArray = true;
         Value out = defaultValue(arrayType);
         for (Value& v : a)
             out.array->items.push_back(coerce(std::move(v), t, in.line));
         return out;
     }},
    {"args", 0, 0,
     [](Interp& in, ArgList&) {
         Type t = typeOf(in, Value::string(""));
         t.isArray = true;
         Value out = defaultValue(t);
         for (const std::string& s : in.options.args)
             out.array->items.push_back(Value::string(s));
         return out;
     }},
};

}  // namespace

const Builtin* findBuiltin(const std::string& lowerName)
{
    for (const Builtin& b : kBuiltins)
        if (lowerName == b.name) return &b;
    return nullptr;
}

}  // namespace hostlang
