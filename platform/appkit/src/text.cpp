// Text through pango: the attribute names, NSAttributedString, and the string-drawing methods
// added to Foundation's NSString. Measuring and drawing lay the text out alike, with unhinted
// metrics, so a drawn string's ink lies inside its measured size.
#include "internal.h"

#include <cstring>

namespace appkit {

// ---------------------------------------------------------------------------------------------
// Layout.

namespace {

// The pango contexts of the calling thread, one per antialiasing setting, each with the one
// layout that all text of the thread is laid out in.
struct PangoThreadState
{
    PangoContext* contexts[2] = {nullptr, nullptr};
    PangoLayout* layouts[2] = {nullptr, nullptr};
    ~PangoThreadState()
    {
        for (int i = 0; i < 2; ++i) {
            if (layouts[i]) g_object_unref(layouts[i]);
            if (contexts[i]) g_object_unref(contexts[i]);
        }
    }
};
thread_local PangoThreadState tPango;

// The context's layout, reused from call to call: pango keeps a layout's lines while its text and
// settings stay the same, so a label drawn or measured again is not laid out again.
PangoLayout* reusedLayout(bool antialias)
{
    PangoLayout*& l = tPango.layouts[antialias];
    if (!l) l = pango_layout_new(layoutContext(antialias));
    return l;
}

}  // namespace

PangoContext* layoutContext(bool antialias)
{
    PangoContext*& c = tPango.contexts[antialias];
    if (!c) {
        c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o,
                                         antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        pango_cairo_context_set_font_options(c, o);
        cairo_font_options_destroy(o);
        pango_context_set_round_glyph_positions(c, FALSE);
    }
    return c;
}

namespace {

struct Style
{
    const PangoFontDescription* font = defaultFontDescription();
    double fg[4] = {0, 0, 0, 1};
    bool hasBg = false;
    double bg[4] = {0, 0, 0, 0};
};

id attribute(NSDictionary* attrs, NSString* key, Class kind)
{
    if (!attrs) return nullptr;
    id v = objc::send<id>(attrs, "objectForKey:"_sel, static_cast<id>(key));
    return v && objc::send<BOOL>(v, "isKindOfClass:"_sel, kind) ? v : nullptr;
}

Style styleOf(NSDictionary* attrs)
{
    Style s;
    if (id f = attribute(attrs, NSFontAttributeName, "NSFont"_cls))
        s.font = static_cast<Font*>(f)->desc;
    if (id c = attribute(attrs, NSForegroundColorAttributeName, "NSColor"_cls))
        static_cast<Color*>(c)->rgba(s.fg);
    if (id c = attribute(attrs, NSBackgroundColorAttributeName, "NSColor"_cls)) {
        static_cast<Color*>(c)->rgba(s.bg);
        s.hasBg = true;
    }
    return s;
}

enum class Frame
{
    Point,     // drawAtPoint, sizeWithAttributes: one line per paragraph, no width limit
    Rect,      // drawInRect: wrapped to the width, clipped to the rectangle
    Fragment,  // drawWithRect / boundingRect with the line-fragment origin: wrapped, from the top
    Baseline,  // drawWithRect / boundingRect without it: one line, origin on the baseline
};

Frame frameFor(NSStringDrawingOptions options)
{
    return options & NSStringDrawingUsesLineFragmentOrigin ? Frame::Fragment : Frame::Baseline;
}

struct Layout
{
    PangoLayout* layout;             // the thread's reused layout, borrowed
    double width, height, baseline;  // logical extents, in user units

