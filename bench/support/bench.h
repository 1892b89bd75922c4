// What every benchmark program shares: the main (support/main.cpp), which also writes the
// figures file the goal table is built from, and footprint cases, which measure the memory a
// piece of work takes in a fresh child process of the program.
//
// A footprint case is a function taking a Meter: it prepares its inputs, calls start(), does the
// work, keeps the results alive and calls stop(). BENCH_FOOTPRINT registers it as the benchmark
// "Footprint/<name>", whose counters are the case's figures:
//   peak_bytes    growth of the resident set's high-water mark from start() to stop()
//   object_bytes  heap bytes handed out and not given back from start() to stop()
//   objects       Cocoa objects made and still alive at stop()
#pragma once

namespace bench {

class Meter
{
  public:
    void start();
    void stop();

    double peakBytes = 0, objectBytes = 0, objects = 0;

  private:
    bool cleared_ = false;  // the high-water mark was cleared at start
    double startRss_ = 0, startHeap_ = 0;
    long startObjects_ = 0;
};

using FootprintCase = void (*)(Meter&);

// Registers the benchmark "Footprint/<name>" that runs the case in a child process.
int registerFootprint(const char* name, FootprintCase run);

// The child's side: runs the case named by a "--footprint=<name>" argument and prints its
// figures. Answers -1 when no such argument was given, else the child's exit status.
int runFootprintChild(int argc, char** argv);

}  // namespace bench

#define BENCH_FOOTPRINT(name, run) \
    [[maybe_unused]] static const int footprint_##name = bench::registerFootprint(#name, run)
