// The host-language runner, the host language's stand-in (lexer, parser, binder, interpreter and
// host calls; see the folder's README): reads a program in the host's typed BASIC dialect, loads
// the plugin's bundle and the sibling plugin into the host stand-in, and runs the program against
// them. Used by the command-line program `hostlang`, the program tests and the benchmarks.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostlang {

// Exit statuses of a run.
enum Status : int
{
    kOk = 0,
    kUncaught = 1,       // an exception the program did not catch
    kSyntaxError = 2,    // the program was not run
    kCocoaEscape = 3,    // a Cocoa exception left a plugin call
    kImbalance = 4,      // the program ended but left locks or Cocoa objects behind
    kSetupError = 5,     // the plugins or the canvas could not be prepared, or the file not read
    kInterrupted = 130,  // stopped by SIGINT or SIGTERM, or when the time limit ran out
};

struct Options
{
    bool trace = false;       // every host call: line, receiver, method, arguments, result
    bool traceCocoa = false;  // and the Cocoa messages each call sent
    double hostVersion = 0;   // 0: the stand-in's default
    std::vector<std::string> withoutEntries;  // host entries removed before the plugins start
    bool siblings = true;                     // load the sibling plugin
    int canvasWidth = 0;                      // a bitmap context made current before the run
    int canvasHeight = 0;
    std::string canvasOut;          // where the canvas is written as PNG when the run ends
    std::optional<uint32_t> seed;   // the seed of Rnd; from the clock when not given
    double timeLimit = 0;           // seconds the program may run; 0: no limit
    std::vector<std::string> args;  // the program's arguments (Args)
    std::ostream* out = nullptr;    // Print; standard output when null
    std::ostream* err = nullptr;    // diagnostics and the trace; standard error when null
};

// Loads the sibling plugin (unless options say not to) and the plugin, once per process, after
// applying the host version and the removed entries. False with a message on `err` on failure.
bool startHost(const Options& options);

// Runs the program text; fileName is used in messages. Answers an exit status.
int runSource(std::string_view source, const std::string& fileName, const Options& options);
// Reads and runs the file.
int runFile(const std::string& path, const Options& options);

// The command line: hostlang [options] FILE [ARGS]. Answers the exit status. SIGINT and SIGTERM
// stop the program at its next statement (a second one ends the process at once).
int main(int argc, char** argv);

}  // namespace hostlang
