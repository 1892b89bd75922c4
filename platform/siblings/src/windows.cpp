// NSWindowQOB (an off-screen window with its content view), NSViewQOB (views and their
// subviews) and CGContextQOB (the Core Graphics context under the current graphics context).
//
//   NSWindowQOB
//   Constructor(x as double, y as double, width as double, height as double)
//   Constructor(contentRect as NSRectQOB)
//            a borderless, buffered window of that content rectangle
//   frame as NSRectQOB
//   contentView as NSViewQOB, setContentView(view as NSViewQOB)
//   backgroundColor as NSColorQOB, setBackgroundColor(color as NSColorQOB)
//
//   NSViewQOB
//   Constructor(x as double, y as double, width as double, height as double)
//   Constructor(frame as NSRectQOB)
//   frame as NSRectQOB, setFrame(frame as NSRectQOB), bounds as NSRectQOB
//   isFlipped as boolean
//   addSubview(view as NSViewQOB), removeFromSuperview
//   superview as NSViewQOB, window as NSWindowQOB   (nil when there is none)
//
//   CGContextQOB
//   shared graphicsPort as CGContextQOB
//            the current graphics context's port, retained with CGContextRetain; nil when no
//            context is current
//
// A negative size raises "InvalidArgumentException", and so do a window wider or higher than
// 32767 and adding a view to itself or to one of its own subviews. Each call that answers a window
// or view makes a new host object for it.
#include "members.h"