    Layout(const std::string& text, const Style& style, bool antialias, Frame frame, NSSize box,
           NSStringDrawingOptions options)
        : layout(reusedLayout(antialias))
    {
        int lineWidth = -1, boxHeight = -1;
        PangoWrapMode wrap = PANGO_WRAP_WORD;
        PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
        bool oneParagraph = false;
        bool truncate = options & NSStringDrawingTruncatesLastVisibleLine;
        if (frame == Frame::Rect || frame == Frame::Fragment) {
            if (box.width > 0) {
                lineWidth = int(box.width * PANGO_SCALE);
                wrap = PANGO_WRAP_WORD_CHAR;
            }
            if (frame == Frame::Fragment && truncate && box.height > 0) {
                boxHeight = int(box.height * PANGO_SCALE);
                ellipsize = PANGO_ELLIPSIZE_END;
            }
        } else if (frame == Frame::Baseline) {
            oneParagraph = true;
            if (truncate && box.width > 0) {
                lineWidth = int(box.width * PANGO_SCALE);
                ellipsize = PANGO_ELLIPSIZE_END;
            }
        }
        // Each setter keeps the lines when its value does not change; setting the text does not
        // look, so it is set only when it differs.
        const char* current = pango_layout_get_text(layout);
        if (std::strlen(current) != text.size() || std::memcmp(current, text.data(), text.size()))
            pango_layout_set_text(layout, text.data(), int(text.size()));
        pango_layout_set_font_description(layout, style.font);
        pango_layout_set_width(layout, lineWidth);
        pango_layout_set_wrap(layout, wrap);
        pango_layout_set_height(layout, boxHeight);
        pango_layout_set_ellipsize(layout, ellipsize);
        pango_layout_set_single_paragraph_mode(layout, oneParagraph);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        width = double(logical.width) / PANGO_SCALE;
        height = double(logical.height) / PANGO_SCALE;
        // The first line's baseline, from its cached extents (the layout's own answer measures
        // every line again).
        PangoRectangle first;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &first);
        baseline = double(logical.y - first.y) / PANGO_SCALE;
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // The measured rectangle, as boundingRectWithSize answers it.
    NSRect bounds(Frame frame) const
    {
        if (frame == Frame::Baseline)
            return NSMakeRect(0, CGFloat(baseline - height), CGFloat(width), CGFloat(height));
        return NSMakeRect(0, 0, CGFloat(width), CGFloat(height));
    }
};

// Draws text into the current context: at r.origin (Point), in r (Rect, Fragment) or on the
// baseline through r.origin (Baseline). Upright in the context's coordinates, flipped or not.
void drawText(NSString* string, NSDictionary* attrs, Frame frame, NSRect r,
              NSStringDrawingOptions options, const char* call)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx || !string) return;
    Port* p = ctx->port;
    bool flipped = ctx->isFlipped();
    Style style = styleOf(attrs);
    Layout l(toStdString(string), style, p->state.antialias, frame, r.size, options);

    double x = r.origin.x, top;
    switch (frame) {
        case Frame::Point:
            top = flipped ? r.origin.y : r.origin.y + l.height;
            break;
        case Frame::Baseline:
            top = flipped ? r.origin.y - l.baseline : r.origin.y + l.baseline;
            break;
        default:
            top = flipped ? r.origin.y : r.origin.y + r.size.height;
            break;
    }
    cairo_t* cr = p->cr;
    cairo_save(cr);
    p->forget();
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (frame == Frame::Rect) {
        cairo_new_path(cr);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_clip(cr);
    }
    cairo_translate(cr, x, top);
    // Lines are laid out downwards from the top, through the current transform: AppKit's
    // coordinates run up, so the layout's y is turned, unless the context says it is flipped.
    // A transform the program applied turns the glyphs with everything else.
    if (!flipped) cairo_scale(cr, 1, -1);
    if (style.hasBg) {
        cairo_set_source_rgba(cr, style.bg[0], style.bg[1], style.bg[2], style.bg[3]);
        PangoLayoutIter* it = pango_layout_get_iter(l.layout);
        do {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(it, nullptr, &line);
            cairo_rectangle(cr, double(line.x) / PANGO_SCALE, double(line.y) / PANGO_SCALE,
                            double(line.width) / PANGO_SCALE, double(line.height) / PANGO_SCALE);
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, style.fg[0], style.fg[1], style.fg[2], style.fg[3]);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, l.layout);
    p->restoreCairo();
    p->check(call);
}

NSRect measure(NSString* string, NSDictionary* attrs, Frame frame, NSSize box,
               NSStringDrawingOptions options)
{
    if (!string) return NSZeroRect;
    Port* p = currentPort();
    Layout l(toStdString(string), styleOf(attrs), p ? p->state.antialias : true, frame, box,
             options);
    return l.bounds(frame);
}

// ---------------------------------------------------------------------------------------------
// NSString drawing.

void strDrawAtPoint(NSString* self, SEL, NSPoint pt, NSDictionary* attrs)
{
    drawText(self, attrs, Frame::Point, NSRect{pt, {0, 0}}, 0,
             "-[NSString drawAtPoint:withAttributes:]");
}
void strDrawInRect(NSString* self, SEL, NSRect r, NSDictionary* attrs)
{
    drawText(self, attrs, Frame::Rect, r, 0, "-[NSString drawInRect:withAttributes:]");
}
void strDrawWithRect(NSString* self, SEL, NSRect r, NSStringDrawingOptions options,
                     NSDictionary* attrs)
{
    drawText(self, attrs, frameFor(options), r, options,
             "-[NSString drawWithRect:options:attributes:]");
}
NSSize strSize(NSString* self, SEL, NSDictionary* attrs)
{
    return measure(self, attrs, Frame::Point, NSZeroSize, 0).size;
}
NSRect strBoundingRect(NSString* self, SEL, NSSize size, NSStringDrawingOptions options,
                       NSDictionary* attrs)
{
    return measure(self, attrs, frameFor(options), size, options);
}

