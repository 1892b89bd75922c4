// Comparing what the sides of a program printed (compare.h).
#include "compare.h"

namespace bench {

namespace {

// The text in quotes, its ends of line and other control characters written out, shortened.
std::string quoted(const std::string& text)
{
    constexpr size_t kShown = 120;
    std::string q = "\"";
    // The limit counts bytes of the input, not of the escaped result: 120 newlines come out as 240
    // characters.
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        // Through a signed char, bytes from 0x80 up would be negative and fall into the control
        // character branch below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            q += "\\n";
        else if (c == '\t')
            q += "\\t";
        else if (c == '"' || c == '\\')
            q += std::string("\\") + char(c);
        else if (c < 0x20)
            q += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            q += char(c);
    }
    q += "\"";
    // The dots stand outside the closing quote, so they can't be mistaken for printed text.
    if (text.size() > kShown) q += "...";
    return q;
}

}  // namespace

std::string compareOutputs(const std::vector<Side>& sides)
{
    const Side* first = nullptr;
    for (const Side& s : sides) {
        // Skipped before it can become the reference; with fewer than two finished sides nothing
        // is compared and the result is "".
        if (s.stopped) continue;
        if (!first) {
            first = &s;
            continue;
        }
        if (s.out != first->out)
            return "FAILED, the outputs differ: " + first->label + " printed " +
                   quoted(first->out) + ", " + s.label + " " + quoted(s.out);
    }
    return "";
}

std::string firstLine(const std::string& text)
{
    // Without a newline, find gives npos and substr takes the whole text.
    std::string line = text.substr(0, text.find('\n'));
    if (line.size() > 200) line = line.substr(0, 200) + "...";
    return line;
}

}  // namespace bench
