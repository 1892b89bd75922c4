// The built-in functions of printing, numbers, conversions, time and arrays, one table row each,
// and the lookup of every group's.
#include "builtins.h"

#include <hostlang/syntax.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "interp.h"

namespace hostlang {

namespace {

using ArgList = std::span<Value>;

// The parameter type double (*)(double) picks the double overload of functions such as std::sin.
// The result is returned unchecked, so Sqrt(-1) is a NaN and not an exception. Reads a[0], which
// the table's minimum of one argument ensures.
Value math(Interp& in, ArgList a, double (*f)(double), const char* name)
{
    return Value::dbl(f(numberArg(in, a[0], name)));
}

// Format(number, "#,##0.00"): zeros are digits always shown, # digits shown when needed, a comma
// groups thousands, the digits after the point give the precision, a trailing % multiplies by 100.
std::string format(double v, const std::string& spec)
{
    // Without a point, substr(0, npos) takes the whole spec as the integer part, a trailing %
    // included; only its zeros and commas are looked at, so the sign does no harm.
    size_t point = spec.find('.');
    std::string intPart = spec.substr(0, point);
    std::string fracPart = point == std::string::npos ? "" : spec.substr(point + 1);
    bool percent = !spec.empty() && spec.back() == '%';
    // Scaled before rounding, so the precision applies to the percentage: 0.125 with "0.0%"
    // becomes 12.5 and gives 12.5%.
    if (percent) v *= 100;
    int decimals = static_cast<int>(std::count_if(fracPart.begin(), fracPart.end(),
                                                  [](char c) { return c == '0' || c == '#'; }));
    int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    bool group = intPart.find(',') != std::string::npos;
    // The first call only measures, since a large double can have hundreds of digits; the length
    // leaves out the terminating null, hence the extra byte. The absolute value is printed so that
    // padding and grouping see digits alone, and the sign is added at the end.
    int length = std::snprintf(nullptr, 0, "%.*f", decimals, std::fabs(v));
    std::vector<char> buffer(static_cast<size_t>(std::max(length, 0)) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, std::fabs(v));
    std::string digits(buffer.data());
    size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : digits.substr(dot + 1);
    // Trailing # places drop their zeros.
    int optional = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '#'));
    // At most as many zeros go as there are # places: with "0.0#", 2.5 is printed as 2.50 and
    // becomes 2.5, while 2 becomes 2.0.
    while (optional-- > 0 && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    // With no 0 before the point, a whole part of zero is not shown: 0.5 with "#.##" gives .5.
    if (whole == "0" && minInt == 0) whole.clear();
    // Padding comes before grouping so that the added zeros are grouped too: 5 with "0,000"
    // becomes 0005, then 0,005.
    while (static_cast<int>(whole.size()) < minInt)
        whole.insert(whole.begin(), '0');
    // Works from the right, so a comma put in never shifts the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    if (group)
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<size_t>(i), ",");
    // Looks at the rounded digits, not at v: -0.001 with "0.00" rounds to zero and gives 0.00,
    // without a minus sign.
    bool zero = digits.find_first_not_of("0.") == std::string::npos;
    std::string out = (v < 0 && !zero ? "-" : "") + whole;
    if (!frac.empty()) out += "." + frac;
    // Zero with "#" has lost all its digits by now; one 0 is put back so that the text is not
    // empty.
    if (out.empty() || out == "-") out += "0";
    return percent ? out + "%" : out;
}

