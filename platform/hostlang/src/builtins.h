// The built-in functions of the language (Str, Val, Len, Mid, Sin, Rnd, Print, ...), found by
// name when the program is read. They come in groups, one table each: builtins.cpp (printing,
// numbers, conversions, time, arrays), builtins_text.cpp (strings).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace hostlang {

struct Interp;

struct Builtin
{
    const char* name;  // lower-case
    int minArgs, maxArgs;
    Value (*fn)(Interp& in, std::span<Value> args);
    Kind result = Kind::Null;  // the kind every call answers; Null when it depends on the call
};

const Builtin* findBuiltin(const std::string& lowerName);
// Every built-in, group after group.
std::vector<const Builtin*> allBuiltins();

// The groups' tables.
std::span<const Builtin> textBuiltins();

// Arguments as the built-ins take them: a TypeMismatchException naming the function otherwise.
double numberArg(Interp& in, const Value& v, const char* fn);
std::string_view textArg(Interp& in, const Value& v, const char* fn);
int64_t integerArg(Interp& in, const Value& v, const char* fn);

// A new String array of the strings.
Value stringArray(std::vector<std::string> items);

// Byte offsets of the characters (UTF-8 code points) of a string, and its byte length at the end.
std::vector<size_t> codePoints(std::string_view s);
// Strings compared as the host compares them: without regard to case, over all of Unicode.
int compareText(std::string_view a, std::string_view b);

}  // namespace hostlang
