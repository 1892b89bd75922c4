// Text through pango: the attribute names, NSAttributedString, and the string-drawing methods
// added to Foundation's NSString. Measuring and drawing lay the text out alike, with unhinted
// metrics, so a drawn string's ink lies inside its measured size. Each thread keeps one layout
// per antialiasing setting, laid out again only when the text or a setting changes, and shows
// its glyphs where pango's cairo renderer would, pixel for pixel.
#include "internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

namespace appkit {

// ---------------------------------------------------------------------------------------------
// Attributes.

namespace {

struct Style
{
    FontSpec font = defaultFont();
    double fg[4] = {0, 0, 0, 1};
    bool hasBg = false;
    double bg[4] = {0, 0, 0, 0};
};

// The value of an attribute, nil when absent. The text system sends the value the messages of
// its kind, so a value of another kind (a font's name given as the font, say) raises the
// unrecognized-selector exception of the first message it is sent, as in Cocoa.
id attribute(NSDictionary* attrs, NSString* key, Class kind, SEL firstMessage)
{
    if (!attrs) return nullptr;
    id v = objc::send<id>(attrs, "objectForKey:"_sel, static_cast<id>(key));
    if (v && !objc::send<BOOL>(v, "isKindOfClass:"_sel, kind)) objc::send<void>(v, firstMessage);
    return v;
}

Style styleOf(NSDictionary* attrs)
{
    Style s;
    if (id f = attribute(attrs, NSFontAttributeName, "NSFont"_cls, "coveredCharacterSet"_sel))
        s.font = static_cast<Font*>(f)->spec();
    if (id c = attribute(attrs, NSForegroundColorAttributeName, "NSColor"_cls, "CGColor"_sel))
        static_cast<Color*>(c)->rgba(s.fg);
    if (id c = attribute(attrs, NSBackgroundColorAttributeName, "NSColor"_cls, "CGColor"_sel)) {
        static_cast<Color*>(c)->rgba(s.bg);
        s.hasBg = true;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Layout.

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

// Everything a layout is laid out from beside its text: a text laid out with equal settings lays
// out alike.
struct LayoutSettings
{
    const Face* face = nullptr;
    CGFloat size = 0;
    int width = -1, height = -1;  // pango units; -1 for no limit
    PangoWrapMode wrap = PANGO_WRAP_WORD;
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    bool oneParagraph = false;
    bool operator==(const LayoutSettings&) const = default;
};

// A positive length in pango units, the largest they hold for longer ones.
int pangoUnits(CGFloat length)
{
    double units = double(length) * PANGO_SCALE;
    return units < double(INT_MAX) ? int(units) : INT_MAX;
}

LayoutSettings settingsFor(const FontSpec& font, Frame frame, NSSize box,
                           NSStringDrawingOptions options)
{
    LayoutSettings s;
    s.face = font.face;
    s.size = font.size;
    bool truncate = options & NSStringDrawingTruncatesLastVisibleLine;
    if (frame == Frame::Rect || frame == Frame::Fragment) {
        if (box.width > 0) {
            s.width = pangoUnits(box.width);
            s.wrap = PANGO_WRAP_WORD_CHAR;
        }
        if (frame == Frame::Fragment && truncate && box.height > 0) {
            s.height = pangoUnits(box.height);
            s.ellipsize = PANGO_ELLIPSIZE_END;
        }
    } else if (frame == Frame::Baseline) {
        s.oneParagraph = true;
        if (truncate && box.width > 0) {
            s.width = pangoUnits(box.width);
            s.ellipsize = PANGO_ELLIPSIZE_END;
        }
    }
    return s;
}

// A glyph run of one font: the glyphs a show of pango's cairo renderer draws together.
struct GlyphRun
{
    cairo_scaled_font_t* font;  // the run's pango font's, which the layout's lines hold
    size_t first, count;        // its glyphs in KeptLayout::glyphs
};

// A pango layout kept with the settings it was last laid out from, and what is read from it
// while they stay: its extents, and its glyphs where pango's cairo renderer places them.
struct KeptLayout
{
    PangoLayout* layout = nullptr;
    LayoutSettings settings;
    bool laidOut = false;
    double width = 0, height = 0, baseline = 0;  // logical extents, in user units
    enum class Glyphs
    {
        NotRead,
        Read,
        PangoOnly,  // drawn by pango's renderer: it has what glyph runs cannot show
    } glyphState = Glyphs::NotRead;
    std::vector<GlyphRun> runs;
    std::vector<cairo_glyph_t> glyphs;  // from the layout's top left, y down
    // For the draw in progress: the glyphs placed in user space, a run's font options.
    std::vector<cairo_glyph_t> placed;
    cairo_font_options_t* options = cairo_font_options_create();

    void forgetGlyphs()
    {
        runs.clear();
        glyphs.clear();
        glyphState = Glyphs::NotRead;
    }
    ~KeptLayout()
    {
        forgetGlyphs();
        cairo_font_options_destroy(options);
        if (layout) g_object_unref(layout);
    }
};

// The pango contexts of the calling thread, one per antialiasing setting, each with the one
// layout that all text of the thread is laid out in.
struct PangoThreadState
{
    PangoFontMap* fontMap = nullptr;
    PangoContext* contexts[2] = {nullptr, nullptr};
    KeptLayout layouts[2];
    ~PangoThreadState()
    {
        // Each layout holds its context, and each context the font map, until the layout goes,
        // after this.
        for (PangoContext* c : contexts)
            if (c) g_object_unref(c);
        if (fontMap) g_object_unref(fontMap);
    }
};
thread_local PangoThreadState tPango;

}  // namespace

PangoFontMap* fontMap()
{
    if (!tPango.fontMap) tPango.fontMap = newFontMap();
    return tPango.fontMap;
}

PangoContext* layoutContext(bool antialias)
{
    PangoContext*& c = tPango.contexts[antialias];
    if (!c) {
        c = pango_font_map_create_context(fontMap());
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

// The number of UTF-16 code units the UTF-8 text of n bytes holds.
size_t utf16Units(const char* text, size_t n)
{
    size_t units = 0;
    for (size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xc0) != 0x80) units += b >= 0xf0 ? 2 : 1;  // a four-byte character is a pair
    }
    return units;
}

// The text of a string as pango takes it: its UTF-8 form, which the string keeps once made. Pango
// holds no NUL character, so a string holding one is laid out with each NUL as U+2060 (word
// joiner), which draws and measures as nothing, and the text after it as usual.
const char* utf8Text(NSString* string)
{
    const char* text = objc::send<const char*>(string, "UTF8String"_sel);
    if (!text) return "";
    if (utf16Units(text, std::strlen(text)) == objc::send<NSUInteger>(string, "length"_sel))
        return text;  // no NUL: the whole string
    thread_local std::string withoutNul;
    withoutNul.clear();
    for (char c : toStdString(string))
        withoutNul += c ? std::string_view(&c, 1) : std::string_view("\u2060");
    return withoutNul.c_str();
}

// The widest line's width and the height of all lines of the layout, in pango units, added up
// in 64 bits: pango's own extents wrap beyond 2^31 units (2^21 pixels).
void wideExtents(PangoLayout* layout, long long& width, long long& height)
{
    width = height = 0;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        long long w = 0;
        for (GSList* r = line->runs; r; r = r->next) {
            const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(r->data)->glyphs;
            for (int i = 0; i < glyphs->num_glyphs; ++i)
                w += glyphs->glyphs[i].geometry.width;
        }
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        width = std::max(width, w);
        height += logical.height;
    }
}

// The context's layout of the UTF-8 text laid out from the settings. It is reused from call to
// call and laid out again only when the text or a setting changed, so a label drawn or measured
// again costs a comparison.
KeptLayout& layOut(const char* text, const LayoutSettings& s, const FontSpec& font, bool antialias)
{
    KeptLayout& l = tPango.layouts[antialias];
    bool sameText = l.layout && std::strcmp(pango_layout_get_text(l.layout), text) == 0;
    if (sameText && l.laidOut && l.settings == s) return l;
    if (!l.layout) l.layout = pango_layout_new(layoutContext(antialias));
    PangoLayout* layout = l.layout;
    // Each setter keeps the lines when its value does not change; setting the text does not
    // look, so it is set only when it differs.
    if (!sameText) pango_layout_set_text(layout, text, -1);
    pango_layout_set_font_description(layout, font.desc);
    pango_layout_set_width(layout, s.width);
    pango_layout_set_wrap(layout, s.wrap);
    pango_layout_set_height(layout, s.height);
    pango_layout_set_ellipsize(layout, s.ellipsize);
    pango_layout_set_single_paragraph_mode(layout, s.oneParagraph);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    l.width = double(logical.width) / PANGO_SCALE;
    l.height = double(logical.height) / PANGO_SCALE;
    // Extents that may have wrapped are added up again.
    long long wide, high;
    wideExtents(layout, wide, high);
    const long long kSafe = 1LL << 30;
    if (wide >= kSafe) l.width = double(wide) / PANGO_SCALE;
    if (high >= kSafe) l.height = double(high) / PANGO_SCALE;
    // The first line's baseline, from its cached extents (the layout's own answer measures
    // every line again).
    PangoRectangle first;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &first);
    l.baseline = double(logical.y - first.y) / PANGO_SCALE;
    l.forgetGlyphs();
    l.settings = s;
    l.laidOut = true;
    return l;
}

// The measured rectangle, as boundingRectWithSize answers it.
NSRect boundsOf(const KeptLayout& l, Frame frame)
{
    if (frame == Frame::Baseline)
        return NSMakeRect(0, CGFloat(l.baseline - l.height), CGFloat(l.width), CGFloat(l.height));
    return NSMakeRect(0, 0, CGFloat(l.width), CGFloat(l.height));
}

// Reads a line's glyphs where pango's cairo renderer places them for a line at x on the
// baseline (pango_renderer_draw_layout_line): each run after the ones before it with its own
// offsets, each glyph at the advances before it plus its offsets; empty glyphs and unknown
// spaces are not drawn. False when the line holds what only pango's renderer draws: a glyph
// missing from its font (drawn as a box), a font without a cairo font, a centred baseline.
bool readLine(KeptLayout& l, const PangoLayoutLine* line, long long x, int baseline)
{
    for (GSList* r = line->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        PangoFont* font = run->item->analysis.font;
        cairo_scaled_font_t* scaled =
            font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)) : nullptr;
        if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS ||
            run->item->analysis.flags & PANGO_ANALYSIS_FLAG_CENTERED_BASELINE)
            return false;
        GlyphRun g{scaled, l.glyphs.size(), 0};
        x += run->start_x_offset;
        double baseX = double(x) / PANGO_SCALE;
        double baseY = double(baseline - run->y_offset) / PANGO_SCALE;
        long long advance = 0;  // beyond 2^31 units on a long line
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = run->glyphs->glyphs[i];
            if (gi.glyph != PANGO_GLYPH_EMPTY && gi.glyph != (0x20 | PANGO_GLYPH_UNKNOWN_FLAG)) {
                if (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;
                double gx = baseX + double(advance + gi.geometry.x_offset) / PANGO_SCALE;
                double gy = gi.geometry.y_offset
                                ? baseY + double(gi.geometry.y_offset) / PANGO_SCALE
                                : baseY;
                l.glyphs.push_back({gi.glyph, gx, gy});
            }
            advance += gi.geometry.width;
        }
        g.count = l.glyphs.size() - g.first;
        l.runs.push_back(g);
        x += advance + run->end_x_offset;  // the glyph string's width
    }
    return true;
}

