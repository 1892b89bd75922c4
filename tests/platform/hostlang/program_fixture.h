// The fixture of the host-language tests: runs a program in-process against the plugins and
// keeps what it printed, what it reported and its exit status; the balance is checked when the
// test ends.
#pragma once

#include <hostlang/hostlang.h>
#include <objc/runtime.h>

#include <string>
#include <vector>

#include "balance.h"

namespace hostlang_test {

struct Outcome
{
    int status = -1;
    std::string out;  // Print
    std::string err;  // messages and the trace
};

class ProgramTest : public BalanceTest
{
  protected:
    // Runs the source as "test.rbs".
    static Outcome run(const std::string& source, hostlang::Options options = {});
    // Runs the runner's command line (the arguments after the program's name) in the folder,
    // keeping what it wrote to standard output and standard error.
    static Outcome runCommandLineIn(const std::string& folder, std::vector<std::string> args);
};

}  // namespace hostlang_test
