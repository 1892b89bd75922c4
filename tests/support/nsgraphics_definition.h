// The NSGraphicsQOB definition as the host contract fixes it, row by row, for the tests that
// read the registered class back: the declarations, flags, functions and setters of the methods
// and shared methods, the constants and the properties, all written out here rather than taken
// from the plugin's own tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A program that links the plugin's code includes graphics/graphics.h and defines
// NSGRAPHICS_DEFINITION_HANDLERS before this header, so that each row also holds the addresses of
// the functions it names; a program that only loads the shared object gets their names.
#ifdef NSGRAPHICS_DEFINITION_HANDLERS
#define QOB_HANDLER(function)                                 \
    nsgraphics_definition::Handler                            \
    {                                                         \
#function, reinterpret_cast < const void*>(&function) \
    }
#else
// Here the function is only turned into text and never referred to, so it needs no declaration:
// QOB_HANDLER(stroke) becomes a Handler holding "stroke" and a null address. Both forms of the
// macro yield the same type, which lets the tables below be written once for both kinds of
// program. The macro must be defined before the tables, since they expand it.
#define QOB_HANDLER(function)      \
    nsgraphics_definition::Handler \
    {                              \
#function, nullptr         \
    }
#endif

namespace nsgraphics_definition {

// A function the host must be handed for a row: its name, and its address where the program
// links the plugin's code.
struct Handler
{
    // Rows written with {} for a handler leave this null, so a reader must test it before treating
    // it as a string.
    const char* name = nullptr;  // null: none
    // Null has two meanings: the row names no function, or the program does not link the plugin's
    // code. Only the name tells them apart, so a check of addresses should first look whether the
    // name is set.
    const void* address = nullptr;
};

// The rows fill this by position, without field names, so the order of the fields must match every
// row. Moving a field or putting a new one in the middle would shift the values; the two handlers
// have the same type, so swapping them would still compile.
struct MethodText
{
    // The full text with parameter names, types, defaults and result. The name alone does not
    // identify a row: fillRect, drawInRect and drawAtPoint each appear three times and Constructor
    // six times, told apart by their parameters. Spelling and letter case are part of the text, as
    // in SetColorBW beside setColor.
    const char* declaration;
    // The rows carry 0x4, except the two whose parameter is of type window,
    // Constructor(targetWindow as window) and graphicsContextWithWindow. Those carry 0x100000 in
    // its place, not added to it, so a comparison has to be on the whole value.
    uint32_t flags;
    // The function's name often differs from the declared one, because overloads need different
    // functions. The fillRect that takes four numbers names rbNSRectFill, the one with an
    // operation names rbNSRectFillUsingOperation, and the one taking a rect names fillRect.
    Handler function;
    // Set in two rows, shouldAntialias and imageInterpolation. There the declaration is the
    // getter's, and this is the second function, such as setShouldAntialias, that receives an
    // assignment. Elsewhere it is {}, which gives a null name.
    Handler setter;  // for an assignable method
};

// Properties name no functions here, only a type, flags and an offset, so a row has no Handler and
// reads the same in both kinds of program.
struct PropertyText
{
    const char* name;
    // Written with a capital, as in "Integer" and "Boolean", while the method declarations use
    // "integer" and "boolean". An exact comparison must keep each spelling as it stands.
    const char* type;
    uint32_t flags;
    // The rows give 0, 4 and 8, so Valid has four units to itself before Owner although it is a
    // Boolean. A property put between two others would move the offsets of those after it.
    int32_t fieldOffset;
};

// One row a line, in registration order.
// clang-format off
inline const std::vector<MethodText> kMethods = {
    {"stroke(path as NSBezierPathQOB)", 0x4, QOB_HANDLER(stroke), {}},
    {"fill(path as NSBezierPathQOB)", 0x4, QOB_HANDLER(fill), {}},
    {"addClip(path as NSBezierPathQOB)", 0x4, QOB_HANDLER(addClip), {}},
    {"setClip(path as NSBezierPathQOB)", 0x4, QOB_HANDLER(setClip), {}},
    {"fillRect(r as NSRectQOB)", 0x4, QOB_HANDLER(fillRect), {}},
    {"strokeRect(r as NSRectQOB)", 0x4, QOB_HANDLER(strokeRect), {}},
    {"clipRect(r as NSRectQOB)", 0x4, QOB_HANDLER(clipRect), {}},
    {"boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options as integer = 0) as NSRectQOB", 0x4, QOB_HANDLER(boundingRectWithSize2), {}},
    {"drawWithRect(text as NSAttributedStringQOB, rect as NSRectQOB, options as integer)", 0x4, QOB_HANDLER(drawWithRect), {}},
    {"drawInRect(text as NSAttributedStringQOB, rect as NSRectQOB)", 0x4, QOB_HANDLER(drawInRect3), {}},
    {"drawAtPoint(text as NSAttributedStringQOB, point as NSPointQOB)", 0x4, QOB_HANDLER(drawAtPoint3), {}},
    {"DrawWindowBackground(x as double, y as double, w as double, h as double)", 0x4, QOB_HANDLER(rbNSDrawWindowBackground), {}},
    {"fillRect(x as double, y as double, w as double, h as double, operation as integer)", 0x4, QOB_HANDLER(rbNSRectFillUsingOperation), {}},
    {"drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)", 0x4, QOB_HANDLER(drawInRect2), {}},
    {"drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)", 0x4, QOB_HANDLER(drawAtPoint2), {}},
    {"sizeWithAttributes(text as string, DicAttributes as dictionary = nil) as NSSizeQOB", 0x4, QOB_HANDLER(sizeWithAttributes), {}},
    {"boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = 0, DicAttributes as dictionary = nil) as NSRectQOB", 0x4, QOB_HANDLER(boundingRectWithSize), {}},
    {"drawAtPoint(image as NSImageQOB, x as double, y as double, sx as double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)", 0x4, QOB_HANDLER(drawAtPoint), {}},
    {"drawInRect(image as NSImageQOB, x as double, y as double, w as double, h as double, sx as double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)", 0x4, QOB_HANDLER(drawInRect), {}},
    {"fillRect(x as double, y as double, w as double, h as double)", 0x4, QOB_HANDLER(rbNSRectFill), {}},
    {"drawRect(x as double, y as double, w as double, h as double)", 0x4, QOB_HANDLER(rbNSFrameRect), {}},
    {"eraseRect(x as double, y as double, w as double, h as double)", 0x4, QOB_HANDLER(rbNSEraseRect), {}},
    {"highlightRect(x as double, y as double, w as double, h as double)", 0x4, QOB_HANDLER(rbNSHighlightRect), {}},
    {"SetColorBW(white as double, alpha as double = 1.0)", 0x4, QOB_HANDLER(setcolorWithDeviceWhite), {}},
    {"SetColorHSV(hue as double, saturation as double, brightness as double, alpha as double = 1.0)", 0x4, QOB_HANDLER(setcolorWithDeviceHue), {}},
    {"SetColorRGB(red as double, green as double, blue as double, alpha as double = 1.0)", 0x4, QOB_HANDLER(setcolorWithDeviceRed), {}},
    {"SetColorCMYK(cyan as double, magenta as double, yellow as double, black as double, alpha as double = 1.0)", 0x4, QOB_HANDLER(setcolorWithDeviceCyan), {}},
    {"setColor(c as NSColorQOB)", 0x4, QOB_HANDLER(setColor), {}},
    {"setFillColor(c as NSColorQOB)", 0x4, QOB_HANDLER(setFill), {}},
    {"setStrokeColor(c as NSColorQOB)", 0x4, QOB_HANDLER(setStroke), {}},
    {"flushGraphics", 0x4, QOB_HANDLER(flushGraphics), {}},
    {"saveGraphicsState", 0x4, QOB_HANDLER(saveGraphicsState), {}},
    {"restoreGraphicsState", 0x4, QOB_HANDLER(restoreGraphicsState), {}},
    {"isDrawingToScreen as boolean", 0x4, QOB_HANDLER(isDrawingToScreen), {}},
    {"isFlipped as boolean", 0x4, QOB_HANDLER(isFlipped), {}},
    {"graphicsPort as variant", 0x4, QOB_HANDLER(graphicsPort), {}},
    {"shouldAntialias as boolean", 0x4, QOB_HANDLER(shouldAntialias), QOB_HANDLER(setShouldAntialias)},
    {"imageInterpolation as integer", 0x4, QOB_HANDLER(imageInterpolation), QOB_HANDLER(setImageInterpolation)},
    {"invalidate", 0x4, QOB_HANDLER(InvalidNSGraphics), {}},
    {"Constructor", 0x4, QOB_HANDLER(Constructor), {}},
    {"Constructor(targetWindow as NSWindowQOB)", 0x4, QOB_HANDLER(ConstructorNSWindow), {}},
    {"Constructor(targetWindow as window)", 0x100000, QOB_HANDLER(ConstructorWindow), {}},
    {"Constructor(targetView as NSViewQOB)", 0x4, QOB_HANDLER(ConstructorNSView), {}},
    {"Constructor(targetImage as NSImageQOB)", 0x4, QOB_HANDLER(ConstructorNSImage), {}},
    {"Constructor(targetImage as NSBitmapImageRepQOB)", 0x4, QOB_HANDLER(ConstructorNSBitmapImageRep), {}},
    {"ScaleCoordinates(x as double, y as double)", 0x4, QOB_HANDLER(ScaleCoordinates), {}},
    {"TranslateCoordinates(x as double, y as double)", 0x4, QOB_HANDLER(TranslateCoordinates), {}},
    {"strokeLine(x1 as double, y1 as double, x2 as double, y2 as double)", 0x4, QOB_HANDLER(strokeLineFromPoint1), {}},
    {"strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)", 0x4, QOB_HANDLER(strokeLineFromPoint2), {}},
    {"ConcatTransform(NSAffineTransform as variant)", 0x4, QOB_HANDLER(ConcatTransform), {}},
    {"SetTransform(NSAffineTransform as variant)", 0x4, QOB_HANDLER(SetTransform), {}},
};

// Kept apart from kMethods but built from the same struct, with {} for the setter throughout. Most
// rows have a constructor beside them that takes the same target, such as
// graphicsContextWithNSView and Constructor(targetView as NSViewQOB); graphicsContextWithCGContext
// has none. Being inline, the table is one object even when several source files include this
// header.
inline const std::vector<MethodText> kSharedMethods = {
    {"graphicsContext as NSGraphicsQOB", 0x4, QOB_HANDLER(graphicsContext), {}},
    {"graphicsContextWithCGContext(targetCGContext as variant, initialFlippedState as boolean = false) as NSGraphicsQOB", 0x4, QOB_HANDLER(graphicsContextWithCGContext), {}},
    {"graphicsContextWithNSWindow(targetNSWindow as NSWindowQOB) as NSGraphicsQOB", 0x4, QOB_HANDLER(graphicsContextWithNSWindow), {}},
    {"graphicsContextWithWindow(targetWindow as window) as NSGraphicsQOB", 0x100000, QOB_HANDLER(graphicsContextWithWindow), {}},
    {"graphicsContextWithNSView(targetView as NSViewQOB) as NSGraphicsQOB", 0x4, QOB_HANDLER(graphicsContextWithNSView), {}},
    {"graphicsContextWithNSImage(targetImage as NSImageQOB) as NSGraphicsQOB", 0x4, QOB_HANDLER(graphicsContextWithNSImage), {}},
    {"graphicsContextWithNSBitmapImageRep(targetImage as NSBitmapImageRepQOB) as NSGraphicsQOB", 0x4, QOB_HANDLER(graphicsContextWithNSBitmapImageRep), {}},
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

// All three rows share the flags 0x6 and are listed by rising offset. A property added to the
// class needs its row here at the same position, with its own offset, or a test comparing the
// table with the registered class will disagree.
inline const std::vector<PropertyText> kProperties = {
    {"Handle", "Integer", 0x6, 0},
    {"Valid", "Boolean", 0x6, 4},
    {"Owner", "Variant", 0x6, 8},
};

}  // namespace nsgraphics_definition
