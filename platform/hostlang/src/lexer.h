// The tokens of a program: names, numbers, strings and operators, each with its line and
// column. Comments (' and //) are dropped, a trailing " _" joins a line to the next, and each
// end of line is a token of its own, since statements end there.
#pragma once

#include <hostlang/syntax.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostlang {

enum class Tok
{
    Name,
    Integer,
    Double,
    String,
    Op,       // + - * / \ ^ = <> < > <= >= ( ) , .
    Newline,  // end of a statement
    End,
};

struct Token
{
    Tok kind = Tok::End;
    std::string text;   // as written; for strings, the characters without quotes
    std::string lower;  // names lower-cased (names and keywords ignore case)
    int64_t integer = 0;
    double number = 0;
    int line = 1, col = 1;
};

std::vector<Token> tokenize(std::string_view source);

// The text without the UTF-8 byte-order mark a program file may start with.
std::string_view withoutByteOrderMark(std::string_view source);

}  // namespace hostlang
