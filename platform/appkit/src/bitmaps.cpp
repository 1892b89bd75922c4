// NSImageRep and NSBitmapImageRep: RGBA pixels kept premultiplied in a cairo surface, read and
// set one at a time, drawn with a source rectangle, an operation and a fraction, and read from
// and written as PNG.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace appkit {

// The rep owns one reference to its surface. The pointer may be null here, since initWithPlanes
// takes the surface out of its temporary rep, and cairo_surface_destroy ignores null.
BitmapRep::~BitmapRep()
{
    cairo_surface_destroy(surface);
}

// Takes over the caller's reference to s, which must be an image surface, and answers an owned
// rep. The size starts at one unit per pixel.
BitmapRep* newBitmapRep(cairo_surface_t* s, bool hasAlpha)
{
    auto* r = objc::create<BitmapRep>("NSBitmapImageRep"_cls);
    r->surface = s;
    r->hasAlpha = hasAlpha;
    r->size = NSSize{CGFloat(cairo_image_surface_get_width(s)),
                     CGFloat(cairo_image_surface_get_height(s))};
    return r;
}

// Answers null for a negative size or when cairo cannot make the surface, so callers must test the
// result.
BitmapRep* newBitmapRep(int width, int height, bool hasAlpha)
{
    if (width < 0 || height < 0) return nullptr;
    // The storage is ARGB32 whether or not the rep has alpha. A new image surface starts as all
    // zero, which is transparent.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (!hasAlpha) {  // no alpha: every pixel opaque, black to begin with
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        // Errors stick to a cairo context, so this one check covers the creation and both calls
        // above. The status has to be read before the context is destroyed.
        cairo_status_t st = cairo_status(cr);
        cairo_destroy(cr);
        if (st != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
    }
    return newBitmapRep(s, hasAlpha);
}

cairo_filter_t cairoFilter(NSImageInterpolation interpolation)
{
    switch (interpolation) {
        case NSImageInterpolationNone:
            return CAIRO_FILTER_NEAREST;
        case NSImageInterpolationLow:
            return CAIRO_FILTER_FAST;
        case NSImageInterpolationHigh:
            return CAIRO_FILTER_BEST;
        default:
            return CAIRO_FILTER_GOOD;  // Default, Medium, and values outside the five
    }
}

