// AppKit: graphics contexts, windows, views, images, Bézier paths, colours, affine transforms,
// fonts and string drawing, and the rectangle functions. Everything draws through cairo into
// pixel buffers that can be read back (see <AppKit/AppKitTesting.h>).
//
// As in Foundation, classes are reached by name ("NSColor"_cls) and messaged with objc::send;
// the C++ types below only say what a pointer points at. Every message is registered with the
// signature of the real one on the 32-bit target (CGFloat float, NSInteger int, NSUInteger
// unsigned, BOOL signed char, geometry as NSRect/NSPoint/NSSize by value), so a send must use
// exactly these types, e.g.
//
//     objc::send<void>(image, "drawInRect:fromRect:operation:fraction:"_sel, dst, src,
//                      NSCompositingOperation(op), CGFloat(fraction));
//
// Classes and the messages they answer (instance side unless marked +):
//   NSGraphicsContext  +currentContext +setCurrentContext: +graphicsContextWithWindow:
//                      +graphicsContextWithBitmapImageRep:
//                      +graphicsContextWithGraphicsPort:flipped: (void*, BOOL)
//                      +currentContextDrawingToScreen +saveGraphicsState +restoreGraphicsState;
//                      saveGraphicsState restoreGraphicsState flushGraphics isDrawingToScreen
//                      isFlipped shouldAntialias setShouldAntialias: imageInterpolation
//                      setImageInterpolation: (NSImageInterpolation) compositingOperation
//                      setCompositingOperation: graphicsPort (void*, a CGContextRef)
//   NSWindow           initWithContentRect:styleMask:backing:defer: (NSRect, NSUInteger,
//                      NSBackingStoreType, BOOL) frame contentView setContentView:
//                      backgroundColor setBackgroundColor: graphicsContext
//   NSView             initWithFrame: frame setFrame: bounds isFlipped window superview
//                      addSubview: removeFromSuperview lockFocus unlockFocus
//   NSImage            initWithSize: initWithContentsOfFile: (PNG) size setSize: description
//                      addRepresentation: representations lockFocus (raises
//                      NSImageCacheException for a size of zero) unlockFocus
//                      drawAtPoint:fromRect:operation:fraction:
//                      drawInRect:fromRect:operation:fraction: (NSPoint or NSRect, NSRect,
//                      NSCompositingOperation, CGFloat)
//   NSImageRep         the abstract superclass of NSBitmapImageRep
//   NSBitmapImageRep   size setSize: pixelsWide pixelsHigh hasAlpha drawInRect:
//                      initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:
//                      samplesPerPixel:hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:
//                      (NULL planes, 8 bits per sample, RGB or RGBA, meshed)
//                      +imageRepWithContentsOfFile: (PNG) bitsPerPixel samplesPerPixel
//                      bytesPerRow colorAtX:y: setColor:atX:y: getPixel:atX:y:
//                      setPixel:atX:y: (premultiplied RGBA samples, y from the top row)
//                      representationUsingType:properties: (NSPNGFileType)
//   NSBezierPath       +bezierPath +bezierPathWithRect: +bezierPathWithOvalInRect: +fillRect:
//                      +strokeRect: +clipRect: +strokeLineFromPoint:toPoint:
//                      +setDefaultLineWidth: +defaultLineWidth; moveToPoint: lineToPoint:
//                      curveToPoint:controlPoint1:controlPoint2: closePath
//                      appendBezierPathWithRect: appendBezierPathWithOvalInRect: removeAllPoints
//                      lineWidth setLineWidth: lineCapStyle setLineCapStyle: lineJoinStyle
//                      setLineJoinStyle: windingRule setWindingRule: bounds elementCount isEmpty
//                      currentPoint stroke fill addClip setClip
//                      +bezierPathWithRoundedRect:xRadius:yRadius:
//                      appendBezierPathWithRoundedRect:xRadius:yRadius: (NSRect, CGFloat, CGFloat)
//                      appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:[clockwise:]
//                      (NSPoint, CGFloat radius, CGFloat degrees, CGFloat degrees[, BOOL])
//                      setLineDash:count:phase: getLineDash:count:phase: (CGFloat*, NSInteger,
//                      CGFloat) transformUsingAffineTransform:
//   NSColor            +colorWithDeviceWhite:alpha:
//   +colorWithDeviceHue:saturation:brightness:alpha:
//                      +colorWithDeviceRed:green:blue:alpha:
//                      +colorWithDeviceCyan:magenta:yellow:black:alpha:
//                      +colorWithCalibratedWhite:alpha: +colorWithCalibratedRed:green:blue:alpha:
//                      +blackColor +whiteColor +grayColor +lightGrayColor +darkGrayColor
//                      +colorWithCalibratedHue:saturation:brightness:alpha:
//                      +redColor +greenColor +blueColor +yellowColor +clearColor +cyanColor
//                      +magentaColor +orangeColor +purpleColor +brownColor
//                      +windowBackgroundColor; set setFill setStroke colorSpaceName
//                      colorUsingColorSpaceName: colorWithAlphaComponent: alphaComponent
//                      redComponent greenComponent blueComponent getRed:green:blue:alpha:
//                      whiteComponent hueComponent saturationComponent brightnessComponent
//                      cyanComponent magentaComponent yellowComponent blackComponent
//                      (components are kept as given and clamped only when painted)
//   NSAffineTransform  +transform; init initWithTransform: scaleBy: scaleXBy:yBy:
//                      translateXBy:yBy: rotateByDegrees: rotateByRadians: appendTransform:
//                      prependTransform: invert transformPoint: transformSize: transformStruct
//                      setTransformStruct: concat set
//   NSFont             +fontWithName:size: (by PostScript name, or a family's name for its
//                      regular face: Helvetica, Arial, Times, Times New Roman, Courier,
//                      Courier New, Menlo and Lucida Grande with their bold and italic faces,
//                      drawn with Liberation and DejaVu faces of the same metrics, and the
//                      DejaVu faces; nil for an unknown name) +systemFontOfSize:
//                      +boldSystemFontOfSize: (Lucida Grande) +userFontOfSize:
//                      +systemFontSize; fontName familyName pointSize ascender descender
//   NSAttributedString initWithString: initWithString:attributes: string length
//                      attributesAtIndex:effectiveRange: size drawAtPoint: drawInRect:
//                      drawWithRect:options: boundingRectWithSize:options:
//   NSString (drawing) drawAtPoint:withAttributes: drawInRect:withAttributes:
//                      drawWithRect:options:attributes: sizeWithAttributes:
//                      boundingRectWithSize:options:attributes:
//
// Coordinates: origin at the bottom left, y upwards; a focused flipped view puts the origin at
// its top left. graphicsContextWithGraphicsPort:flipped: keeps the port's transform and only
// reports the flag. Text is drawn through the current transform like everything else; a context
// that says it is flipped (isFlipped) lays it out top-down from its top left, so that it reads
// upright where y runs down. A transform the program applies mirrors text as it mirrors images;
// a port wrapped as flipped whose y still runs up shows its text upside down, as AppKit does.
//
// A transform that cannot be inverted (a scale of 0) raises nothing, as in AppKit: what is drawn
// while it is in force lands nowhere, until the graphics state is restored.
//
// Errors are raised as NSException objects whose reason names the call: a restore without a
// save, an operation outside the fourteen (NSInvalidArgumentException), and any cairo error,
// after which the context keeps its transform, clip and saved states, as AppKit does.
//
// Limits of the stand-in, each raising NSInvalidArgumentException naming the call:
// - PNG files are read only for images of at most 8192 x 8192 pixels (67108864 pixels; 256 MiB
//   once decoded) and at most 32767 pixels a side; the header is read first, so a small file
//   that would decode to a larger image is refused before anything is decoded. A missing
//   file, a folder or a file that holds no whole PNG image reads as nil, as in AppKit.
// - Font sizes are at most 4096 points: pango's 32-bit units and cairo's glyph masks (one glyph
//   at 4096 points is a mask of 16 MiB) hold no more.
//
// Text: the font set is exactly the font files the setup step installs (DejaVu, Liberation),
// found by path through a fontconfig configuration of the stand-in's own; a character none of
// them has is drawn as the missing-glyph box with its code. A NUL character is drawn and
// measured as nothing, the text after it as usual; a line wider than 2^21 pixels (beyond
// pango's 32-bit units) measures its whole width.
#pragma once

