// The declaration parser: "name(param as type = default, ...) as result", the host-language
// syntax of method, shared method and property declarations.
#include "internal.h"

#include <cctype>

namespace hostrt {

namespace {

// Reads a host-language declaration into its name, parameters and result type, and decides whether
// two declarations mean the same signature. parseDeclaration cuts the trimmed text at the first
// '(' and at the ')' that matches it, hands each piece between commas to parseParam, and reads an
// optional result type after the list. Each piece ends in the name and type checks, and the first
// check that fails ends the parse with a message. The helpers work on views into the caller's
// text; the finished declaration holds its own strings. sameSignature works on finished
// declarations, and nothing is kept between calls.
bool isName(std::string_view s)
{
    if (s.empty() || !isNameStart(s[0])) return false;
    for (char c : s)
        if (!isNameChar(c)) return false;
    return true;
}

// A type is a name, optionally dotted (Module.Class), optionally followed by "()" for arrays.
bool isType(std::string_view s)
{
    if (s.size() >= 2 && s.substr(s.size() - 2) == "()") s = trim(s.substr(0, s.size() - 2));
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        // Each part between dots must be a name, so "A.B" is checked as "A" and "B", while "A."
        // fails on the empty part after the dot.
        if (!isName(s.substr(start, dot == std::string_view::npos ? dot : dot - start)))
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// Splits "x as T" at the last word "as" that stands on its own (case-insensitive).
bool splitAs(std::string_view s, std::string_view& before, std::string_view& after)
{
    // Scans from the right and stops at index 1, since a name must come before the word. In "class
    // as Base" the "as" inside "Base" is passed over because a 'B' and not a space comes before
    // it, and the one at index 6 splits the text.
    for (size_t i = s.size(); i-- > 1;) {
        if (i + 2 > s.size()) continue;
        if (!sameName(s.substr(i, 2), "as")) continue;
        bool leftOk = i > 0 && std::isspace(static_cast<unsigned char>(s[i - 1]));
        bool rightOk = i + 2 < s.size() && std::isspace(static_cast<unsigned char>(s[i + 2]));
        if (leftOk && rightOk) {
            before = trim(s.substr(0, i));
            after = trim(s.substr(i + 2));
            return true;
        }
    }
    // Both outputs are left untouched here; parseDeclaration counts on that.
    return false;
}

std::string failure(std::string_view text, const std::string& why)
{
    return "cannot parse declaration \"" + std::string(text) + "\": " + why;
}

// Fills p from one piece of the parameter list, or returns false with the reason in why. p may be
// partly filled by then, so the caller drops it on failure.
bool parseParam(std::string_view s, Param& p, std::string& why)
{
    s = trim(s);
    if (s.empty()) {
        why = "empty parameter";
        return false;
    }
    std::string_view head = s, def;
    // The default is cut off before the type is looked for; otherwise the "as" in s As String = "x
    // as y" would be taken as the split. The first '=' counts, and later ones stay in the default.
    if (size_t eq = s.find('='); eq != std::string_view::npos) {
        head = trim(s.substr(0, eq));
        def = trim(s.substr(eq + 1));
        if (def.empty()) {
            why = "default value missing after '='";
            return false;
        }
        p.hasDefault = true;
        p.defaultText = std::string(def);
    }
    std::string_view name, type;
    if (!splitAs(head, name, type)) {
        why = "parameter \"" + std::string(head) + "\" has no type";
        return false;
    }
    // A modifier must be followed by a space, so a parameter named "ByRefCount" keeps its whole
    // name. The length test also keeps name[m.size()] in range. At most one modifier is taken,
    // stored in the spelling of this list whatever case the text used.
    for (const char* mod : {"ByRef", "ByVal", "Assigns", "Extends", "ParamArray"}) {
        std::string_view m = mod;
        if (name.size() > m.size() && sameName(name.substr(0, m.size()), m) &&
            std::isspace(static_cast<unsigned char>(name[m.size()]))) {
            p.modifier = mod;
            name = trim(name.substr(m.size()));
            break;
        }
    }
    // "values() as integer" declares an array parameter: its type is "integer()".
    bool array = name.size() > 2 && name.substr(name.size() - 2) == "()";
    if (array) name = trim(name.substr(0, name.size() - 2));
    if (!isName(name)) {
        why = "bad parameter name \"" + std::string(name) + "\"";
        return false;
    }
    if (!isType(type)) {
        why = "bad type \"" + std::string(type) + "\"";
        return false;
    }
    p.name = std::string(name);
    p.type = std::string(type) + (array ? "()" : "");
    return true;
}

}  // namespace

// Every failure returns with error set and declaration unassigned. Messages quote the text as it
// was given, before trimming.
ParsedDeclaration parseDeclaration(std::string_view text)
{
    ParsedDeclaration out;
    std::string_view s = trim(text);
    Declaration d;
    std::string why;

    size_t open = s.find('(');
    std::string_view rest;
    if (open == std::string_view::npos) {
        // "name" or "name as type"
        std::string_view name = s, type;
        // Without a result type splitAs returns false and name is still the whole text, which the
        // name check below then judges.
        if (splitAs(s, name, type)) {
            if (!isType(type)) {
                out.error = failure(text, "bad result type \"" + std::string(type) + "\"");
                return out;
            }
            d.resultType = std::string(type);
        }
        if (!isName(name)) {
            out.error = failure(text, "bad name \"" + std::string(name) + "\"");
            return out;
        }
        d.name = std::string(name);
        out.declaration = std::move(d);
        return out;
    }

    std::string_view name = trim(s.substr(0, open));
    if (!isName(name)) {
        out.error = failure(text, "bad name \"" + std::string(name) + "\"");
        return out;
    }
    d.name = std::string(name);
    // The parameter list ends at the matching ')'; "()" inside it marks array types.
    int depth = 0;
    size_t close = std::string_view::npos;
    // In "f(a() As Integer)" the depth goes 1, 2, 1, 0, so the ')' of "a()" does not end the list.
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')' && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close == std::string_view::npos) {
        out.error = failure(text, "missing ')'");
        return out;
    }
    std::string_view params = trim(s.substr(open + 1, close - open - 1));
    // "f()" has no parameters; without this test the loop would report an empty one.
    if (!params.empty()) {
        size_t start = 0;
        // The bound includes size() so that a trailing comma yields one more, empty piece, which
        // parseParam rejects.
        while (start <= params.size()) {
            size_t comma = params.find(',', start);
            std::string_view one =
                params.substr(start, comma == std::string_view::npos ? comma : comma - start);
            Param p;
            if (!parseParam(one, p, why)) {
                out.error = failure(text, why);
                return out;
            }
            d.params.push_back(std::move(p));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    rest = trim(s.substr(close + 1));
    if (!rest.empty()) {
        // The length test comes first because it guards rest[2]. A bare "as" and a word such as
        // "assigned" are both refused.
        if (rest.size() < 3 || !sameName(rest.substr(0, 2), "as") ||
            !std::isspace(static_cast<unsigned char>(rest[2]))) {
            out.error = failure(text, "unexpected \"" + std::string(rest) + "\" after ')'");
            return out;
        }
        std::string_view type = trim(rest.substr(2));
        if (!isType(type)) {
            out.error = failure(text, "bad result type \"" + std::string(type) + "\"");
            return out;
        }
        d.resultType = std::string(type);
    }
    out.declaration = std::move(d);
    return out;
}

// The form types are compared in: lower case, without spaces, and with Int32 counted as Integer.
static std::string normalType(std::string_view t)
{
    std::string out;
    for (char c : t)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (out == "int32") return "integer";
    return out;
}

// Parameter names, modifiers and defaults do not count, but the result type does: "f(a As
// Integer)" equals "F(b As Int32 = 1)" and differs from "f(a As Integer) As String".
bool sameSignature(const Declaration& a, const Declaration& b)
{
    if (!sameName(a.name, b.name) || a.params.size() != b.params.size()) return false;
    if (normalType(a.resultType) != normalType(b.resultType)) return false;
    for (size_t i = 0; i < a.params.size(); ++i)
        if (normalType(a.params[i].type) != normalType(b.params[i].type)) return false;
    return true;
}

}  // namespace hostrt
