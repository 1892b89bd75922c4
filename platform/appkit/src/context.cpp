// NSGraphicsContext: the context objects over a port, and the class's messages.
#include "internal.h"

namespace appkit {

// Gives back the reference newContext took on the port. The window is not released, as newContext
// takes no reference on it.
GraphicsContext::~GraphicsContext()
{
    objc_release(port);
}

// The context is autoreleased and holds its own reference to the port, so a caller that created
// the port still has to release it.
GraphicsContext* newContext(Port* port, bool flipped, bool toScreen, Window* window)
{
    auto* c = objc::create<GraphicsContext>("NSGraphicsContext"_cls);
    c->port = static_cast<Port*>(objc_retain(port));
    c->flipped = flipped;
    c->toScreen = toScreen;
    c->window = window;
    return static_cast<GraphicsContext*>(objc_autorelease(c));
}

namespace {

using GC = GraphicsContext;
using Cls = objc_class;

NSGraphicsContext* currentContextM(Cls*, SEL)
{
    return currentContext();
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
// Answers the window's existing context, not a new one, so state set on it is shared with everyone
// who asks. The retain and autorelease keep it valid until the pool drains, even if the window
// goes first.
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
    // newPort takes over the surface reference it is given, also when it fails, so one is added
    // here and the rep keeps its own. Passing the rep's size sets the scale: 200 pixels for a size
    // of 100 gives 2 pixels per unit.
    Port* port = newPort(cairo_surface_reference(r->surface), r->size, call);
    GC* c = newContext(port, false, false, nullptr);
    // The context now holds the port; dropping the creation reference makes the port go away with
    // it.
    objc_release(port);
    return c;
}
// The pointer must be an object of the runtime, since the class check itself sends it a message.
// The port is shared, not copied, and flipped is only recorded on the context: no matrix changes
// here.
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
    GC* c = currentContext();
    return c && c->toScreen ? YES : NO;
}
// The class methods act through the current-context helpers, while the instance methods below save
// and restore only the receiver's port.
void classSave(Cls*, SEL)
{
    saveCurrentContext();
}
void classRestore(Cls*, SEL)
{
    restoreCurrentContext("+[NSGraphicsContext restoreGraphicsState]");
}

// The saved state belongs to the port, so contexts wrapping the same port share it, and a save on
// one can be undone by a restore on the other.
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
    // Has to follow the assignment: it is handed only the port and takes the new setting from
    // there.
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
    // Called only for its check; the operator it answers is dropped. An operation of 14 or more
    // raises here, before the state changes.
    cairoOperator(op, "-[NSGraphicsContext setCompositingOperation:]");
    self->port->state.compositing = op;
}
// The port is not retained for the caller. Handing it to graphicsContextWithGraphicsPort:flipped:
// makes a second context over the same drawing state.
void* graphicsPort(GC* self, SEL)
{
    return self->port;
}

}  // namespace

void registerContextClasses()
{
    Class c = objc::defineClass<GraphicsContext>("NSGraphicsContext", "NSObject"_cls);
    objc::addClassMethod<&currentContextM>(c, "currentContext");
    objc::addClassMethod<&setCurrentContextM>(c, "setCurrentContext:");
    objc::addClassMethod<&withWindow>(c, "graphicsContextWithWindow:");
    objc::addClassMethod<&withBitmapImageRep>(c, "graphicsContextWithBitmapImageRep:");
    objc::addClassMethod<&withGraphicsPort>(c, "graphicsContextWithGraphicsPort:flipped:");
    objc::addClassMethod<&drawingToScreenM>(c, "currentContextDrawingToScreen");
    // These two selectors are registered again below as instance methods, bound to different
    // functions.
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

}  // namespace appkit