// The number a text starts with, as the host's Val reads it: blanks skipped, then &h, &o or &b
// and their digits, or a decimal number with an optional sign, fraction and exponent; the rest
// is ignored, and a text that starts with no number is 0.
double leadingNumber(std::string_view s)
{
    size_t i = s.find_first_not_of(" \t");
    if (i == std::string_view::npos) return 0;
    // A radix prefix takes no sign before it. "&hFF" gives 255, and an ampersand with any other
    // letter after it gives 0.
    if (s[i] == '&' && i + 1 < s.size()) {
        static const std::pair<char, int> radixes[] = {{'h', 16}, {'o', 8}, {'b', 2}};
        for (auto [letter, radix] : radixes)
            if (std::tolower(static_cast<unsigned char>(s[i + 1])) == letter) {
                uint64_t n = 0;
                for (size_t j = i + 2, count = 0; j < s.size() && count < 64; ++j, ++count) {
                    // A character that is no hexadecimal digit gets the value of the radix, which
                    // ends the loop just as a digit too large for the radix does: "&b102" stops at
                    // the 2 and gives 2.
                    int d = std::isdigit(static_cast<unsigned char>(s[j])) ? s[j] - '0'
                            : std::isxdigit(static_cast<unsigned char>(s[j]))
                                ? std::tolower(static_cast<unsigned char>(s[j])) - 'a' + 10
                                : radix;
                    if (d >= radix) break;
                    n = n * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
                }
                return static_cast<double>(n);
            }
        return 0;
    }
    // Returns the index after the run of digits that starts at j, or j itself when there is none;
    // the tests below use that equality to mean "no digits".
    auto digitsAt = [&](size_t j) {
        size_t k = j;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
            ++k;
        return k;
    };
    size_t end = i + (s[i] == '+' || s[i] == '-' ? 1 : 0);
    size_t whole = digitsAt(end);
    size_t after = whole;
    if (after < s.size() && s[after] == '.') after = digitsAt(after + 1);
    // The second case is a point alone, with no digit on either side. ".5" and "5." both pass, as
    // each has a digit.
    if (after == end || (after == end + 1 && whole == end)) return 0;  // no digit at all
    if (after < s.size() && (s[after] == 'e' || s[after] == 'E')) {
        size_t e =
            after + 1 + (after + 1 < s.size() && (s[after + 1] == '+' || s[after + 1] == '-'));
        // The exponent is taken only when a digit follows it: "2e+3" is 2000, but "2e" and "2e+"
        // are 2 with the rest ignored.
        if (digitsAt(e) > e) after = digitsAt(e);
    }
    // Only the scanned part is passed on, so strtod cannot accept forms of its own such as "inf"
    // or "0x10". The copy also supplies the terminating null that a string_view lacks.
    return std::strtod(std::string(s.substr(i, after - i)).c_str(), nullptr);
}

// Time since the first time a program asked, in microseconds: a steady clock.
std::chrono::microseconds sinceStart()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch());
}

// The element type all the values fit: the widest of their numbers, String, Boolean, or the
// nearest class all the objects share (Object when there is none, or all are Nil).
Type commonType(Interp& in, std::span<const Value> values)
{
    // Declared to return a Type so that the checks below can write return fail(v); raise leaves by
    // an exception, so no Type is ever made.
    auto fail = [&](const Value& v) -> Type {
        raise(exc::kTypeMismatch,
              "Array cannot hold both " + describe(values[0]) + " and " + describe(v), in.line);
    };
    Type t;
    // Needs at least one value. The table row of Array guarantees it with its minimum of one
    // argument.
    const Value& first = values[0];
    if (first.isNumber()) {
        Kind widest = Kind::Integer;
        for (const Value& v : values) {
            if (!v.isNumber()) return fail(v);
            // Relies on Kind listing Integer, Int64, Single and Double next to each other in this
            // order. The table below is indexed by the distance from Integer, so a change to the
            // enum must keep both in step.
            widest = std::max(widest, v.kind);
        }
        // An Int64 can have more digits than a Single can hold, so the two together widen to
        // Double. Integer with Single stays Single.
        if (widest == Kind::Single && std::any_of(values.begin(), values.end(), [](const Value& v) {
                return v.kind == Kind::Int64;
            }))
            widest = Kind::Double;
        static const std::pair<Type::Base, const char*> numbers[] = {{Type::Integer, "Integer"},
                                                                     {Type::Int64, "Int64"},
                                                                     {Type::Single, "Single"},
                                                                     {Type::Double, "Double"}};
        auto [base, name] = numbers[static_cast<int>(widest) - static_cast<int>(Kind::Integer)];
        t.base = base;
        t.name = name;
        return t;
    }
    if (first.kind == Kind::String || first.kind == Kind::Boolean) {
        // Strings and Booleans do not mix with anything else, not even Nil.
        for (const Value& v : values)
            if (v.kind != first.kind) return fail(v);
        t.base = first.kind == Kind::String ? Type::String : Type::Boolean;
        t.name = first.kind == Kind::String ? "String" : "Boolean";
        return t;
    }
    const hostrt::ClassInfo* cls = nullptr;
    for (const Value& v : values) {
        // Nil fits every class, so it has no say in the choice.
        if (v.kind == Kind::Null) continue;
        if (v.kind != Kind::Object) return fail(v);
        if (!cls) cls = v.obj()->cls;
        // Climbs until this object belongs to cls. The objects already seen need no second look,
        // since they belong to every superclass of their class.
        while (cls && !hostrt::isa(v.obj(), cls))
            cls = cls->superclass;
    }
    if (!cls) {
        t.base = Type::AnyObject;
        t.name = "Object";
        return t;
    }
    t.base = Type::Class;
    t.cls = cls;
    t.name = cls->name;
    return t;
}

