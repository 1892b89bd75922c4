// Core Graphics: the drawing context that sits under every AppKit graphics context.
//
// A CGContextRef is a Core Foundation object (CFGetTypeID answers CGContextGetTypeID(), CFRetain
// and CFRelease work on it) and, like every Core Foundation object here, an object of the object
// runtime. `[NSGraphicsContext graphicsPort]` answers one;
// `graphicsContextWithGraphicsPort:flipped:` wraps one. Its coordinates are Quartz's: origin at the
// bottom left, y upwards.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

typedef float CGFloat;

struct CGContext : NSObject
{
};
typedef CGContext* CGContextRef;

extern "C" {

OBJC_EXPORT CFTypeID CGContextGetTypeID(void);
// Both accept NULL (and then do nothing); CGContextRetain answers its argument.
OBJC_EXPORT CGContextRef CGContextRetain(CGContextRef c);
OBJC_EXPORT void CGContextRelease(CGContextRef c);

OBJC_EXPORT void CGContextSaveGState(CGContextRef c);
OBJC_EXPORT void CGContextRestoreGState(CGContextRef c);  // raises NSException when unbalanced
OBJC_EXPORT void CGContextFlush(CGContextRef c);

}  // extern "C"
