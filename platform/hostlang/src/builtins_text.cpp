// The string functions. Strings count characters (UTF-8 code points) and positions from 1, and
// find, compare and split without regard to case, over all of Unicode, as the host language does;
// StrComp's binary mode compares bytes.
#include <utf8proc.h>

#include <algorithm>

#include "builtins.h"
#include "interp.h"

namespace hostlang {

namespace {

using ArgList = std::vector<Value>;

// The code point of the character at [from, to) of s, or -1 for a malformed one.
int32_t decode(const std::string& s, size_t from, size_t to)
{
    utf8proc_int32_t c = -1;
    auto got = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + from),
                                static_cast<utf8proc_ssize_t>(to - from), &c);
    return got == static_cast<utf8proc_ssize_t>(to - from) ? c : -1;
}

void encode(int32_t c, std::string& out)
{
    utf8proc_uint8_t bytes[4];
    out.append(reinterpret_cast<const char*>(bytes),
               static_cast<size_t>(utf8proc_encode_char(c, bytes)));
}

// Each character of s mapped by map(code point, previous code point) to a code point, or to
// several (map answers -1 after appending them to out itself); a malformed character stays as it
// is.
template <class Map>
std::string mapped(const std::string& s, Map map)
{
    std::vector<size_t> at = codePoints(s);
    std::string out;
    out.reserve(s.size());
    int32_t previous = -1;
    for (size_t k = 0; k + 1 < at.size(); ++k) {
        int32_t c = decode(s, at[k], at[k + 1]);
        if (c < 0)
            out.append(s, at[k], at[k + 1] - at[k]);
        else if (int32_t m = map(c, previous, out); m >= 0)
            encode(m, out);
        previous = c;
    }
    return out;
}

std::string lowered(const std::string& s)
{
    return mapped(s, [](int32_t c, int32_t, std::string&) { return utf8proc_tolower(c); });
}

bool isLetterOrDigit(int32_t c)
{
    if (c < 0) return false;
    utf8proc_category_t k = utf8proc_category(c);
    return (k >= UTF8PROC_CATEGORY_LU && k <= UTF8PROC_CATEGORY_LO) ||
           (k >= UTF8PROC_CATEGORY_ND && k <= UTF8PROC_CATEGORY_NO) || c == '\'';
}

bool isSpace(int32_t c)
{
    if (c < 0) return false;
    if ((c >= '\t' && c <= '\r') || c == 0x85) return true;
    utf8proc_category_t k = utf8proc_category(c);
    return k == UTF8PROC_CATEGORY_ZS || k == UTF8PROC_CATEGORY_ZL || k == UTF8PROC_CATEGORY_ZP;
}

// A string searched without regard to case: each character lowered to one code point, so that
// the n-th character of the lowered text is the n-th of the original.
struct Folded
{
    explicit Folded(const std::string& original)
        : original(original),
          text(lowered(original)),
          at(codePoints(text)),
          from(codePoints(original))
    {
    }
    size_t length() const { return at.size() - 1; }
    // The character index the lowered text's byte offset starts, or -1 inside a character.
    int64_t characterAt(size_t byte) const
    {
        auto it = std::lower_bound(at.begin(), at.end(), byte);
        return it != at.end() && *it == byte ? it - at.begin() : -1;
    }
    // Characters [first, last) of the original.
    std::string slice(size_t first, size_t last) const
    {
        return original.substr(from[first], from[last] - from[first]);
    }

    const std::string& original;
    std::string text;
    std::vector<size_t> at, from;
};

// The index of the first character of the first match of `find` at or after character `start`,
// or -1.
int64_t findFrom(const Folded& s, const Folded& find, size_t start)
{
    for (size_t byte = s.at[std::min(start, s.length())];;) {
        size_t found = s.text.find(find.text, byte);
        if (found == std::string::npos) return -1;
        if (int64_t k = s.characterAt(found); k >= 0) return k;
        byte = found + 1;
    }
}

// The pieces of s between the separators, found without regard to case; an empty separator
// splits nothing.
std::vector<std::string> fields(const std::string& s, const std::string& separator)
{
    Folded text(s), sep(separator);
    std::vector<std::string> out;
    size_t first = 0;
    if (!separator.empty())
        for (int64_t k; (k = findFrom(text, sep, first)) >= 0;) {
            out.push_back(text.slice(first, static_cast<size_t>(k)));
            first = static_cast<size_t>(k) + sep.length();
        }
    out.push_back(text.slice(first, text.length()));
    return out;
}

