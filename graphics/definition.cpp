// The definition of the host class NSGraphicsQOB: its properties, methods, constants and shared
// methods, in registration order. REALPluginMain registers NSGraphicsClass with the host.
#include "graphics/graphics.h"

namespace {

// Lets handlers of any signature stand in one table column. F is deduced from the argument, so a
// handler name must stand for exactly one C++ function: an overloaded name could not be deduced.
// That is why forms that share one host name have separate handlers, such as drawInRect,
// drawInRect2 and drawInRect3.
template <class F>
REALproc toREALproc(F* function)
{
    // The cast changes only the pointer's type and adapts no arguments. From here on the compiler
    // cannot compare a handler with its declaration string, so whoever changes a parameter or
    // return type must change both together.
    return reinterpret_cast<REALproc>(function);
}

// Reading such a property runs none of the handlers, so they must keep Handle, Valid and Owner up
// to date in the record itself. The offset in each row counts from the start of NSGraphicsData,
// not from the start of the host object.
constexpr uint32_t kField = 0x6;        // a property the host reads and writes at its field offset
// Shared methods and assignable methods carry this same flag. What makes a method shared is the
// table it stands in, and what makes it assignable is a setter in the second column.
constexpr uint32_t kMethod = 0x4;       // a plain method
// Goes with handlers whose parameter is a REALwindow, here ConstructorWindow and
// graphicsContextWithWindow. Methods taking an NSWindowQOB receive an ordinary REALobject and stay
// with kMethod.
constexpr uint32_t kWindow = 0x100000;  // a method that takes a host window

// Fills both the getter and the setter column, leaving the offset to select the field. The
// declared type must therefore match the field's width: Valid is one byte at offset 4, and
// OwnerLocked follows directly at offset 5, so a wider type there would run into it.
const REALproc kHostAccessor = REALstandardAccessor;  // the host reads and writes the field

// The tables keep one row a line.
// clang-format off
REALproperty Properties[] = {
    {nullptr, "Handle", "Integer", kField, kHostAccessor, kHostAccessor, offsetof(NSGraphicsData, Handle), {}},
    {nullptr, "Valid", "Boolean", kField, kHostAccessor, kHostAccessor, offsetof(NSGraphicsData, Valid), {}},
    {nullptr, "Owner", "Variant", kField, kHostAccessor, kHostAccessor, offsetof(NSGraphicsData, Owner), {}},
};

// Each declaration has to mirror its handler after the leading instance: integer is int32_t,
// double is double, boolean is RBBoolean, string is REALstring and dictionary is REALdictionary.
// Repeated names are overloads told apart by their parameters; fillRect takes a rectangle object,
// four doubles, or four doubles and an operation. Default values exist only in these strings, as
// the handlers declare every parameter: SetColorBW(0.5) has to reach setcolorWithDeviceWhite as
// white 0.5 and alpha 1.0. A setter in the second column takes the new value after the instance.
REALmethodEntry Methods[] = {
    {toREALproc(stroke), nullptr, "stroke(path as NSBezierPathQOB)", kMethod, {}},
    {toREALproc(fill), nullptr, "fill(path as NSBezierPathQOB)", kMethod, {}},
    {toREALproc(addClip), nullptr, "addClip(path as NSBezierPathQOB)", kMethod, {}},
    {toREALproc(setClip), nullptr, "setClip(path as NSBezierPathQOB)", kMethod, {}},
    {toREALproc(fillRect), nullptr, "fillRect(r as NSRectQOB)", kMethod, {}},
    {toREALproc(strokeRect), nullptr, "strokeRect(r as NSRectQOB)", kMethod, {}},
    {toREALproc(clipRect), nullptr, "clipRect(r as NSRectQOB)", kMethod, {}},
    {toREALproc(boundingRectWithSize2), nullptr, "boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options as integer = 0) as NSRectQOB", kMethod, {}},
    {toREALproc(drawWithRect), nullptr, "drawWithRect(text as NSAttributedStringQOB, rect as NSRectQOB, options as integer)", kMethod, {}},
    {toREALproc(drawInRect3), nullptr, "drawInRect(text as NSAttributedStringQOB, rect as NSRectQOB)", kMethod, {}},
    {toREALproc(drawAtPoint3), nullptr, "drawAtPoint(text as NSAttributedStringQOB, point as NSPointQOB)", kMethod, {}},
    {toREALproc(rbNSDrawWindowBackground), nullptr, "DrawWindowBackground(x as double, y as double, w as double, h as double)", kMethod, {}},
    {toREALproc(rbNSRectFillUsingOperation), nullptr, "fillRect(x as double, y as double, w as double, h as double, operation as integer)", kMethod, {}},
    {toREALproc(drawInRect2), nullptr, "drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)", kMethod, {}},
    {toREALproc(drawAtPoint2), nullptr, "drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)", kMethod, {}},
    {toREALproc(sizeWithAttributes), nullptr, "sizeWithAttributes(text as string, DicAttributes as dictionary = nil) as NSSizeQOB", kMethod, {}},
    {toREALproc(boundingRectWithSize), nullptr, "boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = 0, DicAttributes as dictionary = nil) as NSRectQOB", kMethod, {}},
    {toREALproc(drawAtPoint), nullptr, "drawAtPoint(image as NSImageQOB, x as double, y as double, sx as double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)", kMethod, {}},
    {toREALproc(drawInRect), nullptr, "drawInRect(image as NSImageQOB, x as double, y as double, w as double, h as double, sx as double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)", kMethod, {}},
    {toREALproc(rbNSRectFill), nullptr, "fillRect(x as double, y as double, w as double, h as double)", kMethod, {}},
    {toREALproc(rbNSFrameRect), nullptr, "drawRect(x as double, y as double, w as double, h as double)", kMethod, {}},
    {toREALproc(rbNSEraseRect), nullptr, "eraseRect(x as double, y as double, w as double, h as double)", kMethod, {}},
    {toREALproc(rbNSHighlightRect), nullptr, "highlightRect(x as double, y as double, w as double, h as double)", kMethod, {}},
    {toREALproc(setcolorWithDeviceWhite), nullptr, "SetColorBW(white as double, alpha as double = 1.0)", kMethod, {}},
    {toREALproc(setcolorWithDeviceHue), nullptr, "SetColorHSV(hue as double, saturation as double, brightness as double, alpha as double = 1.0)", kMethod, {}},
    {toREALproc(setcolorWithDeviceRed), nullptr, "SetColorRGB(red as double, green as double, blue as double, alpha as double = 1.0)", kMethod, {}},
    {toREALproc(setcolorWithDeviceCyan), nullptr, "SetColorCMYK(cyan as double, magenta as double, yellow as double, black as double, alpha as double = 1.0)", kMethod, {}},
    {toREALproc(setColor), nullptr, "setColor(c as NSColorQOB)", kMethod, {}},
    {toREALproc(setFill), nullptr, "setFillColor(c as NSColorQOB)", kMethod, {}},
    {toREALproc(setStroke), nullptr, "setStrokeColor(c as NSColorQOB)", kMethod, {}},
    {toREALproc(flushGraphics), nullptr, "flushGraphics", kMethod, {}},
    {toREALproc(saveGraphicsState), nullptr, "saveGraphicsState", kMethod, {}},
    {toREALproc(restoreGraphicsState), nullptr, "restoreGraphicsState", kMethod, {}},
    {toREALproc(isDrawingToScreen), nullptr, "isDrawingToScreen as boolean", kMethod, {}},
    {toREALproc(isFlipped), nullptr, "isFlipped as boolean", kMethod, {}},
    {toREALproc(graphicsPort), nullptr, "graphicsPort as variant", kMethod, {}},
    {toREALproc(shouldAntialias), toREALproc(setShouldAntialias), "shouldAntialias as boolean", kMethod, {}},  // assignable
    {toREALproc(imageInterpolation), toREALproc(setImageInterpolation), "imageInterpolation as integer", kMethod, {}},  // assignable
    {toREALproc(InvalidNSGraphics), nullptr, "invalidate", kMethod, {}},
    {toREALproc(Constructor), nullptr, "Constructor", kMethod, {}},
    {toREALproc(ConstructorNSWindow), nullptr, "Constructor(targetWindow as NSWindowQOB)", kMethod, {}},
    {toREALproc(ConstructorWindow), nullptr, "Constructor(targetWindow as window)", kWindow, {}},  // a host window
    {toREALproc(ConstructorNSView), nullptr, "Constructor(targetView as NSViewQOB)", kMethod, {}},
    {toREALproc(ConstructorNSImage), nullptr, "Constructor(targetImage as NSImageQOB)", kMethod, {}},
    {toREALproc(ConstructorNSBitmapImageRep), nullptr, "Constructor(targetImage as NSBitmapImageRepQOB)", kMethod, {}},
    {toREALproc(ScaleCoordinates), nullptr, "ScaleCoordinates(x as double, y as double)", kMethod, {}},
    {toREALproc(TranslateCoordinates), nullptr, "TranslateCoordinates(x as double, y as double)", kMethod, {}},
    {toREALproc(strokeLineFromPoint1), nullptr, "strokeLine(x1 as double, y1 as double, x2 as double, y2 as double)", kMethod, {}},
    {toREALproc(strokeLineFromPoint2), nullptr, "strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)", kMethod, {}},
    {toREALproc(ConcatTransform), nullptr, "ConcatTransform(NSAffineTransform as variant)", kMethod, {}},
    {toREALproc(SetTransform), nullptr, "SetTransform(NSAffineTransform as variant)", kMethod, {}},
};

// The numbers must equal AppKit's own, because the image handlers cast the operation they receive
// straight to NSCompositingOperation without translating it: 2 arrives there as source-over. The
// interpolation values follow AppKit too, which is why Medium is 4 and comes after High at 3. The
// string-drawing options are single bits meant to be combined, so line fragment origin with font
// leading is 1 + 2 = 3.
REALconstantEntry NSGraphicsConstants[] = {
    {"NSCompositeClear=0", {}},
    {"NSCompositeCopy=1", {}},
    {"NSCompositeSourceOver=2", {}},
    {"NSCompositeSourceIn=3", {}},
    {"NSCompositeSourceOut=4", {}},
    {"NSCompositeSourceAtop=5", {}},
    {"NSCompositeDestinationOver=6", {}},
    {"NSCompositeDestinationIn=7", {}},
    {"NSCompositeDestinationOut=8", {}},
    {"NSCompositeDestinationAtop=9", {}},
    {"NSCompositeXOR=10", {}},
    {"NSCompositePlusDarker=11", {}},
    {"NSCompositeHighlight=12", {}},
    {"NSCompositePlusLighter=13", {}},
    {"NSImageInterpolationDefault=0", {}},
    {"NSImageInterpolationNone=1", {}},
    {"NSImageInterpolationLow=2", {}},
    {"NSImageInterpolationHigh=3", {}},
    {"NSImageInterpolationMedium=4", {}},
    // The string-drawing options are written with blanks around the equals sign.
    {"NSStringDrawingUsesLineFragmentOrigin = 1", {}},
    {"NSStringDrawingUsesFontLeading = 2", {}},
    {"NSStringDrawingDisableScreenFontSubstitution = 4", {}},
    {"NSStringDrawingUsesDeviceMetrics = 8", {}},
    {"NSStringDrawingOneShot = 16", {}},
    {"NSStringDrawingTruncatesLastVisibleLine = 32", {}},
};

// These handlers get no instance, so their first C++ parameter is the first declared one. An
// instance handler placed here would read every argument one position off. Wrapping an existing
// CGContext is offered only in this table; no Constructor row accepts one.
REALmethodEntry SharedMethods[] = {
    {toREALproc(graphicsContext), nullptr, "graphicsContext as NSGraphicsQOB", kMethod, {}},
    {toREALproc(graphicsContextWithCGContext), nullptr, "graphicsContextWithCGContext(targetCGContext as variant, initialFlippedState as boolean = false) as NSGraphicsQOB", kMethod, {}},
    {toREALproc(graphicsContextWithNSWindow), nullptr, "graphicsContextWithNSWindow(targetNSWindow as NSWindowQOB) as NSGraphicsQOB", kMethod, {}},
    {toREALproc(graphicsContextWithWindow), nullptr, "graphicsContextWithWindow(targetWindow as window) as NSGraphicsQOB", kWindow, {}},  // a host window
    {toREALproc(graphicsContextWithNSView), nullptr, "graphicsContextWithNSView(targetView as NSViewQOB) as NSGraphicsQOB", kMethod, {}},
    {toREALproc(graphicsContextWithNSImage), nullptr, "graphicsContextWithNSImage(targetImage as NSImageQOB) as NSGraphicsQOB", kMethod, {}},
    {toREALproc(graphicsContextWithNSBitmapImageRep), nullptr, "graphicsContextWithNSBitmapImageRep(targetImage as NSBitmapImageRepQOB) as NSGraphicsQOB", kMethod, {}},
};

// clang-format on

template <class T, size_t N>
constexpr int32_t count(T (&)[N])
{
    // N comes from the array's type, so a new row raises the count without a further edit and the
    // tables need no end marker. Passing a pointer instead of an array does not compile.
    return static_cast<int32_t>(N);
}

// Stops the build when a row is added or lost by accident; a deliberate change must update the
// number here as well. Only the totals are checked, so swapped rows, which alter the registration
// order, pass unnoticed.
static_assert(count(Properties) == 3 && count(Methods) == 51 && count(NSGraphicsConstants) == 25 &&
              count(SharedMethods) == 7);

}  // namespace