#include <CoreGraphics/CoreGraphics.h>
#include <Foundation/Foundation.h>

struct NSGraphicsContext : NSObject
{
};
struct NSResponder : NSObject
{
};
struct NSWindow : NSResponder
{
};
struct NSView : NSResponder
{
};
struct NSImage : NSObject
{
};
struct NSImageRep : NSObject
{
};
struct NSBitmapImageRep : NSImageRep
{
};
struct NSBezierPath : NSObject
{
};
struct NSColor : NSObject
{
};
struct NSAffineTransform : NSObject
{
};
struct NSFont : NSObject
{
};
struct NSAttributedString : NSObject
{
};

// ---------------------------------------------------------------------------------------------
// Constants.

typedef NSUInteger NSCompositingOperation;
enum : NSCompositingOperation
{
    NSCompositeClear = 0,
    NSCompositeCopy = 1,
    NSCompositeSourceOver = 2,
    NSCompositeSourceIn = 3,
    NSCompositeSourceOut = 4,
    NSCompositeSourceAtop = 5,
    NSCompositeDestinationOver = 6,
    NSCompositeDestinationIn = 7,
    NSCompositeDestinationOut = 8,
    NSCompositeDestinationAtop = 9,
    NSCompositeXOR = 10,
    NSCompositePlusDarker = 11,
    NSCompositeHighlight = 12,
    NSCompositePlusLighter = 13
};

typedef NSUInteger NSImageInterpolation;
enum : NSImageInterpolation
{
    NSImageInterpolationDefault = 0,
    NSImageInterpolationNone = 1,
    NSImageInterpolationLow = 2,
    NSImageInterpolationHigh = 3,
    NSImageInterpolationMedium = 4
};

