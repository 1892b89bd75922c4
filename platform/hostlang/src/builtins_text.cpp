// The string functions. Strings count characters (UTF-8 code points) and positions from 1, and
// find, compare and split without regard to case, over all of Unicode, as the host language does;
// StrComp's binary mode compares bytes.
#include <utf8proc.h>

#include <algorithm>

#include "builtins.h"
#include "interp.h"

namespace hostlang {

namespace {

using ArgList = std::span<Value>;

// The code point of the character at [from, to) of s, or -1 for a malformed one.
int32_t decode(std::string_view s, size_t from, size_t to)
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
std::string mapped(std::string_view s, Map map)
{
    std::vector<size_t> at = codePoints(s);
    std::string out;
    out.reserve(s.size());
    int32_t previous = -1;
    for (size_t k = 0; k + 1 < at.size(); ++k) {
        int32_t c = decode(s, at[k], at[k + 1]);
        if (c < 0)
            out.append(s.substr(at[k], at[k + 1] - at[k]));
        else if (int32_t m = map(c, previous, out); m >= 0)
            encode(m, out);
        previous = c;
    }
    return out;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s)
{
    if (isAscii(s)) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(), asciiLower);
        return out;
    }
    return mapped(s, [](int32_t c, int32_t, std::string&) { return utf8proc_tolower(c); });
}

// Whether a String's every byte is ASCII, known from how it is held.
bool asciiText(const Value& v)
{
    const StringRep* s = v.stringRep();
    return !s || s->ascii;
}

// Whether `find` is at byte `at` of the ASCII text, compared without regard to case.
bool matchesAscii(std::string_view text, std::string_view find, size_t at)
{
    for (size_t k = 0; k < find.size(); ++k)
        if (asciiLower(text[at + k]) != asciiLower(find[k])) return false;
    return true;
}