// s with the first match of `find` (or every one) replaced.
std::string replaced(Interp& in, const std::string& s, const std::string& find,
                     const std::string& with, bool all)
{
    if (find.empty()) return s;
    Folded text(s), f(find);
    std::string out;
    size_t first = 0;
    for (int64_t k; (k = findFrom(text, f, first)) >= 0;) {
        out += text.slice(first, static_cast<size_t>(k)) + with;
        checkStringSize(out.size(), in.line);
        first = static_cast<size_t>(k) + f.length();
        if (!all) break;
    }
    return out + text.slice(first, text.length());
}

// s without its leading and (or) trailing white space.
std::string trimmed(const std::string& s, bool leading, bool trailing)
{
    std::vector<size_t> at = codePoints(s);
    size_t first = 0, last = at.size() - 1;
    while (leading && first < last && isSpace(decode(s, at[first], at[first + 1])))
        ++first;
    while (trailing && last > first && isSpace(decode(s, at[last - 1], at[last])))
        --last;
    return s.substr(at[first], at[last] - at[first]);
}

// Hex, Oct and Bin: the digits of the integer's two's complement, 32 bits for an Integer (and a
// number converted to one), 64 for an Int64.
Value digits(Interp& in, const Value& v, int bitsPerDigit, const char* fn)
{
    if (!v.isNumber())
        raise(exc::kTypeMismatch, std::string(fn) + " needs a number, not " + describe(v), in.line);
    uint64_t n = v.kind == Kind::Int64
                     ? static_cast<uint64_t>(v.i)
                     : static_cast<uint32_t>(
                           coerce(v, Type{Type::Integer, nullptr, false, "Integer"}, in.line).i);
    std::string out;
    do {
        out.insert(out.begin(), "0123456789ABCDEF"[n & ((1u << bitsPerDigit) - 1)]);
        n >>= bitsPerDigit;
    } while (n);
    return Value::string(out);
}

