// The testing API of <AppKit/AppKitTesting.h>: off-screen targets, pixel probes in AppKit
// coordinates, PNG files and comparison.
#include <AppKit/AppKitTesting.h>

#include <cstdio>

#include "internal.h"

namespace appkit_testing {

using namespace appkit;

namespace {

// The surface behind a target, or null for something that has none.
cairo_surface_t* surfaceOf(id target)
{
    // The surface is borrowed: no reference is added, so it must not be destroyed by the caller
    // nor used after its target is gone.
    if (!target) return nullptr;
    auto isA = [&](Class c) { return objc::send<BOOL>(target, "isKindOfClass:"_sel, c) != NO; };
    if (isA("NSWindow"_cls)) return static_cast<Window*>(target)->port->surface;
    if (isA("NSBitmapImageRep"_cls)) return static_cast<BitmapRep*>(target)->surface;
    if (isA("NSImage"_cls)) {
        // An image answers with its first representation only; one without any counts as having no
        // surface.
        auto* i = static_cast<Image*>(target);
        return i->reps.empty() ? nullptr : i->reps.front()->surface;
    }
    if (isA("NSGraphicsContext"_cls)) return static_cast<GraphicsContext*>(target)->port->surface;
    if (isA("CGContext"_cls)) return static_cast<Port*>(target)->surface;
    return nullptr;
}

// The pixel's place in memory, or null outside the surface. With rows kept bottom up, y needs no
// turning: on a stride of 40 bytes, (3, 2) lies at 2 * 40 + 3 * 4 = byte 92. Pixels must be 32
// bits wide.
uint32_t* address(cairo_surface_t* s, int x, int y)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
    unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);  // rows bottom up
    return reinterpret_cast<uint32_t*>(row) + x;
}

