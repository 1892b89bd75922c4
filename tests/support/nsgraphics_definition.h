// The NSGraphicsQOB definition as the host contract fixes it, row by row, for the tests that
// read the registered class back: the declarations, flags and assignability of the methods and
// shared methods, the constants and the properties, all written out here rather than taken
// from the plugin's own tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nsgraphics_definition {

// Sets out the expected class as plain tables that a test can compare row by row with what the
// host registered. Methods and shared methods share one row type, properties have their own, and
// constants are single strings holding name and value. Text has to match to the character: the
// constants are written "NSCompositeClear=0" in one group and "NSStringDrawingOneShot = 16", with
// spaces, in another. Nothing is computed from the plugin, so a deliberate change to the class has
// to be made here as well, at the same position in the order.
struct MethodText
{
    // The whole declaration identifies a method, not its name, because names repeat: fillRect has
    // three rows, taking an NSRectQOB, four doubles, or four doubles and an operation. Parameter
    // names, default values, the return type and the mixed capitals (setColor beside SetColorRGB)
    // are all part of the text.
    const char* declaration;
    // 0x4 in all rows but two: the constructor and the shared factory that take the host's own
    // window type carry 0x100000 instead. The overloads for NSWindowQOB keep 0x4.
    uint32_t flags;
    // True for shouldAntialias and imageInterpolation alone, which take no parameter and return a
    // value, so a program can read them and assign to them like properties.
    bool assignable;  // has a setter
};

struct PropertyText
{
    const char* name;
    // Spelled with a capital, as in "Integer", while the method declarations write their types in
    // lower case.
    const char* type;
    uint32_t flags;
    // Where the property's value lies in the object's data, in bytes. Handle is at 0, Valid at 4
    // and Owner at 8, so the boolean has a slot of four bytes to itself.
    int32_t fieldOffset;
};

// One row a line, in registration order.
// clang-format off
inline const std::vector<MethodText> kMethods = {
    {"stroke(path as NSBezierPathQOB)", 0x4, false},
    {"fill(path as NSBezierPathQOB)", 0x4, false},
    {"addClip(path as NSBezierPathQOB)", 0x4, false},
    {"setClip(path as NSBezierPathQOB)", 0x4, false},
    {"fillRect(r as NSRectQOB)", 0x4, false},
    {"strokeRect(r as NSRectQOB)", 0x4, false},
    {"clipRect(r as NSRectQOB)", 0x4, false},
    {"boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options as integer = 0) as NSRectQOB", 0x4, false},
    {"drawWithRect(text as NSAttributedStringQOB, rect as NSRectQOB, options as integer)", 0x4, false},
    {"drawInRect(text as NSAttributedStringQOB, rect as NSRectQOB)", 0x4, false},
    {"drawAtPoint(text as NSAttributedStringQOB, point as NSPointQOB)", 0x4, false},
    {"DrawWindowBackground(x as double, y as double, w as double, h as double)", 0x4, false},
    {"fillRect(x as double, y as double, w as double, h as double, operation as integer)", 0x4, false},
    {"drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)", 0x4, false},
    {"drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)", 0x4, false},
    {"sizeWithAttributes(text as string, DicAttributes as dictionary = nil) as NSSizeQOB", 0x4, false},
    {"boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = 0, DicAttributes as dictionary = nil) as NSRectQOB", 0x4, false},
    {"drawAtPoint(image as NSImageQOB, x as double, y as double, sx as double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)", 0x4, false},
    {"drawInRect(image as NSImageQOB, x as double, y as double, w as double, h as double, sx as double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)", 0x4, false},
    {"fillRect(x as double, y as double, w as double, h as double)", 0x4, false},
    {"drawRect(x as double, y as double, w as double, h as double)", 0x4, false},
    {"eraseRect(x as double, y as double, w as double, h as double)", 0x4, false},
    {"highlightRect(x as double, y as double, w as double, h as double)", 0x4, false},
    {"SetColorBW(white as double, alpha as double = 1.0)", 0x4, false},
    {"SetColorHSV(hue as double, saturation as double, brightness as double, alpha as double = 1.0)", 0x4, false},
    {"SetColorRGB(red as double, green as double, blue as double, alpha as double = 1.0)", 0x4, false},
    {"SetColorCMYK(cyan as double, magenta as double, yellow as double, black as double, alpha as double = 1.0)", 0x4, false},
    {"setColor(c as NSColorQOB)", 0x4, false},
    {"setFillColor(c as NSColorQOB)", 0x4, false},
    {"setStrokeColor(c as NSColorQOB)", 0x4, false},
    {"flushGraphics", 0x4, false},
    {"saveGraphicsState", 0x4, false},
    {"restoreGraphicsState", 0x4, false},
    {"isDrawingToScreen as boolean", 0x4, false},
    {"isFlipped as boolean", 0x4, false},
    {"graphicsPort as variant", 0x4, false},
    {"shouldAntialias as boolean", 0x4, true},
    {"imageInterpolation as integer", 0x4, true},
    {"invalidate", 0x4, false},
    {"Constructor", 0x4, false},
    {"Constructor(targetWindow as NSWindowQOB)", 0x4, false},
    {"Constructor(targetWindow as window)", 0x100000, false},
    {"Constructor(targetView as NSViewQOB)", 0x4, false},
    {"Constructor(targetImage as NSImageQOB)", 0x4, false},
    {"Constructor(targetImage as NSBitmapImageRepQOB)", 0x4, false},
    {"ScaleCoordinates(x as double, y as double)", 0x4, false},
    {"TranslateCoordinates(x as double, y as double)", 0x4, false},
    {"strokeLine(x1 as double, y1 as double, x2 as double, y2 as double)", 0x4, false},
    {"strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)", 0x4, false},
    {"ConcatTransform(NSAffineTransform as variant)", 0x4, false},
    {"SetTransform(NSAffineTransform as variant)", 0x4, false},
};