// The index of the first byte at or after `from` where `find` is in the ASCII text, compared
// without regard to case, or -1.
int64_t findAscii(std::string_view text, std::string_view find, size_t from)
{
    for (size_t i = from; i + find.size() <= text.size(); ++i)
        if (matchesAscii(text, find, i)) return static_cast<int64_t>(i);
    return -1;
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
// the n-th character of the lowered text is the n-th of the original. An ASCII string's bytes
// are its characters, so it needs no table of where they start.
struct Folded
{
    explicit Folded(const Value& v) : original(v.text()), text(lowered(original))
    {
        if (asciiText(v)) return;
        at = codePoints(text);
        from = codePoints(original);
    }
    bool ascii() const { return from.empty(); }
    size_t length() const { return ascii() ? text.size() : at.size() - 1; }
    // The byte offset in the lowered text of character k.
    size_t byteOf(size_t k) const { return ascii() ? k : at[k]; }
    // The character index the lowered text's byte offset starts, or -1 inside a character.
    int64_t characterAt(size_t byte) const
    {
        if (ascii()) return static_cast<int64_t>(byte);
        auto it = std::lower_bound(at.begin(), at.end(), byte);
        return it != at.end() && *it == byte ? it - at.begin() : -1;
    }
    // Characters [first, last) of the original.
    std::string slice(size_t first, size_t last) const
    {
        if (ascii()) return std::string(original.substr(first, last - first));
        return std::string(original.substr(from[first], from[last] - from[first]));
    }

    std::string_view original;
    std::string text;
    std::vector<size_t> at, from;
};

// The index of the first character of the first match of `find` at or after character `start`,
// or -1.
int64_t findFrom(const Folded& s, const Folded& find, size_t start)
{
    for (size_t byte = s.byteOf(std::min(start, s.length()));;) {
        size_t found = s.text.find(find.text, byte);
        if (found == std::string::npos) return -1;
        if (int64_t k = s.characterAt(found); k >= 0) return k;
        byte = found + 1;
    }
}

// The pieces of s between the separators, found without regard to case; an empty separator
// splits nothing.
std::vector<std::string> fields(const Value& s, const Value& separator)
{
    Folded text(s), sep(separator);
    std::vector<std::string> out;
    size_t first = 0;
    if (!sep.text.empty())
        for (int64_t k; (k = findFrom(text, sep, first)) >= 0;) {
            out.push_back(text.slice(first, static_cast<size_t>(k)));
            first = static_cast<size_t>(k) + sep.length();
        }
    out.push_back(text.slice(first, text.length()));
    return out;
}

// s with the first match of `find` (or every one) replaced.
Value replaced(Interp& in, ArgList a, const char* fn, bool all)
{
    for (const Value& v : a)
        textArg(in, v, fn);
    if (a[1].text().empty()) return a[0];
    Folded text(a[0]), f(a[1]);
    std::string_view with = a[2].text();
    std::string out;
    size_t first = 0;
    for (int64_t k; (k = findFrom(text, f, first)) >= 0;) {
        out += text.slice(first, static_cast<size_t>(k));
        out += with;
        checkStringSize(out.size(), in.line);
        first = static_cast<size_t>(k) + f.length();
        if (!all) break;
    }
    return Value::string(out + text.slice(first, text.length()));
}

// s without its leading and (or) trailing white space.
std::string trimmed(std::string_view s, bool leading, bool trailing)
{
    std::vector<size_t> at = codePoints(s);
    size_t first = 0, last = at.size() - 1;
    while (leading && first < last && isSpace(decode(s, at[first], at[first + 1])))
        ++first;
    while (trailing && last > first && isSpace(decode(s, at[last - 1], at[last])))
        --last;
    return std::string(s.substr(at[first], at[last] - at[first]));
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

// Characters [first, last) of a String, found from how the String is held; the String itself
// when they are all of it.
Value characters(const Value& v, size_t first, size_t last)
{
    const StringRep* s = v.stringRep();
    return substring(v, byteOfCharacter(s, first), byteOfCharacter(s, last));
}

const Builtin kText[] = {
    {"len", 1, 1,
     [](Interp& in, ArgList a) {
         textArg(in, a[0], "Len");
         return Value::integer(static_cast<int64_t>(characterCount(a[0].stringRep())));
     },
     Kind::Integer},
    {"mid", 2, 3,
     [](Interp& in, ArgList a) {
         int64_t start = integerArg(in, a[1], "Mid");
         if (start < 1) raise(exc::kOutOfBounds, "Mid starts at 1", in.line);
         int64_t count = a.size() > 2 ? integerArg(in, a[2], "Mid") : -1;
         if (a.size() > 2 && count < 0)
             raise(exc::kOutOfBounds, "Mid cannot take a negative length", in.line);
         textArg(in, a[0], "Mid");
         int64_t n = static_cast<int64_t>(characterCount(a[0].stringRep()));
         int64_t first = std::min(start - 1, n);
         int64_t last = count < 0 ? n : std::min(n, first + count);
         return characters(a[0], static_cast<size_t>(first), static_cast<size_t>(last));
     },
     Kind::String},
    {"left", 2, 2,
     [](Interp& in, ArgList a) {
         textArg(in, a[0], "Left");
         const StringRep* s = a[0].stringRep();
         int64_t k = std::clamp<int64_t>(integerArg(in, a[1], "Left"), 0,
                                         static_cast<int64_t>(characterCount(s)));
         return substring(a[0], 0, byteOfCharacter(s, static_cast<size_t>(k)));
     },
     Kind::String},
    {"right", 2, 2,
     [](Interp& in, ArgList a) {
         textArg(in, a[0], "Right");
         const StringRep* s = a[0].stringRep();
         int64_t n = static_cast<int64_t>(characterCount(s));
         int64_t k = std::clamp<int64_t>(integerArg(in, a[1], "Right"), 0, n);
         return substring(a[0], byteOfCharacter(s, static_cast<size_t>(n - k)), a[0].text().size());
     },
     Kind::String},
    {"instr", 2, 3,
     [](Interp& in, ArgList a) {
         // InStr([start,] text, find): the position of find, or 0.
         size_t first = a.size() == 3 ? 1 : 0;
         int64_t start = a.size() == 3 ? integerArg(in, a[0], "InStr") : 1;
         std::string_view text = textArg(in, a[first], "InStr");
         std::string_view find = textArg(in, a[first + 1], "InStr");
         if (asciiText(a[first]) && asciiText(a[first + 1])) {
             // ASCII text is searched where it is held.
             if (start < 1 || start > static_cast<int64_t>(text.size()) + 1)
                 return Value::integer(0);
             return Value::integer(findAscii(text, find, static_cast<size_t>(start - 1)) + 1);
         }
         Folded s(a[first]), f(a[first + 1]);
         if (start < 1 || start > static_cast<int64_t>(s.length()) + 1) return Value::integer(0);
         return Value::integer(findFrom(s, f, static_cast<size_t>(start - 1)) + 1);
     },
     Kind::Integer},
    {"instrrev", 2, 3,
     [](Interp& in, ArgList a) {
         // InStrRev(text, find [, start]): the position of the last find that ends at or before
         // character start (the end when not given), or 0.
         std::string_view text = textArg(in, a[0], "InStrRev");
         std::string_view find = textArg(in, a[1], "InStrRev");
         if (asciiText(a[0]) && asciiText(a[1])) {
             // ASCII text is searched where it is held.
             int64_t start = a.size() == 3 ? integerArg(in, a[2], "InStrRev")
                                           : static_cast<int64_t>(text.size());
             if (start < 0 || start > static_cast<int64_t>(text.size()) ||
                 start < static_cast<int64_t>(find.size()))
                 return Value::integer(0);
             if (find.empty()) return Value::integer(start);
             for (size_t i = static_cast<size_t>(start) - find.size();; --i) {
                 if (matchesAscii(text, find, i))
                     return Value::integer(static_cast<int64_t>(i) + 1);
                 if (i == 0) return Value::integer(0);
             }
         }
         Folded s(a[0]), f(a[1]);
         int64_t start =
             a.size() == 3 ? integerArg(in, a[2], "InStrRev") : static_cast<int64_t>(s.length());
         if (start < 0 || start > static_cast<int64_t>(s.length()) ||
             start < static_cast<int64_t>(f.length()))
             return Value::integer(0);
         if (f.text.empty()) return Value::integer(start);
         for (size_t byte = s.byteOf(static_cast<size_t>(start)) - f.text.size();;) {
             size_t found = s.text.rfind(f.text, byte);
             if (found == std::string::npos) return Value::integer(0);
             if (int64_t k = s.characterAt(found); k >= 0) return Value::integer(k + 1);
             if (found == 0) return Value::integer(0);
             byte = found - 1;
         }
     },
     Kind::Integer},
    {"replace", 3, 3, [](Interp& in, ArgList a) { return replaced(in, a, "Replace", false); },
     Kind::String},
    {"replaceall", 3, 3, [](Interp& in, ArgList a) { return replaced(in, a, "ReplaceAll", true); },
     Kind::String},
    {"countfields", 2, 2,
     [](Interp& in, ArgList a) {
         std::string_view s = textArg(in, a[0], "CountFields");
         textArg(in, a[1], "CountFields");
         if (s.empty()) return Value::integer(0);
         return Value::integer(static_cast<int64_t>(fields(a[0], a[1]).size()));
     },
     Kind::Integer},
    {"nthfield", 3, 3,
     [](Interp& in, ArgList a) {
         textArg(in, a[0], "NthField");
         textArg(in, a[1], "NthField");
         std::vector<std::string> f = fields(a[0], a[1]);
         int64_t n = integerArg(in, a[2], "NthField");
         if (n < 1 || n > static_cast<int64_t>(f.size())) return Value::string("");
         return Value::string(std::move(f[static_cast<size_t>(n - 1)]));
     },
     Kind::String},
    {"split", 1, 2,
     [](Interp& in, ArgList a) {
         // Split(text [, delimiter]): the pieces between the delimiters (a space when not
         // given); an empty delimiter splits the text into its characters, an empty text into
         // no pieces.
         std::string_view s = textArg(in, a[0], "Split");
         Value delimiter = a.size() > 1 ? a[1] : Value::string(" ");
         textArg(in, delimiter, "Split");
         if (s.empty()) return stringArray({});
         if (!delimiter.text().empty()) return stringArray(fields(a[0], delimiter));
         std::vector<size_t> at = codePoints(s);
         std::vector<std::string> chars;
         for (size_t k = 0; k + 1 < at.size(); ++k)
             chars.emplace_back(s.substr(at[k], at[k + 1] - at[k]));
         return stringArray(std::move(chars));
     }},
    {"join", 1, 2,
     [](Interp& in, ArgList a) {
         // Join(strings [, delimiter]): the strings with the delimiter (a space) between them.
         if (a[0].kind != Kind::Array)
             raise(exc::kTypeMismatch, "Join needs an array of strings, not " + describe(a[0]),
                   in.line);
         std::string_view delimiter = a.size() > 1 ? textArg(in, a[1], "Join") : " ";
         std::string out;
         const Elements& items = a[0].array()->items;
         for (size_t k = 0; k < items.size(); ++k) {
             if (k) out += delimiter;
             out += textArg(in, items.get(k), "Join");
             checkStringSize(out.size(), in.line);
         }
         return Value::string(out);
     },
     Kind::String},
    {"strcomp", 3, 3,
     [](Interp& in, ArgList a) {
         // StrComp(a, b, mode): -1, 0 or 1; mode 0 compares bytes, 1 text without regard to case.
         std::string_view x = textArg(in, a[0], "StrComp");
         std::string_view y = textArg(in, a[1], "StrComp");
         int64_t mode = integerArg(in, a[2], "StrComp");
         if (mode != 0 && mode != 1)
             raise(exc::kOutOfBounds,
                   "StrComp's mode is 0 (binary) or 1 (text), not " + std::to_string(mode),
                   in.line);
         int c = mode == 0 ? x.compare(y) : compareText(x, y);
         return Value::integer(c < 0 ? -1 : c > 0 ? 1 : 0);
     },
     Kind::Integer},
    {"uppercase", 1, 1,
     [](Interp& in, ArgList a) {
         // ß has no upper case of its own: it becomes SS, as Unicode's special casing says.
         return Value::string(
             mapped(textArg(in, a[0], "Uppercase"), [](int32_t c, int32_t, std::string& out) {
                 if (c != 0xDF) return utf8proc_toupper(c);
                 out += "SS";
                 return -1;
             }));
     },
     Kind::String},
    {"lowercase", 1, 1,
     [](Interp& in, ArgList a) { return Value::string(lowered(textArg(in, a[0], "Lowercase"))); },
     Kind::String},
    {"titlecase", 1, 1,
     [](Interp& in, ArgList a) {
         // The first letter of each word in title case, the others in lower case.
         return Value::string(
             mapped(textArg(in, a[0], "Titlecase"), [](int32_t c, int32_t previous, std::string&) {
                 return isLetterOrDigit(previous) ? utf8proc_tolower(c) : utf8proc_totitle(c);
             }));
     },
     Kind::String},
    {"trim", 1, 1,
     [](Interp& in, ArgList a) {
         return Value::string(trimmed(textArg(in, a[0], "Trim"), true, true));
     },
     Kind::String},
    {"ltrim", 1, 1,
     [](Interp& in, ArgList a) {
         return Value::string(trimmed(textArg(in, a[0], "LTrim"), true, false));
     },
     Kind::String},
    {"rtrim", 1, 1,
     [](Interp& in, ArgList a) {
         return Value::string(trimmed(textArg(in, a[0], "RTrim"), false, true));
     },
     Kind::String},
    {"chr", 1, 1,
     [](Interp& in, ArgList a) {
         int64_t c = integerArg(in, a[0], "Chr");
         if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
             raise(exc::kOutOfBounds, "Chr needs a code point, not " + std::to_string(c), in.line);
         utf8proc_uint8_t bytes[4];
         auto n = utf8proc_encode_char(static_cast<int32_t>(c), bytes);
         return Value::string(
             std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)));
     },
     Kind::String},
    {"asc", 1, 1,
     [](Interp& in, ArgList a) {
         // The code point of the first character; a malformed one answers its first byte.
         std::string_view s = textArg(in, a[0], "Asc");
         if (s.empty()) return Value::integer(0);
         const StringRep* rep = a[0].stringRep();
         int32_t c = decode(s, byteOfCharacter(rep, 0), byteOfCharacter(rep, 1));
         return Value::integer(c >= 0 ? c : static_cast<unsigned char>(s[0]));
     },
     Kind::Integer},
    {"hex", 1, 1, [](Interp& in, ArgList a) { return digits(in, a[0], 4, "Hex"); }, Kind::String},
    {"oct", 1, 1, [](Interp& in, ArgList a) { return digits(in, a[0], 3, "Oct"); }, Kind::String},
    {"bin", 1, 1, [](Interp& in, ArgList a) { return digits(in, a[0], 1, "Bin"); }, Kind::String},
    {"endofline", 0, 0, [](Interp&, ArgList) { return Value::string("\n"); }, Kind::String},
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
        out.array()->items.push(Value::string(s));
    return out;
}

std::vector<size_t> codePoints(std::string_view s)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
    at.push_back(s.size());
    return at;
}

int compareText(std::string_view a, std::string_view b)
{
    if (a.data() == b.data() && a.size() == b.size()) return 0;  // one string's bytes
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
