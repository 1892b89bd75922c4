// The definition of the host class NSGraphicsQOB: its properties, methods, constants and shared
// methods, in registration order. REALPluginMain registers NSGraphicsClass with the host.
#include "graphics/graphics.h"

namespace {

template <class F>
REALproc P(F* function)
{
    return reinterpret_cast<REALproc>(function);
}

constexpr uint32_t kField = 0x6;        // a property the host reads and writes at its field offset
constexpr uint32_t kMethod = 0x4;       // a plain method
constexpr uint32_t kWindow = 0x100000;  // a method that takes a host window

const REALproc kStd = REALstandardAccessor;

// clang-format off: the tables keep one row a line.
REALproperty Properties[] = {
    {nullptr, "Handle", "Integer", kField, kStd, kStd, offsetof(NSGraphicsData, Handle), {}},
    {nullptr, "Valid", "Boolean", kField, kStd, kStd, offsetof(NSGraphicsData, Valid), {}},
    {nullptr, "Owner", "Variant", kField, kStd, kStd, offsetof(NSGraphicsData, Owner), {}},
};

REALmethodEntry Methods[] = {
    {P(stroke), nullptr, "stroke(path as NSBezierPathQOB)", kMethod, {}},
    {P(fill), nullptr, "fill(path as NSBezierPathQOB)", kMethod, {}},
    {P(addClip), nullptr, "addClip(path as NSBezierPathQOB)", kMethod, {}},
    {P(setClip), nullptr, "setClip(path as NSBezierPathQOB)", kMethod, {}},
    {P(fillRect), nullptr, "fillRect(r as NSRectQOB)", kMethod, {}},
    {P(strokeRect), nullptr, "strokeRect(r as NSRectQOB)", kMethod, {}},
    {P(clipRect), nullptr, "clipRect(r as NSRectQOB)", kMethod, {}},
    {P(boundingRectWithSize2),
     nullptr,
     "boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options as integer = "
     "0) as NSRectQOB",
     kMethod,
     {}},
    {P(drawWithRect),
     nullptr,
     "drawWithRect(text as NSAttributedStringQOB, rect as NSRectQOB, options as integer)",
     kMethod,
     {}},
    {P(drawInRect3),
     nullptr,
     "drawInRect(text as NSAttributedStringQOB, rect as NSRectQOB)",
     kMethod,
     {}},
    {P(drawAtPoint3),
     nullptr,
     "drawAtPoint(text as NSAttributedStringQOB, point as NSPointQOB)",
     kMethod,
     {}},
    {P(rbNSDrawWindowBackground),
     nullptr,
     "DrawWindowBackground(x as double, y as double, w as double, h as double)",
     kMethod,
     {}},
    {P(rbNSRectFillUsingOperation),
     nullptr,
     "fillRect(x as double, y as double, w as double, h as double, operation as integer)",
     kMethod,
     {}},
    {P(drawInRect2),
     nullptr,
     "drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)",
     kMethod,
     {}},
    {P(drawAtPoint2),
     nullptr,
     "drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)",
     kMethod,
     {}},
    {P(sizeWithAttributes),
     nullptr,
     "sizeWithAttributes(text as string, DicAttributes as dictionary = nil) as NSSizeQOB",
     kMethod,
     {}},
    {P(boundingRectWithSize),
     nullptr,
     "boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = 0, "
     "DicAttributes as dictionary = nil) as NSRectQOB",
     kMethod,
     {}},
    {P(drawAtPoint),
     nullptr,
     "drawAtPoint(image as NSImageQOB, x as double, y as double, sx as double, sy as double, sw as "
     "double, sh as double, Operation as integer, fraction as double)",
     kMethod,
     {}},
    {P(drawInRect),
     nullptr,
     "drawInRect(image as NSImageQOB, x as double, y as double, w as double, h as double, sx as "
     "double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)",
     kMethod,
     {}},
    {P(rbNSRectFill),
     nullptr,
     "fillRect(x as double, y as double, w as double, h as double)",
     kMethod,
     {}},
    {P(rbNSFrameRect),
     nullptr,
     "drawRect(x as double, y as double, w as double, h as double)",
     kMethod,
     {}},
    {P(rbNSEraseRect),
     nullptr,
     "eraseRect(x as double, y as double, w as double, h as double)",
     kMethod,
     {}},
    {P(rbNSHighlightRect),
     nullptr,
     "highlightRect(x as double, y as double, w as double, h as double)",
     kMethod,
     {}},
    {P(setcolorWithDeviceWhite),
     nullptr,
     "SetColorBW(white as double, alpha as double = 1.0)",
     kMethod,
     {}},
    {P(setcolorWithDeviceHue),
     nullptr,
     "SetColorHSV(hue as double, saturation as double, brightness as double, alpha as double = "
     "1.0)",
     kMethod,
     {}},
    {P(setcolorWithDeviceRed),
     nullptr,
     "SetColorRGB(red as double, green as double, blue as double, alpha as double = 1.0)",
     kMethod,
     {}},
    {P(setcolorWithDeviceCyan),
     nullptr,
     "SetColorCMYK(cyan as double, magenta as double, yellow as double, black as double, alpha as "
     "double = 1.0)",
     kMethod,
     {}},
    {P(setColor), nullptr, "setColor(c as NSColorQOB)", kMethod, {}},
    {P(setFill), nullptr, "setFillColor(c as NSColorQOB)", kMethod, {}},
    {P(setStroke), nullptr, "setStrokeColor(c as NSColorQOB)", kMethod, {}},
    {P(flushGraphics), nullptr, "flushGraphics", kMethod, {}},
    {P(saveGraphicsState), nullptr, "saveGraphicsState", kMethod, {}},
    {P(restoreGraphicsState), nullptr, "restoreGraphicsState", kMethod, {}},
    {P(isDrawingToScreen), nullptr, "isDrawingToScreen as boolean", kMethod, {}},
    {P(isFlipped), nullptr, "isFlipped as boolean", kMethod, {}},
    {P(graphicsPort), nullptr, "graphicsPort as variant", kMethod, {}},
    {P(shouldAntialias),
     P(setShouldAntialias),
     "shouldAntialias as boolean",
     kMethod,
     {}},  // assignable
    {P(imageInterpolation),
     P(setImageInterpolation),
     "imageInterpolation as integer",
     kMethod,
     {}},  // assignable
    {P(InvalidNSGraphics), nullptr, "invalidate", kMethod, {}},
    {P(Constructor), nullptr, "Constructor", kMethod, {}},
    {P(ConstructorNSWindow), nullptr, "Constructor(targetWindow as NSWindowQOB)", kMethod, {}},
    {P(ConstructorWindow), nullptr, "Constructor(targetWindow as window)", kWindow, {}},
    {P(ConstructorNSView), nullptr, "Constructor(targetView as NSViewQOB)", kMethod, {}},
    {P(ConstructorNSImage), nullptr, "Constructor(targetImage as NSImageQOB)", kMethod, {}},
    {P(ConstructorNSBitmapImageRep),
     nullptr,
     "Constructor(targetImage as NSBitmapImageRepQOB)",
     kMethod,
     {}},
    {P(ScaleCoordinates), nullptr, "ScaleCoordinates(x as double, y as double)", kMethod, {}},
    {P(TranslateCoordinates),
     nullptr,
     "TranslateCoordinates(x as double, y as double)",
     kMethod,
     {}},
    {P(strokeLineFromPoint1),
     nullptr,
     "strokeLine(x1 as double, y1 as double, x2 as double, y2 as double)",
     kMethod,
     {}},
    {P(strokeLineFromPoint2),
     nullptr,
     "strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)",
     kMethod,
     {}},
    {P(ConcatTransform), nullptr, "ConcatTransform(NSAffineTransform as variant)", kMethod, {}},
    {P(SetTransform), nullptr, "SetTransform(NSAffineTransform as variant)", kMethod, {}},
};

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

REALmethodEntry SharedMethods[] = {
    {P(graphicsContext), nullptr, "graphicsContext as NSGraphicsQOB", kMethod, {}},
    {P(graphicsContextWithCGContext),
     nullptr,
     "graphicsContextWithCGContext(targetCGContext as variant, initialFlippedState as boolean = "
     "false) as NSGraphicsQOB",
     kMethod,
     {}},
    {P(graphicsContextWithNSWindow),
     nullptr,
     "graphicsContextWithNSWindow(targetNSWindow as NSWindowQOB) as NSGraphicsQOB",
     kMethod,
     {}},
    {P(graphicsContextWithWindow),
     nullptr,
     "graphicsContextWithWindow(targetWindow as window) as NSGraphicsQOB",
     kWindow,
     {}},
    {P(graphicsContextWithNSView),
     nullptr,
     "graphicsContextWithNSView(targetView as NSViewQOB) as NSGraphicsQOB",
     kMethod,
     {}},
    {P(graphicsContextWithNSImage),
     nullptr,
     "graphicsContextWithNSImage(targetImage as NSImageQOB) as NSGraphicsQOB",
     kMethod,
     {}},
    {P(graphicsContextWithNSBitmapImageRep),
     nullptr,
     "graphicsContextWithNSBitmapImageRep(targetImage as NSBitmapImageRepQOB) as NSGraphicsQOB",
     kMethod,
     {}},
};

// clang-format on

template <class T, size_t N>
constexpr int32_t count(T (&)[N])
{
    return static_cast<int32_t>(N);
}

static_assert(count(Properties) == 3 && count(Methods) == 51 && count(NSGraphicsConstants) == 25 &&
              count(SharedMethods) == 7);

}  // namespace

REALclassDefinition NSGraphicsClass = {
    .version = 0,  // set to the control version at entry
    .name = "NSGraphicsQOB",
    .superName = nullptr,
    .dataSize = sizeof(NSGraphicsData),
    .dataOffset = 0,  // written by the host at registration
    .constructor = P(NSGraphicsConstructor),
    .destructor = P(NSGraphicsDestructor),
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
