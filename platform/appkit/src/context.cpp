// NSGraphicsContext and the Core Graphics context under it: the per-thread current context, the
// focus stack of lockFocus/unlockFocus, graphics state save and restore, cairo error checks,
// and the compositing operations.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace appkit {

// ---------------------------------------------------------------------------------------------
// Paint.

Paint::Paint() : pattern(cairo_pattern_create_rgba(0, 0, 0, 1)) {}
Paint::Paint(const double c[4])
    : rgba{c[0], c[1], c[2], c[3]}, pattern(cairo_pattern_create_rgba(c[0], c[1], c[2], c[3]))
{
}
Paint::Paint(const Paint& other) : pattern(cairo_pattern_reference(other.pattern))
{
    std::memcpy(rgba, other.rgba, sizeof rgba);
}
Paint& Paint::operator=(const Paint& other)
{
    cairo_pattern_t* old = pattern;
    pattern = cairo_pattern_reference(other.pattern);
    cairo_pattern_destroy(old);
    std::memcpy(rgba, other.rgba, sizeof rgba);
    return *this;
}
Paint::~Paint()
{
    cairo_pattern_destroy(pattern);
}

// ---------------------------------------------------------------------------------------------
// Port: the Core Graphics context.

Port::~Port()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void Port::save(bool byFocus)
{
    cairo_save(cr);
    saved.push_back({state, byFocus});
}

void Port::restore(const char* call)
{
    if (saved.empty() || saved.back().byFocus)
        raise(NSGenericException, std::string(call) + ": restore without a matching save");
    cairo_restore(cr);
    state = saved.back().state;
    saved.pop_back();
    forget();
    check(call);
}

void Port::restoreFocus(const char* call)
{
    while (!saved.empty()) {
        cairo_restore(cr);
        bool byFocus = saved.back().byFocus;
        state = saved.back().state;
        saved.pop_back();
        if (byFocus) break;
    }
    forget();
    check(call);
}

