// Reading a program without running it. The reader refuses what it cannot read with a syntax
// error at a line and column of the text, and never crashes or throws anything else on any
// input: nesting beyond what it reads (parentheses, blocks, operator chains) is refused as
// "nested too deeply".
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace hostlang {

// A syntax error at a place in the source (line and column from 1); the runner prints it with
// the line and a caret.
struct SyntaxError : std::runtime_error
{
    SyntaxError(int line, int col, const std::string& message)
        : std::runtime_error(message), line(line), col(col)
    {
    }
    int line, col;
};

// Reads the program as a run reads it: its first syntax error, or none. Class names are
// resolved while reading, so the host must be started first (startHost in hostlang.h).
std::optional<SyntaxError> checkSyntax(std::string_view source);

// What the language reference (docs/language.md) is checked against: the words the reader
// reserves, and the built-in functions with the numbers of arguments they take, in lower case.
const std::unordered_set<std::string>& keywords();
struct BuiltinSignature
{
    std::string name;
    int minArgs, maxArgs;
};
std::vector<BuiltinSignature> builtinSignatures();

}  // namespace hostlang
