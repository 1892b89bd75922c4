// The constructs of the host's language that this runner does not read, found by the word that
// starts them, so that a program using one is told so by name ("Module is not supported by
// this runner") rather than meeting a syntax error about the words that follow.
#pragma once

#include <string>

#include "lexer.h"

namespace hostlang {

// The construct a statement starting with `word` (followed by `next`) is, or null. A word
// followed by "(", "=" or "." is a call or assignment of a name of the program's own.
inline const char* unsupportedStatement(const Token& word, const Token& next)
{
    static const char* const constructs[][2] = {
        {"module", "Module"},
        {"interface", "Interface"},
        {"implements", "Implements"},
        {"enum", "Enum"},
        {"structure", "Structure"},
        {"namespace", "Namespace"},
        {"using", "Using"},
        {"declare", "Declare"},
        {"delegate", "Delegate"},
        {"event", "Event"},
        {"raiseevent", "RaiseEvent"},
        {"addhandler", "AddHandler"},
        {"removehandler", "RemoveHandler"},
        {"goto", "GoTo"},
        {"exception", "Exception (a method's handler block; use Try ... Catch)"},
    };
    if (word.kind != Tok::Name) return nullptr;
    if (next.kind == Tok::Op && (next.text == "(" || next.text == "=" || next.text == "."))
        return nullptr;
    for (const auto& c : constructs)
        if (word.lower == c[0]) return c[1];
    return nullptr;
}

// The construct an expression starting with `word` is, or null.
inline const char* unsupportedExpression(const Token& word)
{
    if (word.lower == "addressof") return "AddressOf";
    if (word.lower == "weakaddressof") return "WeakAddressOf";
    return nullptr;
}

// The parameter modifier `word` is (when a parameter name follows it), or null.
inline const char* unsupportedModifier(const Token& word, const Token& next)
{
    if (next.kind != Tok::Name || next.lower == "as") return nullptr;
    if (word.lower == "extends") return "Extends";
    if (word.lower == "paramarray") return "ParamArray";
    if (word.lower == "assigns") return "Assigns";
    if (word.lower == "optional") return "Optional";
    return nullptr;
}

inline std::string notSupported(const char* construct)
{
    return std::string(construct) + " is not supported by this runner";
}

}  // namespace hostlang