typedef NSInteger NSStringDrawingOptions;
enum : NSStringDrawingOptions
{
    NSStringDrawingUsesLineFragmentOrigin = 1 << 0,
    NSStringDrawingUsesFontLeading = 1 << 1,
    NSStringDrawingDisableScreenFontSubstitution = 1 << 2,
    NSStringDrawingUsesDeviceMetrics = 1 << 3,
    NSStringDrawingOneShot = 1 << 4,
    NSStringDrawingTruncatesLastVisibleLine = 1 << 5
};

typedef NSUInteger NSBackingStoreType;
enum : NSBackingStoreType
{
    NSBackingStoreRetained = 0,
    NSBackingStoreNonretained = 1,
    NSBackingStoreBuffered = 2
};

enum : NSUInteger
{
    NSBorderlessWindowMask = 0,
    NSTitledWindowMask = 1 << 0,
    NSClosableWindowMask = 1 << 1,
    NSMiniaturizableWindowMask = 1 << 2,
    NSResizableWindowMask = 1 << 3
};

typedef NSUInteger NSBitmapImageFileType;
enum : NSBitmapImageFileType
{
    NSTIFFFileType = 0,
    NSBMPFileType = 1,
    NSGIFFileType = 2,
    NSJPEGFileType = 3,
    NSPNGFileType = 4,
    NSJPEG2000FileType = 5
};

typedef NSUInteger NSLineCapStyle;
enum : NSLineCapStyle
{
    NSButtLineCapStyle = 0,
    NSRoundLineCapStyle = 1,
    NSSquareLineCapStyle = 2
};

typedef NSUInteger NSLineJoinStyle;
enum : NSLineJoinStyle
{
    NSMiterLineJoinStyle = 0,
    NSRoundLineJoinStyle = 1,
    NSBevelLineJoinStyle = 2
};

typedef NSUInteger NSWindingRule;
enum : NSWindingRule
{
    NSNonZeroWindingRule = 0,
    NSEvenOddWindingRule = 1
};

// The matrix of an NSAffineTransform: x' = m11 x + m21 y + tX, y' = m12 x + m22 y + tY.
struct NSAffineTransformStruct
{
    CGFloat m11, m12, m21, m22;
    CGFloat tX, tY;
};
static_assert(sizeof(NSAffineTransformStruct) == 24);

namespace objc {
template <>
struct Encoding<NSAffineTransformStruct>
{
    static constexpr const char* code = "{_NSAffineTransformStruct=ffffff}";
    static std::string describe(NSAffineTransformStruct v)
    {
        return "{" + describeFloat(v.m11, 9) + ", " + describeFloat(v.m12, 9) + ", " +
               describeFloat(v.m21, 9) + ", " + describeFloat(v.m22, 9) + ", " +
               describeFloat(v.tX, 9) + ", " + describeFloat(v.tY, 9) + "}";
    }
};
}  // namespace objc

extern "C" {

// Keys of string-drawing attribute dictionaries: an NSFont (default: DejaVu Sans 12), the text
// NSColor (default black) and the NSColor painted behind each line (default none).
OBJC_EXPORT extern NSString* const NSFontAttributeName;             // "NSFont"
OBJC_EXPORT extern NSString* const NSForegroundColorAttributeName;  // "NSColor"
OBJC_EXPORT extern NSString* const NSBackgroundColorAttributeName;  // "NSBackgroundColor"

// Raised by -[NSImage lockFocus] on an image of size zero.
OBJC_EXPORT extern NSString* const NSImageCacheException;

// Colour space names.
OBJC_EXPORT extern NSString* const NSDeviceRGBColorSpace;
OBJC_EXPORT extern NSString* const NSCalibratedRGBColorSpace;
OBJC_EXPORT extern NSString* const NSDeviceWhiteColorSpace;
OBJC_EXPORT extern NSString* const NSCalibratedWhiteColorSpace;
OBJC_EXPORT extern NSString* const NSDeviceCMYKColorSpace;

// ---------------------------------------------------------------------------------------------
// Rectangle functions, drawing into the current graphics context (nothing when there is none).

OBJC_EXPORT void NSRectFill(NSRect rect);  // fill colour, Copy
OBJC_EXPORT void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation op);
OBJC_EXPORT void NSFrameRect(NSRect rect);  // a frame 1 unit wide just inside rect
OBJC_EXPORT void NSFrameRectWithWidth(NSRect rect, CGFloat width);
OBJC_EXPORT void NSEraseRect(NSRect rect);  // white, Copy
// Swaps light gray and white under rect when drawing to the screen; fills it with light gray
// (+[NSColor lightGrayColor]) otherwise.
OBJC_EXPORT void NSHighlightRect(NSRect rect);
OBJC_EXPORT void NSDrawWindowBackground(NSRect rect);  // the window's background colour
OBJC_EXPORT void NSRectClip(NSRect rect);              // intersects the clip with rect

}  // extern "C"
