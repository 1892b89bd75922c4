// The tokens and types as the parser takes, expects and refuses them, and the language's keywords.
#include "parser.h"

#include "unsupported.h"

namespace hostlang {

// Entries must be lower case, since they are looked up by a token's lower form. expectName refuses
// them as names, and parsePrimary stops at those it has not handled itself.
const std::unordered_set<std::string>& keywords()
{
    static const std::unordered_set<std::string> k = {
        "and",      "as",       "byref",   "byval",  "case",     "catch",  "class",  "const",
        "continue", "dim",      "do",      "downto", "each",     "else",   "elseif", "end",
        "exit",     "false",    "finally", "for",    "function", "if",     "in",     "inherits",
        "is",       "isa",      "loop",    "mod",    "new",      "next",   "nil",    "not",
        "or",       "property", "raise",   "redim",  "return",   "select", "shared", "static",
        "step",     "sub",      "super",   "then",   "to",       "true",   "try",    "until",
        "var",      "wend",     "while",   "xor",
    };
    return k;
}

// A string token's text lacks its quotes, so they are put back; the ends of line and file are
// described in words.
std::string Parser::shown(const Token& t)
{
    switch (t.kind) {
        case Tok::Newline:
            return "end of line";
        case Tok::End:
            return "end of file";
        case Tok::String:
            return "\"" + t.text + "\"";
        default:
            return "'" + t.text + "'";
    }
}

// The word must be given in lower case, as isWord compares it with the token's lower form.
void Parser::expectWord(const char* w)
{
    if (!acceptWord(w)) fail(peek(), std::string("expected '") + w + "', found " + shown(peek()));
}

void Parser::expectOp(const char* op)
{
    if (!acceptOp(op)) fail(peek(), std::string("expected '") + op + "', found " + shown(peek()));
}

// The modifier test comes first, with the following token in view, so that an unsupported modifier
// gets its own message rather than "expected ...". The reference returned points into t_ and stays
// valid as reading goes on.
const Token& Parser::expectName(const char* what)
{
    const Token& t = peek();
    if (const char* c = unsupportedModifier(t, peek(1))) fail(t, notSupported(c));
    if (t.kind != Tok::Name || keywords().count(t.lower))
        fail(t, std::string("expected ") + what + ", found " + shown(t));
    return next();
}

// The end of the file also ends a statement and is left in place for the callers to see. Blank
// lines after the statement are skipped with its own end of line.
void Parser::endStatement()
{
    if (peek().kind == Tok::End) return;
    if (peek().kind != Tok::Newline)
        fail(peek(), "expected end of statement, found " + shown(peek()));
    skipNewlines();
}

Type Parser::parseType()
{
    const Token& at = peek();
    if (at.kind != Tok::Name) fail(at, "expected a type, found " + shown(at));
    next();
    Type t = binder_.typeNamed(at);
    // The parenthesis belongs to the type only when ")" or "," follows it: "(,)" holds one comma
    // and gives 2 dimensions. In New Name(1) it is left for the argument list.
    if (isOp("(") && (isOp(")", 1) || isOp(",", 1))) {
        next();
        t = arrayOf(t, commas() + 1);
        expectOp(")");
    }
    return t;
}

// Needs at least one dimension, because the name gets one comma fewer: 2 dimensions append "(,)".
// A type that is an array already keeps its name and changes only its dimensions.
Type Parser::arrayOf(Type t, size_t dimensions)
{
    if (!t.isArray) t.name += "(" + std::string(dimensions - 1, ',') + ")";
    t.isArray = true;
    t.dimensions = static_cast<uint8_t>(dimensions);
    return t;
}

size_t Parser::commas()
{
    size_t n = 0;
    while (acceptOp(","))
        ++n;
    return n;
}

// At the end of the file the error is placed at the opener, since the position reached says
// nothing of which block was left open.
void Parser::expectEnd(const char* what, const Token& opener)
{
    if (peek().kind == Tok::End)
        fail(opener, std::string("'") + opener.text + "' without 'End " + what + "'");
    expectWord("end");
    expectWord(what);
}

// With 2 dimensions and 1 given this reads: 'a' has 2 dimensions, not 1 index. The caller supplies
// the singular and plural of what was counted.
std::string Parser::dimensionsMessage(const std::string& name, size_t dimensions, size_t given,
                                      const char* one, const char* many)
{
    return "'" + name + "' has " + std::to_string(dimensions) + " dimension" +
           (dimensions == 1 ? "" : "s") + ", not " + std::to_string(given) + " " +
           (given == 1 ? one : many);
}

}  // namespace hostlang
