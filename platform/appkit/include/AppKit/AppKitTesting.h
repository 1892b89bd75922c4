// Test access to the AppKit stand-in: off-screen targets, pixel probes, PNG files, comparison.
//
// Not part of the real AppKit. Pixels are read in AppKit coordinates: (0, 0) is the bottom-left
// pixel of the target, y grows upwards. A Pixel holds the stored 8-bit samples, premultiplied
// by alpha as cairo keeps them (an opaque pixel holds its colour unchanged).
#pragma once

#include <AppKit/AppKit.h>

#include <cstdint>
#include <ostream>
#include <string>

typedef struct _cairo_surface cairo_surface_t;  // as <cairo.h> declares them
typedef struct _cairo cairo_t;
typedef struct _PangoFontMap PangoFontMap;  // as <pango/pango.h> declares it

namespace appkit_testing {

struct Pixel
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};
OBJC_EXPORT std::ostream& operator<<(std::ostream& os, const Pixel& p);  // "rgba(1, 2, 3, 255)"

// An off-screen window of the given content size: [[NSWindow alloc] initWithContentRect:
// styleMask:NSBorderlessWindowMask backing:NSBackingStoreBuffered defer:NO]. Owned: release it.
OBJC_EXPORT NSWindow* makeWindow(int width, int height);
// A transparent RGBA bitmap rep of the given size in pixels. Owned: release it.
OBJC_EXPORT NSBitmapImageRep* makeBitmap(int width, int height);
// A transparent bitmap Core Graphics context. Owned: CGContextRelease it.
OBJC_EXPORT CGContextRef makeCGContext(int width, int height);
// A subclass of NSView ("AKFlippedView") whose isFlipped answers YES.
OBJC_EXPORT Class flippedViewClass();

// Targets are an NSWindow, NSBitmapImageRep, NSImage (its first bitmap representation),
// NSGraphicsContext or CGContextRef. A point outside the target reads as a zero Pixel.
OBJC_EXPORT int pixelsWide(id target);
OBJC_EXPORT int pixelsHigh(id target);
OBJC_EXPORT Pixel pixelAt(id target, int x, int y);
OBJC_EXPORT void setPixel(id target, int x, int y, Pixel p);
// Every pixel of the target set to p.
OBJC_EXPORT void fillPixels(id target, Pixel p);
// The smallest rectangle (in pixels, AppKit coordinates) holding every pixel that differs from
// background; NSZeroRect when there is none.
OBJC_EXPORT NSRect inkBounds(id target, Pixel background);
// The number of pixels that differ between two targets of the same size (-1 if sizes differ).
OBJC_EXPORT long differingPixels(id a, id b);

// The cairo image surface the target draws into (not retained), or null; for benchmarks that
// compare with cairo on the same pixels.
OBJC_EXPORT cairo_surface_t* cairoSurface(id target);
// The cairo context an NSGraphicsContext or CGContextRef draws with (not retained), or null.
// Whoever draws on it directly leaves the context's idea of cairo's source and operator stale:
// call forgetCairoState afterwards.
OBJC_EXPORT cairo_t* cairoContext(id target);
OBJC_EXPORT void forgetCairoState(id target);

// The pango font map the calling thread's text is laid out with (not retained): the stand-in's
// own font set, for tests that draw the same text through pango itself.
OBJC_EXPORT PangoFontMap* pangoFontMap();

// Writes the target as a PNG file; false (with cairo's reason in *error) on failure.
OBJC_EXPORT bool writePNG(id target, const std::string& path, std::string* error = nullptr);
// [[NSImage alloc] initWithContentsOfFile:path]: nil when the file is not a readable PNG. Owned.
OBJC_EXPORT NSImage* loadPNG(const std::string& path);

// Forgets the calling thread's current context and its focus stack (releasing what they held).
OBJC_EXPORT void resetThreadState();
// The focus locks of views and images on the calling thread not yet given back by unlockFocus.
OBJC_EXPORT int focusLocksHeld();

}  // namespace appkit_testing