// ---------------------------------------------------------------------------------------------
// NSAttributedString: a string with one set of attributes for all of it.

struct AttributedString : NSAttributedString
{
    NSString* string = nullptr;          // retained
    NSDictionary* attributes = nullptr;  // retained, may be nil
    ~AttributedString()
    {
        objc_release(string);
        objc_release(attributes);
    }
};

id initWithStringAttributes(AttributedString* self, SEL, NSString* s, NSDictionary* attrs)
{
    if (!s) {
        objc_release(self);
        raise(NSInvalidArgumentException,
              "-[NSAttributedString initWithString:attributes:]: nil string");
    }
    self->string = static_cast<NSString*>(objc::send<id>(s, "copy"_sel));
    self->attributes = static_cast<NSDictionary*>(objc_retain(attrs));
    return self;
}
id initWithString(AttributedString* self, SEL, NSString* s)
{
    return initWithStringAttributes(self, nullptr, s, nullptr);
}
NSString* asString(AttributedString* self, SEL)
{
    return self->string;
}
NSUInteger asLength(AttributedString* self, SEL)
{
    return objc::send<NSUInteger>(self->string, "length"_sel);
}
NSDictionary* attributesAt(AttributedString* self, SEL, NSUInteger index, NSRange* range)
{
    NSUInteger n = asLength(self, nullptr);
    if (index >= n)
        raise(NSRangeException, "-[NSAttributedString attributesAtIndex:effectiveRange:]: index " +
                                    std::to_string(index) + " beyond length " + std::to_string(n));
    if (range) *range = NSMakeRange(0, n);
    return self->attributes ? self->attributes
                            : objc::send<NSDictionary*>("NSDictionary"_cls, "dictionary"_sel);
}
NSSize asSize(AttributedString* self, SEL)
{
    return measure(self->string, self->attributes, Frame::Point, NSZeroSize, 0).size;
}
void asDrawAtPoint(AttributedString* self, SEL, NSPoint pt)
{
    drawText(self->string, self->attributes, Frame::Point, NSRect{pt, {0, 0}}, 0,
             "-[NSAttributedString drawAtPoint:]");
}
void asDrawInRect(AttributedString* self, SEL, NSRect r)
{
    drawText(self->string, self->attributes, Frame::Rect, r, 0,
             "-[NSAttributedString drawInRect:]");
}
void asDrawWithRect(AttributedString* self, SEL, NSRect r, NSStringDrawingOptions options)
{
    drawText(self->string, self->attributes, frameFor(options), r, options,
             "-[NSAttributedString drawWithRect:options:]");
}
NSRect asBoundingRect(AttributedString* self, SEL, NSSize size, NSStringDrawingOptions options)
{
    return measure(self->string, self->attributes, frameFor(options), size, options);
}

}  // namespace

void registerTextClasses()
{
    Class s = "NSString"_cls;
    objc::addMethod<&strDrawAtPoint>(s, "drawAtPoint:withAttributes:");
    objc::addMethod<&strDrawInRect>(s, "drawInRect:withAttributes:");
    objc::addMethod<&strDrawWithRect>(s, "drawWithRect:options:attributes:");
    objc::addMethod<&strSize>(s, "sizeWithAttributes:");
    objc::addMethod<&strBoundingRect>(s, "boundingRectWithSize:options:attributes:");

    Class a = objc::defineClass<AttributedString>("NSAttributedString", "NSObject"_cls);
    objc::addMethod<&initWithString>(a, "initWithString:");
    objc::addMethod<&initWithStringAttributes>(a, "initWithString:attributes:");
    objc::addMethod<&asString>(a, "string");
    objc::addMethod<&asLength>(a, "length");
    objc::addMethod<&attributesAt>(a, "attributesAtIndex:effectiveRange:");
    objc::addMethod<&asSize>(a, "size");
    objc::addMethod<&asDrawAtPoint>(a, "drawAtPoint:");
    objc::addMethod<&asDrawInRect>(a, "drawInRect:");
    objc::addMethod<&asDrawWithRect>(a, "drawWithRect:options:");
    objc::addMethod<&asBoundingRect>(a, "boundingRectWithSize:options:");
}

}  // namespace appkit

NSString* const NSFontAttributeName = appkit::constantString("NSFont");
NSString* const NSForegroundColorAttributeName = appkit::constantString("NSColor");
NSString* const NSBackgroundColorAttributeName = appkit::constantString("NSBackgroundColor");
