// Errors: every failure the stand-in reports is an NSException whose reason names the call, and
// a cairo error becomes one too, after which the port is made usable again, its graphics state
// kept.
#include "internal.h"

namespace appkit {

void raise(NSString* name, const std::string& reason)
{
    NSRaise(name, reason);
}

void raiseCairoError(const char* call, cairo_status_t status)
{
    raise(NSGenericException,
          std::string(call) + ": cairo error: " + cairo_status_to_string(status));
}

void Port::fail(const char* call)
{
    cairo_status_t status = cairo_status(cr);
    // The cairo context is unusable once in error; start a fresh one on the same pixels, with
    // the state the old one had.
    rebuild();
    raiseCairoError(call, status);
}

}  // namespace appkit