// Reads the layout's glyphs where pango_renderer_draw_layout places its lines: each at its
// logical x and its baseline. A single line without a width limit needs no iterator: it is not
// moved by alignment, so it stands at its own logical x on the baseline below the layout's top.
bool readGlyphs(KeptLayout& l)
{
    if (pango_layout_get_line_count(l.layout) == 1 && pango_layout_get_width(l.layout) == -1) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(l.layout, 0);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        return readLine(l, line, logical.x, -logical.y);
    }
    PangoLayoutIter* it = pango_layout_get_iter(l.layout);
    bool glyphsOnly;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        glyphsOnly = readLine(l, pango_layout_iter_get_line_readonly(it), logical.x,
                              pango_layout_iter_get_baseline(it));
    } while (glyphsOnly && pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return glyphsOnly;
}

// True when the transform only moves and mirrors. Then glyphs placed in user space land on the
// very device positions that pango's renderer computes through the layout's own space: every
// product is by 1, -1 or 0, so both ways add the same numbers. Other transforms round
// differently, and their text is left to pango's renderer.
bool movesAndMirrorsOnly(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.xy == 0 && m.yx == 0 && (m.xx == 1 || m.xx == -1) && (m.yy == 1 || m.yy == -1);
}

// Shows the layout's glyphs with its top left at (x, top) in user space, its lines running down
// the page: against the user space's y unless the context is flipped. As in pango's renderer,
// the glyphs are placed from that origin as cairo's current point would hold it; the flip is
// the font matrix's, so the transform stays as it is and cairo keeps its scaled font from draw
// to draw.
void showGlyphs(cairo_t* cr, KeptLayout& l, double x, double top, bool flipped)
{
    // The origin as the current point holds it, on cairo's fixed-point grid in device space;
    // beyond the grid's range the point wraps around, and the origin is taken as it is.
    double ox, oy;
    cairo_move_to(cr, x, top);
    cairo_get_current_point(cr, &ox, &oy);
    cairo_new_path(cr);
    if (std::fabs(ox - x) > 1.0 / 256 || std::fabs(oy - top) > 1.0 / 256) ox = x, oy = top;
    const double down = flipped ? 1 : -1;
    l.placed.resize(l.glyphs.size());
    for (size_t i = 0; i < l.glyphs.size(); ++i)
        l.placed[i] = {l.glyphs[i].index, ox + l.glyphs[i].x, oy + down * l.glyphs[i].y};
    for (const GlyphRun& r : l.runs) {
        // What pango's cairo_set_scaled_font would set, the font matrix turned with the layout.
        cairo_matrix_t m;
        cairo_scaled_font_get_font_matrix(r.font, &m);
        if (!flipped) {
            m.yx = -m.yx;
            m.yy = -m.yy;
        }
        cairo_scaled_font_get_font_options(r.font, l.options);
        cairo_set_font_face(cr, cairo_scaled_font_get_font_face(r.font));
        cairo_set_font_matrix(cr, &m);
        cairo_set_font_options(cr, l.options);
        cairo_show_glyphs(cr, l.placed.data() + r.first, int(r.count));
    }
}

