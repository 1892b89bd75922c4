// Images and colours: NSImageQOB images composited with a source rectangle, an operation and a
// fraction, and device colours made from components or taken from NSColorQOB objects, all acting
// on the current graphics context.
//
// Every method tests the target first; the Cocoa messages run inside the guarded call.
#include "graphics/graphics.h"
#include "host/siblings.h"

using namespace objc::literals;
using objc::send;

namespace {

// [color set] for a colour made by a class message of NSColor with the given components.
template <class... C>
void setDeviceColor(REALobject instance, SEL maker, C... components)
{
    if (!isValid(instance)) return RaiseNoTarget();
    guarded([&] {
        NSColor* color = send<NSColor*>("NSColor"_cls, maker, toCGFloat(components)...);
        send<void>(color, "set"_sel);
    });
}

// [color message] for the colour of an NSColorQOB; a nil colour receives it as a message to nil.
void sendToColor(REALobject instance, REALobject c, SEL message)
{
    if (!isValid(instance)) return RaiseNoTarget();
    guarded([&] { send<void>(siblingHandle<NSColor*>(c), message); });
}

}  // namespace

// drawAtPoint, image form.
void drawAtPoint(REALobject instance, REALobject image, double x, double y, double sx, double sy,
                 double sw, double sh, int32_t operation, double fraction)
{
    if (!isValid(instance)) return RaiseNoTarget();
    NSImage* picture = siblingHandle<NSImage*>(image);
    if (!picture) return;
    NSPoint at = pointFromDoubles(x, y);
    NSRect from = rectFromDoubles(sx, sy, sw, sh);
    guarded([&] {
        send<void>(picture, "drawAtPoint:fromRect:operation:fraction:"_sel, at, from,
                   static_cast<NSCompositingOperation>(operation), toCGFloat(fraction));
    });
}

// drawInRect, image form.
void drawInRect(REALobject instance, REALobject image, double x, double y, double w, double h,
                double sx, double sy, double sw, double sh, int32_t operation, double fraction)
{
    if (!isValid(instance)) return RaiseNoTarget();
    NSImage* picture = siblingHandle<NSImage*>(image);
    if (!picture) return;
    NSRect to = rectFromDoubles(x, y, w, h);
    NSRect from = rectFromDoubles(sx, sy, sw, sh);
    guarded([&] {
        send<void>(picture, "drawInRect:fromRect:operation:fraction:"_sel, to, from,
                   static_cast<NSCompositingOperation>(operation), toCGFloat(fraction));
    });
}

void setcolorWithDeviceWhite(REALobject instance, double white, double alpha)
{
    setDeviceColor(instance, "colorWithDeviceWhite:alpha:"_sel, white, alpha);
}

void setcolorWithDeviceHue(REALobject instance, double hue, double saturation, double brightness,
                           double alpha)
{
    setDeviceColor(instance, "colorWithDeviceHue:saturation:brightness:alpha:"_sel, hue, saturation,
                   brightness, alpha);
}

void setcolorWithDeviceRed(REALobject instance, double red, double green, double blue, double alpha)
{
    setDeviceColor(instance, "colorWithDeviceRed:green:blue:alpha:"_sel, red, green, blue, alpha);
}

void setcolorWithDeviceCyan(REALobject instance, double cyan, double magenta, double yellow,
                            double black, double alpha)
{
    setDeviceColor(instance, "colorWithDeviceCyan:magenta:yellow:black:alpha:"_sel, cyan, magenta,
                   yellow, black, alpha);
}

void setColor(REALobject instance, REALobject c)
{
    sendToColor(instance, c, "set"_sel);
}

// setFillColor sends set, as setColor does.
void setFill(REALobject instance, REALobject c)
{
    sendToColor(instance, c, "set"_sel);
}

void setStroke(REALobject instance, REALobject c)
{
    sendToColor(instance, c, "setStroke"_sel);
}
