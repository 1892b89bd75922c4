// NSGraphicsQOB: the instance record, the class definition and the handlers of every method.
//
// The host calls each handler through the definition tables in definition.cpp: instance methods
// with the object first, shared methods with their declared parameters only. Handlers are grouped
// by file: lifecycle.cpp (constructors, factories, invalidate, the callbacks), paths.cpp (paths,
// rectangles, lines), text.cpp, images.cpp (images and colours), state.cpp (context state and
// coordinate transforms).
#pragma once

#include <AppKit/AppKit.h>

#include <cstddef>
#include <cstdint>

#include "host/exceptions.h"
#include "host/records.h"
#include "host/registration.h"

// The instance data of an NSGraphicsQOB object; the property table points at its fields.
struct NSGraphicsData
{
    NSGraphicsContext* Handle;  // retained; nil when the object has no context
    RBBoolean Valid;            // true while the object has a target
    RBBoolean OwnerUnlocked;    // Owner was stored without a lock: the host had no lock entry
    REALobject Owner;           // the host object the context was made from, locked
    id FocusObject;             // the NSView or NSImage whose focus is locked, retained
};
static_assert(sizeof(NSGraphicsData) == 16);
static_assert(offsetof(NSGraphicsData, Handle) == 0);
static_assert(offsetof(NSGraphicsData, Valid) == 4);
static_assert(offsetof(NSGraphicsData, OwnerUnlocked) == 5, "in the padding after Valid");
static_assert(offsetof(NSGraphicsData, Owner) == 8);
static_assert(offsetof(NSGraphicsData, FocusObject) == 12);

// The instance data of an NSGraphicsQOB object, at the offset the host recorded at registration.
inline NSGraphicsData& graphicsData(REALobject instance)
{
    return *reinterpret_cast<NSGraphicsData*>(reinterpret_cast<unsigned char*>(instance) +
                                              NSGraphicsClass.dataOffset);
}

inline bool isValid(REALobject instance)
{
    return graphicsData(instance).Valid != 0;
}

// Host doubles reach Cocoa as the nearest 4-byte float.
inline CGFloat toCGFloat(double value)
{
    return static_cast<CGFloat>(value);
}

// The rectangle with origin (x, y) and size (w, h), and the point (x, y), from host doubles.
inline NSRect rectFromDoubles(double x, double y, double w, double h)
{
    return NSMakeRect(toCGFloat(x), toCGFloat(y), toCGFloat(w), toCGFloat(h));
}
inline NSPoint pointFromDoubles(double x, double y)
{
    return NSMakePoint(toCGFloat(x), toCGFloat(y));
}

// The exception of every drawing method called on an object without a target.
inline void RaiseNoTarget()
{
    RaiseException("NilObjectException", "No target for this NSGraphics");
}

// Lifecycle.
void NSGraphicsConstructor(REALobject instance);
void NSGraphicsDestructor(REALobject instance);
void InvalidNSGraphics(REALobject instance);
void Constructor(REALobject instance);
void ConstructorNSWindow(REALobject instance, REALobject targetWindow);
void ConstructorWindow(REALobject instance, REALwindow targetWindow);
void ConstructorNSView(REALobject instance, REALobject targetView);
void ConstructorNSImage(REALobject instance, REALobject targetImage);
void ConstructorNSBitmapImageRep(REALobject instance, REALobject targetImage);
REALobject graphicsContext();
REALobject graphicsContextWithCGContext(REALobject targetCGContext, RBBoolean initialFlippedState);
REALobject graphicsContextWithNSWindow(REALobject targetNSWindow);
REALobject graphicsContextWithWindow(REALwindow targetWindow);
REALobject graphicsContextWithNSView(REALobject targetView);
REALobject graphicsContextWithNSImage(REALobject targetImage);
REALobject graphicsContextWithNSBitmapImageRep(REALobject targetImage);
// The NSWindow of a host window (its "Handle" property), 0 when there is none.
uint32_t REALGetWindowHandleNSWindow(REALwindow window);

