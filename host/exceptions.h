// Host exceptions and the guarded call. RaiseException reports the plugin's own checks;
// guarded() runs Cocoa messages and translates an NSException they raise through
// RaiseNSExceptionQOB. CocoaInit lets the sibling support prepare itself first.
#pragma once

#include <objc/runtime.h>

// Raises a host exception of the named class (a "RuntimeException" when that class cannot be
// made) with the message, UTF-8 text marked ASCII when it is 7-bit, and the error number.
// Returns; the host raises it when the call returns.
void RaiseException(const char* className, const char* message, unsigned long errorNumber = 0);

// Logs a caught NSException and raises the host exception that the sibling support makes of it.
void RaiseNSExceptionQOB(id exception);

// Lets the sibling support prepare itself before guarded calls.
void CocoaInit();

extern id instances;                // the NSException class's instances dictionary, unretained
extern bool ExceptionsInitialized;  // PrepareNSExceptionQOB has been sent

// The guarded call: runs the Cocoa messages; an NSException they raise is translated into a host
// exception and the default result is returned. Other Cocoa exception objects are raised again
// unchanged, and C++ exceptions pass through.
// Inline, so a guarded handler adds no call level between the host and the platform call.
template <class R, class F>
[[gnu::always_inline]] inline R guarded(R defaultResult, F&& messages)
{
    // The result is stored only once the messages have returned: a structure result may be
    // written in place while its message runs, so a raise would leave it half written.
    try {
        return messages();
    } catch (const objc::Exception& e) {
        if (!e.isNSException()) throw;
        RaiseNSExceptionQOB(e.object());
    }
    return defaultResult;
}

template <class F>
[[gnu::always_inline]] inline void guarded(F&& messages)
{
    try {
        messages();
    } catch (const objc::Exception& e) {
        if (!e.isNSException()) throw;
        RaiseNSExceptionQOB(e.object());
    }
}
