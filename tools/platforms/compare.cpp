// Pixel comparison of two PNG files and the side-by-side picture of a comparison.
#include "compare.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platforms {

namespace {

// Owns one cairo surface and destroys it exactly once. Copying is deleted because two owners would
// both release the same pointer. It may hold null or a surface in an error state, so call ok()
// before the size or pixel methods.
struct Surface
{
    cairo_surface_t* s = nullptr;
    explicit Surface(cairo_surface_t* made) : s(made) {}
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface()
    {
        if (s) cairo_surface_destroy(s);
    }
    bool ok() const { return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    // The caller keeps x and y inside the surface and makes sure that its pixels are 32 bits wide,
    // which readARGB arranges for both inputs.
    uint32_t at(int x, int y) const
    {
        // The stride counts bytes and may include padding, so the row is found in bytes before the
        // cast to 32-bit pixels.
        const unsigned char* row =
            cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
};

// Takes the largest gap among the four bytes, not their sum: 0xff102030 against 0xff104034 has
// gaps of 0, 0, 32 and 4 and gives 32.
int sampleDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return largest;
}

// Expects two surfaces of equal size, which comparePictures has checked. With w = 100 the sheet is
// 316 wide, with the panels starting at 0, 108 and 216.
void writeSideBySide(const Surface& a, const Surface& b, const std::string& path)
{
    const int w = a.width(), h = a.height(), gap = 8;
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * w + 2 * gap, h));
    cairo_t* cr = cairo_create(out.s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, a.s, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, b.s, w + gap, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out.s);
    unsigned char* data = cairo_image_surface_get_data(out.s);
    const int stride = cairo_image_surface_get_stride(out.s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride) + 2 * (w + gap);
        for (int x = 0; x < w; ++x) {
            int d = sampleDifference(a.at(x, y), b.at(x, y));
            // Red grows from 129 and saturates at 255 once d reaches 127; green drops from 160 to
            // 0 past the tolerance, so 48 gives orange (176, 160, 0) and 49 pure red (177, 0, 0).
            row[x] = d == 0 ? 0xffe8e8e8u
                            : 0xff000000u | uint32_t(std::min(255, 128 + d)) << 16 |
                                  uint32_t(d > kSampleTolerance ? 0 : 160) << 8;
        }
    }
    cairo_surface_mark_dirty(out.s);
    cairo_surface_write_to_png(out.s, path.c_str());
}

// The PNG file as an ARGB32 surface, whatever format cairo read it in (an opaque file comes as
// RGB24, whose fourth byte is undefined).
cairo_surface_t* readARGB(const std::string& path)
{
    Surface read(cairo_image_surface_create_from_png(path.c_str()));
    if (!read.ok()) return nullptr;
    cairo_surface_t* argb =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, read.width(), read.height());
    cairo_t* cr = cairo_create(argb);
    // SOURCE copies the samples, alpha included, instead of blending them; an RGB24 source counts
    // as opaque, so its alpha becomes 255.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, read.s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    return argb;
}

}  // namespace

Difference comparePictures(const std::string& standIn, const std::string& gnustep,
                           const std::string& sideBySide)
{
    Difference d;
    Surface a(readARGB(standIn));
    Surface b(readARGB(gnustep));
    if (!a.ok() || !b.ok()) {
        d.why = !a.ok() ? "no picture from the stand-ins" : "no picture from GNUstep";
        return d;
    }
    if (a.width() != b.width() || a.height() != b.height()) {
        d.why = "the pictures differ in size";
        return d;
    }
    // Set only after both checks pass, since agrees() relies on it to reject an early return,
    // whose zero counts would otherwise look like a perfect match.
    d.readable = true;
    d.width = a.width();
    d.height = a.height();
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            int diff = sampleDifference(a.at(x, y), b.at(x, y));
            if (diff == 0) continue;
            ++d.differing;
            if (diff > kSampleTolerance) ++d.beyond;
            d.largest = std::max(d.largest, diff);
        }
    }
    if (!sideBySide.empty()) writeSideBySide(a, b, sideBySide);
    return d;
}

}  // namespace platforms