void applyAntialias(Port* p)
{
    cairo_set_antialias(p->cr, p->state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Port::fail(const char* call)
{
    std::string reason =
        std::string(call) + ": cairo error: " + cairo_status_to_string(cairo_status(cr));
    // The cairo context is unusable once in error; start a fresh one on the same pixels.
    cairo_destroy(cr);
    cr = cairo_create(surface);
    cairo_set_matrix(cr, &base);
    saved.clear();
    forget();
    applyAntialias(this);
    raise(NSGenericException, reason);
}

Port* newPort(cairo_surface_t* surface, NSSize units, const char* call)
{
    cairo_status_t st = cairo_surface_status(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        raise(NSGenericException,
              std::string(call) + ": cairo error: " + cairo_status_to_string(st));
    }
    Port* p = objc::create<Port>("CGContext"_cls);
    p->surface = surface;
    p->width = cairo_image_surface_get_width(surface);
    p->height = cairo_image_surface_get_height(surface);
    double sx = units.width > 0 ? p->width / double(units.width) : 1;
    double sy = units.height > 0 ? p->height / double(units.height) : 1;
    cairo_matrix_init(&p->base, sx, 0, 0, sy, 0, 0);
    p->cr = cairo_create(surface);
    cairo_set_matrix(p->cr, &p->base);
    p->check(call);
    return p;
}

// ---------------------------------------------------------------------------------------------
// NSGraphicsContext objects.

GraphicsContext::~GraphicsContext()
{
    objc_release(port);
}

GraphicsContext* newContext(Port* port, bool flipped, bool toScreen, Window* window)
{
    auto* c = objc::create<GraphicsContext>("NSGraphicsContext"_cls);
    c->port = static_cast<Port*>(objc_retain(port));
    c->flipped = flipped;
    c->toScreen = toScreen;
    c->window = window;
    return static_cast<GraphicsContext*>(objc_autorelease(c));
}

// ---------------------------------------------------------------------------------------------
// Per-thread state: the current context, the focus stack, the class-level save stack.

namespace {

struct FocusEntry
{
    id owner;
    GraphicsContext* previous;  // retained: current again when this focus is unlocked
    GraphicsContext* context;   // retained, may be nil
    int restores;               // graphics states to restore on the context's port
};

thread_local GraphicsContext* tCurrent = nullptr;  // retained
thread_local std::vector<FocusEntry>* tFocus = nullptr;
thread_local std::vector<GraphicsContext*>* tSavedContexts = nullptr;  // retained entries

std::vector<FocusEntry>& focusStack()
{
    if (!tFocus) tFocus = new std::vector<FocusEntry>;
    return *tFocus;
}
std::vector<GraphicsContext*>& savedContexts()
{
    if (!tSavedContexts) tSavedContexts = new std::vector<GraphicsContext*>;
    return *tSavedContexts;
}

}  // namespace

GraphicsContext* currentContext()
{
    return tCurrent;
}

void setCurrentContext(GraphicsContext* ctx)
{
    objc_retain(ctx);
    GraphicsContext* old = tCurrent;
    tCurrent = ctx;
    objc_release(old);
}

void pushFocus(id owner, GraphicsContext* ctx, bool savedState)
{
    focusStack().push_back(
        {owner, tCurrent, static_cast<GraphicsContext*>(objc_retain(ctx)), savedState ? 1 : 0});
    tCurrent = static_cast<GraphicsContext*>(objc_retain(ctx));
}

void popFocus(id owner, const char* call)
{
    std::vector<FocusEntry>& stack = focusStack();
    auto it = std::find_if(stack.rbegin(), stack.rend(),
                           [&](const FocusEntry& e) { return e.owner == owner; });
    if (it == stack.rend())
        raise(NSInternalInconsistencyException, std::string(call) + ": focus is not locked");
    size_t i = size_t(stack.rend() - it) - 1;
    FocusEntry e = stack[i];
    stack.erase(stack.begin() + long(i));
    Port* port = e.context ? e.context->port : nullptr;
    if (i == stack.size()) {
        // The innermost focus: its previous context becomes current again.
        GraphicsContext* old = tCurrent;
        tCurrent = e.previous;
        objc_release(old);
    } else {
        // A focus unlocked while one locked after it is still held: that one now returns to
        // this one's previous context, and its port's states are unwound with the later focus
        // on the same port, if there is one.
        FocusEntry& above = stack[i];
        objc_release(above.previous);
        above.previous = e.previous;
        for (size_t j = i; port && j < stack.size(); ++j) {
            if (stack[j].context && stack[j].context->port == port) {
                stack[j].restores += e.restores;
                e.restores = 0;
                break;
            }
        }
    }
    if (port) {
        for (; e.restores > 0 && !port->saved.empty(); --e.restores)
            port->restoreFocus(call);
        cairo_surface_flush(port->surface);
    }
    objc_release(e.context);
}

void resetThreadState()
{
    if (tFocus) {
        for (FocusEntry& e : *tFocus) {
            objc_release(e.previous);
            objc_release(e.context);
        }
        tFocus->clear();
    }
    if (tSavedContexts) {
        for (GraphicsContext* c : *tSavedContexts)
            objc_release(c);
        tSavedContexts->clear();
    }
    setCurrentContext(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Compositing.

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

// ---------------------------------------------------------------------------------------------
// Shared helpers.

NSString* constantString(const char* text)
{
    id s = objc::send<id>(objc::send<id>("NSString"_cls, "alloc"_sel), "initWithUTF8String:"_sel,
                          text);
    s->retainCount_ = objc_object::kImmortal;
    return static_cast<NSString*>(s);
}

void raise(NSString* name, const std::string& reason)
{
    NSRaise(name, reason);
}

// ---------------------------------------------------------------------------------------------
// The NSGraphicsContext class.

namespace {

using GC = GraphicsContext;
using Cls = objc_class;

NSGraphicsContext* currentContextM(Cls*, SEL)
{
    return tCurrent;
}
void setCurrentContextM(Cls*, SEL, NSGraphicsContext* ctx)
{
    setCurrentContext(static_cast<GC*>(ctx));
}
// Raises NSInvalidArgumentException naming `call` unless obj is of class cls.
void requireKind(id obj, Class cls, const char* call, const char* what)
{
    if (!objc::send<BOOL>(obj, "isKindOfClass:"_sel, cls))
        raise(NSInvalidArgumentException, std::string(call) + ": not " + what);
}
NSGraphicsContext* withWindow(Cls*, SEL, NSWindow* window)
{
    if (!window) return nullptr;
    requireKind(window, "NSWindow"_cls, "+[NSGraphicsContext graphicsContextWithWindow:]",
                "an NSWindow");
    GC* c = static_cast<Window*>(window)->context;
    return static_cast<GC*>(objc_autorelease(objc_retain(c)));
}
NSGraphicsContext* withBitmapImageRep(Cls*, SEL, NSBitmapImageRep* rep)
{
    const char* call = "+[NSGraphicsContext graphicsContextWithBitmapImageRep:]";
    if (!rep) return nullptr;
    requireKind(rep, "NSBitmapImageRep"_cls, call, "an NSBitmapImageRep");
    auto* r = static_cast<BitmapRep*>(rep);
    Port* port = newPort(cairo_surface_reference(r->surface), r->size, call);
    GC* c = newContext(port, false, false, nullptr);
    objc_release(port);
    return c;
}
NSGraphicsContext* withGraphicsPort(Cls*, SEL, void* port, BOOL flipped)
{
    if (!port) return nullptr;
    id p = static_cast<id>(port);
    requireKind(p, "CGContext"_cls, "+[NSGraphicsContext graphicsContextWithGraphicsPort:flipped:]",
                "a CGContextRef");
    return newContext(static_cast<Port*>(p), flipped != NO, false, nullptr);
}
BOOL drawingToScreenM(Cls*, SEL)
{
    return tCurrent && tCurrent->toScreen ? YES : NO;
}
void classSave(Cls*, SEL)
{
    savedContexts().push_back(static_cast<GC*>(objc_retain(tCurrent)));
    if (tCurrent) tCurrent->port->save();
}
void classRestore(Cls*, SEL)
{
    std::vector<GC*>& stack = savedContexts();
    if (stack.empty())
        raise(NSGenericException,
              "+[NSGraphicsContext restoreGraphicsState]: restore without a matching save");
    GC* c = stack.back();
    stack.pop_back();
    setCurrentContext(c);
    objc_release(c);
    if (c) c->port->restore("+[NSGraphicsContext restoreGraphicsState]");
}

void save(GC* self, SEL)
{
    self->port->save();
}
void restore(GC* self, SEL)
{
    self->port->restore("-[NSGraphicsContext restoreGraphicsState]");
}
void flush(GC* self, SEL)
{
    cairo_surface_flush(self->port->surface);
}
BOOL isDrawingToScreen(GC* self, SEL)
{
    return self->toScreen ? YES : NO;
}
BOOL isFlipped(GC* self, SEL)
{
    return self->isFlipped() ? YES : NO;
}
BOOL shouldAntialias(GC* self, SEL)
{
    return self->port->state.antialias ? YES : NO;
}
void setShouldAntialias(GC* self, SEL, BOOL on)
{
    self->port->state.antialias = on != NO;
    applyAntialias(self->port);
}
NSImageInterpolation imageInterpolation(GC* self, SEL)
{
    return self->port->state.interpolation;
}
void setImageInterpolation(GC* self, SEL, NSImageInterpolation v)
{
    self->port->state.interpolation = v;  // kept as given; drawing maps unknown values to Default
}
NSCompositingOperation compositingOperation(GC* self, SEL)
{
    return self->port->state.compositing;
}
void setCompositingOperation(GC* self, SEL, NSCompositingOperation op)
{
    cairoOperator(op, "-[NSGraphicsContext setCompositingOperation:]");
    self->port->state.compositing = op;
}
void* graphicsPort(GC* self, SEL)
{
    return self->port;
}

}  // namespace

void registerContextClasses()
{
    objc::defineClass<Port>("CGContext", "NSObject"_cls);
    Class c = objc::defineClass<GraphicsContext>("NSGraphicsContext", "NSObject"_cls);
    objc::addClassMethod<&currentContextM>(c, "currentContext");
    objc::addClassMethod<&setCurrentContextM>(c, "setCurrentContext:");
    objc::addClassMethod<&withWindow>(c, "graphicsContextWithWindow:");
    objc::addClassMethod<&withBitmapImageRep>(c, "graphicsContextWithBitmapImageRep:");
    objc::addClassMethod<&withGraphicsPort>(c, "graphicsContextWithGraphicsPort:flipped:");
    objc::addClassMethod<&drawingToScreenM>(c, "currentContextDrawingToScreen");
    objc::addClassMethod<&classSave>(c, "saveGraphicsState");
    objc::addClassMethod<&classRestore>(c, "restoreGraphicsState");
    objc::addMethod<&save>(c, "saveGraphicsState");
    objc::addMethod<&restore>(c, "restoreGraphicsState");
    objc::addMethod<&flush>(c, "flushGraphics");
    objc::addMethod<&isDrawingToScreen>(c, "isDrawingToScreen");
    objc::addMethod<&isFlipped>(c, "isFlipped");
    objc::addMethod<&shouldAntialias>(c, "shouldAntialias");
    objc::addMethod<&setShouldAntialias>(c, "setShouldAntialias:");
    objc::addMethod<&imageInterpolation>(c, "imageInterpolation");
    objc::addMethod<&setImageInterpolation>(c, "setImageInterpolation:");
    objc::addMethod<&compositingOperation>(c, "compositingOperation");
    objc::addMethod<&setCompositingOperation>(c, "setCompositingOperation:");
    objc::addMethod<&graphicsPort>(c, "graphicsPort");
}

namespace {
// Registers every class when the library loads, after the runtime and Foundation.
[[maybe_unused]] const bool gRegistered = [] {
    registerContextClasses();
    CGContextGetTypeID();  // registered now, before anyone asks CFGetTypeID of a port
    registerColorClasses();
    registerTransformClass();
    registerPathClass();
    registerViewClasses();
    registerImageClasses();
    registerTextClasses();
    return true;
}();
}  // namespace

}  // namespace appkit

// ---------------------------------------------------------------------------------------------
// Core Graphics functions.

using namespace appkit;

CFTypeID CGContextGetTypeID(void)
{
    static const CFTypeID id = _CFRuntimeRegisterClassName("CGContext");
    return id;
}
CGContextRef CGContextRetain(CGContextRef c)
{
    return c ? static_cast<CGContextRef>(objc_retain(c)) : nullptr;
}
void CGContextRelease(CGContextRef c)
{
    if (c) objc_release(c);
}
void CGContextSaveGState(CGContextRef c)
{
    if (c) static_cast<Port*>(c)->save();
}
void CGContextRestoreGState(CGContextRef c)
{
    if (c) static_cast<Port*>(c)->restore("CGContextRestoreGState");
}
void CGContextFlush(CGContextRef c)
{
    if (c) cairo_surface_flush(static_cast<Port*>(c)->surface);
}