const Builtin kText[] = {
    {"len", 1, 1,
     [](Interp& in, ArgList& a) {
         return Value::integer(static_cast<int64_t>(codePoints(textArg(in, a[0], "Len")).size()) -
                               1);
     }},
    {"mid", 2, 3,
     [](Interp& in, ArgList& a) {
         int64_t start = integerArg(in, a[1], "Mid");
         if (start < 1) raise(exc::kOutOfBounds, "Mid starts at 1", in.line);
         int64_t count = a.size() > 2 ? integerArg(in, a[2], "Mid") : -1;
         if (a.size() > 2 && count < 0)
             raise(exc::kOutOfBounds, "Mid cannot take a negative length", in.line);
         const std::string& s = textArg(in, a[0], "Mid");
         std::vector<size_t> at = codePoints(s);
         int64_t n = static_cast<int64_t>(at.size()) - 1;
         int64_t first = std::min(start - 1, n);
         int64_t last = count < 0 ? n : std::min(n, first + count);
         return Value::string(
             s.substr(at[static_cast<size_t>(first)],
                      at[static_cast<size_t>(last)] - at[static_cast<size_t>(first)]));
     }},
    {"left", 2, 2,
     [](Interp& in, ArgList& a) {
         const std::string& s = textArg(in, a[0], "Left");
         std::vector<size_t> at = codePoints(s);
         int64_t k = std::clamp<int64_t>(integerArg(in, a[1], "Left"), 0,
                                         static_cast<int64_t>(at.size()) - 1);
         return Value::string(s.substr(0, at[static_cast<size_t>(k)]));
     }},
    {"right", 2, 2,
     [](Interp& in, ArgList& a) {
         const std::string& s = textArg(in, a[0], "Right");
         std::vector<size_t> at = codePoints(s);
         int64_t n = static_cast<int64_t>(at.size()) - 1;
         int64_t k = std::clamp<int64_t>(integerArg(in, a[1], "Right"), 0, n);
         return Value::string(s.substr(at[static_cast<size_t>(n - k)]));
     }},
    {"instr", 2, 3,
     [](Interp& in, ArgList& a) {
         // InStr([start,] text, find): the position of find, or 0.
         size_t first = a.size() == 3 ? 1 : 0;
         int64_t start = a.size() == 3 ? integerArg(in, a[0], "InStr") : 1;
         Folded s(textArg(in, a[first], "InStr")), f(textArg(in, a[first + 1], "InStr"));
         if (start < 1 || start > static_cast<int64_t>(s.length()) + 1) return Value::integer(0);
         return Value::integer(findFrom(s, f, static_cast<size_t>(start - 1)) + 1);
     }},
    {"instrrev", 2, 3,
     [](Interp& in, ArgList& a) {
         // InStrRev(text, find [, start]): the position of the last find that ends at or before
         // character start (the end when not given), or 0.
         Folded s(textArg(in, a[0], "InStrRev")), f(textArg(in, a[1], "InStrRev"));
         int64_t start =
             a.size() == 3 ? integerArg(in, a[2], "InStrRev") : static_cast<int64_t>(s.length());
         if (start < 0 || start > static_cast<int64_t>(s.length()) ||
             start < static_cast<int64_t>(f.length()))
             return Value::integer(0);
         if (f.text.empty()) return Value::integer(start);
         for (size_t byte = s.at[static_cast<size_t>(start)] - f.text.size();;) {
             size_t found = s.text.rfind(f.text, byte);
             if (found == std::string::npos) return Value::integer(0);
             if (int64_t k = s.characterAt(found); k >= 0) return Value::integer(k + 1);
             if (found == 0) return Value::integer(0);
             byte = found - 1;
         }
     }},
    {"replace", 3, 3,
     [](Interp& in, ArgList& a) {
         return Value::string(replaced(in, textArg(in, a[0], "Replace"),
                                       textArg(in, a[1], "Replace"), textArg(in, a[2], "Replace"),
                                       false));
     }},
    {"replaceall", 3, 3,
     [](Interp& in, ArgList& a) {
         return Value::string(replaced(in, textArg(in, a[0], "ReplaceAll"),
                                       textArg(in, a[1], "ReplaceAll"),
                                       textArg(in, a[2], "ReplaceAll"), true));
     }},
    {"countfields", 2, 2,
     [](Interp& in, ArgList& a) {
         const std::string& s = textArg(in, a[0], "CountFields");
         if (s.empty()) return Value::integer(0);
         return Value::integer(
             static_cast<int64_t>(fields(s, textArg(in, a[1], "CountFields")).size()));
     }},
    {"nthfield", 3, 3,
     [](Interp& in, ArgList& a) {
         std::vector<std::string> f =
             fields(textArg(in, a[0], "NthField"), textArg(in, a[1], "NthField"));
         int64_t n = integerArg(in, a[2], "NthField");
         if (n < 1 || n > static_cast<int64_t>(f.size())) return Value::string("");
         return Value::string(std::move(f[static_cast<size_t>(n - 1)]));
     }},
    {"split", 1, 2,
     [](Interp& in, ArgList& a) {
         // Split(text [, delimiter]): the pieces between the delimiters (a space when not
         // given); an empty delimiter splits the text into its characters, an empty text into
         // no pieces.
         const std::string& s = textArg(in, a[0], "Split");
         std::string delimiter = a.size() > 1 ? textArg(in, a[1], "Split") : " ";
         if (s.empty()) return stringArray({});
         if (!delimiter.empty()) return stringArray(fields(s, delimiter));
         std::vector<size_t> at = codePoints(s);
         std::vector<std::string> chars;
         for (size_t k = 0; k + 1 < at.size(); ++k)
             chars.push_back(s.substr(at[k], at[k + 1] - at[k]));
         return stringArray(std::move(chars));
     }},
    {"join", 1, 2,
     [](Interp& in, ArgList& a) {
         // Join(strings [, delimiter]): the strings with the delimiter (a space) between them.
         if (a[0].kind != Kind::Array)
             raise(exc::kTypeMismatch, "Join needs an array of strings, not " + describe(a[0]),
                   in.line);
         std::string delimiter = a.size() > 1 ? textArg(in, a[1], "Join") : " ";
         std::string out;
         bool first = true;
         for (const Value& v : a[0].array->items) {
             if (!first) out += delimiter;
             out += textArg(in, v, "Join");
             checkStringSize(out.size(), in.line);
             first = false;
         }
         return Value::string(out);
     }},
    {"strcomp", 3, 3,
     [](Interp& in, ArgList& a) {
         // StrComp(a, b, mode): -1, 0 or 1; mode 0 compares bytes, 1 text without regard to case.
         const std::string& x = textArg(in, a[0], "StrComp");
         const std::string& y = textArg(in, a[1], "StrComp");
         int64_t mode = integerArg(in, a[2], "StrComp");
         if (mode != 0 && mode != 1)
             raise(exc::kOutOfBounds,
                   "StrComp's mode is 0 (binary) or 1 (text), not " + std::to_string(mode),
                   in.line);
         int c = mode == 0 ? x.compare(y) : compareText(x, y);
         return Value::integer(c < 0 ? -1 : c > 0 ? 1 : 0);
     }},
    {"uppercase", 1, 1,
     [](Interp& in, ArgList& a) {
         // ß has no upper case of its own: it becomes SS, as Unicode's special casing says.
         return Value::string(
             mapped(textArg(in, a[0], "Uppercase"), [](int32_t c, int32_t, std::string& out) {
                 if (c != 0xDF) return utf8proc_toupper(c);
                 out += "SS";
                 return -1;
             }));
     }},
    {"lowercase", 1, 1,
     [](Interp& in, ArgList& a) { return Value::string(lowered(textArg(in, a[0], "Lowercase"))); }},
    {"titlecase", 1, 1,
     [](Interp& in, ArgList& a) {
         // The first letter of each word in title case, the others in lower case.
         return Value::string(
             mapped(textArg(in, a[0], "Titlecase"), [](int32_t c, int32_t previous, std::string&) {
                 return isLetterOrDigit(previous) ? utf8proc_tolower(c) : utf8proc_totitle(c);
             }));
     }},
    {"trim", 1, 1,
     [](Interp& in, ArgList& a) {
         return Value::string(trimmed(textArg(in, a[0], "Trim"), true, true));
     }},
    {"ltrim", 1, 1,
     [](Interp& in, ArgList& a) {
         return Value::string(trimmed(textArg(in, a[0], "LTrim"), true, false));
     }},
    {"rtrim", 1, 1,
     [](Interp& in, ArgList& a) {
         return Value::string(trimmed(textArg(in, a[0], "RTrim"), false, true));
     }},
    {"chr", 1, 1,
     [](Interp& in, ArgList& a) {
         int64_t c = integerArg(in, a[0], "Chr");
         if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
             raise(exc::kOutOfBounds, "Chr needs a code point, not " + std::to_string(c), in.line);
         std::string s;
         encode(static_cast<int32_t>(c), s);
         return Value::string(s);
     }},
    {"asc", 1, 1,
     [](Interp& in, ArgList& a) {
         // The code point of the first character; a malformed one answers its first byte.
         const std::string& s = textArg(in, a[0], "Asc");
         if (s.empty()) return Value::integer(0);
         std::vector<size_t> at = codePoints(s);
         int32_t c = decode(s, at[0], at[1]);
         return Value::integer(c >= 0 ? c : static_cast<unsigned char>(s[0]));
     }},
    {"hex", 1, 1, [](Interp& in, ArgList& a) { return digits(in, a[0], 4, "Hex"); }},
    {"oct", 1, 1, [](Interp& in, ArgList& a) { return digits(in, a[0], 3, "Oct"); }},
    {"bin", 1, 1, [](Interp& in, ArgList& a) { return digits(in, a[0], 1, "Bin"); }},
    {"endofline", 0, 0, [](Interp&, ArgList&) { return Value::string("\n"); }},
};

}  // namespace

std::span<const Builtin> textBuiltins()
{
    return kText;
}

Value stringArray(std::vector<std::string> items)
{
    Value out = defaultValue(Type{Type::String, nullptr, true, "String"});
    for (std::string& s : items)
        out.array->items.push_back(Value::string(std::move(s)));
    return out;
}

std::vector<size_t> codePoints(const std::string& s)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
    at.push_back(s.size());
    return at;
}

int compareText(const std::string& a, const std::string& b)
{
    // ASCII text, the common case, is compared in place.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) return lowered(a.substr(i)).compare(lowered(b.substr(i)));
        int lx = std::tolower(x), ly = std::tolower(y);
        if (lx != ly) return lx < ly ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace hostlang