// Draws the part "from" of the rep into "to" in the current context. The rectangle "from" is
// measured in the units of isz, the size over which the rep's pixels are spread, so a pixel count
// that differs from isz only changes the scale.
void drawRep(BitmapRep* rep, NSSize isz, NSRect to, NSRect from, NSCompositingOperation op,
             CGFloat fraction, const char* call)
{
    cairoOperator(op, call);  // an unknown operation is an error even with nothing to draw
    Port* p = currentPort();
    if (!p || !rep) return;
    // Without a usable size from the caller, the rep's own size gives the units.
    if (isz.width <= 0 || isz.height <= 0) isz = rep->size;
    // An all-zero source rectangle stands for the whole image. An empty one with a non-zero origin
    // does not, and draws nothing below.
    if (NSEqualRects(from, NSZeroRect)) from = NSRect{{0, 0}, isz};
    if (from.size.width <= 0 || from.size.height <= 0 || to.size.width <= 0 ||
        to.size.height <= 0 || isz.width <= 0 || isz.height <= 0)
        return;
    double pw = cairo_image_surface_get_width(rep->surface),
           ph = cairo_image_surface_get_height(rep->surface);
    // User space to pixel space: x goes right in both, and y up, as the rows are kept bottom up.
    double kx = pw / isz.width * from.size.width / to.size.width;
    double ky = ph / isz.height * from.size.height / to.size.height;
    cairo_matrix_t m;
    // A pattern matrix maps the destination to the source, hence the direction. With 200 pixels
    // over 100 units, from x 10 width 50 and to x 30 width 25, kx is 2 * 50 / 25 = 4 and the
    // offset 20 - 120 = -100. User x 30 then reads pixel 4 * 30 - 100 = 20, which is unit 10.
    cairo_matrix_init(&m, kx, 0, 0, ky, from.origin.x * pw / isz.width - to.origin.x * kx,
                      from.origin.y * ph / isz.height - to.origin.y * ky);
    // Only the part of the source rectangle that lies on the image is drawn: the destination
    // shrinks with it, at the same scale.
    double sx0 = std::max<double>(from.origin.x, 0), sy0 = std::max<double>(from.origin.y, 0);
    double sx1 = std::min<double>(NSMaxX(from), isz.width);
    double sy1 = std::min<double>(NSMaxY(from), isz.height);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    // Destination units per source unit. For an image 100 wide, from x -10 width 50 and to x 0
    // width 100 give ux = 2. The source is cut to 0..40, so the area starts at 20 and is 80 wide.
    // The matrix needs no change, as it was built from the uncut rectangles.
    double ux = to.size.width / from.size.width, uy = to.size.height / from.size.height;
    NSRect area = NSMakeRect(CGFloat(to.origin.x + (sx0 - from.origin.x) * ux),
                             CGFloat(to.origin.y + (sy0 - from.origin.y) * uy),
                             CGFloat((sx1 - sx0) * ux), CGFloat((sy1 - sy0) * uy));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(rep->surface);
    cairo_pattern_set_matrix(pattern, &m);
    // The filter is read from the context's state at the time of drawing, so a later change of
    // interpolation does not touch what is already drawn.
    cairo_pattern_set_filter(pattern, cairoFilter(p->state.interpolation));
    // Edge pixels extend outwards, so that filtering does not fade the image's own edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    try {
        // composite passes exceptions on, and nothing else owns the pattern, so it is destroyed on
        // both ways out.
        composite(p, pattern, area, op, fraction, call);
    } catch (...) {
        cairo_pattern_destroy(pattern);
        throw;
    }
    cairo_pattern_destroy(pattern);
}