namespace siblings {
namespace {

constexpr const char* kView = "NSViewQOB";
// The largest side of a window's backing store, in units (cairo's largest image surface).
constexpr double kLargestWindow = 32767;

// ---------------------------------------------------------------------------------------------
// Windows.

void windowOf(HostObject* self, NSRect r)
{
    if (!checkSize(r.size.width, r.size.height, "a window", kLargestWindow)) return;
    holdRetained(self, allocInit<"NSWindow">([&](id window) {
                     return send<id>(window, "initWithContentRect:styleMask:backing:defer:"_sel, r,
                                     NSUInteger(NSBorderlessWindowMask),
                                     NSBackingStoreType(NSBackingStoreBuffered), BOOL(NO));
                 }));
}
void windowConstructor(HostObject* self, double x, double y, double width, double height)
{
    windowOf(self, NSMakeRect(cg(x), cg(y), cg(width), cg(height)));
}
void windowConstructor2(HostObject* self, HostObject* contentRect)
{
    NSRect r;
    if (valueArgument(contentRect, "contentRect", r)) windowOf(self, r);
}

// "name as Class": [target selector], answered as a new wrapper of the class.
template <objc::Name HostClass, objc::Name Selector, objc::Name ResultClass>
HostObject* related(HostObject* self)
{
    id object = target(self, HostClass.text);
    if (!object) return nullptr;
    return newWrapper(ResultClass.text,
                      guarded([&] { return send<id>(object, objc::cachedSel<Selector>()); }));
}

// ---------------------------------------------------------------------------------------------
// Views.

void viewOf(HostObject* self, NSRect r)
{
    if (!checkSize(r.size.width, r.size.height, "a view")) return;
    holdRetained(self, allocInit<"NSView">(
                           [&](id view) { return send<id>(view, "initWithFrame:"_sel, r); }));
}
void viewConstructor(HostObject* self, double x, double y, double width, double height)
{
    viewOf(self, NSMakeRect(cg(x), cg(y), cg(width), cg(height)));
}
void viewConstructor2(HostObject* self, HostObject* frame)
{
    NSRect r;
    if (valueArgument(frame, "frame", r)) viewOf(self, r);
}

void setFrame(HostObject* self, HostObject* frame)
{
    id view = target(self, kView);
    NSRect r;
    if (!view || !valueArgument(frame, "frame", r) ||
        !checkSize(r.size.width, r.size.height, "a view"))
        return;
    guarded([&] { send<void>(view, "setFrame:"_sel, r); });
}

void addSubview(HostObject* self, HostObject* subview)
{
    id view = target(self, kView);
    if (!view) return;
    id added = wrappedArgument(subview, "view");
    if (!added) return;
    guarded([&] {
        for (id v = view; v; v = send<id>(v, "superview"_sel))
            if (v == added)
                return raiseHost(kInvalidArgument,
                                 "a view cannot be added to itself or to one of its subviews");
        send<void>(view, "addSubview:"_sel, static_cast<NSView*>(added));
    });
}

// ---------------------------------------------------------------------------------------------
// Core Graphics contexts.

HostObject* graphicsPort()
{
    CGContextRef port = guarded([] {
        id context = send<id>("NSGraphicsContext"_cls, "currentContext"_sel);
        return static_cast<CGContextRef>(send<void*>(context, "graphicsPort"_sel));
    });
    if (!port) return nullptr;
    HostObject* holder = newSibling("CGContextQOB");
    if (holder) *static_cast<CGContextRef*>(instanceData(holder)) = CGContextRetain(port);
    return holder;
}

// clang-format off
sdk::Method windowMethods[] = {
    {fn(windowConstructor), nullptr, "Constructor(x as double, y as double, width as double, height as double)", kMethod, {}},
    {fn(windowConstructor2), nullptr, "Constructor(contentRect as NSRectQOB)", kMethod, {}},
    {fn(answer<"NSWindowQOB", "frame", NSRect>), nullptr, "frame as NSRectQOB", kMethod, {}},
    {fn(related<"NSWindowQOB", "contentView", "NSViewQOB">), nullptr, "contentView as NSViewQOB", kMethod, {}},
    {fn(performWithObject<"NSWindowQOB", "setContentView:", "view", NSView*>), nullptr, "setContentView(view as NSViewQOB)", kMethod, {}},
    {fn(related<"NSWindowQOB", "backgroundColor", "NSColorQOB">), nullptr, "backgroundColor as NSColorQOB", kMethod, {}},
    {fn(performWithObject<"NSWindowQOB", "setBackgroundColor:", "color", NSColor*>), nullptr, "setBackgroundColor(color as NSColorQOB)", kMethod, {}},
};

sdk::Method viewMethods[] = {
    {fn(viewConstructor), nullptr, "Constructor(x as double, y as double, width as double, height as double)", kMethod, {}},
    {fn(viewConstructor2), nullptr, "Constructor(frame as NSRectQOB)", kMethod, {}},
    {fn(answer<"NSViewQOB", "frame", NSRect>), nullptr, "frame as NSRectQOB", kMethod, {}},
    {fn(setFrame), nullptr, "setFrame(frame as NSRectQOB)", kMethod, {}},
    {fn(answer<"NSViewQOB", "bounds", NSRect>), nullptr, "bounds as NSRectQOB", kMethod, {}},
    {fn(answer<"NSViewQOB", "isFlipped", BOOL>), nullptr, "isFlipped as boolean", kMethod, {}},
    {fn(addSubview), nullptr, "addSubview(view as NSViewQOB)", kMethod, {}},
    {fn(perform<"NSViewQOB", "removeFromSuperview">), nullptr, "removeFromSuperview", kMethod, {}},
    {fn(related<"NSViewQOB", "superview", "NSViewQOB">), nullptr, "superview as NSViewQOB", kMethod, {}},
    {fn(related<"NSViewQOB", "window", "NSWindowQOB">), nullptr, "window as NSWindowQOB", kMethod, {}},
};

sdk::Method contextShared[] = {
    {fn(graphicsPort), nullptr, "graphicsPort as CGContextQOB", kMethod, {}},
};
// clang-format on

}  // namespace

const Members kWindowMembers = members(kNoRows, windowMethods, kNoRows);
const Members kViewMembers = members(kNoRows, viewMethods, kNoRows);
const Members kCGContextMembers = members(kNoRows, kNoRows, contextShared);

}  // namespace siblings
