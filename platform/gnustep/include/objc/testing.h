// The runtime's instruments for tests on GNUstep: the message trace and the count of live objects
// (answering 0: GNUstep keeps none). There is no fault injection on this platform; the tests that
// inject faults run on the stand-in runtime. Tests and the stand-ins include this header; plugin
// code never does.
#pragma once

#include <objc/runtime.h>

#include <string>
#include <vector>

namespace objc {

// GNUstep keeps no count of live objects that a balance could read: this answers 0, and the
// balance checks that read it belong to the stand-in runtime.
OBJC_EXPORT long liveObjectCount();

// ---------------------------------------------------------------------------------------------
// The message trace (no fault injection on this platform).

struct TraceRecord
{
    id receiver;
    std::string receiverClass;
    bool classSide;
    std::string selector;
    std::vector<std::string> args;
};

namespace trace {
OBJC_EXPORT void start();
OBJC_EXPORT void stop();
OBJC_EXPORT const std::vector<TraceRecord>& records();
OBJC_EXPORT std::vector<TraceRecord> of(const char* selector);
}  // namespace trace

}  // namespace objc
