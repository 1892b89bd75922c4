// The check that the sides of a program against Gambas printed the same text.
#include <gtest/gtest.h>

#include "compare.h"

namespace {

using bench::Side;

TEST(CompareOutputs, SidesThatPrintedTheSameTextPass)
{
    EXPECT_EQ(bench::compareOutputs({{"the runner", "1 2\n"}, {"Gambas", "1 2\n"}}), "");
    // A side stopped at the time bound printed part of its text: it is left out.
    EXPECT_EQ(
        bench::compareOutputs({{"the runner", "1", true}, {"Gambas", "1 2\n"}, {"raw", "1 2\n"}}),
        "");
}

TEST(CompareOutputs, ADifferenceFailsLoudlyShowingBothTexts)
{
    // A tab where the other side has a space, and an end of line missing, are differences.
    EXPECT_EQ(
        bench::compareOutputs({{"the runner", "100000 3846\n"}, {"Gambas", "100000\t3846\n"}}),
        "FAILED, the outputs differ: the runner printed \"100000 3846\\n\", Gambas "
        "\"100000\\t3846\\n\"");
    EXPECT_EQ(bench::compareOutputs({{"a", "0\n"}, {"b", "0\n"}, {"c", "0"}}),
              "FAILED, the outputs differ: a printed \"0\\n\", c \"0\"");
    const std::string longText(300, 'x');
    const std::string shown = bench::compareOutputs({{"a", longText}, {"b", ""}});
    EXPECT_NE(shown.find("\"" + std::string(120, 'x') + "\"..., b \"\""), std::string::npos)
        << shown;
}

TEST(FirstLine, TakesTheTextUpToItsFirstEndOfLine)
{
    EXPECT_EQ(bench::firstLine("loop.rbs:3:1: error\nmore\n"), "loop.rbs:3:1: error");
    EXPECT_EQ(bench::firstLine(""), "");
    EXPECT_EQ(bench::firstLine(std::string(250, 'y')), std::string(200, 'y') + "...");
}

}  // namespace
