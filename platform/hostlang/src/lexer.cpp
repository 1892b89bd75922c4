// Splitting a program into tokens.
#include "lexer.h"

#include <hostrt/model.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace hostlang {

namespace {

using hostrt::isNameChar;
using hostrt::isNameStart;

// Turns source text into a flat list of tokens in one left-to-right pass, closed by an End token.
// The main loop looks at the character under the cursor and tries the token forms in a fixed
// order, so a form that shares its first character with another depends on which test comes first.
// Cursor, line number and line start are shared with small lambdas that stamp positions on tokens.
// Text that fits no form throws SyntaxError, so a caller gets either the complete list or none.
std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// The result is a view into the caller's buffer, not a copy, so that buffer must outlive it.
std::string_view withoutByteOrderMark(std::string_view source)
{
    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
    return source;
}

std::vector<Token> tokenize(std::string_view src)
{
    src = withoutByteOrderMark(src);
    std::vector<Token> out;
    size_t i = 0;
    int line = 1;
    size_t lineStart = 0;
    // Columns count bytes from 1, and a tab counts as one: with lineStart at 10, offset 14 is
    // column 5.
    auto col = [&](size_t at) { return static_cast<int>(at - lineStart) + 1; };
    // The returned pointer lets the caller fill in the value fields. It points into the vector, so
    // it must not be used after the next push, which may reallocate.
    auto push = [&](Tok kind, size_t start, std::string text) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.line = line;
        t.col = col(start);
        out.push_back(std::move(t));
        return &out.back();
    };
    auto newline = [&](size_t at) {
        if (!out.empty() && out.back().kind != Tok::Newline) push(Tok::Newline, at, "");
        ++line;
        lineStart = at + 1;
    };
    while (i < src.size()) {
        char c = src[i];
        if (c == '\n') {
            newline(i);
            ++i;
            continue;
        }
        // Treating '\r' as a blank makes CRLF and LF sources tokenize alike.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '\'' || (c == '/' && i + 1 < src.size() && src[i + 1] == '/')) {
            // Stops on the '\n' without consuming it, so the next round still ends the statement
            // that the comment follows.
            while (i < src.size() && src[i] != '\n')
                ++i;
            continue;
        }
        // A lone "_" at the end of a line (comments allowed after it) continues the statement.
        if (c == '_' && (i + 1 >= src.size() || !isNameChar(src[i + 1]))) {
            // Looks ahead with a separate index. If something else follows on the line, the cursor
            // has not moved and the underscore goes on to the tests below.
            size_t j = i + 1;
            while (j < src.size() && (src[j] == ' ' || src[j] == '\t' || src[j] == '\r'))
                ++j;
            if (j < src.size() && src[j] == '\'')
                while (j < src.size() && src[j] != '\n')
                    ++j;
            if (j >= src.size() || src[j] == '\n') {
                // No Newline token is pushed here, which is what joins the two lines, but the
                // counters still advance so later positions stay right.
                if (j < src.size()) {
                    ++line;
                    lineStart = j + 1;
                }
                i = j + 1;
                continue;
            }
        }
        size_t start = i;
        if (isNameStart(c)) {
            while (i < src.size() && isNameChar(src[i]))
                ++i;
            Token* t = push(Tok::Name, start, std::string(src.substr(start, i - start)));
            // The original spelling stays in text, and lower holds a copy for comparisons that
            // ignore case.
            t->lower = lowered(t->text);
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < src.size() &&
             std::isdigit(static_cast<unsigned char>(src[i + 1])))) {
            // For ".5" the first digit loop reads nothing and the fraction branch does the work. A
            // dot with no digit after it is left for the operator test.
            bool real = false;
            while (i < src.size() && std::isdigit(static_cast<unsigned char>(src[i])))
                ++i;
            if (i < src.size() && src[i] == '.' && i + 1 < src.size() &&
                std::isdigit(static_cast<unsigned char>(src[i + 1]))) {
                real = true;
                ++i;
                while (i < src.size() && std::isdigit(static_cast<unsigned char>(src[i])))
                    ++i;
            }
            if (i < src.size() && (src[i] == 'e' || src[i] == 'E')) {
                // The exponent is taken only once a digit is found. In "1e+" the cursor stays on
                // the 'e', which the name character check below then rejects.
                size_t j = i + 1;
                if (j < src.size() && (src[j] == '+' || src[j] == '-')) ++j;
                if (j < src.size() && std::isdigit(static_cast<unsigned char>(src[j]))) {
                    real = true;
                    i = j;
                    while (i < src.size() && std::isdigit(static_cast<unsigned char>(src[i])))
                        ++i;
                }
            }
            std::string text(src.substr(start, i - start));
            if (i < src.size() && isNameChar(src[i]))
                throw SyntaxError(line, col(i), "malformed number");
            Token* t = push(real ? Tok::Double : Tok::Integer, start, text);
            if (real) {
                t->number = std::strtod(text.c_str(), nullptr);
            } else {
                // strtoll sets errno on overflow but never clears it, so an old ERANGE would
                // reject a valid number. A minus sign is a separate operator token, so the text
                // here has no sign.
                errno = 0;
                t->integer = std::strtoll(text.c_str(), nullptr, 10);
                if (errno == ERANGE) throw SyntaxError(line, col(start), "number too large");
            }
            continue;
        }
        // Colour literals are not read.
        if (c == '&' && i + 2 < src.size() &&
            std::tolower(static_cast<unsigned char>(src[i + 1])) == 'c' &&
            std::isxdigit(static_cast<unsigned char>(src[i + 2])))
            throw SyntaxError(line, col(start),
                              "&c (colour literals) is not supported by this runner");
        // &h, &o and &b numbers; a lone & is the operator that joins strings.
        const int radix = c != '&' || i + 1 >= src.size()                               ? 0
                          : std::tolower(static_cast<unsigned char>(src[i + 1])) == 'h' ? 16
                          : std::tolower(static_cast<unsigned char>(src[i + 1])) == 'o' ? 8
                          : std::tolower(static_cast<unsigned char>(src[i + 1])) == 'b' ? 2
                                                                                        : 0;
        // From here there is no way back to the joining operator: "a &base" throws for want of a
        // binary digit, while "a & base" joins.
        if (radix) {
            i += 2;
            size_t digits = i;
            // A character that is no digit at all maps to radix itself, so the comparison fails
            // for it.
            auto isDigit = [&](char d) {
                int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                        : std::isxdigit(static_cast<unsigned char>(d))
                            ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                            : radix;
                return v < radix;
            };
            while (i < src.size() && isDigit(src[i]))
                ++i;
            errno = 0;
            uint64_t v =
                std::strtoull(std::string(src.substr(digits, i - digits)).c_str(), nullptr, radix);
            // The length test catches a bare prefix, which strtoull would turn into 0. The name
            // character test catches a wrong digit: "&b102" stops at the 2 and is rejected.
            if (i == digits || (radix == 16 && i - digits > 16) || errno == ERANGE ||
                (i < src.size() && isNameChar(src[i])))
                throw SyntaxError(line, col(start),
                                  radix == 16  ? "malformed hex number"
                                  : radix == 8 ? "malformed octal number"
                                               : "malformed binary number");
            Token* t = push(Tok::Integer, start, std::string(src.substr(start, i - start)));
            // Up to eight hex digits (or 32 bits of the others) make an Integer (&hFFFFFFFF is
            // -1), more an Int64.
            bool integer = radix == 16 ? i - digits <= 8 : v <= 0xFFFFFFFFull;
            // Hex goes by digits written, not by value: &hFFFFFFFF is -1, but &h0FFFFFFFF has nine
            // digits and stays 4294967295.
            t->integer =
                integer ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int64_t>(v);
            continue;
        }
        if (c == '"') {
            std::string text;
            ++i;
            for (;;) {
                if (i >= src.size() || src[i] == '\n')
                    throw SyntaxError(line, col(start), "unterminated string");
                if (src[i] == '"') {
                    // A doubled quote stands for one quote inside the string, so "a""b" gives a"b.
                    if (i + 1 < src.size() && src[i + 1] == '"') {
                        text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += src[i++];
            }
            push(Tok::String, start, std::move(text));
            continue;
        }
        // Tried before the single characters, otherwise "<=" would split into "<" and "=".
        static const char* const twoChar[] = {"<>", "<=", ">="};
        bool matched = false;
        for (const char* op : twoChar)
            if (src.substr(i, 2) == op) {
                push(Tok::Op, start, op);
                i += 2;
                matched = true;
                break;
            }
        if (matched) continue;
        if (std::string_view("+-*/\\^=<>(),.&").find(c) != std::string_view::npos) {
            push(Tok::Op, start, std::string(1, c));
            ++i;
            continue;
        }
        // The host's directives (#If, #Pragma, ...) are said by name.
        if (c == '#' && i + 1 < src.size() &&
            std::isalpha(static_cast<unsigned char>(src[i + 1]))) {
            // Collects the whole directive name, with its '#', for the message.
            size_t end = i + 1;
            while (end < src.size() && isNameChar(src[end]))
                ++end;
            throw SyntaxError(
                line, col(i),
                std::string(src.substr(i, end - i)) + " is not supported by this runner");
        }
        throw SyntaxError(line, col(i), std::string("unexpected character '") + c + "'");
    }
    // Closes a last line that has no line end, so "a" gives Name, Newline, End. Input of only
    // blanks and comments gives End alone.
    if (!out.empty() && out.back().kind != Tok::Newline) push(Tok::Newline, i, "");
    Token end;
    end.kind = Tok::End;
    end.line = line;
    end.col = col(i);
    out.push_back(end);
    return out;
}

}  // namespace hostlang
