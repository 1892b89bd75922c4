// The part of <AppKit/AppKitTesting.h> the runner and the GNUstep tests use, over GNUstep:
// off-screen bitmaps, and PNG files written through cairo from a bitmap's pixels, as the
// stand-in writes them, so pictures of both platforms compare sample for sample.
#include <AppKit/AppKitTesting.h>
#include <cairo.h>

#include <cstring>

#include "bitmap_context.h"

using namespace objc::literals;
using objc::send;

namespace appkit_testing {

// Null planes make the bitmap allocate its own pixels, and a bytesPerRow of 0 lets it choose the
// row length. The result starts fully transparent, and the caller owns it, as it comes from alloc
// and init.
NSBitmapImageRep* makeBitmap(int width, int height)
{
    id rep = send<id>("NSBitmapImageRep"_cls, "alloc"_sel);
    rep = send<id>(rep,
                   "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
                   "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:"_sel,
                   static_cast<unsigned char**>(nullptr), NSInteger(width), NSInteger(height),
                   NSInteger(8), NSInteger(4), BOOL(YES), BOOL(NO), NSDeviceRGBColorSpace,
                   NSInteger(0), NSInteger(0));
    if (rep) {
        auto* data = send<unsigned char*>(rep, "bitmapData"_sel);
        // The row length is asked back from the bitmap because rows may be padded beyond width * 4
        // bytes; clearing by width alone could leave the end of the buffer unset.
        std::memset(data, 0, size_t(send<NSInteger>(rep, "bytesPerRow"_sel)) * size_t(height));
    }
    return static_cast<NSBitmapImageRep*>(rep);
}

// A bitmap of 8-bit RGBA or RGB samples, written as cairo's premultiplied ARGB.
bool writePNG(id target, const std::string& path, std::string* error)
{
    Class bitmapClass = "NSBitmapImageRep"_cls;
    if (!target || !send<BOOL>(target, "isKindOfClass:"_sel, bitmapClass)) {
        if (error) *error = "only an NSBitmapImageRep can be written on GNUstep";
        return false;
    }
    auto* rep = static_cast<NSBitmapImageRep*>(target);
    gnustep::writeBackBitmap(rep);
    int width = int(send<NSInteger>(rep, "pixelsWide"_sel));
    int height = int(send<NSInteger>(rep, "pixelsHigh"_sel));
    int samples = int(send<NSInteger>(rep, "samplesPerPixel"_sel));
    // The loop below reads one byte per sample with a pixel's samples side by side, so other
    // depths, sample counts and planar layouts are refused before any pixel is touched.
    if (send<NSInteger>(rep, "bitsPerSample"_sel) != 8 || (samples != 3 && samples != 4) ||
        send<BOOL>(rep, "isPlanar"_sel)) {
        if (error) *error = "only bitmaps of 8-bit RGB or RGBA samples can be written";
        return false;
    }
    // The flag with value 2 in bitmapFormat marks colours not yet multiplied by alpha, and the
    // flag with value 1 puts alpha before the colours.
    bool premultiplied = (send<NSUInteger>(rep, "bitmapFormat"_sel) & 2) == 0;
    bool alphaFirst = (send<NSUInteger>(rep, "bitmapFormat"_sel) & 1) != 0;
    NSInteger bytesPerRow = send<NSInteger>(rep, "bytesPerRow"_sel);
    const auto* data = send<const unsigned char*>(rep, "bitmapData"_sel);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* out = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // cairo requires a flush before its pixels are changed directly, and cairo_surface_mark_dirty
    // afterwards so that it takes notice of them.
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y) {
        const unsigned char* s = data + y * bytesPerRow;
        // stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
        auto* d = reinterpret_cast<uint32_t*>(out + y * stride);
        for (int x = 0; x < width; ++x, s += samples) {
            // With alpha first the bytes are A, R, G, B and the colours start at 1; otherwise they
            // start at 0 and alpha, if there is one, is at 3. RGB pixels count as opaque, with
            // alpha 255.
            const unsigned char* rgb = s + (samples == 4 && alphaFirst ? 1 : 0);
            uint32_t a = samples == 4 ? s[alphaFirst ? 0 : 3] : 255;
            uint32_t c[3] = {rgb[0], rgb[1], rgb[2]};
            // Adding 127 rounds the division to the nearest value: 200 at alpha 128 gives (25600 +
            // 127) / 255 = 100. At alpha 255 a colour is unchanged.
            if (!premultiplied)
                for (uint32_t& v : c)
                    v = (v * a + 127) / 255;
            // A cairo ARGB32 pixel is one 32-bit word in the machine's byte order, so it is built
            // by shifts and not byte by byte. Alpha 128 with red 100 gives 0x80640000.
            d[x] = a << 24 | c[0] << 16 | c[1] << 8 | c[2];
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    // The write's status is already held by value, so the surface can be freed here for both
    // outcomes.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

void resetThreadState()
{
    // Leaves no current graphics context, so drawing that follows cannot land in one set earlier.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, nil);
}

}  // namespace appkit_testing
