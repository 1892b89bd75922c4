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

uint8_t channel(uint32_t px, int shift)
{
    return uint8_t(px >> shift);
}

// R = MAX(0, 1 - ((1 - D) + (1 - S))) per premultiplied channel, blended with the destination by
// the coverage of the shape.
void plusDarker(Port* p, const std::function<void(cairo_t*, bool)>& shape)
{
    cairo_t* cr = p->cr;
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    shape(cr, false);
    cairo_surface_t* src = cairo_get_group_target(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    shape(cr, true);
    cairo_surface_t* cov = cairo_get_group_target(cr);
    cairo_surface_t* dst = cairo_get_target(cr);
    if (cairo_surface_get_type(src) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_surface_get_type(cov) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_flush(src);
        cairo_surface_flush(cov);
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
                uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    int dv = channel(d, shift), sv = channel(s, shift);
                    int r = std::max(0, dv + sv - 255);
                    int v = dv + int(std::lround((r - dv) * c / 255.0));
                    out |= uint32_t(v) << shift;
                }
                d = out;
            }
        }
        cairo_surface_mark_dirty(dst);
    }
    cairo_pattern_destroy(cairo_pop_group(cr));
    cairo_pattern_destroy(cairo_pop_group(cr));
    cairo_set_source(cr, source);
    cairo_pattern_destroy(source);
}

// cairo's IN, OUT, DEST_IN and DEST_ATOP change the destination outside the shape too; AppKit's
// operations act only where the shape is. The operation's result is made on a copy of the
// destination and copied back through the shape's coverage.
void boundedToShape(Port* p, cairo_operator_t o, const std::function<void(cairo_t*, bool)>& shape)
{
    cairo_t* cr = p->cr;
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, cairo_get_target(cr), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_set_source(cr, source);
    cairo_set_operator(cr, o);
    shape(cr, false);
    cairo_pattern_t* result = cairo_pop_group(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    shape(cr, true);
    cairo_pattern_t* coverage = cairo_pop_group(cr);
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

void drawShape(Port* p, NSCompositingOperation op, const char* call,
               const std::function<void(cairo_t*, bool)>& shape)
{
    cairo_operator_t o = cairoOperator(op, call);
    if (op == NSCompositePlusDarker) {
        plusDarker(p, shape);
        return;
    }
    if (o == CAIRO_OPERATOR_IN || o == CAIRO_OPERATOR_OUT || o == CAIRO_OPERATOR_DEST_IN ||
        o == CAIRO_OPERATOR_DEST_ATOP) {
        boundedToShape(p, o, shape);
        return;
    }
    p->useOperator(o);
    shape(p->cr, false);
}

void composite(Port* p, cairo_pattern_t* source, NSRect area, NSCompositingOperation op,
               double alpha, const char* call)
{
    cairoOperator(op, call);
    cairo_t* cr = p->cr;
    alpha = std::clamp(alpha, 0.0, 1.0);
    cairo_save(cr);
    p->forget();
    cairo_set_source(cr, source);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    try {
        drawShape(p, op, call, [alpha](cairo_t* c, bool coverage) {
            if (coverage || alpha >= 1)
                cairo_paint(c);
            else
                cairo_paint_with_alpha(c, alpha);
        });
    } catch (...) {
        p->restoreCairo();
        throw;
    }
    p->restoreCairo();
    p->check(call);
}

}  // namespace appkit