// Not const, since version and dataOffset are filled in at run time. graphicsData adds dataOffset
// to the instance address, so no handler can reach its record before registration: with an offset
// of 24, Valid would lie at byte 28 of the object. The constructor and destructor entries are
// callbacks on the instance alone, separate from the Constructor rows in Methods, which host code
// calls with a target. The tables have static storage, so the pointers kept here stay valid while
// the plugin is loaded.
REALclassDefinition NSGraphicsClass = {
    .version = 0,  // set to the control version at entry
    .name = "NSGraphicsQOB",
    .superName = nullptr,
    .dataSize = sizeof(NSGraphicsData),
    .dataOffset = 0,  // written by the host at registration
    .constructor = toREALproc(NSGraphicsConstructor),
    .destructor = toREALproc(NSGraphicsDestructor),
    .properties = Properties,
    .propertyCount = count(Properties),
    .methods = Methods,
    .methodCount = count(Methods),
    .events = nullptr,
    .eventCount = 0,
    .eventInstances = nullptr,
    .eventInstanceCount = 0,
    .interfaces = nullptr,
    .bindDescriptions = nullptr,
    .bindDescriptionCount = 0,
    .constants = NSGraphicsConstants,
    .constantCount = count(NSGraphicsConstants),
    .classFlags = 4,
    .sharedProperties = nullptr,
    .sharedPropertyCount = 0,
    .sharedMethods = SharedMethods,
    .sharedMethodCount = count(SharedMethods),
    .extension = {},
};
