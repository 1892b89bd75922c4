// What each sibling class and each of its rows does, keyed by the class's name and the row's
// registered declaration, in registration order. The sibling reference is made from these
// tables and the classes the host registered; an entry of either without its partner in the
// other stops the generator.
#include "docgen.h"

namespace docgen {

namespace {

using S = Section;

// The text of a class that only carries an object between plugins.
#define CARRIES(what) "Holds " what "."

// Each entry pairs a class name, which is its key, with the text shown for it. Long texts are
// split into adjacent string literals that the compiler joins with nothing between them, so each
// piece that breaks between words ends in a space. CARRIES works the same way and needs a string
// literal as its argument: CARRIES("a `PDFAction`") becomes "Holds a `PDFAction`." with the full
// stop added. Some texts lean on another entry, as the `CFNumberQOB` one does on the tag explained
// under `CFStringQOB`, so rewording or removing the entry referred to leaves the others
// unexplained.
const std::vector<SiblingClass> kClasses = {
    {"NSResponderQOB",
     "Holds an `NSResponder`: the superclass of `NSViewQOB` and `NSWindowQOB`, with no members "
     "of its own."},
    {"NSViewQOB",
     "Holds an `NSView`, a rectangle of a window's content with subviews. Once it is in a "
     "window, `New NSGraphicsQOB(view)` draws into it."},
    {"NSWindowQOB",
     "Holds an `NSWindow`: a borderless, buffered window off the screen with its content view. "
     "`New NSGraphicsQOB(window)` draws into its backing store."},
    {"NSImageRepQOB",
     "Holds an `NSImageRep`: the superclass of `NSBitmapImageRepQOB`, with no members of its "
     "own."},
    {"NSBitmapImageRepQOB",
     "Holds an `NSBitmapImageRep`: pixels of 8 bits a sample, RGB with or without alpha, made "
     "of a size or read from a PNG file, read and set one pixel at a time and written as PNG. "
     "`New NSGraphicsQOB(bitmap)` draws into it."},
    {"NSBezierPathQOB",
     "Holds an `NSBezierPath`: lines, curves, rectangles, ovals and arcs with their line "
     "settings, stroked, filled or made the clip in the current context."},
    {"NSColorQOB",
     "Holds an `NSColor`: a colour in the device white, RGB or CMYK space with an alpha, set as "
     "the current colour or passed to `NSGraphicsQOB` and to text attributes."},
    {"NSImageQOB",
     "Holds an `NSImage`: an image of a size that `New NSGraphicsQOB(image)` draws into, or one "
     "read from a PNG file, drawn with `NSGraphicsQOB`'s image methods."},
    {"NSFontQOB",
     "Holds an `NSFont`: a font by name or the system font, with its metrics; the value of the "
     "\"NSFont\" text attribute."},
    {"NSAffineTransformQOB",
     "Holds an `NSAffineTransform`: a matrix built by translating, rotating and scaling, applied "
     "to points, sizes and paths, or to the current context."},
    {"NSAttributedStringQOB",
     "Holds an `NSAttributedString`: a string with the attributes of a host `Dictionary` (font, "
     "text and background colour), measured and drawn."},
    {"CGContextQOB",
     "Holds a Core Graphics context (`CGContextRef`), released when the object dies; "
     "`NSGraphicsQOB.graphicsContextWithCGContext(context)` draws into it."},
    {"QuartzFilterQOB", CARRIES("a `QuartzFilter`")},
    {"NSIndexSetQOB", CARRIES("an `NSIndexSet`")},
    {"NSToolbarItemQOB", CARRIES("an `NSToolbarItem`")},
    {"NSToolbarQOB", CARRIES("an `NSToolbar`")},
    {"NSURLRequestQOB", CARRIES("an `NSURLRequest`")},
    {"NSCharacterSetQOB", CARRIES("an `NSCharacterSet`")},
    {"NSParagraphStyleQOB", CARRIES("an `NSParagraphStyle`")},
    {"NSTextContainerQOB", CARRIES("an `NSTextContainer`")},
    {"WebUIDelegateQOB", CARRIES("a WebKit UI delegate")},
    {"WebResourceLoadDelegateQOB", CARRIES("a WebKit resource load delegate")},
    {"WebFrameLoadDelegateQOB", CARRIES("a WebKit frame load delegate")},
    {"WebDownloadDelegateQOB", CARRIES("a WebKit download delegate")},
    {"WebPolicyDelegateQOB", CARRIES("a WebKit policy delegate")},
    {"DRBurnQOB", CARRIES("a Disc Recording `DRBurn`")},
    {"PDFAnnotationQOB", CARRIES("a `PDFAnnotation`")},
    {"PDFActionQOB", CARRIES("a `PDFAction`")},
    {"NSRectQOB",
     "A rectangle by value (`NSRect`): origin and size as four `Single` fields. AppKit's "
     "rectangles have their origin at the bottom left."},
    {"NSSizeQOB", "A size by value (`NSSize`): width and height as `Single` fields."},
    {"NSPointQOB", "A point by value (`NSPoint`): x and y as `Single` fields."},
    {"NSRangeQOB",
     "A range by value (`NSRange`): location and length, unsigned 32-bit numbers read as "
     "`Integer`."},
    {"QTKitTimeQOB", "A QuickTime time (`QTTime`) by value, handed to Cocoa as an `NSValue`."},
    {"QTKitTimeRangeQOB", "A QuickTime time range (`QTTimeRange`) by value, as `QTKitTimeQOB`."},
    {"CMTimeQOB", "A Core Media time (`CMTime`) by value, as `QTKitTimeQOB`."},
    {"CMTimeRangeQOB", "A Core Media time range (`CMTimeRange`) by value, as `QTKitTimeQOB`."},
    {"CMTimeMappingQOB",
     "A Core Media time mapping (`CMTimeMapping`) by value, as `QTKitTimeQOB`."},
    {"CFStringQOB",
     "Holds a Core Foundation string (`CFStringRef`) and a tag: the object is handed to Cocoa "
     "only when the tag is the right one."},
    {"CFNumberQOB", "Holds a `CFNumberRef`, with a tag as `CFStringQOB`."},
    {"CFBinaryDataQOB", "Holds a `CFDataRef`, with a tag as `CFStringQOB`."},
    {"CFURLQOB", "Holds a `CFURLRef`, with a tag as `CFStringQOB`."},
    {"CFArrayQOB", "Holds a `CFArrayRef`, with a tag as `CFStringQOB`."},
    {"CFDictionaryQOB", "Holds a `CFDictionaryRef`, with a tag as `CFStringQOB`."},
    {"CFDateQOB", "Holds a `CFDateRef`, with a tag as `CFStringQOB`."},
    {"NSExceptionQOB",
     "The exception a Cocoa exception becomes in the program: a `RuntimeException` that "
     "holds the `NSException`, with Cocoa's reason as its `Message` and 0 as its `ErrorNumber` "
     "(both inherited). `Catch e As NSExceptionQOB` catches Cocoa's exceptions alone."},
};

#undef CARRIES

// A row is found by its class and its whole declaration, because neither a member's name nor a
// declaration is enough alone. `setLineDash` has three rows told apart by their parameters, and
// `bounds as NSRectQOB` stands under both `NSViewQOB` and `NSBezierPathQOB`. Parameter names,
// defaults and a constant's value belong to the key: a changed default needs its row changed too.
// Split declarations must join to the exact text, and a comma lost between declaration and
// description would merge the two. Order matters to readers as well, since "The same" refers to
// the row above and "constants below" to later rows.
const std::vector<SiblingMember> kMembers = {
    // NSViewQOB.
    {"NSViewQOB", S::Method,
     "Constructor(x as double, y as double, width as double, height as double)",
     "A new view with that frame, in no window; a negative size raises "
     "`InvalidArgumentException`."},
    {"NSViewQOB", S::Method, "Constructor(frame as NSRectQOB)",
     "The same, with the frame as a rectangle; a Nil rectangle raises `NilObjectException`."},
    {"NSViewQOB", S::Method, "frame as NSRectQOB",
     "The view's frame: its rectangle in its superview's (or window's) coordinates."},
    {"NSViewQOB", S::Method, "setFrame(frame as NSRectQOB)",
     "Moves and sizes the view; a negative size raises `InvalidArgumentException`."},
    {"NSViewQOB", S::Method, "bounds as NSRectQOB",
     "The view's own coordinates: origin 0, 0 and the frame's size."},
    {"NSViewQOB", S::Method, "isFlipped as boolean",
     "False: a view's y runs upwards from its bottom edge."},
    {"NSViewQOB", S::Method, "addSubview(view as NSViewQOB)",
     "Adds the view as a subview, on top of the others, taking it from its superview; adding a "
     "view to itself or to one of its own subviews raises `InvalidArgumentException`."},
    {"NSViewQOB", S::Method, "removeFromSuperview",
     "Takes the view out of its superview, and so out of the window; nothing happens when it "
     "has no superview (a content view has none)."},
    {"NSViewQOB", S::Method, "superview as NSViewQOB",
     "The view it is a subview of, as a new `NSViewQOB`; Nil when it has none."},
    {"NSViewQOB", S::Method, "window as NSWindowQOB",
     "The window it is in, as a new `NSWindowQOB`; Nil when it is in none."},

    // NSWindowQOB.
    {"NSWindowQOB", S::Method,
     "Constructor(x as double, y as double, width as double, height as double)",
     "A new borderless, buffered window whose content has that rectangle; a negative size, or a "
     "side over 32767, raises `InvalidArgumentException`."},
    {"NSWindowQOB", S::Method, "Constructor(contentRect as NSRectQOB)",
     "The same, with the content rectangle as a rectangle; Nil raises `NilObjectException`."},
    {"NSWindowQOB", S::Method, "frame as NSRectQOB",
     "The window's frame on the screen; without a border it is the content rectangle."},
    {"NSWindowQOB", S::Method, "contentView as NSViewQOB",
     "The window's content view, as a new `NSViewQOB`."},
    {"NSWindowQOB", S::Method, "setContentView(view as NSViewQOB)",
     "Makes the view the window's content view, moved to the origin and taken from its "
     "superview; the view it replaces leaves the window. Nil raises `NilObjectException`."},
    {"NSWindowQOB", S::Method, "backgroundColor as NSColorQOB",
     "The colour `NSDrawWindowBackground` fills with, as a new `NSColorQOB`; at first "
     "`windowBackgroundColor`."},
    {"NSWindowQOB", S::Method, "setBackgroundColor(color as NSColorQOB)",
     "Sets the window's background colour."},

    // NSBitmapImageRepQOB.
    {"NSBitmapImageRepQOB", S::Method,
     "Constructor(pixelsWide as integer, pixelsHigh as integer, hasAlpha as boolean = true)",
     "A new bitmap of that many pixels, 8-bit samples in the device RGB space, with an alpha "
     "sample unless hasAlpha is False, every sample 0 (transparent, or black without alpha); a "
     "width or height below 1 raises `InvalidArgumentException`."},
    {"NSBitmapImageRepQOB", S::Method, "Constructor(path as string)",
     "Reads a PNG file into a new bitmap; raises an exception saying why when the file cannot be "
     "read as a PNG image."},
    {"NSBitmapImageRepQOB", S::Method, "pixelsWide as integer", "The width in pixels."},
    {"NSBitmapImageRepQOB", S::Method, "pixelsHigh as integer", "The height in pixels."},
    {"NSBitmapImageRepQOB", S::Method, "hasAlpha as boolean",
     "True when its pixels have an alpha sample."},
    {"NSBitmapImageRepQOB", S::Method, "size as NSSizeQOB",
     "Its size in points, as a new `NSSizeQOB`: one point a pixel."},
    {"NSBitmapImageRepQOB", S::Method, "colorAtX(x as integer, y as integer) as NSColorQOB",
     "The colour of the pixel in column x and row y, **counting rows from the top**, as a new "
     "device RGB `NSColorQOB` with components that are multiples of 1/255; a pixel outside "
     "the bitmap raises `OutOfBoundsException`."},
    {"NSBitmapImageRepQOB", S::Method, "setColor(color as NSColorQOB, x as integer, y as integer)",
     "Sets the pixel in column x and row y (from the top) to the colour, converted to RGB and "
     "rounded to 8 bits a sample; a Nil colour raises `NilObjectException`, a pixel outside "
     "the bitmap `OutOfBoundsException`."},
    {"NSBitmapImageRepQOB", S::Method, "writeToFile(path as string) as boolean",
     "Writes the bitmap as a PNG file, replacing one that is there; False when the file cannot "
     "be written."},

    // NSBezierPathQOB.
    {"NSBezierPathQOB", S::Property, "lineWidth as Double",
     "The width `stroke` draws with, 1 at first; a negative width raises "
     "`InvalidArgumentException`."},
    {"NSBezierPathQOB", S::Property, "lineCapStyle as Integer",
     "How open ends are drawn: one of the three cap constants below, butt at first; another "
     "value raises `OutOfBoundsException`."},
    {"NSBezierPathQOB", S::Property, "lineJoinStyle as Integer",
     "How corners are drawn: one of the three join constants below, miter at first; another "
     "value raises `OutOfBoundsException`."},
    {"NSBezierPathQOB", S::Property, "windingRule as Integer",
     "Which parts `fill` and the clip take as inside: non-zero (0, at first) or even-odd (1); "
     "another value raises `OutOfBoundsException`."},
    {"NSBezierPathQOB", S::Method, "Constructor", "A new empty path."},
    {"NSBezierPathQOB", S::Method, "moveToPoint(x as double, y as double)",
     "Starts a new subpath at the point, which becomes the current point."},
    {"NSBezierPathQOB", S::Method, "moveToPoint(point as NSPointQOB)",
     "The same, with an `NSPointQOB`; Nil raises `NilObjectException`."},
    {"NSBezierPathQOB", S::Method, "lineToPoint(x as double, y as double)",
     "A straight line from the current point to the point; without a current point Cocoa "
     "raises (an `NSExceptionQOB`)."},
    {"NSBezierPathQOB", S::Method, "lineToPoint(point as NSPointQOB)",
     "The same, with an `NSPointQOB`; Nil raises `NilObjectException`."},
    {"NSBezierPathQOB", S::Method,
     "curveToPoint(x as double, y as double, controlPoint1X as double, controlPoint1Y as double, "
     "controlPoint2X as double, controlPoint2Y as double)",
     "A cubic Bézier curve from the current point to (x, y) with the two control points; "
     "without a current point Cocoa raises."},
    {"NSBezierPathQOB", S::Method,
     "curveToPoint(point as NSPointQOB, controlPoint1 as NSPointQOB, controlPoint2 as NSPointQOB)",
     "The same, with `NSPointQOB`s; a Nil one raises `NilObjectException`."},
    {"NSBezierPathQOB", S::Method, "closePath",
     "Closes the current subpath with a line back to its first point."},
    {"NSBezierPathQOB", S::Method, "removeAllPoints", "Empties the path; its line settings stay."},
    {"NSBezierPathQOB", S::Method, "appendBezierPathWithRect(rect as NSRectQOB)",
     "Adds the rectangle as a closed subpath; a Nil rectangle raises `NilObjectException`."},
    {"NSBezierPathQOB", S::Method,
     "appendBezierPathWithRect(x as double, y as double, width as double, height as double)",
     "Adds the rectangle as a closed subpath."},
    {"NSBezierPathQOB", S::Method, "appendBezierPathWithOvalInRect(rect as NSRectQOB)",
     "Adds the oval that fits the rectangle as a closed subpath; Nil raises "
     "`NilObjectException`."},
    {"NSBezierPathQOB", S::Method,
     "appendBezierPathWithOvalInRect(x as double, y as double, width as double, height as double)",
     "Adds the oval that fits the rectangle as a closed subpath."},
    {"NSBezierPathQOB", S::Method,
     "appendBezierPathWithRoundedRect(rect as NSRectQOB, xRadius as double, yRadius as double)",
     "Adds the rectangle with corners rounded by the two radii as a closed subpath; Nil raises "
     "`NilObjectException`."},
    {"NSBezierPathQOB", S::Method,
     "appendBezierPathWithRoundedRect(x as double, y as double, width as double, height as "
     "double, xRadius as double, yRadius as double)",
     "Adds the rectangle with corners rounded by the two radii as a closed subpath."},
    {"NSBezierPathQOB", S::Method,
     "appendBezierPathWithArcWithCenter(center as NSPointQOB, radius as double, startAngle as "
     "double, endAngle as double, clockwise as boolean = false)",
     "Adds an arc of the circle from startAngle to endAngle, in degrees counter-clockwise from "
     "the x axis (clockwise when asked), with a line to its start from the current point if "
     "there is one; a negative radius raises `InvalidArgumentException`, a Nil centre "
     "`NilObjectException`."},
    {"NSBezierPathQOB", S::Method,
     "appendBezierPathWithArcWithCenter(x as double, y as double, radius as double, startAngle "
     "as double, endAngle as double, clockwise as boolean = false)",
     "The same, with the centre as two numbers."},
    {"NSBezierPathQOB", S::Method,
     "setLineDash(dash as double, gap as double, phase as double = 0.0)",
     "Dashes the line: dash units drawn, gap units left, starting phase units into the pattern; "
     "negative lengths, or both zero, raise `InvalidArgumentException`."},
    {"NSBezierPathQOB", S::Method, "setLineDash", "Makes the line solid again."},
    {"NSBezierPathQOB", S::Method, "setLineDash(pattern() as double, phase as double = 0.0)",
     "Dashes the line by the lengths of the array (integers, singles or doubles), drawn and left "
     "in turn; an empty array makes it solid. Negative lengths, all zero, or a value that is no "
     "array of numbers raise `InvalidArgumentException`, Nil `NilObjectException`."},
    {"NSBezierPathQOB", S::Method, "lineDashCount as integer",
     "How many lengths the dash has; 0 for a solid line."},
    {"NSBezierPathQOB", S::Method, "lineDash(index as integer) as double",
     "The dash's length at the index, from 0; an index outside the dash raises "
     "`OutOfBoundsException`."},
    {"NSBezierPathQOB", S::Method, "lineDashPhase as double", "The dash's phase."},
    {"NSBezierPathQOB", S::Method, "bounds as NSRectQOB",
     "The rectangle that holds every point of the path, control points included, as a new "
     "`NSRectQOB`; all zero for an empty path."},
    {"NSBezierPathQOB", S::Method, "currentPoint as NSPointQOB",
     "Where the next line or curve starts, as a new `NSPointQOB`; an empty path has none and "
     "Cocoa raises."},
    {"NSBezierPathQOB", S::Method, "elementCount as integer",
     "How many elements the path has: each move, line, curve and close counts one."},
    {"NSBezierPathQOB", S::Method, "isEmpty as boolean", "True when the path has no elements."},
    {"NSBezierPathQOB", S::Method,
     "transformUsingAffineTransform(transform as NSAffineTransformQOB)",
     "Moves every point of the path by the transform; Nil raises `NilObjectException`."},
    {"NSBezierPathQOB", S::Method, "stroke",
     "Draws the path's outline in the current context with the current stroke colour and the "
     "path's line settings."},
    {"NSBezierPathQOB", S::Method, "fill",
     "Fills the inside of the path, by its winding rule, with the current fill colour."},
    {"NSBezierPathQOB", S::Method, "addClip",
     "Narrows the current context's clip to the inside of the path."},
    {"NSBezierPathQOB", S::Method, "setClip",
     "Makes the inside of the path the current context's clip, replacing the clip there was."},
    {"NSBezierPathQOB", S::SharedMethod, "bezierPath as NSBezierPathQOB", "A new empty path."},
    {"NSBezierPathQOB", S::SharedMethod, "bezierPathWithRect(rect as NSRectQOB) as NSBezierPathQOB",
     "A new path of the rectangle; a Nil rectangle raises `NilObjectException`."},
    {"NSBezierPathQOB", S::SharedMethod,
     "bezierPathWithRect(x as double, y as double, width as double, height as double) as "
     "NSBezierPathQOB",
     "A new path of the rectangle."},
    {"NSBezierPathQOB", S::SharedMethod,
     "bezierPathWithOvalInRect(rect as NSRectQOB) as NSBezierPathQOB",
     "A new path of the oval that fits the rectangle; Nil raises `NilObjectException`."},
    {"NSBezierPathQOB", S::SharedMethod,
     "bezierPathWithOvalInRect(x as double, y as double, width as double, height as double) as "
     "NSBezierPathQOB",
     "A new path of the oval that fits the rectangle."},
    {"NSBezierPathQOB", S::SharedMethod,
     "bezierPathWithRoundedRect(rect as NSRectQOB, xRadius as double, yRadius as double) as "
     "NSBezierPathQOB",
     "A new path of the rectangle with corners rounded by the two radii; Nil raises "
     "`NilObjectException`."},
    {"NSBezierPathQOB", S::SharedMethod,
     "bezierPathWithRoundedRect(x as double, y as double, width as double, height as double, "
     "xRadius as double, yRadius as double) as NSBezierPathQOB",
     "A new path of the rectangle with corners rounded by the two radii."},
    {"NSBezierPathQOB", S::Constant, "NSButtLineCapStyle = 0",
     "`lineCapStyle`: the line stops square at its end."},
    {"NSBezierPathQOB", S::Constant, "NSRoundLineCapStyle = 1",
     "`lineCapStyle`: a half circle past the end."},
    {"NSBezierPathQOB", S::Constant, "NSSquareLineCapStyle = 2",
     "`lineCapStyle`: a half square past the end."},
    {"NSBezierPathQOB", S::Constant, "NSMiterLineJoinStyle = 0", "`lineJoinStyle`: sharp corners."},
    {"NSBezierPathQOB", S::Constant, "NSRoundLineJoinStyle = 1",
     "`lineJoinStyle`: rounded corners."},
    {"NSBezierPathQOB", S::Constant, "NSBevelLineJoinStyle = 2",
     "`lineJoinStyle`: corners cut off."},
    {"NSBezierPathQOB", S::Constant, "NSNonZeroWindingRule = 0",
     "`windingRule`: inside where the path winds round a point other than zero times."},
    {"NSBezierPathQOB", S::Constant, "NSEvenOddWindingRule = 1",
     "`windingRule`: inside where a ray from a point crosses the path an odd number of times."},

    // NSColorQOB.
    {"NSColorQOB", S::Method, "colorWithAlphaComponent(alpha as double) as NSColorQOB",
     "A new colour of the same space and components with that alpha."},
    {"NSColorQOB", S::Method, "colorUsingColorSpaceName(name as string) as NSColorQOB",
     "The colour converted to \"NSDeviceRGBColorSpace\" or \"NSDeviceWhiteColorSpace\" (or "
     "their calibrated names; grey as 0.299 red + 0.587 green + 0.114 blue), or the same colour "
     "when it is in the named space already; Nil for any other space."},
    {"NSColorQOB", S::Method, "colorSpaceName as string",
     "The name of the colour's space: \"NSDeviceWhiteColorSpace\", \"NSDeviceRGBColorSpace\" or "
     "\"NSDeviceCMYKColorSpace\"; the calibrated makers give the device spaces here."},
    {"NSColorQOB", S::Method, "alphaComponent as double",
     "The alpha, 1 opaque, read back as a single-precision number."},
    {"NSColorQOB", S::Method, "redComponent as double",
     "The red of an RGB colour (single precision); Cocoa raises for a colour of another space."},
    {"NSColorQOB", S::Method, "greenComponent as double",
     "The green of an RGB colour; Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "blueComponent as double",
     "The blue of an RGB colour; Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "whiteComponent as double",
     "The white of a grey colour (0 black, 1 white); Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "hueComponent as double",
     "The hue of an RGB colour, 0 to 1 round the colour circle from red; Cocoa raises for "
     "another space."},
    {"NSColorQOB", S::Method, "saturationComponent as double",
     "The saturation of an RGB colour; Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "brightnessComponent as double",
     "The brightness of an RGB colour; Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "cyanComponent as double",
     "The cyan of a CMYK colour; Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "magentaComponent as double",
     "The magenta of a CMYK colour; Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "yellowComponent as double",
     "The yellow of a CMYK colour; Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "blackComponent as double",
     "The black of a CMYK colour; Cocoa raises for another space."},
    {"NSColorQOB", S::Method, "set",
     "Makes the colour the current context's fill and stroke colour."},
    {"NSColorQOB", S::Method, "setFill", "Makes the colour the current context's fill colour."},
    {"NSColorQOB", S::Method, "setStroke", "Makes the colour the current context's stroke colour."},
    {"NSColorQOB", S::SharedMethod,
     "colorWithDeviceWhite(white as double, alpha as double = 1.0) as NSColorQOB",
     "A grey, 0 black to 1 white, in the device white space."},
    {"NSColorQOB", S::SharedMethod,
     "colorWithDeviceRed(red as double, green as double, blue as double, alpha as double = 1.0) "
     "as NSColorQOB",
     "A colour of the components, 0 to 1, in the device RGB space."},
    {"NSColorQOB", S::SharedMethod,
     "colorWithDeviceHue(hue as double, saturation as double, brightness as double, alpha as "
     "double = 1.0) as NSColorQOB",
     "The RGB colour of the hue (0 to 1 round the circle from red), saturation and brightness."},
    {"NSColorQOB", S::SharedMethod,
     "colorWithDeviceCyan(cyan as double, magenta as double, yellow as double, black as double, "
     "alpha as double = 1.0) as NSColorQOB",
     "A colour of the components in the device CMYK space."},
    {"NSColorQOB", S::SharedMethod,
     "colorWithCalibratedWhite(white as double, alpha as double = 1.0) as NSColorQOB",
     "A grey as `colorWithDeviceWhite` makes it."},
    {"NSColorQOB", S::SharedMethod,
     "colorWithCalibratedRed(red as double, green as double, blue as double, alpha as double = "
     "1.0) as NSColorQOB",
     "An RGB colour as `colorWithDeviceRed` makes it."},
    {"NSColorQOB", S::SharedMethod,
     "colorWithCalibratedHue(hue as double, saturation as double, brightness as double, alpha as "
     "double = 1.0) as NSColorQOB",
     "An RGB colour as `colorWithDeviceHue` makes it."},
    {"NSColorQOB", S::SharedMethod, "blackColor as NSColorQOB", "Black (white 0)."},
    {"NSColorQOB", S::SharedMethod, "whiteColor as NSColorQOB", "White (white 1)."},
    {"NSColorQOB", S::SharedMethod, "grayColor as NSColorQOB", "Grey (white 0.5)."},
    {"NSColorQOB", S::SharedMethod, "lightGrayColor as NSColorQOB", "Light grey (white 0.667)."},
    {"NSColorQOB", S::SharedMethod, "darkGrayColor as NSColorQOB", "Dark grey (white 0.333)."},
    {"NSColorQOB", S::SharedMethod, "redColor as NSColorQOB", "Red (1, 0, 0)."},
    {"NSColorQOB", S::SharedMethod, "greenColor as NSColorQOB", "Green (0, 1, 0)."},
    {"NSColorQOB", S::SharedMethod, "blueColor as NSColorQOB", "Blue (0, 0, 1)."},
    {"NSColorQOB", S::SharedMethod, "yellowColor as NSColorQOB", "Yellow (1, 1, 0)."},
    {"NSColorQOB", S::SharedMethod, "cyanColor as NSColorQOB", "Cyan (0, 1, 1)."},
    {"NSColorQOB", S::SharedMethod, "magentaColor as NSColorQOB", "Magenta (1, 0, 1)."},
    {"NSColorQOB", S::SharedMethod, "orangeColor as NSColorQOB", "Orange (1, 0.5, 0)."},
    {"NSColorQOB", S::SharedMethod, "purpleColor as NSColorQOB", "Purple (0.5, 0, 0.5)."},
    {"NSColorQOB", S::SharedMethod, "brownColor as NSColorQOB", "Brown (0.6, 0.4, 0.2)."},
    {"NSColorQOB", S::SharedMethod, "clearColor as NSColorQOB",
     "Fully transparent (white 0, alpha 0)."},
    {"NSColorQOB", S::SharedMethod, "windowBackgroundColor as NSColorQOB",
     "The colour windows are filled with at first, a light grey (white 0.929)."},

    // NSImageQOB.
    {"NSImageQOB", S::Method, "Constructor(width as double, height as double)",
     "A new empty image of that size in points, to draw into with `New NSGraphicsQOB(image)`; a "
     "negative size raises `InvalidArgumentException`."},
    {"NSImageQOB", S::Method, "Constructor(size as NSSizeQOB)",
     "The same, with the size as an `NSSizeQOB`; Nil raises `NilObjectException`."},
    {"NSImageQOB", S::Method, "Constructor(path as string)",
     "Reads a PNG file into a new image of the picture's size; raises an exception saying why "
     "when the file cannot be read as a PNG image."},
    {"NSImageQOB", S::Method, "size as NSSizeQOB",
     "The image's size in points, as a new `NSSizeQOB`; that of its first representation when "
     "it was made of size 0."},
    {"NSImageQOB", S::Method, "setSize(size as NSSizeQOB)",
     "Sets the image's size in points, to which its pixels are scaled when it is drawn; a "
     "negative size raises `InvalidArgumentException`, Nil `NilObjectException`."},
    {"NSImageQOB", S::Method, "addRepresentation(rep as NSBitmapImageRepQOB)",
     "Adds the bitmap to the image's representations. An image draws its first one, so the "
     "bitmap is drawn when the image had none (made of a size and never drawn into); Nil raises "
     "`NilObjectException`."},

    // NSFontQOB.
    {"NSFontQOB", S::Method, "fontName as string",
     "The font's PostScript name, as \"DejaVuSans-Bold\" or \"Helvetica\"."},
    {"NSFontQOB", S::Method, "familyName as string", "The name of its family, as \"DejaVu Sans\"."},
    {"NSFontQOB", S::Method, "pointSize as double", "Its size in points."},
    {"NSFontQOB", S::Method, "ascender as double",
     "How far the font reaches above the baseline, in points."},
    {"NSFontQOB", S::Method, "descender as double",
     "How far it reaches below the baseline, a negative number of points."},
    {"NSFontQOB", S::SharedMethod, "fontWithName(name as string, size as double) as NSFontQOB",
     "The font of that PostScript or family name and size; Nil for a name the font set does "
     "not have. Mac names (\"Helvetica\", \"Times-Roman\", \"Menlo-Regular\", ...) are drawn "
     "with the project's own Liberation and DejaVu fonts."},
    {"NSFontQOB", S::SharedMethod, "systemFontOfSize(size as double) as NSFontQOB",
     "The system font, \"LucidaGrande\" (drawn with DejaVu Sans), at that size."},
    {"NSFontQOB", S::SharedMethod, "boldSystemFontOfSize(size as double) as NSFontQOB",
     "The bold system font, \"LucidaGrande-Bold\", at that size."},
    {"NSFontQOB", S::SharedMethod, "userFontOfSize(size as double) as NSFontQOB",
     "The font for the user's text, here the system font, at that size."},
    {"NSFontQOB", S::SharedMethod, "systemFontSize as double",
     "The size of the system font, 12 points."},

    // NSAffineTransformQOB.
    {"NSAffineTransformQOB", S::Property, "m11 as Double",
     "The matrix entry that multiplies x into x' (x' = m11 x + m21 y + tX)."},
    {"NSAffineTransformQOB", S::Property, "m12 as Double",
     "The entry that multiplies x into y' (y' = m12 x + m22 y + tY)."},
    {"NSAffineTransformQOB", S::Property, "m21 as Double", "The entry that multiplies y into x'."},
    {"NSAffineTransformQOB", S::Property, "m22 as Double", "The entry that multiplies y into y'."},
    {"NSAffineTransformQOB", S::Property, "tX as Double", "The translation added to x'."},
    {"NSAffineTransformQOB", S::Property, "tY as Double", "The translation added to y'."},
    {"NSAffineTransformQOB", S::Method, "Constructor", "A new identity transform."},
    {"NSAffineTransformQOB", S::Method, "Constructor(transform as NSAffineTransformQOB)",
     "A new copy of the transform; Nil raises `NilObjectException`."},
    {"NSAffineTransformQOB", S::Method, "translateXBy(x as double, y as double)",
     "Adds a move by x and y, done to a point before what the transform already does."},
    {"NSAffineTransformQOB", S::Method, "rotateByDegrees(angle as double)",
     "Adds a counter-clockwise rotation by the angle in degrees, done before what it already "
     "does."},
    {"NSAffineTransformQOB", S::Method, "rotateByRadians(angle as double)",
     "Adds a counter-clockwise rotation by the angle in radians, done before what it already "
     "does."},
    {"NSAffineTransformQOB", S::Method, "scaleBy(scale as double)",
     "Adds a scaling of both axes by the factor, done before what it already does."},
    {"NSAffineTransformQOB", S::Method, "scaleXBy(x as double, y as double)",
     "Adds a scaling of x and y by their factors, done before what it already does."},
    {"NSAffineTransformQOB", S::Method, "appendTransform(transform as NSAffineTransformQOB)",
     "Applies the other transform after this one; Nil raises `NilObjectException`."},
    {"NSAffineTransformQOB", S::Method, "prependTransform(transform as NSAffineTransformQOB)",
     "Applies the other transform before this one; Nil raises `NilObjectException`."},
    {"NSAffineTransformQOB", S::Method, "invert",
     "Makes it its own inverse; a matrix without one makes Cocoa raise."},
    {"NSAffineTransformQOB", S::Method, "transformPoint(point as NSPointQOB) as NSPointQOB",
     "Where the transform takes the point, as a new `NSPointQOB`; Nil raises "
     "`NilObjectException`."},
    {"NSAffineTransformQOB", S::Method, "transformPoint(x as double, y as double) as NSPointQOB",
     "The same, with the point as two numbers."},
    {"NSAffineTransformQOB", S::Method, "transformSize(size as NSSizeQOB) as NSSizeQOB",
     "What the transform makes of the size (the translation left out), as a new `NSSizeQOB`; "
     "Nil raises `NilObjectException`."},
    {"NSAffineTransformQOB", S::Method, "concat",
     "Applies the transform to the current context, before its present one."},
    {"NSAffineTransformQOB", S::Method, "set",
     "Replaces the current context's transform with this one, taken from the context's "
     "default coordinates."},
    {"NSAffineTransformQOB", S::SharedMethod, "transform as NSAffineTransformQOB",
     "A new identity transform."},

    // NSAttributedStringQOB.
    {"NSAttributedStringQOB", S::Method, "Constructor(text as string)",
     "A new attributed string of the text without attributes: 12-point DejaVu Sans in black."},
    {"NSAttributedStringQOB", S::Method, "Constructor(text as string, attributes as dictionary)",
     "A new attributed string styled by the Dictionary: \"NSFont\" or \"NSFontAttributeName\" "
     "(an `NSFontQOB`), \"NSColor\" or \"NSForegroundColorAttributeName\" (the text colour, an "
     "`NSColorQOB`), \"NSBackgroundColor\" or \"NSBackgroundColorAttributeName\" (an "
     "`NSColorQOB`); another key is passed on with its value, which must be a font, colour, "
     "string or number. "
     "A key that is no string or a value of the wrong kind raises `InvalidArgumentException`."},
    {"NSAttributedStringQOB", S::Method, "string as string", "Its text, without attributes."},
    {"NSAttributedStringQOB", S::Method, "length as integer",
     "The length of its text in UTF-16 code units, as Cocoa counts it."},
    {"NSAttributedStringQOB", S::Method, "size as NSSizeQOB",
     "The size the text takes as `drawAtPoint` draws it, one line a paragraph, as a new "
     "`NSSizeQOB`."},
    {"NSAttributedStringQOB", S::Method, "drawAtPoint(point as NSPointQOB)",
     "Draws the text in the current context, one line a paragraph, with the bottom left of its "
     "box at the point (the top left in a flipped context); Nil raises `NilObjectException`."},
    {"NSAttributedStringQOB", S::Method, "drawInRect(rect as NSRectQOB)",
     "Draws the text wrapped to the rectangle's width from its top, clipped to it; Nil raises "
     "`NilObjectException`."},

    // CGContextQOB.
    {"CGContextQOB", S::SharedMethod, "graphicsPort as CGContextQOB",
     "The Core Graphics context of the current graphics context, as a new `CGContextQOB`; Nil "
     "when no context is current."},

    // NSRectQOB.
    {"NSRectQOB", S::Property, "X as Single", "The x of the origin, its left edge."},
    {"NSRectQOB", S::Property, "Y as Single",
     "The y of the origin, its bottom edge in AppKit's coordinates."},
    {"NSRectQOB", S::Property, "Width as Single", "Its width."},
    {"NSRectQOB", S::Property, "Height as Single", "Its height."},
    {"NSRectQOB", S::Method, "Constructor", "A rectangle of four zeros."},
    {"NSRectQOB", S::Method,
     "Constructor(x as double, y as double, width as double, height as double)",
     "A rectangle of the origin and size."},
    {"NSRectQOB", S::Method, "Constructor(origin as NSPointQOB, size as NSSizeQOB)",
     "A rectangle of the point and size; a Nil one raises `NilObjectException`."},
    {"NSRectQOB", S::SharedMethod,
     "NSMakeRect(x as double, y as double, width as double, height as double) as NSRectQOB",
     "A new rectangle of the origin and size."},

    // NSSizeQOB.
    {"NSSizeQOB", S::Property, "Width as Single", "The width."},
    {"NSSizeQOB", S::Property, "Height as Single", "The height."},
    {"NSSizeQOB", S::Method, "Constructor", "A size of zeros."},
    {"NSSizeQOB", S::Method, "Constructor(width as double, height as double)",
     "A size of the width and height."},
    {"NSSizeQOB", S::SharedMethod, "NSMakeSize(width as double, height as double) as NSSizeQOB",
     "A new size of the width and height."},

    // NSPointQOB.
    {"NSPointQOB", S::Property, "X as Single", "The x."},
    {"NSPointQOB", S::Property, "Y as Single", "The y, upwards in AppKit's coordinates."},
    {"NSPointQOB", S::Method, "Constructor", "The point 0, 0."},
    {"NSPointQOB", S::Method, "Constructor(x as double, y as double)", "The point x, y."},
    {"NSPointQOB", S::SharedMethod, "NSMakePoint(x as double, y as double) as NSPointQOB",
     "A new point x, y."},

    // NSRangeQOB.
    {"NSRangeQOB", S::Property, "Location as Integer", "Where the range starts, from 0."},
    {"NSRangeQOB", S::Property, "Length as Integer", "How many items it spans."},
    {"NSRangeQOB", S::Method, "Constructor", "The range 0, 0."},
    {"NSRangeQOB", S::Method, "Constructor(location as integer, length as integer)",
     "A range of the location and length; a negative one raises `OutOfBoundsException`."},
    {"NSRangeQOB", S::SharedMethod,
     "NSMakeRange(location as integer, length as integer) as NSRangeQOB",
     "A new range of the location and length; a negative one raises `OutOfBoundsException`."},
};

// Pairs an exception's name with the conditions that raise it. Unlike the texts of the two tables
// above, each condition is a clause without a capital of its own or a closing full stop, so it can
// be set inside a sentence; new entries should keep that form. The clauses gather what single rows
// of kMembers say: "too large" covers the window side over 32767, and "a dash or attribute is of
// the wrong kind" covers a `setLineDash` value that is no array of numbers. When a row gains a new
// reason to raise, its clause here has to be widened by hand.
const std::vector<SiblingException> kExceptions = {
    {"NilObjectException",
     "a member is called on a wrapper that holds no object, or given Nil where it needs an "
     "object or a value"},
    {"InvalidArgumentException",
     "a size, width, radius or dash length is negative or too large, a dash or attribute is of "
     "the wrong kind, or a view would become its own subview"},
    {"OutOfBoundsException",
     "a pixel, dash index or range lies outside what there is, or a line style, join or "
     "winding rule is not one of its constants"},
    {"IOException", "a file cannot be read as a PNG image"},
    {"NSExceptionQOB", "Cocoa raised an `NSException`; its `Message` is Cocoa's reason"},
    {"RuntimeException", "Cocoa raised an object that is no `NSException`"},
};

}  // namespace

// Gives other source files their way to kClasses, which the unnamed namespace hides from them. The
// result is a reference to the one table, not a copy, so it stays valid until the program's
// statics are destroyed, and the const keeps callers from reordering or editing it. The table is
// filled during static initialisation, so call this from main onwards and not from the initialiser
// of a global in another source file, which may run first.
const std::vector<SiblingClass>& siblingClasses()
{
    return kClasses;
}

// Hands out kMembers on the same terms as siblingClasses: a const reference to the one table, with
// the rows in the order written. The rows of a class stand together, and the classes follow their
// order in kClasses, but a class whose text says all there is to say, such as `NSResponderQOB` or
// `PDFActionQOB`, has no rows here. A caller that walks both must therefore accept a class for
// which it finds none.
const std::vector<SiblingMember>& siblingMembers()
{
    return kMembers;
}

// Hands out kExceptions by const reference, as the two functions above do for their tables. Its
// names are not all keys of kClasses: `NSExceptionQOB` is in both, while the others, such as
// `IOException`, are only here, so a caller cannot look every one of them up among the sibling
// classes. The order carries meaning too, as `NSExceptionQOB` comes before the `RuntimeException`
// it is a kind of, the narrower case first.
const std::vector<SiblingException>& siblingExceptions()
{
    return kExceptions;
}

}  // namespace docgen
