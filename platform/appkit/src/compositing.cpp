// The fourteen compositing operations: cairo's operators where they mean the same, and what
// cairo lacks (PlusDarker, operations limited to the shape) computed here.
#include "internal.h"

#include <algorithm>
#include <cmath>

namespace appkit {

cairo_operator_t cairoOperator(NSCompositingOperation op, const char* call)
{
    static const cairo_operator_t map[] = {
        CAIRO_OPERATOR_CLEAR,      // Clear
        CAIRO_OPERATOR_SOURCE,     // Copy
        CAIRO_OPERATOR_OVER,       // SourceOver
        CAIRO_OPERATOR_IN,         // SourceIn
        CAIRO_OPERATOR_OUT,        // SourceOut
        CAIRO_OPERATOR_ATOP,       // SourceAtop
        CAIRO_OPERATOR_DEST_OVER,  // DestinationOver
        CAIRO_OPERATOR_DEST_IN,    // DestinationIn
        CAIRO_OPERATOR_DEST_OUT,   // DestinationOut
        CAIRO_OPERATOR_DEST_ATOP,  // DestinationAtop
        CAIRO_OPERATOR_XOR,        // XOR
        CAIRO_OPERATOR_SATURATE,   // PlusDarker: marker only, computed on the pixels
        CAIRO_OPERATOR_OVER,       // Highlight draws as SourceOver
        CAIRO_OPERATOR_ADD,        // PlusLighter
    };
    if (op >= sizeof map / sizeof map[0])
        raise(NSInvalidArgumentException,
              std::string(call) + ": unknown compositing operation " + std::to_string(op));
    return map[op];
}

namespace {

// A pattern holding what paint(cr) draws into a group the size of the clip's extents. Unclipped,
// the clip is lifted inside the group: its edge pixels then carry none of the clip's coverage,
// so that the shape and the clip that limit a result count once, where it meets the
// destination.
cairo_pattern_t* group(cairo_t* cr, bool clipped, const std::function<void(cairo_t*)>& paint)
{
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
    cairo_save(cr);
    if (!clipped) cairo_reset_clip(cr);
    paint(cr);
    cairo_restore(cr);
    return cairo_pop_group(cr);
}

// A group whose alpha is the shape's coverage.
cairo_pattern_t* coverageGroup(cairo_t* cr, bool clipped, const Shape& shape)
{
    return group(cr, clipped, [&](cairo_t* c) {
        cairo_set_source_rgba(c, 1, 1, 1, 1);
        cairo_set_operator(c, CAIRO_OPERATOR_OVER);
        shape(c);
    });
}

// The image surface behind a group's pattern, flushed, or null.
cairo_surface_t* groupSurface(cairo_pattern_t* pattern)
{
    cairo_surface_t* s = nullptr;
    if (cairo_pattern_get_surface(pattern, &s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    cairo_surface_flush(s);
    return s;
}

// Limits the clip to the device pixels the current path can touch, so that the groups pushed
// afterwards are no larger than the shape. The limit lies on whole pixels and changes no
// coverage; a paint, which has no path, keeps the clip it has.
void limitToPath(cairo_t* cr)
{
    cairo_path_t* path = cairo_copy_path(cr);
    if (path->status != CAIRO_STATUS_SUCCESS || path->num_data == 0) {
        cairo_path_destroy(path);
        return;
    }
    double x0, y0, x1, y1, sx0, sy0, sx1, sy1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_stroke_extents(cr, &sx0, &sy0, &sx1, &sy1);
    x0 = std::min(x0, sx0), y0 = std::min(y0, sy0), x1 = std::max(x1, sx1), y1 = std::max(y1, sy1);
    double dx0 = HUGE_VAL, dy0 = HUGE_VAL, dx1 = -HUGE_VAL, dy1 = -HUGE_VAL;
    for (double x : {x0, x1}) {
        for (double y : {y0, y1}) {
            double dx = x, dy = y;
            cairo_user_to_device(cr, &dx, &dy);
            dx0 = std::min(dx0, dx), dy0 = std::min(dy0, dy);
            dx1 = std::max(dx1, dx), dy1 = std::max(dy1, dy);
        }
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    // Whole pixels, with one to spare on every side.
    dx0 = std::floor(dx0) - 1, dy0 = std::floor(dy0) - 1;
    cairo_rectangle(cr, dx0, dy0, std::ceil(dx1) + 1 - dx0, std::ceil(dy1) + 1 - dy0);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

uint8_t channel(uint32_t px, int shift)
{
    return uint8_t(px >> shift);
}

// Computes an operation on the pixels: each pixel the shape covers becomes the destination
// blended by the coverage with result(S, D), S being cr's source at that pixel with its opacity
// scaled by alpha.
void blendPixels(Port* p, const Shape& shape, double alpha,
                 uint32_t (*result)(uint32_t s, uint32_t d))
{
    cairo_t* cr = p->cr;
    limitToPath(cr);
    cairo_pattern_t* srcGroup = group(cr, false, [alpha](cairo_t* c) {
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint_with_alpha(c, alpha);
    });
    cairo_pattern_t* covGroup = coverageGroup(cr, true, shape);
    cairo_surface_t* src = groupSurface(srcGroup);
    cairo_surface_t* cov = groupSurface(covGroup);
    cairo_surface_t* dst = cairo_get_target(cr);
    if (src && cov) {
        cairo_surface_flush(dst);
        double sox, soy, cox, coy;
        cairo_surface_get_device_offset(src, &sox, &soy);
        cairo_surface_get_device_offset(cov, &cox, &coy);
        int cw = cairo_image_surface_get_width(cov), ch = cairo_image_surface_get_height(cov);
        int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
        unsigned char* cdata = cairo_image_surface_get_data(cov);
        unsigned char* sdata = cairo_image_surface_get_data(src);
        unsigned char* ddata = cairo_image_surface_get_data(dst);
        int cstride = cairo_image_surface_get_stride(cov),
            sstride = cairo_image_surface_get_stride(src);
        int dstride = cairo_image_surface_get_stride(dst);
        for (int j = 0; j < ch; ++j) {
            for (int i = 0; i < cw; ++i) {
                int c = channel(reinterpret_cast<uint32_t*>(cdata + j * cstride)[i], 24);
                if (c == 0) continue;
                int dx = i - int(cox), dy = j - int(coy);
                if (dx < 0 || dy < 0 || dx >= p->width || dy >= p->height) continue;
                int si = dx + int(sox), sj = dy + int(soy);
                uint32_t s = (si >= 0 && sj >= 0 && si < sw && sj < sh)
                                 ? reinterpret_cast<uint32_t*>(sdata + sj * sstride)[si]
                                 : 0;
                uint32_t& d = reinterpret_cast<uint32_t*>(ddata + dy * dstride)[dx];
                uint32_t r = result(s, d), out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    int dv = channel(d, shift), rv = channel(r, shift);
                    int v = dv + int(std::lround((rv - dv) * c / 255.0));
                    out |= uint32_t(v) << shift;
                }
                d = out;
            }
        }
        cairo_surface_mark_dirty(dst);
    }
    cairo_pattern_destroy(covGroup);
    cairo_pattern_destroy(srcGroup);
    p->forget();
}

// R = MAX(0, 1 - ((1 - D) + (1 - S))) per premultiplied channel.
uint32_t plusDarker(uint32_t s, uint32_t d)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t(std::max(0, channel(d, shift) + channel(s, shift) - 255)) << shift;
    return out;
}

// Light gray and white swapped, every other pixel kept.
uint32_t swapLightGrayAndWhite(uint32_t, uint32_t d)
{
    static const uint32_t white = 0xffffffff;
    static const uint32_t gray = [] {
        uint32_t v = uint32_t(std::lround(kLightGray * 255));
        return 0xff000000 | v << 16 | v << 8 | v;
    }();
    return d == white ? gray : d == gray ? white : d;
}

// cairo's IN, OUT, DEST_IN and DEST_ATOP change the destination outside the shape too, and
// count a partly covered pixel's coverage into the result as well. AppKit's operations act only
// where the shape is, by its coverage once: the operation's result is made on a copy of the
// destination, unshaped, and laid onto it through the shape's coverage.
void boundedToShape(Port* p, cairo_operator_t o, double alpha, const Shape& shape)
{
    cairo_t* cr = p->cr;
    limitToPath(cr);
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    cairo_pattern_t* result = group(cr, false, [&](cairo_t* c) {
        cairo_save(c);
        cairo_identity_matrix(c);
        cairo_set_source_surface(c, cairo_get_target(c), 0, 0);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_restore(c);
        cairo_set_source(c, source);
        cairo_set_operator(c, o);
        cairo_paint_with_alpha(c, alpha);
    });
    cairo_pattern_t* coverage = coverageGroup(cr, false, shape);
    cairo_set_source(cr, result);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_mask(cr, coverage);
    cairo_pattern_destroy(coverage);
    cairo_pattern_destroy(result);
    cairo_set_source(cr, source);
    cairo_pattern_destroy(source);
    p->forget();
}

}  // namespace

void drawShape(Port* p, NSCompositingOperation op, double alpha, const char* call,
               const Shape& shape)
{
    cairo_operator_t o = cairoOperator(op, call);
    cairo_t* cr = p->cr;
    // The alpha is the source's opacity: the operation combines the source scaled by it, which
    // is what cairo makes of a paint with alpha, except for Copy, whose alpha cairo blends the
    // destination by. Clear gives 0 whatever the alpha.
    if (op == NSCompositeClear) alpha = 1;
    if (op == NSCompositePlusDarker) {
        blendPixels(p, shape, alpha, plusDarker);
    } else if (o == CAIRO_OPERATOR_IN || o == CAIRO_OPERATOR_OUT || o == CAIRO_OPERATOR_DEST_IN ||
               o == CAIRO_OPERATOR_DEST_ATOP) {
        boundedToShape(p, o, alpha, shape);
    } else if (alpha < 1 && op == NSCompositeCopy) {
        cairo_pattern_t* scaled =
            group(cr, false, [alpha](cairo_t* c) { cairo_paint_with_alpha(c, alpha); });
        cairo_set_source(cr, scaled);
        cairo_pattern_destroy(scaled);
        p->forget();
        p->useOperator(o);
        shape(cr);
    } else {
        p->useOperator(o);
        if (alpha < 1)
            cairo_paint_with_alpha(cr, alpha);  // only paints come with an alpha below 1
        else
            shape(cr);
    }
}

void highlightPixels(Port* p, NSRect rect, const char* call)
{
    cairo_t* cr = p->cr;
    cairo_save(cr);
    p->forget();
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    blendPixels(p, cairo_fill_preserve, 1, swapLightGrayAndWhite);
    cairo_new_path(cr);
    p->restoreCairo();
    p->check(call);
}

void composite(Port* p, cairo_pattern_t* source, NSRect area, NSCompositingOperation op,
               double alpha, const char* call)
{
    cairoOperator(op, call);
    cairo_t* cr = p->cr;
    cairo_save(cr);
    p->forget();
    cairo_set_source(cr, source);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    try {
        drawShape(p, op, std::clamp(alpha, 0.0, 1.0), call, cairo_paint);
    } catch (...) {
        p->restoreCairo();
        throw;
    }
    p->restoreCairo();
    p->check(call);
}

}  // namespace appkit
