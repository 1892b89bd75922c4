// The check that the two sides of a program against Gambas printed the same text: each side's
// output with its label, compared byte for byte. A side stopped at the time bound printed only
// part of its text and is left out of the comparison.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Side
{
    std::string label;  // "the runner", "Gambas", ...
    std::string out;    // what it printed
    bool stopped = false;
};

// "" when every side that ran to its end printed the same text as the first of them; otherwise
// a message that starts with "FAILED" and shows the first two texts that differ.
std::string compareOutputs(const std::vector<Side>& sides);

// The first line of the text without its end of line, shortened to at most 200 bytes.
std::string firstLine(const std::string& text);

}  // namespace bench
