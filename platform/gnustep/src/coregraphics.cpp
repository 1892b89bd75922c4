// The least Core Graphics the plugin needs. GNUstep has no Core Graphics (no Opal on Debian):
// its -graphicsPort answers NULL, so no CGContext object ever exists here; the type and its
// retain and release are this layer's own, over a class of that name, as Core Foundation
// types are.
#include <CoreGraphics/CoreGraphics.h>

extern "C" {

CFTypeID CGContextGetTypeID(void)
{
    static const CFTypeID type = _CFRuntimeRegisterClassName("CGContext");
    return type;
}

CGContextRef CGContextRetain(CGContextRef c)
{
    if (c) CFRetain(c);
    return c;
}

void CGContextRelease(CGContextRef c)
{
    if (c) CFRelease(c);
}

}  // extern "C"
