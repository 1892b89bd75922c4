// NSWindow (an off-screen backing store with a background colour and a content view) and NSView
// (frames within a window; lockFocus draws into the window at the view's frame).
#include "internal.h"

#include <algorithm>
#include <cmath>

namespace appkit {

// Back pointers are cleared before references are dropped, because the context and the content
// view may be retained elsewhere and outlive the window. Views hold their window as a plain
// pointer, so the whole content tree has to be told that it is gone.
Window::~Window()
{
    if (context) context->window = nullptr;
    objc_release(context);
    objc_release(port);
    if (contentView) setViewWindow(contentView, nullptr);
    objc_release(contentView);
    objc_release(background);
}

View::~View()
{
    // Each subview carries one reference taken by addSubview, which is given back here. A subview
    // that someone else retains lives on as a detached root, with neither superview nor window.
    for (View* v : subviews) {
        v->superview = nullptr;
        setViewWindow(v, nullptr);
        objc_release(v);
    }
}

// Passes the window down the whole subtree, so that a view's window agrees with that of its root.
// Nothing is retained; whoever attaches or detaches a tree has to call this.
void setViewWindow(View* v, Window* w)
{
    v->window = w;
    for (View* s : v->subviews)
        setViewWindow(s, w);
}

namespace {

using Cls = objc_class;

int pixels(CGFloat units)
{
    // Rounds up so that a fractional edge still gets a pixel: 100.5 becomes 101. Zero and negative
    // sizes give 0.
    return units > 0 ? int(std::ceil(units)) : 0;
}

id initWindow(Window* self, SEL, NSRect content, NSUInteger, NSBackingStoreType, BOOL)
{
    self->frame = content;
    int w = pixels(content.size.width), h = pixels(content.size.height);
    // The surface has the rounded size, while the frame and the content view keep the exact one.
    // The window keeps this port until its destructor releases it.
    self->port = newPort(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h),
                         NSSize{CGFloat(w), CGFloat(h)},
                         "-[NSWindow initWithContentRect:styleMask:backing:defer:]");
    self->context =
        static_cast<GraphicsContext*>(objc_retain(newContext(self->port, false, true, self)));
    self->background = static_cast<Color*>(
        objc_retain(objc::send<id>("NSColor"_cls, "windowBackgroundColor"_sel)));
    double c[4];
    self->background->rgba(c);
    cairo_set_source_rgba(self->port->cr, c[0], c[1], c[2], c[3]);
    // SOURCE replaces the pixels, alpha included, instead of blending the colour over them; OVER
    // is put back afterwards for normal drawing.
    cairo_set_operator(self->port->cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(self->port->cr);
    cairo_set_operator(self->port->cr, CAIRO_OPERATOR_OVER);
    self->port->forget();
    self->port->check("-[NSWindow initWithContentRect:styleMask:backing:defer:]");
    id view = objc::send<id>(objc::send<id>("NSView"_cls, "alloc"_sel), "initWithFrame:"_sel,
                             NSMakeRect(0, 0, content.size.width, content.size.height));
    // The reference from alloc passes to the window, so there is no further retain.
    self->contentView = static_cast<View*>(view);
    setViewWindow(self->contentView, self);
    return self;
}
NSRect windowFrame(Window* self, SEL)
{
    return self->frame;
}
NSView* contentView(Window* self, SEL)
{
    return self->contentView;
}
void setContentView(Window* self, SEL, NSView* view)
{
    // Setting the same view again changes nothing, not even its frame origin.
    if (view == self->contentView) return;
    auto* v = static_cast<View*>(view);
    if (v) {
        // Retained before it leaves its old superview, because that step drops a reference which
        // may be the last one.
        objc_retain(v);
        if (v->superview) objc::send<void>(v, "removeFromSuperview"_sel);
        v->frame.origin = NSPoint{0, 0};
    }
    if (self->contentView) {
        // If the new view sat inside the old content view, it has already been taken out, so this
        // detaches only what remains there. A null argument leaves the window with no content
        // view.
        setViewWindow(self->contentView, nullptr);
        objc_release(self->contentView);
    }
    self->contentView = v;
    if (v) setViewWindow(v, self);
}
NSColor* backgroundColor(Window* self, SEL)
{
    return self->background;
}
void setBackgroundColor(Window* self, SEL, NSColor* color)
{
    if (!color) color = objc::send<NSColor*>("NSColor"_cls, "windowBackgroundColor"_sel);
    // Retain comes before release because the new colour may be the one already held. The colour
    // is only stored; the backing store is not repainted.
    objc_retain(color);
    objc_release(self->background);
    self->background = static_cast<Color*>(color);
}
NSGraphicsContext* windowContext(Window* self, SEL)
{
    return self->context;
}

// Views.

id initView(View* self, SEL, NSRect frame)
{
    self->frame = frame;
    return self;
}
NSRect viewFrame(View* self, SEL)
{
    return self->frame;
}
void setViewFrame(View* self, SEL, NSRect frame)
{
    self->frame = frame;
}
NSRect viewBounds(View* self, SEL)
{
    // Bounds are derived, not stored: a frame of (20, 30, 100, 50) gives (0, 0, 100, 50).
    return NSMakeRect(0, 0, self->frame.size.width, self->frame.size.height);
}
BOOL viewIsFlipped(View*, SEL)
{
    return NO;
}
NSWindow* viewWindow(View* self, SEL)
{
    return self->window;
}
NSView* superview(View* self, SEL)
{
    return self->superview;
}
void addSubview(View* self, SEL, NSView* view)
{
    auto* v = static_cast<View*>(view);
    if (!v || v == self) return;
    // The extra reference keeps the view alive while its old superview lets go, and then becomes
    // this view's own. Adding a view that is already a subview here moves it to the end of the
    // list.
    objc_retain(v);
    if (v->superview) objc::send<void>(v, "removeFromSuperview"_sel);
    self->subviews.push_back(v);
    v->superview = self;
    setViewWindow(v, self->window);
}
void removeFromSuperview(View* self, SEL)
{
    View* s = self->superview;
    // A content view normally has no superview, so this leaves it in its window.
    if (!s) return;
    auto it = std::find(s->subviews.begin(), s->subviews.end(), self);
    if (it != s->subviews.end()) s->subviews.erase(it);
    self->superview = nullptr;
    setViewWindow(self, nullptr);
    // Must stay last: it gives back the reference from addSubview, and the view may be destroyed
    // by it.
    objc_release(self);
}

bool flippedView(View* v)
{
    // Sent as a message, not read from a field, so that a subclass's override of isFlipped counts.
    return objc::send<BOOL>(v, "isFlipped"_sel) != NO;
}

// The view's coordinates in its window's base coordinates (origin bottom left, y up).
void viewToWindow(View* v, cairo_matrix_t* m)
{
    cairo_matrix_init_identity(m);
    // Walks from the view up to its root, adding one step for each frame. The root's surroundings
    // count as not flipped.
    for (View* cur = v; cur; cur = cur->superview) {
        bool flipped = flippedView(cur);
        bool superFlipped = cur->superview && flippedView(cur->superview);
        cairo_matrix_t step;
        // With equal orientation the step is a plain shift. Otherwise y is mirrored within the
        // frame's height: for a flipped view with frame (10, 20, 100, 50) in an unflipped
        // superview, (0, 0) goes to (10, 70) and (0, 50) to (10, 20).
        if (flipped == superFlipped)
            cairo_matrix_init_translate(&step, cur->frame.origin.x, cur->frame.origin.y);
        else
            cairo_matrix_init(&step, 1, 0, 0, -1, cur->frame.origin.x,
                              cur->frame.origin.y + cur->frame.size.height);
        // The step goes on the right because it applies after the steps of the inner views.
        cairo_matrix_multiply(m, m, &step);
    }
}

void lockFocus(View* self, SEL)
{
    Window* w = self->window;
    if (!w) {
        // Pushed even so, which keeps the later unlockFocus paired with an entry.
        pushFocus(self, nullptr, false);  // a view in no window has no context
        return;
    }
    GraphicsContext* ctx = w->context;
    Port* p = ctx->port;
    // Saved before the clip, matrix and state flags below are replaced.
    p->save(true);
    // The clip is the part of the view that its superviews show, whatever focus was locked
    // before; the transform is the view's own coordinates.
    p->resetClip();
    cairo_matrix_t m;
    // Each superview's rectangle is laid down in that superview's own coordinates and narrows the
    // clip further. A view at x 80, 50 wide, in a superview 100 wide keeps only its x range 0 to
    // 20.
    for (View* v = self->superview; v; v = v->superview) {
        viewToWindow(v, &m);
        cairo_matrix_multiply(&m, &m, &p->base);
        p->setMatrix(m);
        // Drops any path left from earlier drawing, which would otherwise become part of the clip.
        cairo_new_path(p->cr);
        cairo_rectangle(p->cr, 0, 0, v->frame.size.width, v->frame.size.height);
        p->clip();
    }
    // The view itself comes after its superviews, so that its matrix is the one left in force for
    // drawing.
    viewToWindow(self, &m);
    cairo_matrix_multiply(&m, &m, &p->base);
    p->setMatrix(m);
    cairo_new_path(p->cr);
    cairo_rectangle(p->cr, 0, 0, self->frame.size.width, self->frame.size.height);
    p->clip();
    p->state.focusFlipped = flippedView(self) ? 1 : 0;
    p->state.singular = false;
    pushFocus(self, ctx, true);
    p->check("-[NSView lockFocus]");
}
void unlockFocus(View* self, SEL)
{
    popFocus(self, "-[NSView unlockFocus]");
}

}  // namespace

void registerViewClasses()
{
    // Defined first because both classes below take it as their superclass.
    Class responder = objc::defineClass<NSResponder>("NSResponder", "NSObject"_cls);
    Class w = objc::defineClass<Window>("NSWindow", responder);
    objc::addMethod<&initWindow>(w, "initWithContentRect:styleMask:backing:defer:");
    objc::addMethod<&windowFrame>(w, "frame");
    objc::addMethod<&contentView>(w, "contentView");
    objc::addMethod<&setContentView>(w, "setContentView:");
    objc::addMethod<&backgroundColor>(w, "backgroundColor");
    objc::addMethod<&setBackgroundColor>(w, "setBackgroundColor:");
    objc::addMethod<&windowContext>(w, "graphicsContext");

    Class v = objc::defineClass<View>("NSView", responder);
    objc::addMethod<&initView>(v, "initWithFrame:");
    objc::addMethod<&viewFrame>(v, "frame");
    objc::addMethod<&setViewFrame>(v, "setFrame:");
    objc::addMethod<&viewBounds>(v, "bounds");
    objc::addMethod<&viewIsFlipped>(v, "isFlipped");
    objc::addMethod<&viewWindow>(v, "window");
    objc::addMethod<&superview>(v, "superview");
    objc::addMethod<&addSubview>(v, "addSubview:");
    objc::addMethod<&removeFromSuperview>(v, "removeFromSuperview");
    objc::addMethod<&lockFocus>(v, "lockFocus");
    objc::addMethod<&unlockFocus>(v, "unlockFocus");
}

}  // namespace appkit