namespace {

using Cls = objc_class;

// Finds the stored pixel for a point counted from the top left, or null outside the image. In an
// image 10 rows high, y 0 is surface row 9 and y 9 is row 0. Whoever writes through the pointer
// must call cairo_surface_mark_dirty afterwards.
uint32_t* pixelAddress(BitmapRep* r, NSInteger x, NSInteger y)
{
    int w = cairo_image_surface_get_width(r->surface),
        h = cairo_image_surface_get_height(r->surface);
    if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
    // Drawing that cairo still holds back must reach the memory before it is read or changed
    // directly.
    cairo_surface_flush(r->surface);
    // y counts from the top row, which is kept last.
    unsigned char* row = cairo_image_surface_get_data(r->surface) +
                         (h - 1 - y) * cairo_image_surface_get_stride(r->surface);
    return reinterpret_cast<uint32_t*>(row) + x;
}

// Accepts only layouts that match the storage: 8-bit interleaved RGB or RGBA in memory the rep
// allocates itself, so caller-supplied planes are refused. Anything else answers nil.
id initWithPlanes(BitmapRep* self, SEL, unsigned char** planes, NSInteger wide, NSInteger high,
                  NSInteger bps, NSInteger spp, BOOL alpha, BOOL planar, NSString* space,
                  NSInteger bytesPerRow, NSInteger bitsPerPixel)
{
    std::string s = toStdString(space);
    // The sample count must agree with the alpha flag: 4 with alpha, 3 without. For bitsPerPixel,
    // 0 leaves the choice open, 32 is the stored form, and 24 passes only without alpha.
    bool ok = (!planes || !planes[0]) && bps == 8 && !planar && spp == (alpha ? 4 : 3) &&
              wide >= 0 && high >= 0 &&
              (s == "NSDeviceRGBColorSpace" || s == "NSCalibratedRGBColorSpace") &&
              (bitsPerPixel == 0 || bitsPerPixel == 32 || bitsPerPixel == 8 * spp);
    BitmapRep* made = ok ? newBitmapRep(wide, high, alpha != NO) : nullptr;
    if (!made) {
        // A failed init gives up the receiver that alloc made, so the caller has nothing to
        // release.
        objc_release(self);
        return nullptr;
    }
    self->surface = made->surface;
    // The surface moves to self without a new reference. If made kept the pointer, its destructor
    // would destroy the surface self now uses.
    made->surface = nullptr;
    objc_release(made);
    self->hasAlpha = alpha != NO;
    self->size = NSSize{CGFloat(wide), CGFloat(high)};
    return self;
}
// The rep is autoreleased and marked as having alpha, whatever the file held. An unreadable file
// answers nil.
NSBitmapImageRep* repWithContentsOfFile(Cls*, SEL, NSString* path)
{
    cairo_surface_t* s = readPNG(path, "+[NSBitmapImageRep imageRepWithContentsOfFile:]");
    return s ? static_cast<BitmapRep*>(objc_autorelease(newBitmapRep(s, true))) : nullptr;
}
NSSize repSize(BitmapRep* self, SEL)
{
    return self->size;
}
// Changes only the units the image is measured in; the pixels and their count stay. A rep 200
// pixels wide set to width 100 has two pixels to a unit.
void setRepSize(BitmapRep* self, SEL, NSSize s)
{
    self->size = s;
}
NSInteger pixelsWide(BitmapRep* self, SEL)
{
    return cairo_image_surface_get_width(self->surface);
}
NSInteger pixelsHigh(BitmapRep* self, SEL)
{
    return cairo_image_surface_get_height(self->surface);
}
BOOL hasAlpha(BitmapRep* self, SEL)
{
    return self->hasAlpha ? YES : NO;
}
// This is the count of meaningful samples, not of stored bytes: a pixel without alpha still takes
// 32 bits.
NSInteger samplesPerPixel(BitmapRep* self, SEL)
{
    return self->hasAlpha ? 4 : 3;
}
NSInteger bitsPerPixel(BitmapRep*, SEL)
{
    return 32;
}
NSInteger bytesPerRow(BitmapRep* self, SEL)
{
    return cairo_image_surface_get_width(self->surface) * 4;
}
// Hands out the stored samples, still premultiplied. The word is ARGB with alpha in the top byte,
// so 0x80400000 gives red 64, green 0, blue 0, alpha 128.
void getPixel(BitmapRep* self, SEL, NSUInteger* out, NSInteger x, NSInteger y)
{
    uint32_t* px = pixelAddress(self, x, y);
    if (!px || !out)
        raise(NSRangeException, "-[NSBitmapImageRep getPixel:atX:y:]: point outside the image");
    out[0] = (*px >> 16) & 0xff, out[1] = (*px >> 8) & 0xff, out[2] = *px & 0xff,
    out[3] = *px >> 24;
}
void setPixelM(BitmapRep* self, SEL, NSUInteger* in, NSInteger x, NSInteger y)
{
    uint32_t* px = pixelAddress(self, x, y);
    if (!px || !in)
        raise(NSRangeException, "-[NSBitmapImageRep setPixel:atX:y:]: point outside the image");
    // A premultiplied colour sample cannot exceed its alpha, so samples are limited to it: (200,
    // 10, 0, 128) is stored as (128, 10, 0, 128).
    NSUInteger a = std::min<NSUInteger>(in[3], 255);
    auto ch = [a](NSUInteger v) { return uint32_t(std::min(v, a)); };
    *px = uint32_t(a) << 24 | ch(in[0]) << 16 | ch(in[1]) << 8 | ch(in[2]);
    // Tells cairo that the pixels changed behind its back, so that it drops anything it has cached
    // from them.
    cairo_surface_mark_dirty(self->surface);
}
// Unlike getPixel, a point outside the image answers nil instead of raising.
NSColor* colorAt(BitmapRep* self, SEL, NSInteger x, NSInteger y)
{
    uint32_t* px = pixelAddress(self, x, y);
    if (!px) return nullptr;
    double a = (*px >> 24) / 255.0;
    // Undoes the premultiplication: a stored 64 under alpha 128 gives 0.5. A fully transparent
    // pixel has lost its colour and reads as black, which also avoids dividing by zero. The mask
    // drops the channels above the one shifted down.
    auto un = [a](uint32_t v) { return CGFloat(a > 0 ? (v & 0xff) / 255.0 / a : 0); };
    return objc::send<NSColor*>("NSColor"_cls, "colorWithDeviceRed:green:blue:alpha:"_sel,
                                un(*px >> 16), un(*px >> 8), un(*px), CGFloat(a));
}
// A point outside the image or a nil colour leaves the image as it is.
void setColorAt(BitmapRep* self, SEL, NSColor* color, NSInteger x, NSInteger y)
{
    uint32_t* px = pixelAddress(self, x, y);
    if (!px || !color) return;
    double c[4];
    static_cast<Color*>(color)->rgba(c);
    // rgba answers clamped, unpremultiplied components, so each product fits in 0..255 and stays
    // within alpha. Red at alpha 0.5 gives 127.5, rounded to 128 for both red and alpha.
    auto v = [&](int i) { return uint32_t(std::lround(c[i] * c[3] * 255)); };
    *px = uint32_t(std::lround(c[3] * 255)) << 24 | v(0) << 16 | v(1) << 8 | v(2);
    cairo_surface_mark_dirty(self->surface);
}
// nil when the PNG bytes cannot be made, memory for them included, as AppKit answers when it
// cannot make the representation.
NSData* representation(BitmapRep* self, SEL, NSBitmapImageFileType type, NSDictionary*)
{
    if (type != NSPNGFileType) return nullptr;
    try {
        std::string bytes;
        if (pngBytes(self->surface, bytes) != CAIRO_STATUS_SUCCESS) return nullptr;
        return objc::send<NSData*>("NSData"_cls, "dataWithBytes:length:"_sel,
                                   static_cast<const void*>(bytes.data()),
                                   NSUInteger(bytes.size()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
BOOL repDrawInRect(BitmapRep* self, SEL, NSRect rect)
{
    // The zero source rectangle selects the whole image, which is scaled to fill rect.
    drawRep(self, self->size, rect, NSZeroRect, NSCompositeSourceOver, 1,
            "-[NSImageRep drawInRect:]");
    return YES;
}

}  // namespace

void registerImageRepClasses()
{
    Class rep = objc::defineClass<NSImageRep>("NSImageRep", "NSObject"_cls);
    // NSImageRep has to exist first, as it is the superclass here. The methods below go on the
    // bitmap class alone, size and drawInRect: included.
    Class b = objc::defineClass<BitmapRep>("NSBitmapImageRep", rep);
    objc::addMethod<&initWithPlanes>(b,
                                     "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:"
                                     "samplesPerPixel:hasAlpha:isPlanar:colorSpaceName:bytesPerRow:"
                                     "bitsPerPixel:");
    objc::addClassMethod<&repWithContentsOfFile>(b, "imageRepWithContentsOfFile:");
    objc::addMethod<&repSize>(b, "size");
    objc::addMethod<&setRepSize>(b, "setSize:");
    objc::addMethod<&pixelsWide>(b, "pixelsWide");
    objc::addMethod<&pixelsHigh>(b, "pixelsHigh");
    objc::addMethod<&hasAlpha>(b, "hasAlpha");
    objc::addMethod<&samplesPerPixel>(b, "samplesPerPixel");
    objc::addMethod<&bitsPerPixel>(b, "bitsPerPixel");
    objc::addMethod<&bytesPerRow>(b, "bytesPerRow");
    objc::addMethod<&getPixel>(b, "getPixel:atX:y:");
    objc::addMethod<&setPixelM>(b, "setPixel:atX:y:");
    objc::addMethod<&colorAt>(b, "colorAtX:y:");
    objc::addMethod<&setColorAt>(b, "setColor:atX:y:");
    objc::addMethod<&representation>(b, "representationUsingType:properties:");
    objc::addMethod<&repDrawInRect>(b, "drawInRect:");
}

}  // namespace appkit