// Makes the layout's space current: its top left at (x, top), y down the page. Leave it with
// cairo_restore.
void enterLayoutSpace(cairo_t* cr, double x, double top, bool flipped)
{
    cairo_save(cr);
    cairo_translate(cr, x, top);
    // Lines are laid out downwards from the top, through the current transform: AppKit's
    // coordinates run up, so the layout's y is turned, unless the context says it is flipped.
    // A transform the program applied turns the glyphs with everything else.
    if (!flipped) cairo_scale(cr, 1, -1);
}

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
    KeptLayout& l = layOut(utf8Text(string), settingsFor(style.font, frame, r.size, options),
                           style.font, p->state.antialias);
    if (l.glyphState == KeptLayout::Glyphs::NotRead)
        l.glyphState = readGlyphs(l) ? KeptLayout::Glyphs::Read : KeptLayout::Glyphs::PangoOnly;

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
    bool clipped = frame == Frame::Rect;
    if (clipped) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_clip(cr);
    }
    p->useOperator(CAIRO_OPERATOR_OVER);
    if (style.hasBg) {
        enterLayoutSpace(cr, x, top, flipped);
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
        cairo_restore(cr);
    }
    cairo_set_source_rgba(cr, style.fg[0], style.fg[1], style.fg[2], style.fg[3]);
    p->source = nullptr;  // no Paint's pattern
    // A point that is not finite is left to cairo, which refuses it as a transform.
    if (l.glyphState == KeptLayout::Glyphs::Read && std::isfinite(x) && std::isfinite(top) &&
        movesAndMirrorsOnly(cr)) {
        showGlyphs(cr, l, x, top, flipped);
    } else {
        enterLayoutSpace(cr, x, top, flipped);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, l.layout);
        cairo_restore(cr);
    }
    if (clipped) p->restoreCairo();
    p->check(call);
}

NSRect measure(NSString* string, NSDictionary* attrs, Frame frame, NSSize box,
               NSStringDrawingOptions options)
{
    if (!string) return NSZeroRect;
    Port* p = currentPort();
    Style style = styleOf(attrs);
    const KeptLayout& l = layOut(utf8Text(string), settingsFor(style.font, frame, box, options),
                                 style.font, p ? p->state.antialias : true);
    return boundsOf(l, frame);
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