// Paths, rectangles and lines.
void stroke(REALobject instance, REALobject path);
void fill(REALobject instance, REALobject path);
void addClip(REALobject instance, REALobject path);
void setClip(REALobject instance, REALobject path);
void fillRect(REALobject instance, REALobject r);
void strokeRect(REALobject instance, REALobject r);
void clipRect(REALobject instance, REALobject r);
void rbNSRectFill(REALobject instance, double x, double y, double w, double h);
void rbNSFrameRect(REALobject instance, double x, double y, double w, double h);
void rbNSEraseRect(REALobject instance, double x, double y, double w, double h);
void rbNSHighlightRect(REALobject instance, double x, double y, double w, double h);
void rbNSRectFillUsingOperation(REALobject instance, double x, double y, double w, double h,
                                int32_t operation);
void rbNSDrawWindowBackground(REALobject instance, double x, double y, double w, double h);
void strokeLineFromPoint1(REALobject instance, double x1, double y1, double x2, double y2);
void strokeLineFromPoint2(REALobject instance, REALobject point1, REALobject point2);

// Text. drawInRect, drawAtPoint and boundingRectWithSize are overloaded in the host language;
// the suffix of each handler is fixed by the host contract, so each says which form it is.
REALobject boundingRectWithSize2(REALobject instance, REALobject text, REALobject size,
                                 int32_t options);  // attributed string
void drawWithRect(REALobject instance, REALobject text, REALobject rect, int32_t options);
void drawInRect3(REALobject instance, REALobject text, REALobject rect);    // attributed string
void drawAtPoint3(REALobject instance, REALobject text, REALobject point);  // attributed string
void drawInRect2(REALobject instance, REALstring text, REALobject rect,
                 REALdictionary attributes);  // plain string
void drawAtPoint2(REALobject instance, REALstring text, REALobject point,
                  REALdictionary attributes);  // plain string
REALobject sizeWithAttributes(REALobject instance, REALstring text, REALdictionary attributes);
REALobject boundingRectWithSize(REALobject instance, REALstring text, REALobject size,
                                int32_t options, REALdictionary attributes);  // plain string

// Images and colours.
void drawAtPoint(REALobject instance, REALobject image, double x, double y, double sx, double sy,
                 double sw, double sh, int32_t operation, double fraction);  // image
void drawInRect(REALobject instance, REALobject image, double x, double y, double w, double h,
                double sx, double sy, double sw, double sh, int32_t operation,
                double fraction);  // image
void setcolorWithDeviceWhite(REALobject instance, double white, double alpha);
void setcolorWithDeviceHue(REALobject instance, double hue, double saturation, double brightness,
                           double alpha);
void setcolorWithDeviceRed(REALobject instance, double red, double green, double blue,
                           double alpha);
void setcolorWithDeviceCyan(REALobject instance, double cyan, double magenta, double yellow,
                            double black, double alpha);
void setColor(REALobject instance, REALobject c);
void setFill(REALobject instance, REALobject c);
void setStroke(REALobject instance, REALobject c);

// Context state and coordinate transforms.
void flushGraphics(REALobject instance);
void saveGraphicsState(REALobject instance);
void restoreGraphicsState(REALobject instance);
RBBoolean isDrawingToScreen(REALobject instance);
RBBoolean isFlipped(REALobject instance);
RBBoolean shouldAntialias(REALobject instance);
void setShouldAntialias(REALobject instance, RBBoolean value);
int32_t imageInterpolation(REALobject instance);
void setImageInterpolation(REALobject instance, int32_t value);
REALobject graphicsPort(REALobject instance);
void ScaleCoordinates(REALobject instance, double x, double y);
void TranslateCoordinates(REALobject instance, double x, double y);
void ConcatTransform(REALobject instance, REALobject transform);
void SetTransform(REALobject instance, REALobject transform);
