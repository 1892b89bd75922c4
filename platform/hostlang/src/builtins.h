// The built-in functions of the language (Str, Val, Len, Mid, Sin, Rnd, Print, ...), found by
// name when the program is read.
#pragma once

#include <string>
#include <vector>

#include "value.h"

namespace hostlang {

struct Interp;

struct Builtin
{
    const char* name;  // lower-case
    int minArgs, maxArgs;
    Value (*fn)(Interp& in, std::vector<Value>& args);
};

const Builtin* findBuiltin(const std::string& lowerName);

}  // namespace hostlang
