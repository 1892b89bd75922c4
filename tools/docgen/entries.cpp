// What each row of NSGraphicsQOB does, keyed by its registered declaration and kept in
// registration order. The reference is made from this table and the class the host registered;
// a row of either without its partner in the other stops the generator.
#include "docgen.h"

namespace docgen {

namespace {

using S = Section;
using N = NoTarget;
using C = Cocoa;

// A small image with an orange square and a blue disc, made by drawing into the image.
#define BADGE_IMAGE                                                              \
    "Dim image As New NSImageQOB(32, 32)\n"                                      \
    "Dim i As New NSGraphicsQOB(image)   ' the image's context is current now\n" \
    "i.SetColorRGB 0.95, 0.55, 0.1\n"                                            \
    "i.fillRect 0, 0, 32, 32\n"                                                  \
    "i.SetColorRGB 0.1, 0.35, 0.85\n"                                            \
    "i.fill NSBezierPathQOB.bezierPathWithOvalInRect(4, 4, 24, 24)\n"            \
    "i.invalidate                         ' and the canvas again\n"

// The text the ConcatTransform and SetTransform rows give as the result of being handed Nil, in
// the same form as the literals in other rows: exception class, colon and space, then the message.
// Both rows point here, so their expected text cannot drift apart. Their descriptions quote the
// message again in prose, split over two literals, and have to be changed by hand together with
// this one.
const char* const kNilTransform =
    "NilObjectException: Transform is not a NSAffineTransformQOB object!";

// Fields go by position, and adjacent literals join into one, so only commas part them:
// BADGE_IMAGE has none after it because it opens the example that follows, and that example can
// already use its `image`. The declaration is the key, which tells the three `fillRect` overloads
// apart, so its spacing stays as registered (`NSCompositeClear=0`, but `NSStringDrawingOneShot =
// 16`). After the description come a call with Nil or zero arguments and the exception text it
// gives, "" when it raises nothing; nullptr stands for no call or no example. The closing flag is
// true where the example draws on g's canvas.
const std::vector<Entry> kEntries = {
    // Properties.
    {S::Property, "Handle as Integer", N::NotApplicable, C::NotApplicable,
     "The address of the object's own `NSGraphicsContext`, 0 when it has none (a constructor "
     "that found no context, or after `invalidate`). Like `Valid` and `Owner`, a field the host "
     "reads and writes directly: the object never learns of an assignment. A program that "
     "writes a number of its own into it makes the state methods (`flushGraphics` to "
     "`imageInterpolation`) message whatever that number points at, and `invalidate` and the "
     "destructor send it `release`: a crash when it is no Cocoa object, and the context the "
     "object held is never released. Only read it.",
     nullptr, "",
     "Print Str(g.Handle <> 0)\n"
     "g.invalidate\n"
     "Print Str(g.Handle)",
     false},
    {S::Property, "Valid as Boolean", N::NotApplicable, C::NotApplicable,
     "True once a constructor or factory has given the object a target, False again after "
     "`invalidate`. The drawing methods test it first; the table above says what each does "
     "when it is False. A field the host writes directly: set True on an object without a "
     "target, the drawing methods draw into whatever context is current; set False, they act as "
     "without a target while the object still holds its target until `invalidate`.",
     nullptr, "",
     "Print Str(g.Valid)\n"
     "g.invalidate\n"
     "Print Str(g.Valid)",
     false},
    {S::Property, "Owner as Variant", N::NotApplicable, C::NotApplicable,
     "The host object the context was made from (the `NSBitmapImageRepQOB`, `NSImageQOB`, "
     "`NSViewQOB`, `NSWindowQOB`, host window or `CGContextQOB`), kept alive while the object "
     "holds its target. Nil for an object made by `Constructor` or `graphicsContext`, and after "
     "`invalidate`. A field the host writes directly: an object a program assigns is kept alive "
     "in its place, and let go by `invalidate` or the destructor; the one it replaces is let go "
     "at once, while the object keeps its context.",
     nullptr, "",
     "Print Str(g.Owner = Nil)\n"
     "Dim image As New NSImageQOB(8, 8)\n"
     "Dim i As New NSGraphicsQOB(image)\n"
     "Print Str(i.Owner IsA NSImageQOB)\n"
     "i.invalidate\n"
     "Print Str(i.Owner = Nil)",
     false},

    // Methods: paths and rectangle objects.
    {S::Method, "stroke(path as NSBezierPathQOB)", N::Raises, C::Translated,
     "Strokes the outline of the path in the current context with the current stroke colour "
     "and the path's own line width, dash and line style. A Nil path, or a path object holding "
     "none, draws nothing.",
     "g.stroke noPath", "",
     "Dim path As NSBezierPathQOB = _\n"
     "  NSBezierPathQOB.bezierPathWithOvalInRect(20, 12, 80, 48)\n"
     "path.lineWidth = 4\n"
     "path.setLineDash 10, 4\n"
     "g.SetColorRGB 0.8, 0.2, 0.1\n"
     "g.stroke path",
     true},
    {S::Method, "fill(path as NSBezierPathQOB)", N::Raises, C::Translated,
     "Fills the inside of the path with the current fill colour, by the path's winding rule, "
     "over what is there. A Nil path draws nothing.",
     "g.fill noPath", "",
     "Dim path As New NSBezierPathQOB\n"
     "path.moveToPoint 60, 66\n"
     "path.lineToPoint 100, 8\n"
     "path.lineToPoint 20, 8\n"
     "path.closePath\n"
     "g.SetColorRGB 0.1, 0.55, 0.3\n"
     "g.fill path",
     true},
    {S::Method, "addClip(path as NSBezierPathQOB)", N::Raises, C::Translated,
     "Intersects the clipping region of the current context with the inside of the path: "
     "what is drawn afterwards shows only inside both. The clip lasts until the graphics state "
     "is restored, so save it first. A Nil path changes nothing.",
     "g.addClip noPath", "",
     "g.saveGraphicsState\n"
     "g.addClip NSBezierPathQOB.bezierPathWithOvalInRect(10, 6, 100, 60)\n"
     "g.SetColorRGB 0.2, 0.4, 0.9\n"
     "For x As Integer = 0 To 120 Step 12\n"
     "  g.fillRect x, 0, 6, 72\n"
     "Next\n"
     "g.restoreGraphicsState",
     true},
    {S::Method, "setClip(path as NSBezierPathQOB)", N::Raises, C::Translated,
     "Replaces the clipping region of the current context with the inside of the path, "
     "dropping any clip set before it (here the left half set by `clipRect`). A Nil path "
     "changes nothing.",
     "g.setClip noPath", "",
     "g.saveGraphicsState\n"
     "g.clipRect New NSRectQOB(0, 0, 60, 72)\n"
     "g.setClip NSBezierPathQOB.bezierPathWithOvalInRect(20, 6, 80, 60)\n"
     "g.SetColorRGB 0.9, 0.5, 0.1\n"
     "g.fillRect 0, 0, 120, 72\n"
     "g.restoreGraphicsState",
     true},
    {S::Method, "fillRect(r as NSRectQOB)", N::Raises, C::Translated,
     "Fills the rectangle with the current fill colour over what is there (`NSBezierPath "
     "fillRect:`), so a translucent colour blends; compare the four-number `fillRect`, which "
     "replaces. A Nil rectangle is the rectangle of four zeros and fills nothing.",
     "g.fillRect noRect", "",
     "g.SetColorRGB 0.2, 0.4, 0.9\n"
     "g.fillRect New NSRectQOB(10, 10, 60, 40)\n"
     "g.SetColorRGB 0.9, 0.2, 0.1, 0.5\n"
     "g.fillRect New NSRectQOB(50, 24, 60, 40)",
     true},
    {S::Method, "strokeRect(r as NSRectQOB)", N::Raises, C::Translated,
     "Strokes the outline of the rectangle with the current stroke colour, a line one unit "
     "wide centred on its edges: on whole coordinates the line covers two half pixels, half a "
     "unit further it is crisp. A Nil rectangle is four zeros.",
     "g.strokeRect noRect", "",
     "g.SetColorRGB 0.1, 0.3, 0.7\n"
     "g.strokeRect New NSRectQOB(10.5, 10.5, 100, 50)\n"
     "g.strokeRect New NSRectQOB(30, 25, 60, 22)",
     true},
    {S::Method, "clipRect(r as NSRectQOB)", N::Raises, C::Translated,
     "Intersects the clipping region of the current context with the rectangle, until the "
     "graphics state is restored. A Nil rectangle clips to the empty rectangle: nothing drawn "
     "afterwards shows until then.",
     "g.clipRect noRect", "",
     "g.saveGraphicsState\n"
     "g.clipRect New NSRectQOB(20, 12, 80, 48)\n"
     "g.SetColorRGB 0.9, 0.5, 0.1\n"
     "g.fill NSBezierPathQOB.bezierPathWithOvalInRect(0, 0, 120, 72)\n"
     "g.restoreGraphicsState",
     true},

    // Attributed text.
    {S::Method,
     "boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options as integer "
     "= 0) as NSRectQOB",
     N::Raises, C::Translated,
     "Measures the attributed text and answers a new `NSRectQOB`. With "
     "`NSStringDrawingUsesLineFragmentOrigin` the lines wrap to the width of `size` and the "
     "rectangle starts at the top of the first line; without it the text is one line whose "
     "origin is on the baseline, so the rectangle's y is the descent, below zero. A width of 0 "
     "(or a Nil size) sets no limit. A Nil text raises `NilObjectException` \"text is nil\" and "
     "answers Nil.",
     "Dim r As NSRectQOB = g.boundingRectWithSize(noText, noSize)",
     "NilObjectException: text is nil",
     "Dim text As New NSAttributedStringQOB(\"Wrapped to a width of 100\")\n"
     "Dim box As NSRectQOB = g.boundingRectWithSize(text, _\n"
     "  New NSSizeQOB(100, 0), NSGraphicsQOB.NSStringDrawingUsesLineFragmentOrigin)\n"
     "Print Str(box.Width) + \" x \" + Str(box.Height)\n"
     "Dim at As New NSRectQOB(10, 64 - box.Height, box.Width, box.Height)\n"
     "g.SetColorRGB 1, 0.85, 0.4\n"
     "g.fillRect at\n"
     "g.drawWithRect text, at, NSGraphicsQOB.NSStringDrawingUsesLineFragmentOrigin\n"
     "Dim line As NSRectQOB = g.boundingRectWithSize(text, New NSSizeQOB(0, 0))\n"
     "Print Str(line.Y) + \" \" + Str(line.Width) + \" x \" + Str(line.Height)",
     true},
    {S::Method,
     "drawWithRect(text as NSAttributedStringQOB, rect as NSRectQOB, options as integer)",
     N::Raises, C::Translated,
     "Draws the attributed text. With `NSStringDrawingUsesLineFragmentOrigin` it is wrapped "
     "into the rectangle from its top; without it it is one line whose baseline starts at the "
     "rectangle's origin. `NSStringDrawingTruncatesLastVisibleLine` ends a line that does not "
     "fit with an ellipsis. A Nil text raises \"text is nil\"; a Nil rectangle is four zeros.",
     "g.drawWithRect noText, noRect, 0", "NilObjectException: text is nil",
     "Dim text As New NSAttributedStringQOB(\"A line far too long to fit\")\n"
     "g.drawWithRect text, New NSRectQOB(6, 56, 108, 14), 0\n"
     "g.drawWithRect text, New NSRectQOB(6, 38, 108, 14), _\n"
     "  NSGraphicsQOB.NSStringDrawingTruncatesLastVisibleLine\n"
     "g.drawWithRect text, New NSRectQOB(6, 0, 108, 30), _\n"
     "  NSGraphicsQOB.NSStringDrawingUsesLineFragmentOrigin",
     true},
    {S::Method, "drawInRect(text as NSAttributedStringQOB, rect as NSRectQOB)", N::Raises,
     C::Translated,
     "Draws the attributed text wrapped to the width of the rectangle from its top, clipped to "
     "the rectangle. A Nil text raises \"text is nil\"; a Nil rectangle (four zeros) shows "
     "nothing.",
     "g.drawInRect noText, noRect", "NilObjectException: text is nil",
     "Dim style As New Dictionary\n"
     "style.Value(\"NSFont\") = NSFontQOB.fontWithName(\"DejaVuSerif\", 13)\n"
     "style.Value(\"NSColor\") = NSColorQOB.colorWithDeviceRed(0.6, 0.1, 0.1)\n"
     "Dim text As New NSAttributedStringQOB( _\n"
     "  \"Wrapped in the rectangle and cut off below it\", style)\n"
     "g.SetColorBW 0.9\n"
     "g.fillRect New NSRectQOB(10, 16, 100, 44)\n"
     "g.drawInRect text, New NSRectQOB(10, 16, 100, 44)",
     true},
    {S::Method, "drawAtPoint(text as NSAttributedStringQOB, point as NSPointQOB)", N::Raises,
     C::Translated,
     "Draws the attributed text, one line per paragraph, without wrapping or clipping, with "
     "the bottom left of its box at the point (the top left in a flipped context). A Nil text "
     "raises \"text is nil\"; a Nil point "
     "is (0, 0).",
     "g.drawAtPoint noText, noPoint", "NilObjectException: text is nil",
     "Dim text As New NSAttributedStringQOB(\"at (10, 30)\")\n"
     "g.drawAtPoint text, New NSPointQOB(10, 30)\n"
     "g.SetColorRGB 1, 0, 0\n"
     "g.fillRect 8, 28, 4, 4",
     true},

    // Window background and filling by an operation.
    {S::Method, "DrawWindowBackground(x as double, y as double, w as double, h as double)",
     N::Quiet, C::Translated,
     "Fills the rectangle with the background colour of the window being drawn into "
     "(`NSDrawWindowBackground`); in a context of no window, such as a bitmap, with the "
     "standard window background colour, a light grey.",
     "g.DrawWindowBackground 0, 0, 0, 0", "", "g.DrawWindowBackground 10, 10, 100, 52", true},
    {S::Method,
     "fillRect(x as double, y as double, w as double, h as double, operation as integer)", N::Quiet,
     C::Translated,
     "Fills the rectangle with the current fill colour by the compositing operation, one of "
     "the `NSComposite` constants 0 to 13 (`NSRectFillUsingOperation`). Any other number makes "
     "Cocoa raise `NSInvalidArgumentException`, which reaches the program as an "
     "`NSExceptionQOB`. Here Clear first makes the whole canvas transparent, then SourceAtop "
     "paints only where the disc is.",
     "g.fillRect 0, 0, 0, 0, 2", "",
     "g.fillRect 0, 0, 120, 72, NSGraphicsQOB.NSCompositeClear\n"
     "g.SetColorRGB 0.2, 0.4, 0.9\n"
     "g.fill NSBezierPathQOB.bezierPathWithOvalInRect(10, 6, 100, 60)\n"
     "g.SetColorRGB 0.9, 0.2, 0.1\n"
     "g.fillRect 0, 36, 60, 36, NSGraphicsQOB.NSCompositeSourceAtop",
     true},

    // Plain text styled by a Dictionary.
    {S::Method, "drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)",
     N::Ignores, C::Translated,
     "Draws the text wrapped to the width of the rectangle from its top, clipped to it, styled "
     "by the Dictionary. Its keys are Cocoa's attribute names themselves: \"NSFont\" (an "
     "`NSFontQOB`), \"NSColor\" (the text colour, an `NSColorQOB`) and \"NSBackgroundColor\"; "
     "\"NSFontAttributeName\" and the like are not understood here. Without a Dictionary the "
     "text is 12-point DejaVu Sans in black. A Nil rectangle is four zeros.",
     "g.drawInRect \"\", noRect, noAttributes", "",
     "Dim style As New Dictionary\n"
     "style.Value(\"NSFont\") = NSFontQOB.fontWithName(\"DejaVuSans-Bold\", 12)\n"
     "style.Value(\"NSColor\") = NSColorQOB.whiteColor\n"
     "style.Value(\"NSBackgroundColor\") = NSColorQOB.colorWithDeviceRed(0.2, 0.4, 0.7)\n"
     "g.drawInRect \"Plain text, styled and wrapped\", New NSRectQOB(8, 8, 104, 56), style",
     true},
    {S::Method,
     "drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)",
     N::Ignores, C::Translated,
     "Draws the text, one line per paragraph, with the bottom left of its box at the point, "
     "styled by the Dictionary as for `drawInRect`. Even an invalidated object draws this way. "
     "A Nil point is (0, 0).",
     "g.drawAtPoint \"\", noPoint, noAttributes", "",
     "Dim style As New Dictionary\n"
     "style.Value(\"NSFont\") = NSFontQOB.fontWithName(\"DejaVuSerif\", 16)\n"
     "g.drawAtPoint \"Serif 16\", New NSPointQOB(8, 40), style\n"
     "g.invalidate\n"
     "g.drawAtPoint \"after invalidate\", New NSPointQOB(8, 12)",
     true},
    {S::Method,
     "sizeWithAttributes(text as string, DicAttributes as dictionary = nil) as NSSizeQOB",
     N::Ignores, C::Translated,
     "Measures the text as `drawAtPoint` draws it and answers a new `NSSizeQOB`, the width and "
     "height of its box. Use it to centre or right-align text.",
     "Dim s As NSSizeQOB = g.sizeWithAttributes(\"\", noAttributes)", "",
     "Dim style As New Dictionary\n"
     "style.Value(\"NSFont\") = NSFontQOB.fontWithName(\"DejaVuSans\", 14)\n"
     "Dim size As NSSizeQOB = g.sizeWithAttributes(\"Centred\", style)\n"
     "Print Str(size.Width) + \" x \" + Str(size.Height)\n"
     "Dim x As Double = Round((120 - size.Width) / 2)\n"
     "g.SetColorRGB 0.9, 0.85, 0.6\n"
     "g.fillRect x, 28, size.Width, size.Height\n"
     "g.drawAtPoint \"Centred\", New NSPointQOB(x, 28), style",
     true},
    {S::Method,
     "boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = 0, "
     "DicAttributes as dictionary = nil) as NSRectQOB",
     N::Ignores, C::Translated,
     "Measures the text styled by the Dictionary as the attributed form measures: with "
     "`NSStringDrawingUsesLineFragmentOrigin` wrapped to the width of `size`, from the top; "
     "otherwise one line on its baseline. Answers a new `NSRectQOB`; a text the host cannot "
     "hand over measures as four zeros.",
     "Dim r As NSRectQOB = g.boundingRectWithSize(\"\", noSize, 0, noAttributes)", "",
     "Dim text As String = \"Three words wrapped\"\n"
     "Dim r As NSRectQOB = g.boundingRectWithSize(text, New NSSizeQOB(60, 0), _\n"
     "  NSGraphicsQOB.NSStringDrawingUsesLineFragmentOrigin)\n"
     "Print Str(r.Width) + \" x \" + Str(r.Height)\n"
     "g.SetColorRGB 0.8, 0.9, 1\n"
     "g.fillRect 10, 62 - r.Height, r.Width, r.Height\n"
     "g.drawInRect text, New NSRectQOB(10, 62 - r.Height, 60, r.Height)",
     true},

    // Images.
    {S::Method,
     "drawAtPoint(image as NSImageQOB, x as double, y as double, sx as double, sy as double, sw "
     "as double, sh as double, Operation as integer, fraction as double)",
     N::Raises, C::Translated,
     "Composites the part (sx, sy, sw, sh) of the image at its own size with its bottom left "
     "at (x, y), by the operation (`NSCompositeSourceOver`, 2, is ordinary painting) and with "
     "the fraction as opacity, 1.0 for opaque. A source rectangle of 0, 0, 0, 0 means the whole "
     "image. A Nil image draws nothing and raises nothing. An operation outside 0 to 13 makes "
     "Cocoa raise.",
     "g.drawAtPoint noImage, 0, 0, 0, 0, 0, 0, 2, 1.0", "",
     BADGE_IMAGE
     "g.drawAtPoint image, 6, 20, 0, 0, 0, 0, NSGraphicsQOB.NSCompositeSourceOver, 1.0\n"
     "g.drawAtPoint image, 48, 20, 16, 16, 16, 16, NSGraphicsQOB.NSCompositeSourceOver, 1.0\n"
     "g.drawAtPoint image, 76, 20, 0, 0, 0, 0, NSGraphicsQOB.NSCompositeSourceOver, 0.35",
     true},
    {S::Method,
     "drawInRect(image as NSImageQOB, x as double, y as double, w as double, h as double, sx as "
     "double, sy as double, sw as double, sh as double, Operation as integer, fraction as "
     "double)",
     N::Raises, C::Translated,
     "Composites the part (sx, sy, sw, sh) of the image scaled into the rectangle (x, y, w, h), "
     "by the operation and with the fraction as opacity; 0, 0, 0, 0 is the whole image. How "
     "it is scaled follows the current context's `imageInterpolation`: None keeps hard pixel "
     "edges, Default blends neighbouring pixels. A Nil image draws nothing and raises nothing.",
     "g.drawInRect noImage, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1.0", "",
     "Dim image As New NSImageQOB(4, 4)   ' a checkerboard of 4 by 4 pixels\n"
     "Dim i As New NSGraphicsQOB(image)\n"
     "i.SetColorRGB 0.1, 0.35, 0.85\n"
     "i.fillRect 0, 0, 4, 4\n"
     "i.SetColorRGB 1, 0.8, 0.2\n"
     "For y As Integer = 0 To 3\n"
     "  For x As Integer = 0 To 3\n"
     "    If (x + y) Mod 2 = 0 Then i.fillRect x, y, 1, 1\n"
     "  Next\n"
     "Next\n"
     "i.invalidate\n"
     "g.imageInterpolation = NSGraphicsQOB.NSImageInterpolationNone\n"
     "g.drawInRect image, 6, 10, 52, 52, 0, 0, 0, 0, NSGraphicsQOB.NSCompositeCopy, 1.0\n"
     "g.imageInterpolation = NSGraphicsQOB.NSImageInterpolationDefault\n"
     "g.drawInRect image, 62, 10, 52, 52, 0, 0, 0, 0, NSGraphicsQOB.NSCompositeCopy, 1.0",
     true},

    // The rectangle functions.
    {S::Method, "fillRect(x as double, y as double, w as double, h as double)", N::Raises,
     C::Translated,
     "Fills the rectangle with the current fill colour by the Copy operation (`NSRectFill`): "
     "the colour replaces what is there, alpha included, so a translucent colour leaves "
     "translucent pixels instead of blending. Zero or negative sizes are passed on as they "
     "are.",
     "g.fillRect 0, 0, 0, 0", "",
     "g.SetColorRGB 0.2, 0.4, 0.9\n"
     "g.fillRect 10, 10, 60, 40\n"
     "g.SetColorRGB 0.9, 0.2, 0.1, 0.5\n"
     "g.fillRect 50, 24, 60, 40",
     true},
    {S::Method, "drawRect(x as double, y as double, w as double, h as double)", N::Raises,
     C::Translated,
     "Paints a frame one unit wide just inside the rectangle with the current fill colour "
     "(`NSFrameRect`). It does not fill the rectangle: that is `fillRect`.",
     "g.drawRect 0, 0, 0, 0", "",
     "g.SetColorRGB 0.1, 0.3, 0.7\n"
     "g.drawRect 10, 10, 100, 52\n"
     "g.drawRect 30, 24, 60, 24",
     true},
    {S::Method, "eraseRect(x as double, y as double, w as double, h as double)", N::Raises,
     C::Translated,
     "Fills the rectangle with opaque white (`NSEraseRect`), whatever the current colour.",
     "g.eraseRect 0, 0, 0, 0", "",
     "g.SetColorRGB 0.2, 0.5, 0.3\n"
     "g.fillRect 0, 0, 120, 72\n"
     "g.eraseRect 20, 16, 80, 40",
     true},
    {S::Method, "highlightRect(x as double, y as double, w as double, h as double)", N::Raises,
     C::Translated,
     "Highlights the rectangle (`NSHighlightRect`): in a context that draws to the screen it "
     "swaps light grey and white; in any other, such as this bitmap, it fills the rectangle "
     "with light grey.",
     "g.highlightRect 0, 0, 0, 0", "",
     "g.SetColorRGB 0.2, 0.4, 0.9\n"
     "g.fillRect 0, 0, 60, 72\n"
     "g.highlightRect 30, 16, 60, 40",
     true},

    // Colours.
    {S::Method, "SetColorBW(white as double, alpha as double = 1.0)", N::Raises, C::Translated,
     "Makes a device grey, 0 black to 1 white, with the alpha (default 1.0) the current fill "
     "and stroke colour. Values are passed on without clamping.",
     "g.SetColorBW 0", "",
     "For i As Integer = 0 To 5\n"
     "  g.SetColorBW i / 5\n"
     "  g.fillRect 4 + i * 19, 36, 18, 30\n"
     "  g.SetColorBW 0, (i + 1) / 6\n"
     "  g.fillRect New NSRectQOB(4 + i * 19, 6, 18, 26)\n"
     "Next",
     true},
    {S::Method,
     "SetColorHSV(hue as double, saturation as double, brightness as double, alpha as double = "
     "1.0)",
     N::Raises, C::Translated,
     "Makes a device colour from hue, saturation and brightness, each from 0 to 1 (the hue is "
     "not in degrees: 0.5 is cyan), with the alpha, the current fill and stroke colour.",
     "g.SetColorHSV 0, 0, 0", "",
     "For i As Integer = 0 To 11\n"
     "  g.SetColorHSV i / 12, 0.8, 0.9\n"
     "  g.fillRect i * 10, 0, 10, 72\n"
     "Next",
     true},
    {S::Method,
     "SetColorRGB(red as double, green as double, blue as double, alpha as double = 1.0)",
     N::Raises, C::Translated,
     "Makes a device colour from red, green and blue, each from 0 to 1, with the alpha "
     "(default 1.0), the current fill and stroke colour.",
     "g.SetColorRGB 0, 0, 0", "",
     "g.SetColorRGB 1, 0, 0\n"
     "g.fill NSBezierPathQOB.bezierPathWithOvalInRect(14, 10, 52, 52)\n"
     "g.SetColorRGB 0, 0, 1, 0.5\n"
     "g.fill NSBezierPathQOB.bezierPathWithOvalInRect(54, 10, 52, 52)",
     true},
    {S::Method,
     "SetColorCMYK(cyan as double, magenta as double, yellow as double, black as double, alpha "
     "as double = 1.0)",
     N::Raises, C::Translated,
     "Makes a device colour from cyan, magenta, yellow and black, each from 0 to 1, with the "
     "alpha, the current fill and stroke colour.",
     "g.SetColorCMYK 0, 0, 0, 0", "",
     "g.SetColorCMYK 1, 0, 0, 0\n"
     "g.fillRect 4, 8, 26, 56\n"
     "g.SetColorCMYK 0, 1, 0, 0\n"
     "g.fillRect 32, 8, 26, 56\n"
     "g.SetColorCMYK 0, 0, 1, 0\n"
     "g.fillRect 60, 8, 26, 56\n"
     "g.SetColorCMYK 0, 0, 0, 0.8\n"
     "g.fillRect 88, 8, 26, 56",
     true},
    {S::Method, "setColor(c as NSColorQOB)", N::Raises, C::Translated,
     "Makes the colour of the `NSColorQOB` the current fill and stroke colour. A Nil colour "
     "changes nothing.",
     "g.setColor noColour", "",
     "g.setColor NSColorQOB.orangeColor\n"
     "g.fillRect 10, 10, 100, 52\n"
     "g.setColor Nil\n"
     "g.fillRect 30, 24, 60, 24   ' still orange",
     true},
    {S::Method, "setFillColor(c as NSColorQOB)", N::Raises, C::Translated,
     "Despite its name, sets the colour exactly as `setColor` does: the current fill and the "
     "stroke colour. To give lines another colour, call `setStrokeColor` after it. A Nil "
     "colour changes nothing.",
     "g.setFillColor noColour", "",
     "g.setStrokeColor NSColorQOB.redColor\n"
     "g.setFillColor NSColorQOB.blueColor   ' the stroke is blue too\n"
     "g.strokeLine 10, 20.5, 110, 20.5\n"
     "g.setStrokeColor NSColorQOB.redColor\n"
     "g.strokeLine 10, 50.5, 110, 50.5",
     true},
    {S::Method, "setStrokeColor(c as NSColorQOB)", N::Raises, C::Translated,
     "Makes the colour the current stroke colour only; fills keep theirs. A Nil colour changes "
     "nothing.",
     "g.setStrokeColor noColour", "",
     "g.SetColorRGB 1, 0.85, 0.4\n"
     "g.setStrokeColor NSColorQOB.brownColor\n"
     "Dim path As NSBezierPathQOB = _\n"
     "  NSBezierPathQOB.bezierPathWithRoundedRect(14, 10, 92, 52, 10, 10)\n"
     "path.lineWidth = 3\n"
     "g.fill path\n"
     "g.stroke path",
     true},

    // The object's own context.
    {S::Method, "flushGraphics", N::OwnContext, C::Translated,
     "Sends the object's own context `flushGraphics`: a window's context brings what was drawn "
     "to the screen; for a bitmap or image nothing visible changes.",
     "g.flushGraphics", "", nullptr, false},
    {S::Method, "saveGraphicsState", N::OwnContext, C::Translated,
     "Saves the graphics state of the object's own context (clip, transform, colours, line "
     "settings). It helps the drawing only when that context is the current one, as it is for "
     "an object made on the current context, a bitmap, a view or an image.",
     "g.saveGraphicsState", "",
     "g.saveGraphicsState\n"
     "g.SetColorRGB 0.8, 0.1, 0.1\n"
     "g.TranslateCoordinates 60, 36\n"
     "g.fillRect -30, -20, 60, 40\n"
     "g.restoreGraphicsState\n"
     "g.fillRect 4, 4, 20, 20   ' black, at the old origin",
     true},
    {S::Method, "restoreGraphicsState", N::OwnContext, C::Translated,
     "Restores the state the object's own context saved last. Without a matching save Cocoa "
     "raises, and the program gets an `NSExceptionQOB` whose message says \"restore without a "
     "matching save\".",
     "g.restoreGraphicsState",
     "NSExceptionQOB: -[NSGraphicsContext restoreGraphicsState]: "
     "restore without a matching save",
     "Try\n"
     "  g.restoreGraphicsState\n"
     "Catch e As RuntimeException\n"
     "  Print e.Message\n"
     "End Try",
     false},
    {S::Method, "isDrawingToScreen as boolean", N::OwnContext, C::Translated,
     "True when the object's own context draws to a window, False for bitmaps, images and Core "
     "Graphics contexts.",
     "Dim b As Boolean = g.isDrawingToScreen", "",
     "Print Str(g.isDrawingToScreen)\n"
     "Dim w As New NSWindowQOB(New NSRectQOB(0, 0, 40, 40))\n"
     "Print Str(NSGraphicsQOB.graphicsContextWithNSWindow(w).isDrawingToScreen)",
     false},
    {S::Method, "isFlipped as boolean", N::OwnContext, C::Translated,
     "True when the object's own context has its origin at the top left with y running down: "
     "a flipped view, or `graphicsContextWithCGContext` with `initialFlippedState` True.",
     "Dim b As Boolean = g.isFlipped", "",
     "Print Str(g.isFlipped)\n"
     "Dim f As NSGraphicsQOB = _\n"
     "  NSGraphicsQOB.graphicsContextWithCGContext(g.graphicsPort, True)\n"
     "Print Str(f.isFlipped)",
     false},
    {S::Method, "graphicsPort as variant", N::OwnContext, C::Escapes,
     "Answers a new `CGContextQOB` holding the Core Graphics context of the object's own "
     "context, or Nil when there is none; it raises no exception of its own. Hand it to "
     "`graphicsContextWithCGContext` for a second object on the same pixels.",
     "Dim v As Variant = g.graphicsPort", "",
     "Dim port As Variant = g.graphicsPort\n"
     "Print Str(port IsA CGContextQOB)\n"
     "g.invalidate\n"
     "Print Str(g.graphicsPort = Nil)",
     false},
    {S::Method, "shouldAntialias as boolean", N::OwnContext, C::Translated,
     "Reads or, assigned (`g.shouldAntialias = False`), sets whether the object's own context "
     "smooths the edges of what it draws. Without smoothing, edges are hard pixel steps.",
     "g.shouldAntialias = False", "",
     "Dim disc As NSBezierPathQOB = _\n"
     "  NSBezierPathQOB.bezierPathWithOvalInRect(6, 8, 52, 56)\n"
     "g.fill disc\n"
     "g.shouldAntialias = False\n"
     "g.TranslateCoordinates 56, 0\n"
     "g.fill disc\n"
     "Print Str(g.shouldAntialias)",
     true},
    {S::Method, "imageInterpolation as integer", N::OwnContext, C::Translated,
     "Reads or, assigned, sets how the object's own context scales images: one of the "
     "`NSImageInterpolation` constants (Default 0, None 1, Low 2, High 3, Medium 4; High is 3 "
     "and Medium 4). The number is passed on as it is.",
     "g.imageInterpolation = 0", "",
     "Print Str(g.imageInterpolation)\n"
     "g.imageInterpolation = NSGraphicsQOB.NSImageInterpolationNone\n"
     "Print Str(g.imageInterpolation)",
     false},

    // Lifecycle.
    {S::Method, "invalidate", N::NotApplicable, C::Escapes,
     "Gives the target back: releases the context, unlocks the focus of a view or image (the "
     "context current before it becomes current again) and lets go of the owner; `Valid` "
     "becomes False and `Handle` 0. A second call does nothing. Invalidate an image's object "
     "before drawing the image elsewhere.",
     nullptr, "", nullptr, false},
    {S::Method, "Constructor", N::NotApplicable, C::Escapes,
     "`New NSGraphicsQOB`: takes the context current at that moment. When none is current the "
     "object is made without a target, and nothing is raised.",
     nullptr, "", nullptr, false},
    {S::Method, "Constructor(targetWindow as NSWindowQOB)", N::NotApplicable, C::Escapes,
     "Takes a context of the window. It is not made current, so the drawing methods keep "
     "drawing into whatever context is current; the state methods talk to the window's. A Nil "
     "window raises `NilObjectException` \"window is nil\", a window Cocoa gives no context for "
     "\"No NSWindow provided.\".",
     "Dim x As New NSGraphicsQOB(noWindow)", "NilObjectException: window is nil", nullptr, false},
    {S::Method, "Constructor(targetWindow as window)", N::NotApplicable, C::Escapes,
     "Takes a context of the `NSWindow` behind a host window, read from its \"Handle\", without "
     "making it current. A Nil window, or one without an `NSWindow`, raises "
     "`NilObjectException` \"window is nil\"; one Cocoa gives no context for, \"No NSWindow "
     "provided.\".",
     "Dim x As New NSGraphicsQOB(noHostWindow)", "NilObjectException: window is nil", nullptr,
     false},
    {S::Method, "Constructor(targetView as NSViewQOB)", N::NotApplicable, C::Escapes,
     "Locks the focus of the view, making its context current, and keeps it locked until "
     "`invalidate` or until the object dies. A view in no window has no context: the object "
     "counts as `Valid` with `Handle` 0 and its drawing lands nowhere. A Nil view raises "
     "`NilObjectException` \"view is nil\".",
     "Dim x As New NSGraphicsQOB(noView)", "NilObjectException: view is nil",
     "Dim w As New NSWindowQOB(New NSRectQOB(0, 0, 40, 40))\n"
     "Dim v As New NSViewQOB(New NSRectQOB(0, 0, 40, 40))\n"
     "w.setContentView v\n"
     "Dim inWindow As New NSGraphicsQOB(v)\n"
     "Print Str(inWindow.Handle <> 0) + \" \" + Str(inWindow.isDrawingToScreen)\n"
     "inWindow.invalidate\n"
     "Dim alone As New NSGraphicsQOB(New NSViewQOB(New NSRectQOB(0, 0, 9, 9)))\n"
     "Print Str(alone.Valid) + \" \" + Str(alone.Handle)\n"
     "alone.invalidate",
     false},
    {S::Method, "Constructor(targetImage as NSImageQOB)", N::NotApplicable, C::Escapes,
     "Locks the focus of the image, making a context on its pixels current until "
     "`invalidate`, which makes the context before it current again. A Nil image raises "
     "`NilObjectException` \"image is nil\"; an image of size zero makes Cocoa raise "
     "`NSImageCacheException`, which is not translated.",
     "Dim x As New NSGraphicsQOB(noImage)", "NilObjectException: image is nil",
     BADGE_IMAGE "g.drawInRect image, 24, 0, 72, 72, 0, 0, 0, 0, 2, 1.0", true},
    {S::Method, "Constructor(targetImage as NSBitmapImageRepQOB)", N::NotApplicable, C::Escapes,
     "Makes a context on the bitmap's pixels and makes it current for good: it stays current "
     "after `invalidate`, until another context is made current. A Nil bitmap raises "
     "`NilObjectException` \"BitmapImageRep is nil\".",
     "Dim x As New NSGraphicsQOB(noBitmap)", "NilObjectException: BitmapImageRep is nil",
     "Dim bitmap As New NSBitmapImageRepQOB(20, 20)\n"
     "Dim b As New NSGraphicsQOB(bitmap)\n"
     "g.SetColorRGB 0, 0.6, 0    ' through g, but into the bitmap: it is current\n"
     "g.fillRect 0, 0, 20, 20\n"
     "Print Str(bitmap.colorAtX(5, 5).greenComponent)",
     false},

    // Transforms.
    {S::Method, "ScaleCoordinates(x as double, y as double)", N::Quiet, C::Escapes,
     "Scales the coordinates of the current context by x and y on top of the transform in "
     "force: a unit drawn afterwards is x wide and y high. Lasts until the state is restored.",
     "g.ScaleCoordinates 1, 1", "",
     "g.SetColorRGB 0.2, 0.4, 0.9\n"
     "g.strokeRect New NSRectQOB(4.5, 4.5, 20, 12)\n"
     "g.ScaleCoordinates 2, 3\n"
     "g.strokeRect New NSRectQOB(16, 4, 20, 12)",
     true},
    {S::Method, "TranslateCoordinates(x as double, y as double)", N::Quiet, C::Escapes,
     "Moves the origin of the current context's coordinates by (x, y) on top of the transform "
     "in force. Lasts until the state is restored.",
     "g.TranslateCoordinates 0, 0", "",
     "g.SetColorRGB 0.9, 0.4, 0.1\n"
     "For i As Integer = 0 To 4\n"
     "  g.fillRect 4, 4, 14, 14\n"
     "  g.TranslateCoordinates 22, 11\n"
     "Next",
     true},

    // Lines.
    {S::Method, "strokeLine(x1 as double, y1 as double, x2 as double, y2 as double)", N::Raises,
     C::Translated,
     "Strokes a line from (x1, y1) to (x2, y2) with the current stroke colour, one unit wide "
     "(`NSBezierPath strokeLineFromPoint:toPoint:`). On whole coordinates a level line covers "
     "two half pixels; at .5 it is crisp.",
     "g.strokeLine 0, 0, 0, 0", "",
     "g.strokeLine 10, 20, 110, 20\n"
     "g.strokeLine 10, 40.5, 110, 40.5\n"
     "g.SetColorRGB 0.8, 0.1, 0.1\n"
     "g.strokeLine 10, 66, 110, 50",
     true},
    {S::Method, "strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)", N::Raises, C::Translated,
     "Strokes a line from point1 to point2 with the current stroke colour. A Nil point is "
     "(0, 0).",
     "g.strokeLine noPoint, noPoint", "",
     "Dim centre As New NSPointQOB(60, 36)\n"
     "For i As Integer = 0 To 15\n"
     "  Dim a As Double = i * 3.14159265 / 8\n"
     "  g.strokeLine centre, New NSPointQOB(60 + 34 * Cos(a), 36 + 34 * Sin(a))\n"
     "Next",
     true},

    // Transform objects.
    {S::Method, "ConcatTransform(NSAffineTransform as variant)", N::Quiet, C::Escapes,
     "Applies the transform of an `NSAffineTransformQOB` to the current context on top of the "
     "one in force. Anything else, Nil included, raises `NilObjectException` \"Transform is "
     "not a NSAffineTransformQOB object!\".",
     "g.ConcatTransform noVariant", kNilTransform,
     "Dim turn As New NSAffineTransformQOB\n"
     "turn.rotateByDegrees 15\n"
     "g.SetColorRGB 0.2, 0.5, 0.3, 0.4\n"
     "g.TranslateCoordinates 60, 6\n"
     "For i As Integer = 0 To 5\n"
     "  g.fillRect 0, 0, 40, 24\n"
     "  g.ConcatTransform turn\n"
     "Next",
     true},
    {S::Method, "SetTransform(NSAffineTransform as variant)", N::Raises, C::Escapes,
     "Replaces the transform of the current context with the one of an "
     "`NSAffineTransformQOB`, measured from the context's own default coordinates, whatever "
     "was applied before. Anything else, Nil included, raises `NilObjectException` "
     "\"Transform is not a NSAffineTransformQOB object!\".",
     "g.SetTransform noVariant", kNilTransform,
     "Dim shift As New NSAffineTransformQOB\n"
     "shift.translateXBy 70, 20\n"
     "g.ScaleCoordinates 3, 3\n"
     "g.fillRect 2, 2, 10, 10   ' scaled\n"
     "g.SetTransform shift\n"
     "g.fillRect 0, 0, 30, 30   ' only shifted",
     true},

    // Constants.
    {S::Constant, "NSCompositeClear=0", N::NotApplicable, C::NotApplicable,
     "R = 0: the pixels become transparent.", nullptr, "", nullptr, false},
    {S::Constant, "NSCompositeCopy=1", N::NotApplicable, C::NotApplicable,
     "R = S: the source replaces the destination.", nullptr, "", nullptr, false},
    {S::Constant, "NSCompositeSourceOver=2", N::NotApplicable, C::NotApplicable,
     "R = S + D(1 - Sa): the source over the destination, ordinary painting.", nullptr, "", nullptr,
     false},
    {S::Constant, "NSCompositeSourceIn=3", N::NotApplicable, C::NotApplicable,
     "R = S Da: the source where the destination is.", nullptr, "", nullptr, false},
    {S::Constant, "NSCompositeSourceOut=4", N::NotApplicable, C::NotApplicable,
     "R = S(1 - Da): the source where the destination is not.", nullptr, "", nullptr, false},
    {S::Constant, "NSCompositeSourceAtop=5", N::NotApplicable, C::NotApplicable,
     "R = S Da + D(1 - Sa): the source painted only onto the destination.", nullptr, "", nullptr,
     false},
    {S::Constant, "NSCompositeDestinationOver=6", N::NotApplicable, C::NotApplicable,
     "R = S(1 - Da) + D: the source behind the destination.", nullptr, "", nullptr, false},
    {S::Constant, "NSCompositeDestinationIn=7", N::NotApplicable, C::NotApplicable,
     "R = D Sa: the destination where the source is.", nullptr, "", nullptr, false},
    {S::Constant, "NSCompositeDestinationOut=8", N::NotApplicable, C::NotApplicable,
     "R = D(1 - Sa): the destination where the source is not; the source punches a hole.", nullptr,
     "", nullptr, false},
    {S::Constant, "NSCompositeDestinationAtop=9", N::NotApplicable, C::NotApplicable,
     "R = S(1 - Da) + D Sa: the destination on the source, only where the source is.", nullptr, "",
     nullptr, false},
    {S::Constant, "NSCompositeXOR=10", N::NotApplicable, C::NotApplicable,
     "R = S(1 - Da) + D(1 - Sa): each where the other is not.", nullptr, "", nullptr, false},
    {S::Constant, "NSCompositePlusDarker=11", N::NotApplicable, C::NotApplicable,
     "R = MAX(0, 1 - ((1 - D) + (1 - S))): darkens by adding the distances from white.", nullptr,
     "", nullptr, false},
    {S::Constant, "NSCompositeHighlight=12", N::NotApplicable, C::NotApplicable,
     "Draws as SourceOver, as AppKit documents for it.", nullptr, "", nullptr, false},
    {S::Constant, "NSCompositePlusLighter=13", N::NotApplicable, C::NotApplicable,
     "R = MIN(1, S + D): lightens by adding source and destination.", nullptr, "", nullptr, false},
    {S::Constant, "NSImageInterpolationDefault=0", N::NotApplicable, C::NotApplicable,
     "The context's default: neighbouring pixels blend, as with Medium.", nullptr, "", nullptr,
     false},
    {S::Constant, "NSImageInterpolationNone=1", N::NotApplicable, C::NotApplicable,
     "The nearest pixel: an enlarged image keeps hard pixel edges.", nullptr, "", nullptr, false},
    {S::Constant, "NSImageInterpolationLow=2", N::NotApplicable, C::NotApplicable,
     "Fast: here the nearest pixel, as with None.", nullptr, "", nullptr, false},
    {S::Constant, "NSImageInterpolationHigh=3", N::NotApplicable, C::NotApplicable,
     "The best filter: an enlargement stays sharp but for a narrow blend at each edge (note: 3, "
     "before Medium).",
     nullptr, "", nullptr, false},
    {S::Constant, "NSImageInterpolationMedium=4", N::NotApplicable, C::NotApplicable,
     "Neighbouring pixels blend smoothly.", nullptr, "", nullptr, false},
    {S::Constant, "NSStringDrawingUsesLineFragmentOrigin = 1", N::NotApplicable, C::NotApplicable,
     "Lays the text out from the top of the rectangle, wrapping to its width; without it the "
     "text is one line on a baseline through the origin.",
     nullptr, "", nullptr, false},
    {S::Constant, "NSStringDrawingUsesFontLeading = 2", N::NotApplicable, C::NotApplicable,
     "Line spacing by the font's leading; passed on, the layout here is the same without it.",
     nullptr, "", nullptr, false},
    {S::Constant, "NSStringDrawingDisableScreenFontSubstitution = 4", N::NotApplicable,
     C::NotApplicable,
     "No screen fonts in place of the printer fonts; passed on, the layout here is the same.",
     nullptr, "", nullptr, false},
    {S::Constant, "NSStringDrawingUsesDeviceMetrics = 8", N::NotApplicable, C::NotApplicable,
     "Measures the ink rather than the typographic box; passed on, the layout here is the "
     "same.",
     nullptr, "", nullptr, false},
    {S::Constant, "NSStringDrawingOneShot = 16", N::NotApplicable, C::NotApplicable,
     "A hint that the text is drawn once; passed on, it changes nothing here.", nullptr, "",
     nullptr, false},
    {S::Constant, "NSStringDrawingTruncatesLastVisibleLine = 32", N::NotApplicable,
     C::NotApplicable,
     "Ends the last line that fits with an ellipsis when the text does not fit; add it to "
     "`NSStringDrawingUsesLineFragmentOrigin` for wrapped text.",
     nullptr, "", nullptr, false},

    // Shared methods.
    {S::SharedMethod, "graphicsContext as NSGraphicsQOB", N::NotApplicable, C::Escapes,
     "A new object on the context current now, or Nil (nothing raised) when none is current. "
     "Its `Owner` is Nil.",
     "Dim x As NSGraphicsQOB = NSGraphicsQOB.graphicsContext", "",
     "Dim same As NSGraphicsQOB = NSGraphicsQOB.graphicsContext\n"
     "Print Str(same.Handle = g.Handle)",
     false},
    {S::SharedMethod,
     "graphicsContextWithCGContext(targetCGContext as variant, initialFlippedState as boolean = "
     "false) as NSGraphicsQOB",
     N::NotApplicable, C::Escapes,
     "A new object on the Core Graphics context of a `CGContextQOB` (such as `graphicsPort` "
     "answers), flipped (origin at the top left) when `initialFlippedState` is True. The "
     "context is not made current. Anything but a `CGContextQOB` raises "
     "`IllegalCastException` \"Variant does not contain a CGContextQOB.\"; one holding no "
     "context raises `NilObjectException` \"CGContext is nil\".",
     "Dim x As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithCGContext(noVariant)",
     "IllegalCastException: Variant does not contain a CGContextQOB.",
     "Dim port As Variant = g.graphicsPort\n"
     "Dim f As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithCGContext(port, True)\n"
     "Print Str(f.isFlipped) + \" \" + Str(f.Owner IsA CGContextQOB)",
     false},
    {S::SharedMethod, "graphicsContextWithNSWindow(targetNSWindow as NSWindowQOB) as NSGraphicsQOB",
     N::NotApplicable, C::Escapes,
     "A new object on a context of the window, not made current. A Nil window raises "
     "`NilObjectException` \"window is nil\".",
     "Dim x As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithNSWindow(noWindow)",
     "NilObjectException: window is nil", nullptr, false},
    {S::SharedMethod, "graphicsContextWithWindow(targetWindow as window) as NSGraphicsQOB",
     N::NotApplicable, C::Escapes,
     "A new object on a context of the `NSWindow` behind a host window, not made current. A "
     "Nil window, or one without an `NSWindow`, raises `NilObjectException` \"window is nil\".",
     "Dim x As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithWindow(noHostWindow)",
     "NilObjectException: window is nil", nullptr, false},
    {S::SharedMethod, "graphicsContextWithNSView(targetView as NSViewQOB) as NSGraphicsQOB",
     N::NotApplicable, C::Escapes,
     "As `Constructor(targetView)`: a new object that locks the view's focus, making its "
     "context current until `invalidate`. A Nil view raises `NilObjectException` \"View is "
     "nil\", with a capital V unlike the constructor.",
     "Dim x As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithNSView(noView)",
     "NilObjectException: View is nil", nullptr, false},
    {S::SharedMethod, "graphicsContextWithNSImage(targetImage as NSImageQOB) as NSGraphicsQOB",
     N::NotApplicable, C::Escapes,
     "As `Constructor(targetImage)`: a new object that locks the image's focus, making a "
     "context on its pixels current until `invalidate`. A Nil image raises "
     "`NilObjectException` \"Image is nil\".",
     "Dim x As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithNSImage(noImage)",
     "NilObjectException: Image is nil", nullptr, false},
    {S::SharedMethod,
     "graphicsContextWithNSBitmapImageRep(targetImage as NSBitmapImageRepQOB) as NSGraphicsQOB",
     N::NotApplicable, C::Escapes,
     "A new object on the bitmap's pixels, made current for good, as the constructor does: "
     "the usual start of a program that draws a picture. A Nil bitmap raises "
     "`NilObjectException` \"BitmapImageRep is nil\".",
     "Dim x As NSGraphicsQOB = NSGraphicsQOB.graphicsContextWithNSBitmapImageRep(noBitmap)",
     "NilObjectException: BitmapImageRep is nil", nullptr, false},
};

}  // namespace

// The table has internal linkage, so this accessor is how code outside this file reaches it. The
// vector is built during static initialization, whose order between source files is not fixed:
// call this from main onwards, not from the initializer of a global in another file, which could
// run before the rows exist.
const std::vector<Entry>& entries()
{
    // Hands out the table itself, not a copy. It is const and lasts until static destruction, so
    // callers may keep references to rows and rely on their order, but have to copy a row before
    // changing or sorting it.
    return kEntries;
}

}  // namespace docgen
