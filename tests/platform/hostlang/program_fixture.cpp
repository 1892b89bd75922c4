// The host-language test fixture.
#include "program_fixture.h"

#include <filesystem>
#include <iostream>
#include <sstream>

namespace hostlang_test {

// Runs a program by one of two routes and gathers its status and both output texts into an
// Outcome: run hands string streams to the library, while runCommandLineIn calls the real entry
// point and captures the process's standard streams.
Outcome ProgramTest::run(const std::string& source, hostlang::Options options)
{
    std::ostringstream out, err;
    options.out = &out;
    options.err = &err;
    Outcome o;
    o.status = hostlang::runSource(source, "test.rbs", options);
    o.out = out.str();
    o.err = err.str();
    return o;
}

Outcome ProgramTest::runCommandLineIn(const std::string& folder, std::vector<std::string> args)
{
    // Must precede the loop below, since inserting moves the strings that argv points into.
    args.insert(args.begin(), "hostlang");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The working folder belongs to the whole process, so it is put back for later tests.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Outcome o;
    o.status = hostlang::main(static_cast<int>(argv.size()), argv.data());
    std::cout.flush();
    std::cerr.flush();
    o.out = ::testing::internal::GetCapturedStdout();
    o.err = ::testing::internal::GetCapturedStderr();
    std::filesystem::current_path(before);
    return o;
}

}  // namespace hostlang_test
