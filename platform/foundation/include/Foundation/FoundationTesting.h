// Test access to Foundation's stand-in state: the messages NSLog wrote.
//
// Not in the real Foundation. NSLog still writes each line to standard error; it also keeps
// the message (as formatted, without the line feed NSLog ends the line with) until cleared.
#pragma once

#include <objc/objc.h>

#include <string>
#include <vector>

// The messages logged since the process started or since the last NSLogClear, oldest first.
OBJC_EXPORT std::vector<std::string> NSLogLines();
OBJC_EXPORT void NSLogClear();
// Whether NSLog also writes to standard error (on by default).
OBJC_EXPORT void NSLogSetEcho(bool on);