// Splits a pixel word with alpha in the top byte: 0x80402010 gives a 0x80, r 0x40, g 0x20, b 0x10.
// The colours stay multiplied by alpha, as cairo's ARGB32 holds them.
Pixel unpack(uint32_t v)
{
    return Pixel{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    // The casts make the stream print numbers; a uint8_t would come out as a character.
    return os << "rgba(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a)
              << ")";
}

NSWindow* makeWindow(int width, int height)
{
    id w = objc::send<id>("NSWindow"_cls, "alloc"_sel);
    return objc::send<NSWindow*>(w, "initWithContentRect:styleMask:backing:defer:"_sel,
                                 NSMakeRect(0, 0, CGFloat(width), CGFloat(height)),
                                 NSUInteger(NSBorderlessWindowMask),
                                 NSBackingStoreType(NSBackingStoreBuffered), BOOL(NO));
}

NSBitmapImageRep* makeBitmap(int width, int height)
{
    // The null planes and the two zeros at the end leave the storage and the row length to the
    // representation.
    id r = objc::send<id>("NSBitmapImageRep"_cls, "alloc"_sel);
    return objc::send<NSBitmapImageRep*>(
        r,
        "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:hasAlpha:"
        "isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:"_sel,
        static_cast<unsigned char**>(nullptr), NSInteger(width), NSInteger(height), NSInteger(8),
        NSInteger(4), BOOL(YES), BOOL(NO), NSDeviceRGBColorSpace, NSInteger(0), NSInteger(0));
}

CGContextRef makeCGContext(int width, int height)
{
    // The size in points equals the size in pixels, so one unit of the context is one pixel.
    return newPort(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                   NSSize{CGFloat(width), CGFloat(height)}, "makeCGContext");
}

namespace {
BOOL answerYes(objc_object*, SEL)
{
    return YES;
}
}  // namespace

Class flippedViewClass()
{
    // A class name can be registered only once, so the static keeps the first call's class for all
    // later ones.
    static Class c = [] {
        Class cls = objc_allocateClassPair("NSView"_cls, "AKFlippedView", 0);
        objc::addMethod<&answerYes>(cls, "isFlipped");
        objc_registerClassPair(cls);
        return cls;
    }();
    return c;
}

int pixelsWide(id target)
{
    cairo_surface_t* s = surfaceOf(target);
    // Answering 0 makes the loops over a target without a surface run no times.
    return s ? cairo_image_surface_get_width(s) : 0;
}

int pixelsHigh(id target)
{
    cairo_surface_t* s = surfaceOf(target);
    return s ? cairo_image_surface_get_height(s) : 0;
}

Pixel pixelAt(id target, int x, int y)
{
    cairo_surface_t* s = surfaceOf(target);
    // A default Pixel also stands for a point outside the surface, so a probe there cannot be told
    // from a real pixel of that value.
    if (!s) return Pixel{};
    // Finishes cairo's pending drawing, so that the memory read next is up to date.
    cairo_surface_flush(s);
    uint32_t* p = address(s, x, y);
    return p ? unpack(*p) : Pixel{};
}

// Stores the components as given, without multiplying by alpha, so a half-transparent white is
// passed as 128, 128, 128, 128. Points outside the surface are ignored.
void setPixel(id target, int x, int y, Pixel p)
{
    cairo_surface_t* s = surfaceOf(target);
    if (!s) return;
    cairo_surface_flush(s);
    if (uint32_t* a = address(s, x, y)) {
        *a = uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        // Tells cairo that the memory was changed behind its back, so it does not go on using
        // anything it cached of the old pixels.
        cairo_surface_mark_dirty(s);
    }
}

void fillPixels(id target, Pixel p)
{
    for (int y = 0; y < pixelsHigh(target); ++y)
        for (int x = 0; x < pixelsWide(target); ++x)
            setPixel(target, x, y, p);
}

NSRect inkBounds(id target, Pixel background)
{
    int w = pixelsWide(target), h = pixelsHigh(target);
    // The bounds start inside out, so the first differing pixel sets all four; x1 still at -1
    // after the scan means none was found.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!(pixelAt(target, x, y) == background)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return NSZeroRect;
    // The far edges are inclusive, hence the 1: ink in columns 2 to 5 is 5 - 2 + 1 = 4 wide.
    return NSMakeRect(CGFloat(x0), CGFloat(y0), CGFloat(x1 - x0 + 1), CGFloat(y1 - y0 + 1));
}

long differingPixels(id a, id b)
{
    int w = pixelsWide(a), h = pixelsHigh(a);
    // -1 marks different sizes, apart from 0 for equal pixels. Two targets without surfaces are
    // both 0 by 0 and so compare as equal.
    if (w != pixelsWide(b) || h != pixelsHigh(b)) return -1;
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += !(pixelAt(a, x, y) == pixelAt(b, x, y));
    return n;
}

cairo_surface_t* cairoSurface(id target)
{
    return surfaceOf(target);
}

namespace {
// Unlike surfaceOf, this accepts only the two kinds of context; a window, bitmap or image gives
// null.
Port* portOf(id target)
{
    if (!target) return nullptr;
    if (objc::send<BOOL>(target, "isKindOfClass:"_sel, "NSGraphicsContext"_cls))
        return static_cast<GraphicsContext*>(target)->port;
    if (objc::send<BOOL>(target, "isKindOfClass:"_sel, "CGContext"_cls))
        return static_cast<Port*>(target);
    return nullptr;
}
}  // namespace

cairo_t* cairoContext(id target)
{
    Port* p = portOf(target);
    return p ? p->cr : nullptr;
}

// To be called after changing the cairo_t from cairoContext directly, since the port's own record
// of its settings does not see such changes.
void forgetCairoState(id target)
{
    if (Port* p = portOf(target)) p->forget();
}

PangoFontMap* pangoFontMap()
{
    // The map belongs to the calling thread and is released when that thread ends, so the pointer
    // is not to be kept beyond it or unreferenced.
    return appkit::fontMap();
}

bool writePNG(id target, const std::string& path, std::string* error)
{
    cairo_surface_t* s = surfaceOf(target);
    if (!s) {
        if (error) *error = "not a drawing target";
        return false;
    }
    // Opened only once the target is known to have a surface, because "wb" empties an existing
    // file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "the file cannot be opened";
        return false;
    }
    cairo_status_t st = appkit::writePNG(
        s,
        [](void* file, const unsigned char* data, unsigned int length) {
            // A short write turns into an error status, which stops cairo's encoding and comes
            // back in st.
            return std::fwrite(data, 1, length, static_cast<std::FILE*>(file)) == length
                       ? CAIRO_STATUS_SUCCESS
                       : CAIRO_STATUS_WRITE_ERROR;
        },
        f);
    // Buffered bytes may reach the disk only at the close, so its failure counts as a write error,
    // unless an earlier error is already there to report.
    if (std::fclose(f) != 0 && st == CAIRO_STATUS_SUCCESS) st = CAIRO_STATUS_WRITE_ERROR;
    if (st != CAIRO_STATUS_SUCCESS && error) *error = cairo_status_to_string(st);
    return st == CAIRO_STATUS_SUCCESS;
}

NSImage* loadPNG(const std::string& path)
{
    id i = objc::send<id>("NSImage"_cls, "alloc"_sel);
    return objc::send<NSImage*>(i, "initWithContentsOfFile:"_sel, NSStr(path));
}

void resetThreadState()
{
    // The qualifier is needed: without it the name would find this very function, which would call
    // itself without end.
    appkit::resetThreadState();
}

int focusLocksHeld()
{
    return static_cast<int>(appkit::focusLocks());
}

}  // namespace appkit_testing
