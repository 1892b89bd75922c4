// The differences the comparison of the platforms accounts for, one row each: the picture, the
// section of the reference, or the start of the failure it explains.
#include "known.h"

namespace platforms {

namespace {

// The causes that recur, each said once.
const char* const kText =
    "Cocoa measures and places text in fractional points (the documentation of "
    "sizeWithAttributes: tells callers to round sizes up themselves); GNUstep answers text "
    "sizes in whole points and its cairo back-end advances glyphs by whole device pixels, so "
    "lines come out a little wider, and measured, centred or baseline-aligned text lands a "
    "point or two off.";
// Shared by the rows for method 19 and method 49. An opaque colour comes out the same under either
// rule; only a translucent one shows the difference. Half-transparent red over opaque white, in
// premultiplied samples, is stored by a copy as (0.5, 0, 0) with alpha 0.5, while SourceOver
// leaves an opaque pink of (1, 0.5, 0.5).
const char* const kRectFill =
    "NSRectFill is documented to fill with the current colour by NSCompositeCopy, so a "
    "translucent colour replaces what is there; GNUstep's NSRectFill composites by SourceOver, "
    "so translucent fills blend with what is below.";
// The two rules part most visibly on a white background: the swap turns it light grey, while
// inversion turns it black. The row for gallery/paths.png does not use this constant but refers
// the reader to the picture of method 22, so the two explanations have to stay in step.
const char* const kHighlight =
    "NSHighlightRect is documented to swap light grey and white on the screen and to fill with "
    "light grey elsewhere; GNUstep's inverts the colours of the rectangle.";
// Serves four rows: the pictures of methods 7 and 16 and the printed results of sections 7 and 16,
// so the wording has to suit both a drawing and a list of numbers. A box of zero size covers no
// pixels, which is why the picture lacks it altogether instead of showing it slightly displaced.
const char* const kBounding =
    "boundingRectWithSize:options:attributes: is documented to answer the wrapped text's "
    "bounds with NSStringDrawingUsesLineFragmentOrigin, and without it the bounds of one line "
    "from its baseline (a negative y for the descent); GNUstep 0.29 ignores the options, answers "
    "a zero size for a width-limited text and a y of 0, so boxes sized from it are not drawn.";
// Names two separate effects, and both are needed to explain the pictures that use it. Wrapping
// changes the text itself, whereas the colour left behind changes whatever is filled next, so a
// difference can appear well away from any text.
const char* const kDrawWithRect =
    "drawWithRect:options: is documented to draw one line unless "
    "NSStringDrawingUsesLineFragmentOrigin is given, and to end a cut line with an ellipsis "
    "under NSStringDrawingTruncatesLastVisibleLine; GNUstep 0.29 ignores the options and "
    "always wraps. Its string drawing also leaves the text's colour set as the context's "
    "current colour, which Cocoa's does not, so a fill after it paints in the text's colour.";
// One cause seen in three ways, hence the seven rows that share it: a gallery picture, printed
// sections of the reference, and programs or probes that stop early. The exception ends what
// follows it, so rows about other members, such as isFlipped, point here too. Keep the wording
// general enough for all of them.
const char* const kGraphicsPort =
    "Cocoa documents -graphicsPort as the context's CGContextRef; GNUstep has no Core Graphics "
    "(no Opal on Debian) and answers NULL, so the plugin's graphicsPort gives Nil and a "
    "program that passes it on to graphicsContextWithCGContext meets the plugin's "
    "IllegalCastException.";
// Used for the printed section 32 and for the probe of method 32, both marked "Neither" because
// the text finds no contradiction with the documentation on either side. The row for
// gallery/catching.png sends its reader to section 32 for this explanation.
const char* const kRestore =
    "Cocoa documents no exception for a restoreGraphicsState without a matching save; the "
    "stand-in raises one by design, so that an unbalanced restore never passes unnoticed, and "
    "GNUstep ignores it. Neither contradicts the documentation; the stand-in is stricter.";
// The mismatch adds up along a line: one dash and gap take 12 + 5 = 17 units on one side and 17 +
// 6 = 23 on the other, so after four repeats the patterns stand at 68 and 92. Pixels therefore
// differ along the whole line and not just at the ends of the dashes.
const char* const kDash =
    "NSBezierPath documents its dash pattern in the user space's units: 12 and 5 draw dashes 12 "
    "long with gaps of 5, as the stand-ins draw them; GNUstep's cairo back-end draws them about "
    "1.4 times as long (17 and 6 here).";
// With x scaled by 2 and y by 3, a line one unit wide becomes 2 pixels thick on vertical edges and
// 3 on horizontal ones, against 1 pixel all round when the scale is ignored.
const char* const kLineWidth =
    "NSBezierPath's line width is documented in the user space, so a scaled context strokes "
    "thicker lines, as the stand-ins do; GNUstep strokes the rectangle drawn after scaling "
    "by 2 and 3 one device pixel wide, as if unscaled.";

}  // namespace

// The first field is a key in one of four forms: a picture's path, a heading starting with "###",
// a message about a program, or a message starting with "reference:". Keys and explanations both
// carry method numbers, so renumbering the reference means updating the keys and also the prose
// that says "see section 32" or "As for section 42 above". Shared methods are numbered separately,
// which is why a section 1 stands after section 42.
const std::vector<KnownDifference>& knownDifferences()
{
    // Built on the first call and kept until the program ends. Fields are filled by position: key,
    // side, explanation. Adjacent string literals join into one, so a comma lost between two
    // fields still compiles: the strings merge and the last pointer becomes null. The comma that
    // closes each key and each side therefore matters, especially where a long heading is split
    // over two lines.
    static const std::vector<KnownDifference> table = {
        {"gallery/demo.png", "Stand-ins", kText},
        {"gallery/paths.png", "Stand-ins",
         "The dashed line and the highlighted rectangle: see the dashes of "
         "reference/method-00-stroke.png and NSHighlightRect of "
         "reference/method-22-highlightRect.png; the captions as for text."},
        {"gallery/compositing.png", "Stand-ins",
         "NSCompositePlusDarker is documented as R = MAX(0, 1 - ((1 - D) + (1 - S))); GNUstep's "
         "cairo back-end has no such operator and draws PlusDarker as SourceOver. The captions "
         "differ as text does."},
        {"gallery/text.png", "Stand-ins", kDrawWithRect},
        {"gallery/images.png", "Stand-ins", kText},
        {"gallery/transforms.png", "Stand-ins", kText},
        {"gallery/state.png", "Stand-ins", kGraphicsPort},
        {"gallery/barchart.png", "Stand-ins", kText},
        {"gallery/piechart.png", "Stand-ins", kText},
        {"gallery/catching.png", "Stand-ins",
         "The captions differ as text does. Two rows say other things: restoreGraphicsState "
         "without a save raises nothing on GNUstep (see section 32 of the reference), and "
         "fillRect with operation 99 draws nothing and raises nothing, where the stand-in raises "
         "NSInvalidArgumentException; Cocoa documents no result for an operation outside the "
         "fourteen, so that row follows no documentation on either side."},
        {"gallery/legacy.png", "Stand-ins",
         "Cocoa draws a character the font lacks (the star and the check mark are not in DejaVu "
         "Serif) with a font that has it; GNUstep's cairo back-end draws a question mark. The "
         "measured widths come out wider, as for text."},
        {"reference/method-00-stroke.png", "Stand-ins", kDash},
        {"reference/method-07-boundingRectWithSize.png", "Stand-ins", kBounding},
        {"reference/method-08-drawWithRect.png", "Stand-ins", kDrawWithRect},
        {"reference/method-09-drawInRect.png", "Stand-ins", kText},
        {"reference/method-10-drawAtPoint.png", "Stand-ins", kText},
        {"reference/method-11-DrawWindowBackground.png", "Neither",
         "Both fill with the system's window background colour, as documented; the colour is the "
         "platform's: macOS's is a light grey, GNUstep's default theme a darker one."},
        {"reference/method-13-drawInRect.png", "Stand-ins", kText},
        {"reference/method-14-drawAtPoint.png", "Stand-ins", kText},
        {"reference/method-15-sizeWithAttributes.png", "Stand-ins", kText},
        {"reference/method-16-boundingRectWithSize.png", "Stand-ins", kBounding},
        {"reference/method-19-fillRect.png", "Stand-ins", kRectFill},
        {"reference/method-22-highlightRect.png", "Stand-ins", kHighlight},
        {"reference/method-43-Constructor.png", "Neither",
         "The 32-point image is drawn 72 points wide with the default interpolation; Cocoa "
         "leaves the filter to the platform, and the two smooth its edge differently."},
        {"reference/method-45-ScaleCoordinates.png", "Stand-ins", kLineWidth},
        {"reference/method-49-ConcatTransform.png", "Stand-ins", kRectFill},
        // Sections of the reference whose printed results differ beyond the tolerance.
        {"### 7. `boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options "
         "as integer = 0) as NSRectQOB`",
         "Stand-ins", kBounding},
        {"### 16. `boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = "
         "0, DicAttributes as dictionary = nil) as NSRectQOB`",
         "Stand-ins", kBounding},
        {"### 32. `restoreGraphicsState`", "Neither", kRestore},
        {"### 34. `isFlipped as boolean`", "Stand-ins", kGraphicsPort},
        {"### 35. `graphicsPort as variant`", "Stand-ins", kGraphicsPort},
        {"### 37. `imageInterpolation as integer`", "Stand-ins",
         "Cocoa documents NSImageInterpolationDefault (0) as a context's setting until one is "
         "set; GNUstep's contexts answer NSImageInterpolationNone (1) from the start."},
        {"### 42. `Constructor(targetView as NSViewQOB)`", "Neither",
         "Cocoa does not document -lockFocus on a view in no window; the stand-in then makes no "
         "context (the object keeps Handle 0), GNUstep fails an assertion and raises "
         "NSInternalInconsistencyException, which leaves the constructor as the reference says "
         "Cocoa exceptions there do."},
        {"### 1. `graphicsContextWithCGContext(targetCGContext as variant, initialFlippedState "
         "as boolean = false) as NSGraphicsQOB`",
         "Stand-ins", kGraphicsPort},
        // Programs and probes that end otherwise.
        {"state.rbs ended with status 1", "Stand-ins", kGraphicsPort},
        {"reference: method 32 \"restoreGraphicsState\"", "Neither", kRestore},
        {"reference: method 34 \"isFlipped as boolean\"", "Stand-ins", kGraphicsPort},
        {"reference: method 42 \"Constructor(targetView as NSViewQOB)\"", "Neither",
         "As for section 42 above."},
        {"reference: shared method 1 \"graphicsContextWithCGContext", "Stand-ins", kGraphicsPort},
    };
    // Returned by reference to the one shared table, so callers may keep the reference or pointers
    // to its rows; the strings are literals and need no freeing.
    return table;
}

// Kept apart from knownDifferences() although the row type is the same, because these keys are
// headings for a reader and match no picture, section or failure.
const std::vector<KnownDifference>& platformNotes()
{
    // The second field is not a verdict here: "GNUstep" marks a note about how that side is built
    // or adapted, not a claim that it follows the documentation. The "Text attributes" row
    // describes an exception that both sides raise and then what GNUstep does after it. Rows keep
    // the order written here, so a new topic goes where it should be read.
    static const std::vector<KnownDifference> table = {
        {"Bitmap contexts", "GNUstep",
         "gnustep-gui 0.29 gives a context made by graphicsContextWithBitmapImageRep: no "
         "drawing surface (it draws nothing, and -flushGraphics crashes). The platform layer "
         "repairs it (platform/gnustep/src/bitmap_context.h): the context is an NSImage's of "
         "the bitmap's size, whose pixels go back into the bitmap when it is flushed, stops "
         "being current, is released, or the bitmap is read. It answers NO to "
         "-isDrawingToScreen, as a bitmap context does; the image's own context says YES."},
        {"The runtime", "GNUstep",
         "GCC's GNU runtime has no objc_msgSend, objc_retain or autorelease-pool functions: "
         "messages go through objc_msg_lookup inside an Objective-C @try trampoline, so a "
         "Cocoa exception reaches the plugin's guarded call as on the stand-ins; retain, "
         "release and pools are messages. Method signatures are not checked against the "
         "sends (the GNU runtime's encodings carry offsets), and there is no fault injection or "
         "live-object count: the tests that read those run on the stand-ins only."},
        {"Core Foundation", "GNUstep",
         "Debian has no gnustep-corebase: the CF functions the plugin, the host and the file "
         "manager call are a layer over Foundation (a CF string is an NSString, CFRelease is "
         "release)."},
        {"Text attributes", "Stand-ins",
         "An attribute whose value is of another kind (a colour as the NSFont, a font as the "
         "NSColor): both raise NSInvalidArgumentException, since the value is sent what only "
         "its kind answers, as Cocoa does. After that exception GNUstep's text system is left "
         "inconsistent: the next measurement raises NSInternalInconsistencyException about "
         "unprocessed editing, a GNUstep fault."},
        {"Constants", "GNUstep",
         "NSImageInterpolationMedium and NSStringDrawingTruncatesLastVisibleLine are not "
         "defined by GNUstep 0.29; the plugin passes their numbers, and GNUstep ignores them."},
    };
    return table;
}

}  // namespace platforms