// Called on the class, without an instance, and each returns an NSGraphicsQOB. Five of them match
// a constructor by the type of their target: NSWindowQOB, window, NSViewQOB, NSImageQOB and
// NSBitmapImageRepQOB. A Core Graphics context can be wrapped only through its factory, since no
// constructor takes one; its second parameter defaults to false, so a call may pass the context
// alone.
inline const std::vector<MethodText> kSharedMethods = {
    {"graphicsContext as NSGraphicsQOB", 0x4, false},
    {"graphicsContextWithCGContext(targetCGContext as variant, initialFlippedState as boolean = false) as NSGraphicsQOB", 0x4, false},
    {"graphicsContextWithNSWindow(targetNSWindow as NSWindowQOB) as NSGraphicsQOB", 0x4, false},
    {"graphicsContextWithWindow(targetWindow as window) as NSGraphicsQOB", 0x100000, false},
    {"graphicsContextWithNSView(targetView as NSViewQOB) as NSGraphicsQOB", 0x4, false},
    {"graphicsContextWithNSImage(targetImage as NSImageQOB) as NSGraphicsQOB", 0x4, false},
    {"graphicsContextWithNSBitmapImageRep(targetImage as NSBitmapImageRepQOB) as NSGraphicsQOB", 0x4, false},
};
// clang-format on

inline const std::vector<std::string> kConstants = {
    "NSCompositeClear=0",
    "NSCompositeCopy=1",
    "NSCompositeSourceOver=2",
    "NSCompositeSourceIn=3",
    "NSCompositeSourceOut=4",
    "NSCompositeSourceAtop=5",
    "NSCompositeDestinationOver=6",
    "NSCompositeDestinationIn=7",
    "NSCompositeDestinationOut=8",
    "NSCompositeDestinationAtop=9",
    "NSCompositeXOR=10",
    "NSCompositePlusDarker=11",
    "NSCompositeHighlight=12",
    "NSCompositePlusLighter=13",
    "NSImageInterpolationDefault=0",
    "NSImageInterpolationNone=1",
    "NSImageInterpolationLow=2",
    "NSImageInterpolationHigh=3",
    "NSImageInterpolationMedium=4",
    "NSStringDrawingUsesLineFragmentOrigin = 1",
    "NSStringDrawingUsesFontLeading = 2",
    "NSStringDrawingDisableScreenFontSubstitution = 4",
    "NSStringDrawingUsesDeviceMetrics = 8",
    "NSStringDrawingOneShot = 16",
    "NSStringDrawingTruncatesLastVisibleLine = 32",
};

// Listed by rising offset. A field added, removed or resized before one of these moves the offsets
// after it, and the rows here have to follow.
inline const std::vector<PropertyText> kProperties = {
    {"Handle", "Integer", 0x6, 0},
    {"Valid", "Boolean", 0x6, 4},
    {"Owner", "Variant", 0x6, 8},
};

}  // namespace nsgraphics_definition
