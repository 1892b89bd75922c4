// The runtime's instruments for tests: the message trace, fault injection and the count of live
// objects. Tests and the stand-ins include this header; plugin code never does.
#pragma once

#include <objc/runtime.h>

#include <string>
#include <vector>

namespace objc {

// Objects made and not yet deallocated, classes and immortal objects excluded.
OBJC_EXPORT long liveObjectCount();

// Lets a framework give its objects a richer trace text (a string's characters, say). The
// describer must not send messages; an empty answer falls back on the default text.
using ObjectDescriber = std::string (*)(id obj);
OBJC_EXPORT void setObjectDescriber(ObjectDescriber describer);

// ---------------------------------------------------------------------------------------------
// The message trace: every send while it runs, nil receivers included.

struct TraceRecord
{
    id receiver;                // as sent; nil for a message to nil
    std::string receiverClass;  // class name, "nil" for a nil receiver
    bool classSide;             // true when the receiver is a class
    std::string selector;
    // Each argument as Encoding<T>::describe gives it: characters (C strings, and NSStrings
    // through Foundation's describer) as objc::quoted writes them, so none breaks a line.
    std::vector<std::string> args;
};

namespace trace {
OBJC_EXPORT void start();  // clears the record and starts recording
OBJC_EXPORT void stop();
OBJC_EXPORT const std::vector<TraceRecord>& records();
// The records whose selector is `selector`, in order.
OBJC_EXPORT std::vector<TraceRecord> of(const char* selector);
}  // namespace trace

// ---------------------------------------------------------------------------------------------
// Fault injection.

namespace faults {
// The next `count` sends of `selector` (to instances of `onlyClass` or its subclasses, or to that
// class itself, when given) raise `exception` instead of running. The exception is retained.
OBJC_EXPORT void inject(const char* selector, id exception, int count = 1,
                        Class onlyClass = nullptr);
OBJC_EXPORT void clear();
}  // namespace faults

}  // namespace objc
