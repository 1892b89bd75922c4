// The rectangle functions: NSRectFill and NSRectFillUsingOperation, NSFrameRect and
// NSFrameRectWithWidth, NSEraseRect, NSHighlightRect, NSDrawWindowBackground and NSRectClip, each
// on the current context.
#include "internal.h"

using namespace appkit;

namespace {

// Fills r with paint by the Copy operation: the fast path NSRectFill shares.
inline void copyFill(Port* p, const Paint& paint, NSRect r, const char* call)
{
    cairo_t* cr = p->cr;
    p->useSource(paint);
    // SOURCE replaces the destination, alpha included, so a half-transparent paint leaves
    // half-transparent pixels instead of blending.
    p->useOperator(CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(cr);
    p->check(call);
}

// The Paint is made on the first call and never deleted, so the returned reference holds until the
// process ends.
const Paint& white()
{
    static const double c[4] = {1, 1, 1, 1};
    static const Paint* paint = new Paint(c);
    return *paint;
}

const Paint& lightGray()
{
    static const double c[4] = {kLightGray, kLightGray, kLightGray, 1};
    static const Paint* paint = new Paint(c);
    return *paint;
}

}  // namespace

void NSRectFill(NSRect rect)
{
    if (Port* p = currentPort()) copyFill(p, p->state.fill, rect, "NSRectFill");
}

void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation op)
{
    // The returned operator is dropped, as composite takes op itself; the call comes before the
    // context test, so it runs even with nothing to draw on.
    cairoOperator(op, "NSRectFillUsingOperation");
    if (Port* p = currentPort())
        composite(p, p->state.fill.pattern, rect, op, 1, "NSRectFillUsingOperation");
}

void NSFrameRectWithWidth(NSRect rect, CGFloat width)
{
    Port* p = currentPort();
    if (!p) return;
    cairo_t* cr = p->cr;
    p->useSource(p->state.fill);
    p->useOperator(CAIRO_OPERATOR_SOURCE);
    // Both rectangles run the same way round, so the winding rule would fill the middle too;
    // even-odd leaves the inner one as a hole.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // A 10 by 6 rectangle with width 1 gets an 8 by 4 hole; with width 3 the inner height is 0, no
    // hole is added and the whole rectangle is filled.
    CGFloat iw = rect.size.width - 2 * width, ih = rect.size.height - 2 * width;
    if (iw > 0 && ih > 0) cairo_rectangle(cr, rect.origin.x + width, rect.origin.y + width, iw, ih);
    cairo_fill(cr);
    // Port::clip records the fill rule in force, so even-odd left here would change how later
    // clips are cut.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    p->check("NSFrameRect");
}

void NSFrameRect(NSRect rect)
{
    NSFrameRectWithWidth(rect, 1);
}

void NSEraseRect(NSRect rect)
{
    if (Port* p = currentPort()) copyFill(p, white(), rect, "NSEraseRect");
}

// Swaps light gray and white when drawing to the screen, and fills with light gray otherwise.
void NSHighlightRect(NSRect rect)
{
    GraphicsContext* c = currentContext();
    if (!c) return;
    if (c->toScreen)
        highlightPixels(c->port, rect, "NSHighlightRect");
    else
        copyFill(c->port, lightGray(), rect, "NSHighlightRect");
}

void NSDrawWindowBackground(NSRect rect)
{
    GraphicsContext* c = currentContext();
    if (!c) return;
    // A window's own background wins; without a window, or with none set, NSColor supplies the
    // colour.
    id color = c->window && c->window->background
                   ? static_cast<id>(c->window->background)
                   : objc::send<id>("NSColor"_cls, "windowBackgroundColor"_sel);
    double rgba[4];
    static_cast<Color*>(color)->rgba(rgba);
    copyFill(c->port, Paint(rgba), rect, "NSDrawWindowBackground");
}

void NSRectClip(NSRect rect)
{
    Port* p = currentPort();
    if (!p) return;
    // Drops any path left on the context, which would otherwise join the clip.
    cairo_new_path(p->cr);
    cairo_rectangle(p->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    p->clip();
    p->check("NSRectClip");
}