// Each row gives the lower-case name, the least and greatest argument counts, the function and,
// where it is always the same, the kind of the result. The binder checks the counts before a
// program runs, so a function may index the required arguments freely and must test only for the
// optional ones. Names must be in lower case, because findBuiltin compares them exactly.
const Builtin kBuiltins[] = {
    {"print", 0, 1,
     [](Interp& in, ArgList a) {
         // A string is written as it is held.
         if (!a.empty() && a[0].kind == Kind::String)
             in.out << a[0].text() << '\n';
         else
             in.out << (a.empty() ? "" : toText(a[0])) << '\n';
         return Value();
     }},
    {"str", 1, 1,
     [](Interp& in, ArgList a) {
         // Str takes numbers, Booleans and Strings only, whereas CStr below converts whatever
         // toText accepts.
         if (!a[0].isNumber() && a[0].kind != Kind::Boolean && a[0].kind != Kind::String)
             raise(exc::kTypeMismatch, "Str needs a number, not " + describe(a[0]), in.line);
         return a[0].kind == Kind::String ? a[0] : Value::string(toText(a[0]));
     },
     Kind::String},
    {"cstr", 1, 1,
     [](Interp&, ArgList a) {
         return a[0].kind == Kind::String ? a[0] : Value::string(toText(a[0]));
     },
     Kind::String},
    {"val", 1, 1,
     [](Interp& in, ArgList a) { return Value::dbl(leadingNumber(textArg(in, a[0], "Val"))); },
     Kind::Double},
    {"cdbl", 1, 1,
     [](Interp& in, ArgList a) {
         // A number, or a text read as Val reads it with its thousands separators left out.
         if (a[0].isNumber()) return Value::dbl(a[0].number());
         // Copied because textArg gives only a view of the argument's text, and the commas are
         // erased from the copy. "1,234.5" is read as 1234.5.
         std::string s(textArg(in, a[0], "CDbl"));
         std::erase(s, ',');
         return Value::dbl(leadingNumber(s));
     },
     Kind::Double},
    {"vartype", 1, 1,
     [](Interp&, ArgList a) {
         // The host's variant type codes; an array's adds its elements' to kTypeArray.
         const Value& v = a[0];
         // Looked up once, at the first call, and may be null when the host has no such class; the
         // test below allows for that.
         static const hostrt::ClassInfo* date = hostrt::findClass("Date");
         static const std::pair<Kind, int32_t> codes[] = {
             {Kind::Null, hostrt::kTypeNil},       {Kind::Integer, hostrt::kTypeInteger},
             {Kind::Int64, hostrt::kTypeInt64},    {Kind::Single, hostrt::kTypeSingle},
             {Kind::Double, hostrt::kTypeDouble},  {Kind::String, hostrt::kTypeString},
             {Kind::Boolean, hostrt::kTypeBoolean}};
         if (v.kind == Kind::Array)
             return Value::integer(hostrt::typeCode(elementKind(v.array()->element)));
         if (v.kind == Kind::Object)
             return Value::integer(date && hostrt::isa(v.obj(), date) ? hostrt::kTypeDate
                                                                      : hostrt::kTypeObject);
         for (auto [kind, code] : codes)
             if (v.kind == kind) return Value::integer(code);
         // A value of a kind that the table does not list is reported as an object.
         return Value::integer(hostrt::kTypeObject);
     },
     Kind::Integer},
    {"format", 2, 2,
     [](Interp& in, ArgList a) {
         return Value::string(
             format(numberArg(in, a[0], "Format"), std::string(textArg(in, a[1], "Format"))));
     },
     Kind::String},
    {"abs", 1, 1,
     [](Interp& in, ArgList a) {
         // An integer keeps its kind, so Abs(-3) is an Integer, and one that is not negative is
         // returned as it came. Any other number becomes a Double.
         if (a[0].isInteger())
             return a[0].i < 0 ? (a[0].kind == Kind::Int64 ? Value::int64(negated(a[0].i))
                                                           : Value::integer(negated(a[0].i)))
                               : a[0];
         return Value::dbl(std::fabs(numberArg(in, a[0], "Abs")));
     }},
    {"sin", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::sin, "Sin"); }, Kind::Double},
    {"cos", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::cos, "Cos"); }, Kind::Double},
    {"tan", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::tan, "Tan"); }, Kind::Double},
    {"atan", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::atan, "Atan"); },
     Kind::Double},
    {"atan2", 2, 2,
     [](Interp& in, ArgList a) {
         // The order is that of std::atan2: y first, then x.
         return Value::dbl(std::atan2(numberArg(in, a[0], "Atan2"), numberArg(in, a[1], "Atan2")));
     },
     Kind::Double},
    {"sqrt", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::sqrt, "Sqrt"); },
     Kind::Double},
    {"exp", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::exp, "Exp"); }, Kind::Double},
    {"log", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::log, "Log"); }, Kind::Double},
    {"floor", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::floor, "Floor"); },
     Kind::Double},
    {"ceil", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::ceil, "Ceil"); },
     Kind::Double},
    {"ceiling", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::ceil, "Ceiling"); },
     Kind::Double},
    {"round", 1, 1, [](Interp& in, ArgList a) { return math(in, a, std::round, "Round"); },
     Kind::Double},
    {"pow", 2, 2,
     [](Interp& in, ArgList a) {
         return Value::dbl(std::pow(numberArg(in, a[0], "Pow"), numberArg(in, a[1], "Pow")));
     },
     Kind::Double},
    {"min", 2, 64,
     [](Interp& in, ArgList a) {
         // Numbers are compared as doubles, but the winning argument itself is returned, with its
         // own kind: Min(2, 1.5) is 1.5 and Min(1, 2.5) is the Integer 1. The strict comparison
         // keeps the first of equal values. The loop begins with a[0] again, so that it too is
         // checked to be a number.
         Value best = a[0];
         for (Value& v : a)
             if (numberArg(in, v, "Min") < best.number()) best = v;
         return best;
     }},
    {"max", 2, 64,
     [](Interp& in, ArgList a) {
         // Works as Min does, with the comparison turned round: the first of equal values is kept,
         // in its own kind.
         Value best = a[0];
         for (Value& v : a)
             if (numberArg(in, v, "Max") > best.number()) best = v;
         return best;
     }},
    {"rnd", 0, 0, [](Interp& in, ArgList) { return Value::dbl(in.nextRandom()); }, Kind::Double},
    {"microseconds", 0, 0,
     [](Interp&, ArgList) { return Value::dbl(static_cast<double>(sinceStart().count())); },
     Kind::Double},
    {"ticks", 0, 0,
     [](Interp&, ArgList) {
         // Sixtieths of a second.
         return Value::integer(sinceStart().count() * 60 / 1000000);
     },
     Kind::Integer},
    {"quit", 0, 1,
     [](Interp& in, ArgList a) -> Value {
         // Leaves by an exception, so the stack unwinds and whoever runs the program receives the
         // exit code, 0 when none is given. The lambda never returns, which is why its result type
         // is written out.
         throw Quitting{a.empty() ? 0 : static_cast<int>(integerArg(in, a[0], "Quit"))};
     }},
    {"ubound", 1, 2,
     [](Interp& in, ArgList a) {
         // Ubound(array [, dimension]): the upper bound of the dimension, from 1 (the first).
         if (a[0].kind != Kind::Array) raise(exc::kTypeMismatch, "Ubound needs an array", in.line);
         const ArrayValue& v = *a[0].array();
         int64_t d = a.size() > 1 ? integerArg(in, a[1], "Ubound") : 1;
         // Must come before the bound is read, since d - 1 becomes an unsigned index below.
         if (d < 1 || d > static_cast<int64_t>(v.dimensions()))
             raise(exc::kOutOfBounds,
                   "the array has no dimension " + std::to_string(d) + " (it has " +
                       std::to_string(v.dimensions()) + ")",
                   in.line);
         // An array without a list of dimensions has the count of its items as its only size. Ten
         // items give 9, and an empty array gives -1.
         size_t n = v.dims.empty() ? v.items.size() : v.dims[static_cast<size_t>(d - 1)];
         return Value::integer(static_cast<int64_t>(n) - 1);
     },
     Kind::Integer},
    {"array", 1, 256,
     [](Interp& in, ArgList a) {
         // The element type is the one all the elements fit: Array(1, 2.5) is a Double().
         Type t = commonType(in, a);
         // Two types are needed: the array's own for defaultValue, and the plain element type to
         // which each value is coerced.
         Type arrayType = t;
         arrayType.isArray = true;
         Value out = defaultValue(arrayType);
         // The values are moved out of the arguments, so commonType has to read them before this.
         // In Array(1, 2.5) the 1 is stored as a Double.
         for (Value& v : a)
             out.array()->items.push(coerce(std::move(v), t, in.line));
         return out;
     }},
    {"args", 0, 0, [](Interp& in, ArgList) { return stringArray(in.options.args); }},
};

}  // namespace

