// Path, rectangle and line drawing: Bézier paths, rectangle objects, the AppKit rectangle
// functions and straight lines, all drawn into the calling thread's current graphics context.
//
// The path and rectangle-object methods run CocoaInit first; every method makes its one AppKit
// call inside the guarded call, so a Cocoa exception reaches the host as a host exception.
#include "graphics/graphics.h"
#include "host/siblings.h"

using namespace objc::literals;
using objc::send;

namespace {

// [path message]: a nil path receives it as a message to nil.
void sendToPath(REALobject instance, REALobject path, SEL message)
{
    if (!isValid(instance)) return RaiseNoTarget();
    CocoaInit();
    guarded([&] { send<void>(siblingHandle<NSBezierPath*>(path), message); });
}

// [NSBezierPath message:rect] with the rectangle of an NSRectQOB, four zeros for nil.
void sendRectToPathClass(REALobject instance, REALobject r, SEL message)
{
    if (!isValid(instance)) return RaiseNoTarget();
    CocoaInit();
    guarded([&] { send<void>("NSBezierPath"_cls, message, siblingValue<NSRect>(r)); });
}

// An AppKit rectangle function with the rectangle (x, y, w, h), after the target test.
[[gnu::always_inline]] inline void callRectFunction(REALobject instance, void (*function)(NSRect),
                                                    double x, double y, double w, double h)
{
    if (!isValid(instance)) return RaiseNoTarget();
    const NSRect rect = rectFromDoubles(x, y, w, h);
    guarded([&] { function(rect); });
}

void strokeLineBetween(NSPoint from, NSPoint to)
{
    guarded([&] { send<void>("NSBezierPath"_cls, "strokeLineFromPoint:toPoint:"_sel, from, to); });
}

}  // namespace

void stroke(REALobject instance, REALobject path)
{
    sendToPath(instance, path, "stroke"_sel);
}
void fill(REALobject instance, REALobject path)
{
    sendToPath(instance, path, "fill"_sel);
}
void addClip(REALobject instance, REALobject path)
{
    sendToPath(instance, path, "addClip"_sel);
}
void setClip(REALobject instance, REALobject path)
{
    sendToPath(instance, path, "setClip"_sel);
}

void fillRect(REALobject instance, REALobject r)
{
    sendRectToPathClass(instance, r, "fillRect:"_sel);
}
void strokeRect(REALobject instance, REALobject r)
{
    sendRectToPathClass(instance, r, "strokeRect:"_sel);
}
void clipRect(REALobject instance, REALobject r)
{
    sendRectToPathClass(instance, r, "clipRect:"_sel);
}

void rbNSRectFill(REALobject instance, double x, double y, double w, double h)
{
    callRectFunction(instance, NSRectFill, x, y, w, h);
}

void rbNSFrameRect(REALobject instance, double x, double y, double w, double h)
{
    callRectFunction(instance, NSFrameRect, x, y, w, h);
}

void rbNSEraseRect(REALobject instance, double x, double y, double w, double h)
{
    callRectFunction(instance, NSEraseRect, x, y, w, h);
}

void rbNSHighlightRect(REALobject instance, double x, double y, double w, double h)
{
    callRectFunction(instance, NSHighlightRect, x, y, w, h);
}

// Without a target these two return quietly.
void rbNSRectFillUsingOperation(REALobject instance, double x, double y, double w, double h,
                                int32_t operation)
{
    if (!isValid(instance)) return;
    guarded([&] {
        NSRectFillUsingOperation(rectFromDoubles(x, y, w, h),
                                 static_cast<NSCompositingOperation>(operation));
    });
}

void rbNSDrawWindowBackground(REALobject instance, double x, double y, double w, double h)
{
    if (!isValid(instance)) return;
    guarded([&] { NSDrawWindowBackground(rectFromDoubles(x, y, w, h)); });
}

void strokeLineFromPoint1(REALobject instance, double x1, double y1, double x2, double y2)
{
    if (!isValid(instance)) return RaiseNoTarget();
    strokeLineBetween(pointFromDoubles(x1, y1), pointFromDoubles(x2, y2));
}

void strokeLineFromPoint2(REALobject instance, REALobject point1, REALobject point2)
{
    if (!isValid(instance)) return RaiseNoTarget();
    strokeLineBetween(siblingValue<NSPoint>(point1), siblingValue<NSPoint>(point2));
}