// No conversion is tried: a String holding digits is refused as well. fn is the name as the
// message shows it, and in.line places the error.
double numberArg(Interp& in, const Value& v, const char* fn)
{
    if (!v.isNumber())
        raise(exc::kTypeMismatch, std::string(fn) + " needs a number, not " + describe(v), in.line);
    return v.number();
}

// The view points into the text that v holds, so it must not be used after v is gone or changed.
std::string_view textArg(Interp& in, const Value& v, const char* fn)
{
    if (v.kind != Kind::String)
        raise(exc::kTypeMismatch, std::string(fn) + " needs a String, not " + describe(v), in.line);
    return v.text();
}

// Accepts both integer kinds but no Double, even one without a fraction such as 2.0.
int64_t integerArg(Interp& in, const Value& v, const char* fn)
{
    if (!v.isInteger())
        raise(exc::kTypeMismatch, std::string(fn) + " needs an Integer, not " + describe(v),
              in.line);
    return v.i;
}

std::vector<const Builtin*> allBuiltins()
{
    std::vector<const Builtin*> out;
    // The rows are taken by reference and their addresses kept, so the tables of both groups must
    // last as long as the program.
    for (std::span<const Builtin> group : {std::span<const Builtin>(kBuiltins), textBuiltins()})
        for (const Builtin& b : group)
            out.push_back(&b);
    return out;
}

std::vector<BuiltinSignature> builtinSignatures()
{
    std::vector<BuiltinSignature> out;
    for (const Builtin* b : allBuiltins())
        out.push_back({b->name, b->minArgs, b->maxArgs});
    return out;
}

const Builtin* findBuiltin(const std::string& lowerName)
{
    // The list is built at the first lookup and then reused. Null means that no built-in has the
    // name, which the binder takes as the sign to try classes next; the name must already be in
    // lower case.
    static const std::vector<const Builtin*> all = allBuiltins();
    for (const Builtin* b : all)
        if (lowerName == b->name) return b;
    return nullptr;
}

}  // namespace hostlang
