// Text through pango: ink inside the measured bounds, sizes that follow the font, upright text in
// flipped contexts, wrapping and truncation, fonts and attributed strings.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

// A name that matches no face comes back as nil and a size of 0 as the default 12 points, so tests
// that need a real font assert on the result before using it.
id font(const char* name, float size)
{
    return objc::send<id>("NSFont"_cls, "fontWithName:size:"_sel, NSStr(name), size);
}

// Each key is set only when its value is given, because a dictionary cannot hold nil.
// attributes(nullptr) is therefore an empty dictionary rather than nil, which is the other way to
// ask for the defaults. The values are stored without looking at their kind, and the last test
// relies on this to put strings and colors where fonts belong.
id attributes(id fontObject, id color = nullptr, id background = nullptr)
{
    id d = objc::send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    if (fontObject)
        objc::send<void>(d, "setObject:forKey:"_sel, fontObject,
                         static_cast<id>(NSFontAttributeName));
    if (color)
        objc::send<void>(d, "setObject:forKey:"_sel, color,
                         static_cast<id>(NSForegroundColorAttributeName));
    if (background)
        objc::send<void>(d, "setObject:forKey:"_sel, background,
                         static_cast<id>(NSBackgroundColorAttributeName));
    return d;
}

// Passing nil as attrs measures with the default font. The text ends at its first NUL, so the test
// for strings that hold a NUL sends the message itself.
NSSize sizeOf(const char* text, id attrs)
{
    return objc::send<NSSize>(NSStr(text), "sizeWithAttributes:"_sel, attrs);
}

// The pixel rectangle holding a rectangle given in units.
NSRect outward(NSRect r)
{
    // The low edges round down and the high edges round up, and the size is then taken between the
    // rounded edges. An x of 7.5 with a width of 10.2 ends at 17.7, so the result runs from 7 to
    // 18 and is 11 wide. Rounding the width by itself would lose the pixel that the fractional
    // origin adds.
    CGFloat x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    return NSMakeRect(x0, y0, std::ceil(NSMaxX(r)) - x0, std::ceil(NSMaxY(r)) - y0);
}

bool contains(NSRect outer, NSRect inner)
{
    // Shared edges count as inside. A rectangle of zero size lying within the outer one passes as
    // well, so the tests pair this check with one that ink of some size, or of a certain color,
    // was drawn.
    return NSMinX(inner) >= NSMinX(outer) && NSMinY(inner) >= NSMinY(outer) &&
           NSMaxX(inner) <= NSMaxX(outer) && NSMaxY(inner) <= NSMaxY(outer);
}

}  // namespace

// Gives every test a white 160 by 60 bitmap to draw on, so that inkBounds can take white as the
// background and report what text changed. Tests that call use() again for another size work on an
// unfilled bitmap, and must fill it or compare with kClear.
class TextTest : public Canvas
{
  protected:
    void SetUp() override
    {
        use(160, 60);
        appkit_testing::fillPixels(bitmap, kWhite);
    }
};

TEST_F(TextTest, TextDrawsInkInsideItsMeasuredBounds)
{
    // The first round draws with nil attributes and the second with a larger, bold, blue font, so
    // the bounds are checked for the default path as well as for a chosen face.
    for (id attrs : {static_cast<id>(nullptr),
                     attributes(font("DejaVuSerif-Bold", 20), deviceColor(0, 0, 1))}) {
        // Without this refill the ink of the first round would still be there in the second and
        // widen its bounds.
        appkit_testing::fillPixels(bitmap, kWhite);
        NSSize size = sizeOf("Hello, world", attrs);
        // The fractional origin makes the measured box cut through pixels. Antialiased ink may
        // touch those partly covered pixels, which is why the box is widened with outward() before
        // the comparison.
        NSPoint at = NSMakePoint(7.5f, 9.25f);
        objc::send<void>(NSStr("Hello, world"), "drawAtPoint:withAttributes:"_sel, at, attrs);
        NSRect ink = appkit_testing::inkBounds(bitmap, kWhite);
        // Containment alone would also hold for a drawing that stopped after a letter or two, so
        // the ink must reach across more than half of the measured width.
        EXPECT_GT(ink.size.width, size.width / 2);
        EXPECT_TRUE(contains(outward(NSRect{at, size}), ink))
            << str(ink) << " outside " << str(NSRect{at, size});
    }
}

TEST_F(TextTest, MissingAttributesMeanTheDefaultFontInBlack)
{
    NSSize plain = sizeOf("Sample", nullptr);
    // Spells out the expected defaults, DejaVu Sans at 12 points. The sizes are compared exactly,
    // since the same face at the same size must give the same layout.
    NSSize dejavu12 = sizeOf("Sample", attributes(font("DejaVu Sans", 12)));
    EXPECT_EQ(plain.width, dejavu12.width);
    EXPECT_EQ(plain.height, dejavu12.height);
    // Measuring above went through nil, while this drawing goes through an empty dictionary, so
    // both forms of missing attributes are covered.
    objc::send<void>(NSStr("Sample"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(2, 2),
                     attributes(nullptr));
    bool black = false;
    // Antialiased edges are grey, so the search is for at least one fully covered pixel, in the
    // corner of the bitmap that holds the text.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            black |= at(x, y) == kBlack;
    EXPECT_TRUE(black);
}

TEST_F(TextTest, MeasuredSizeGrowsWithTheFontSize)
{
    NSSize small = sizeOf("Measure me", attributes(font("DejaVuSans", 10)));
    NSSize large = sizeOf("Measure me", attributes(font("DejaVuSans", 20)));
    EXPECT_GT(small.width, 0);
    // Twice the font size should give about twice the extent. The factor of 1.8 leaves some room
    // for rounding while still failing if the size were ignored.
    EXPECT_GT(large.width, small.width * 1.8f);
    EXPECT_GT(large.height, small.height * 1.8f);
    EXPECT_EQ(sizeOf("", nullptr).width, 0);
}

TEST_F(TextTest, TextIsUprightInAFlippedContext)
{
    // The same string at the same place on screen, once through a flipped view.
    NSWindow* plain = appkit_testing::makeWindow(120, 40);
    NSWindow* flipped = appkit_testing::makeWindow(120, 40);
    id view = objc::send<id>(objc::send<id>(appkit_testing::flippedViewClass(), "alloc"_sel),
                             "initWithFrame:"_sel, NSMakeRect(0, 0, 120, 40));
    // The window retains its content view, so the reference from alloc can be dropped right after
    // this. The view pointer used below stays valid for as long as the flipped window lives.
    objc::send<void>(flipped, "setContentView:"_sel, view);
    objc_release(view);
    NSSize size = sizeOf("Upright", nullptr);

    // Locking focus makes this view's context the current one, so each drawing must sit between
    // its own lock and unlock to land in the intended window.
    objc::send<void>(objc::send<id>(plain, "contentView"_sel), "lockFocus"_sel);
    // In the unflipped view the point is the bottom left of the text, in the flipped one its top
    // left. With a height of 14, y is 40 - 6 - 14 = 20 and the top edge lies at 34, which is 6
    // below the window's top, just where y = 6 puts it in the flipped view.
    objc::send<void>(NSStr("Upright"), "drawAtPoint:withAttributes:"_sel,
                     NSMakePoint(4, 40 - 6 - size.height), static_cast<id>(nullptr));
    objc::send<void>(objc::send<id>(plain, "contentView"_sel), "unlockFocus"_sel);
    objc::send<void>(view, "lockFocus"_sel);
    objc::send<void>(NSStr("Upright"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(4, 6),
                     static_cast<id>(nullptr));
    objc::send<void>(view, "unlockFocus"_sel);

    // The background color is read from a corner the text does not reach, as it starts at x = 4.
    // The check keeps two blank windows from passing the comparison that follows.
    EXPECT_GT(appkit_testing::inkBounds(plain, appkit_testing::pixelAt(plain, 0, 0)).size.width,
              20);
    EXPECT_EQ(appkit_testing::differingPixels(plain, flipped), 0);
    objc_release(plain);
    objc_release(flipped);
}

TEST_F(TextTest, TextIsDrawnThroughTheTransformAndOnlyAFlippedContextLaysItOutTopDown)
{
    // Three ports of H rows, text drawn without antialiasing at (4, y0) in the first; then
    // through a transform that mirrors y (translate by H, scale y by -1), which mirrors the text
    // with everything else; then on a port wrapped as flipped whose y still runs up, where the
    // text's origin is its top left and its lines run up the port: upside down, as AppKit draws.
    const int H = 30;
    const float y0 = 5;
    NSSize size = sizeOf("Mirror", nullptr);
    CGContextRef ports[3];
    for (int i = 0; i < 3; ++i) {
        ports[i] = appkit_testing::makeCGContext(80, H);
        appkit_testing::fillPixels(static_cast<id>(ports[i]), kWhite);
        // Only the third port is declared flipped. The flag tells the text code which way the
        // lines run and leaves the port's own coordinates alone, unlike the transform given to the
        // second port.
        id ctx =
            objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithGraphicsPort:flipped:"_sel,
                           static_cast<void*>(ports[i]), BOOL(i == 2));
        objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, ctx);
        // With hard edges a mirrored row can match its counterpart exactly, so the comparisons
        // below need no tolerance.
        objc::send<void>(ctx, "setShouldAntialias:"_sel, BOOL(NO));
        if (i == 1) {
            // The operation added last reaches a point first, so y is negated and then moved up by
            // H: y = 5 becomes -5 and then 25. In the opposite order the text would be mirrored
            // out of the port.
            id t = objc::send<id>("NSAffineTransform"_cls, "transform"_sel);
            objc::send<void>(t, "translateXBy:yBy:"_sel, 0.f, float(H));
            objc::send<void>(t, "scaleXBy:yBy:"_sel, 1.f, -1.f);
            objc::send<void>(t, "concat"_sel);
        }
        // With a height of 14 the upright text covers y from 5 to 19, and its mirror image covers
        // 11 to 25. On the third port the lines run upward from the origin, so starting at 30 - 5
        // - 14 = 11 covers the same rows as the mirror.
        NSPoint at = NSMakePoint(4, i == 2 ? H - y0 - size.height : y0);
        objc::send<void>(NSStr("Mirror"), "drawAtPoint:withAttributes:"_sel, at,
                         static_cast<id>(nullptr));
    }
    id upright = static_cast<id>(ports[0]), mirrored = static_cast<id>(ports[1]),
       saidFlipped = static_cast<id>(ports[2]);
    NSRect ink = appkit_testing::inkBounds(upright, kWhite);
    EXPECT_GT(ink.size.width, 20);
    long differing = 0;
    // Row y of the mirrored port is held against row H - 1 - y of the upright one, so row 0 meets
    // row 29.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 80; ++x)
            differing += !(appkit_testing::pixelAt(mirrored, x, y) ==
                           appkit_testing::pixelAt(upright, x, H - 1 - y));
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(appkit_testing::differingPixels(mirrored, saidFlipped), 0);
    for (CGContextRef port : ports)
        CGContextRelease(port);
}

TEST_F(TextTest, LineFragmentOriginWrapsWithinTheWidthAndTruncationKeepsTheHeight)
{
    NSString* text = NSStr("one two three four five six seven");
    // Without the line fragment option the text is measured as one unwrapped line. Its height is
    // the yardstick for the wrapped and truncated results below.
    NSRect line =
        objc::send<NSRect>(text, "boundingRectWithSize:options:attributes:"_sel, NSMakeSize(0, 0),
                           NSStringDrawingOptions(0), static_cast<id>(nullptr));
    EXPECT_LT(line.origin.y, 0);  // measured from the baseline: the descent lies below it
    // A height of 0 sets no limit, so the text may take as many lines as a width of 60 needs. With
    // this option the rectangle starts at the line's edge rather than at the baseline, hence the
    // origin of 0 expected below.
    NSRect wrapped = objc::send<NSRect>(
        text, "boundingRectWithSize:options:attributes:"_sel, NSMakeSize(60, 0),
        NSStringDrawingOptions(NSStringDrawingUsesLineFragmentOrigin), static_cast<id>(nullptr));
    EXPECT_LE(wrapped.size.width, 60);
    EXPECT_GT(wrapped.size.height, 2 * line.size.height);
    EXPECT_EQ(wrapped.origin.y, 0);
    // One and a half line heights leave room for only one whole line, so the result must be
    // exactly one line high, not the height of the box.
    NSRect truncated =
        objc::send<NSRect>(text, "boundingRectWithSize:options:attributes:"_sel,
                           NSMakeSize(60, line.size.height * 1.5f),
                           NSStringDrawingOptions(NSStringDrawingUsesLineFragmentOrigin |
                                                  NSStringDrawingTruncatesLastVisibleLine),
                           static_cast<id>(nullptr));
    EXPECT_EQ(truncated.size.height, line.size.height);

    // Drawn wrapped into a rectangle, the ink stays inside it.
    NSRect box = NSMakeRect(10, 2, 80, 56);
    objc::send<void>(text, "drawWithRect:options:attributes:"_sel, box,
                     NSStringDrawingOptions(NSStringDrawingUsesLineFragmentOrigin),
                     static_cast<id>(nullptr));
    NSRect ink = appkit_testing::inkBounds(bitmap, kWhite);
    // The box has whole-pixel edges, so it is compared as it is, without outward().
    EXPECT_TRUE(contains(box, ink)) << str(ink);
    EXPECT_GT(ink.size.height, line.size.height * 2);
}

TEST_F(TextTest, AMeasurementDoesNotDependOnWhatWasMeasuredBefore)
{
    // Text is laid out in one reused layout: no setting of one measurement may stay for the next.
    const char* words = "one two three four five six";
    // Neighboring cases differ in width, truncation, paragraph count, face or emptiness, so a
    // setting left over from one case has something to disturb in the next.
    const struct
    {
        const char* text;
        const char* font;
        NSStringDrawingOptions options;
        NSSize box;
    } cases[] = {
        {words, "DejaVuSans", NSStringDrawingUsesLineFragmentOrigin, NSMakeSize(60, 0)},
        {words, "DejaVuSans", 0, NSMakeSize(0, 0)},
        {words, "DejaVuSans",
         NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingTruncatesLastVisibleLine,
         NSMakeSize(60, 20)},
        {words, "DejaVuSans", NSStringDrawingTruncatesLastVisibleLine, NSMakeSize(50, 0)},
        {"two\nlines", "DejaVuSans", 0, NSMakeSize(0, 0)},
        {"two\nlines", "DejaVuSans", NSStringDrawingUsesLineFragmentOrigin, NSMakeSize(0, 0)},
        {words, "DejaVuSerif-Bold", NSStringDrawingUsesLineFragmentOrigin, NSMakeSize(60, 0)},
        {"", "DejaVuSans", NSStringDrawingUsesLineFragmentOrigin, NSMakeSize(60, 0)},
    };
    const int n = sizeof cases / sizeof cases[0];
    // The rectangle is compared in its printed form, so one comparison covers origin and size and
    // a failure shows both. Font and attributes are made anew each time, which leaves the shared
    // layout as the thing under test.
    auto measure = [&](int i) {
        return str(objc::send<NSRect>(NSStr(cases[i].text),
                                      "boundingRectWithSize:options:attributes:"_sel, cases[i].box,
                                      cases[i].options, attributes(font(cases[i].font, 12))));
    };
    std::vector<std::string> forward;
    for (int i = 0; i < n; ++i)
        forward.push_back(measure(i));
    // Going backward gives the cases another predecessor: case 3 was first measured after case 2
    // and is now measured after case 4. The last case follows itself, since it also ended the
    // forward pass.
    for (int i = n - 1; i >= 0; --i)
        EXPECT_EQ(measure(i), forward[i]) << "case " << i << " measured after case " << i + 1;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(measure(i), measure(i)) << "case " << i << " measured twice";
    // If every measurement returned the same rectangle the loops above would pass, so these two
    // pairs must differ.
    EXPECT_NE(forward[0], forward[1]);  // wrapped and not
    EXPECT_NE(forward[4], forward[5]);  // one paragraph and two
}

TEST_F(TextTest, DrawInRectClipsToTheRectangleAndPaintsTheBackground)
{
    NSRect box = NSMakeRect(10, 10, 30, 12);
    // The text is white like the bitmap, so the blue background supplies the ink whose bounds are
    // checked. The string is far too long for 30 units, so something has to be clipped or wrapped.
    objc::send<void>(NSStr("clipped clipped clipped"), "drawInRect:withAttributes:"_sel, box,
                     attributes(nullptr, deviceColor(1, 1, 1), deviceColor(0, 0, 1)));
    NSRect ink = appkit_testing::inkBounds(bitmap, kWhite);
    EXPECT_TRUE(contains(box, ink)) << str(ink);
    // The box covers y from 10 up to 22 and y runs upward, so 21 is its highest pixel row and x =
    // 10 its first column. The pixel at x = 9 shows that the background does not spill out on the
    // left.
    EXPECT_EQ(at(10, 21), kBlue);  // the top left corner of the first line's background
    EXPECT_EQ(at(9, 21), kWhite);
}

TEST_F(TextTest, FontsAreNamedByTheirPostScriptNamesOrTheirFamiliesAndAnUnknownNameIsNil)
{
    // A family name resolves to its regular face, as "Arial" does to ArialMT, while a PostScript
    // name selects that very face. Both the full name and the family reported back are checked,
    // since they can differ.
    const struct
    {
        const char* asked;
        const char* fontName;  // null: nil
        const char* familyName;
    } cases[] = {
        {"Helvetica", "Helvetica", "Helvetica"},
        {"Helvetica-BoldOblique", "Helvetica-BoldOblique", "Helvetica"},
        {"Arial", "ArialMT", "Arial"},
        {"Arial-BoldMT", "Arial-BoldMT", "Arial"},
        {"Times", "Times-Roman", "Times"},
        {"Times-Italic", "Times-Italic", "Times"},
        {"Times New Roman", "TimesNewRomanPSMT", "Times New Roman"},
        {"Courier-BoldOblique", "Courier-BoldOblique", "Courier"},
        {"Courier New", "CourierNewPSMT", "Courier New"},
        {"Menlo", "Menlo-Regular", "Menlo"},
        {"Menlo-BoldItalic", "Menlo-BoldItalic", "Menlo"},
        {"Lucida Grande", "LucidaGrande", "Lucida Grande"},
        {"LucidaGrande-Bold", "LucidaGrande-Bold", "Lucida Grande"},
        {"DejaVu Sans", "DejaVuSans", "DejaVu Sans"},
        {"DejaVuSerif-Italic", "DejaVuSerif-Italic", "DejaVu Serif"},
        {"Helvetica Neue", nullptr, nullptr},
        {"Liberation Sans", nullptr, nullptr},  // what draws Helvetica is not a Mac font
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        id f = font(c.asked, 14);
        if (!c.fontName) {
            EXPECT_EQ(f, nullptr) << c.asked;
            // There is no font to question and no expected name to compare with, so the row ends
            // here.
            continue;
        }
        ASSERT_NE(f, nullptr) << c.asked;
        EXPECT_EQ(toStdString(objc::send<NSString*>(f, "fontName"_sel)), c.fontName);
        EXPECT_EQ(toStdString(objc::send<NSString*>(f, "familyName"_sel)), c.familyName);
        EXPECT_EQ(objc::send<CGFloat>(f, "pointSize"_sel), 14);
    }
    // The helper always makes a string from its argument, so a nil name has to be sent directly.
    EXPECT_EQ(
        objc::send<id>("NSFont"_cls, "fontWithName:size:"_sel, static_cast<NSString*>(nil), 12.f),
        nullptr);

    id bold = font("DejaVuSansMono-Bold", 0);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(objc::send<CGFloat>(bold, "pointSize"_sel), 12);  // 0 asks for the default size
    EXPECT_GT(objc::send<CGFloat>(bold, "ascender"_sel), 0);
    EXPECT_LT(objc::send<CGFloat>(bold, "descender"_sel), 0);
    // In a monospaced face a narrow letter takes a full cell, so three of them measure differently
    // than in the proportional face. This shows that the named face is really used for layout and
    // not just reported.
    EXPECT_NE(sizeOf("iii", attributes(bold)).width,
              sizeOf("iii", attributes(font("DejaVuSans", 12))).width);
}

TEST_F(TextTest, TheSystemFontsAreLucidaGrande)
{
    const struct
    {
        const char* selector;
        const char* fontName;
    } cases[] = {{"systemFontOfSize:", "LucidaGrande"},
                 {"boldSystemFontOfSize:", "LucidaGrande-Bold"}};
    for (const auto& c : cases) {
        // The selector comes from the table at run time, so it is looked up by name instead of
        // being written as a literal.
        id f = objc::send<id>("NSFont"_cls, sel_registerName(c.selector), 13.f);
        EXPECT_EQ(toStdString(objc::send<NSString*>(f, "fontName"_sel)), c.fontName);
        EXPECT_EQ(toStdString(objc::send<NSString*>(f, "familyName"_sel)), "Lucida Grande");
        EXPECT_EQ(objc::send<CGFloat>(f, "pointSize"_sel), 13);
        // Reporting the right name is not enough: the system font must also measure like the same
        // face asked for by name.
        EXPECT_EQ(sizeOf("System", attributes(f)).width,
                  sizeOf("System", attributes(font(c.fontName, 13))).width);
    }
}

TEST_F(TextTest, TheMacFacesKeepTheirDocumentedAdvanceWidths)
{
    // Advance widths in thousandths of the em, from Adobe's metrics of the Core 14 fonts
    // (Arial shares Helvetica's); measured at 100 points, so one thousandth is 0.1 unit.
    const struct
    {
        const char* font;
        const char* glyph;
        int advance;
    } cases[] = {
        {"Helvetica", "H", 722},           {"Helvetica", "i", 222},
        {"Helvetica", "m", 833},           {"Helvetica-Bold", "i", 278},
        {"Helvetica-Oblique", "i", 222},   {"ArialMT", "H", 722},
        {"Arial-BoldMT", "m", 889},        {"Times-Roman", "H", 722},
        {"Times-Roman", "i", 278},         {"Times-Bold", "m", 833},
        {"Times-Italic", "m", 722},        {"Courier", "i", 600},
        {"Courier-BoldOblique", "W", 600},
    };
    for (const auto& c : cases) {
        id f = font(c.font, 100);
        ASSERT_NE(f, nullptr) << c.font;
        // At 100 points an advance of 722 thousandths is 72.2 units. The tolerance of 0.05 is half
        // a thousandth of the em, so a width that is off by a single thousandth fails.
        EXPECT_NEAR(sizeOf(c.glyph, attributes(f)).width, c.advance / 10.0, 0.05)
            << c.font << " " << c.glyph;
    }
    // Menlo is DejaVu Sans Mono's design: every glyph as wide as the others and as DejaVu's.
    const float menlo = sizeOf("i", attributes(font("Menlo-Regular", 100))).width;
    // Compares a narrow letter in the regular face with a wide one in the bold face, so that
    // neither the glyph nor the weight may change the cell width.
    EXPECT_EQ(sizeOf("W", attributes(font("Menlo-Bold", 100))).width, menlo);
    EXPECT_EQ(sizeOf("i", attributes(font("DejaVuSansMono", 100))).width, menlo);
}

TEST_F(TextTest, AnObliqueFaceDrawsOtherGlyphsInTheSameWidth)
{
    NSSize upright = sizeOf("Label", attributes(font("Helvetica", 16)));
    EXPECT_EQ(sizeOf("Label", attributes(font("Helvetica-Oblique", 16))).width, upright.width);
    NSBitmapImageRep* other = appkit_testing::makeBitmap(160, 60);
    appkit_testing::fillPixels(other, kWhite);
    objc::send<void>(NSStr("Label"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(4, 4),
                     attributes(font("Helvetica", 16)));
    // The second drawing must go to the other bitmap, so its context becomes the current one. Text
    // and point stay the same, which leaves the slant of the glyphs as the only source of
    // differing pixels.
    objc::send<void>(
        "NSGraphicsContext"_cls, "setCurrentContext:"_sel,
        objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, other));
    objc::send<void>(NSStr("Label"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(4, 4),
                     attributes(font("Helvetica-Oblique", 16)));
    EXPECT_GT(appkit_testing::differingPixels(bitmap, other), 20);
    objc_release(other);
}

TEST_F(TextTest, AnAttributedStringDrawsAndMeasuresLikeItsPlainString)
{
    id attrs = attributes(font("DejaVuSerif", 16), deviceColor(1, 0, 0));
    id text = objc::send<id>(objc::send<id>("NSAttributedString"_cls, "alloc"_sel),
                             "initWithString:attributes:"_sel, NSStr("Styled"), attrs);
    NSSize size = objc::send<NSSize>(text, "size"_sel);
    NSSize plain = sizeOf("Styled", attrs);
    EXPECT_EQ(size.width, plain.width);
    EXPECT_EQ(size.height, plain.height);
    EXPECT_EQ(objc::send<NSUInteger>(text, "length"_sel), 6u);
    NSRange range{};
    // This compares pointers, so the string must hand back the very dictionary it was given. The
    // attributes were set for the whole string, so asking at index 2 must report a range of all 6
    // characters.
    EXPECT_EQ(objc::send<id>(text, "attributesAtIndex:effectiveRange:"_sel, NSUInteger(2), &range),
              attrs);
    EXPECT_EQ(range.length, 6u);

    // No attributes are passed here: the font and the red color must come from the string itself,
    // which the search for a pure red pixel below confirms.
    objc::send<void>(text, "drawAtPoint:"_sel, NSMakePoint(3, 3));
    NSRect ink = appkit_testing::inkBounds(bitmap, kWhite);
    EXPECT_TRUE(contains(outward(NSRect{{3, 3}, size}), ink)) << str(ink);
    bool red = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            red |= at(x, y) == kRed;
    EXPECT_TRUE(red);
    objc_release(text);
}

TEST_F(TextTest, WithoutAntialiasingTextHasNoGreyEdges)
{
    // Counts the pixels that are neither pure white nor pure black. For black text on white these
    // are the partly covered edges.
    auto greys = [&] {
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 160; ++x)
                n += !(at(x, y) == kWhite) && !(at(x, y) == kBlack);
        return n;
    };
    objc::send<void>(NSStr("Sharp edges"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(4, 30),
                     static_cast<id>(nullptr));
    // Shows that the same text does have grey edges by default, so that the count of zero further
    // down is an effect of the setting.
    EXPECT_GT(greys(), 0);
    appkit_testing::fillPixels(bitmap, kWhite);
    objc::send<void>(context, "setShouldAntialias:"_sel, BOOL(NO));
    objc::send<void>(NSStr("Sharp edges"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(4, 30),
                     static_cast<id>(nullptr));
    // An empty bitmap has no grey pixels either, so the text must first be seen to be there.
    EXPECT_GT(appkit_testing::inkBounds(bitmap, kWhite).size.width, 40);
    EXPECT_EQ(greys(), 0);
}

namespace {

// The placements under which a label is compared with pango's rendering. apply() turns each into a
// transform on the current context.
enum class Turn
{
    None,
    Nudge,    // moved by a fraction of a pixel
    Mirror,   // y mirrored about the middle
    Rotate,   // turned by 30 degrees
    Quarter,  // turned by 90 degrees, where glyphs fall on half pixels
    Double,   // scaled by 2
};

// Adds the turn to whatever context is current, on top of its present transform. The caller must
// set the context first and save its state if it will be used again, because the turns would
// otherwise pile up.
void apply(Turn turn, float height)
{
    id t = objc::send<id>("NSAffineTransform"_cls, "transform"_sel);
    switch (turn) {
        case Turn::None:
            return;
        case Turn::Nudge:
            objc::send<void>(t, "translateXBy:yBy:"_sel, 0.37f, 0.61f);
            break;
        case Turn::Mirror:
            objc::send<void>(t, "translateXBy:yBy:"_sel, 0.f, height);
            objc::send<void>(t, "scaleXBy:yBy:"_sel, 1.f, -1.f);
            break;
        case Turn::Rotate:
            // Turning about the origin swings the text to the left, so it is first moved 40 to the
            // right. The point (6.3, 9.7) ends up near (40.6, 11.6), well inside the bitmap.
            objc::send<void>(t, "translateXBy:yBy:"_sel, 40.f, 0.f);
            objc::send<void>(t, "rotateByDegrees:"_sel, 30.f);
            break;
        case Turn::Quarter:
            // A quarter turn takes (x, y) to (-y, x), which would leave the bitmap on the left.
            // With the shift, (5.5, 20.5) lands at (129.5, 5.5) and the text runs upward from
            // there.
            objc::send<void>(t, "translateXBy:yBy:"_sel, 150.f, 0.f);
            objc::send<void>(t, "rotateByDegrees:"_sel, 90.f);
            break;
        case Turn::Double:
            objc::send<void>(t, "scaleBy:"_sel, 2.f);
            break;
    }
    objc::send<void>(t, "concat"_sel);
}

// What pango's cairo renderer draws of the text laid out as the header of AppKit's text says
// (unhinted metrics, glyphs where their advances put them, grey or no antialiasing), shown with
// the top left of its first line at the point's line top through the current transform: turned
// upright where y runs up, top-down in a flipped context.
void drawWithPango(id context, const char* text, const char* font, float size, const float rgb[3],
                   NSPoint at, bool flipped, bool antialias)
{
    // The context and layout are built anew for each call, so nothing from an earlier row can
    // reach the reference picture.
    PangoContext* pc = pango_font_map_create_context(appkit_testing::pangoFontMap());
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(pc, o);
    // Pango has copied the options, so they can be freed at once.
    cairo_font_options_destroy(o);
    pango_context_set_round_glyph_positions(pc, FALSE);
    PangoLayout* layout = pango_layout_new(pc);
    PangoFontDescription* d = pango_font_description_from_string(font);
    // An absolute size is in the units of the drawing, at 1024 pango units each: 12 becomes 12288.
    // A plain size would count as points and be scaled by the font map's resolution, making 12
    // points 16 pixels at 96 dpi.
    pango_font_description_set_absolute_size(d, double(size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, text, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);

    cairo_t* cr = appkit_testing::cairoContext(context);
    cairo_save(cr);
    // Pango lays lines downward from the top. Where y runs up, the point is the bottom left of the
    // text, so the origin is raised by the layout's height and y is then negated. A layout 14 high
    // at y = 9.7 starts at 23.7 and runs down to the point. In a flipped context the point is
    // already the top.
    cairo_translate(cr, at.x, flipped ? at.y : at.y + double(logical.height) / PANGO_SCALE);
    if (!flipped) cairo_scale(cr, 1, -1);
    cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    appkit_testing::forgetCairoState(context);

    pango_font_description_free(d);
    g_object_unref(layout);
    g_object_unref(pc);
}

}  // namespace

TEST_F(TextTest, ALabelDrawsAsPangosRendererShowsItsLayoutAfterEveryChange)
{
    // One label drawn again and again on three long-lived targets, each row changing one thing
    // from the row before; every drawing must equal pango's rendering of that row alone.
    const int W = 200, H = 80;
    use(W, H);
    NSBitmapImageRep* bitmap2 = appkit_testing::makeBitmap(W, H);
    CGContextRef flippedPort = appkit_testing::makeCGContext(W, H);
    // Targets and contexts run in parallel: a row's target number picks the pixels to compare and
    // the context that draws into them.
    id targets[] = {bitmap, bitmap2, static_cast<id>(flippedPort)};
    id contexts[] = {
        context,
        objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap2),
        objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithGraphicsPort:flipped:"_sel,
                       static_cast<void*>(flippedPort), BOOL(YES))};
    const float blue[3] = {0, 0, 1}, red[3] = {1, 0, 0}, grey[3] = {0.5f, 0.5f, 0.5f};
    const struct
    {
        const char* text;
        const char* font;       // the NSFont's name
        const char* pangoFont;  // the same face as pango names it
        float size;
        const float* rgb;
        Turn turn;
        int target;  // 0, 1: bitmaps; 2: a flipped port
        bool antialias;
        // Used by the rows that name no point. Its fractions keep glyphs off whole pixels, so an
        // error in their placement would change the antialiasing and show up.
        NSPoint at = NSMakePoint(6.3f, 9.7f);
    } rows[] = {
        {"Hello, world", "DejaVuSans", "DejaVu Sans", 12, blue, Turn::None, 0, true},
        {"Hello, world", "DejaVuSans", "DejaVu Sans", 12, red, Turn::None, 0, true},
        {"Hello, world", "DejaVuSans", "DejaVu Sans", 15, red, Turn::None, 0, true},
        {"Hello, world", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::None, 0, true},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::None, 0, true},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::Nudge, 0, true},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::Mirror, 0, true},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::Rotate, 0, true},
        {"Hello, there", "DejaVuSans", "DejaVu Sans", 12, red, Turn::Quarter, 0, true,
         NSMakePoint(5.5f, 20.5f)},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::Double, 0, true},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::None, 2, true},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::None, 1, true},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, red, Turn::None, 1, false},
        {"Hello, there", "DejaVuSerif-Bold", "DejaVu Serif Bold", 15, grey, Turn::None, 0, true},
        {"two\nlines", "DejaVuSans", "DejaVu Sans", 12, grey, Turn::None, 0, true},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d, world", "DejaVuSans", "DejaVu Sans", 12, grey,
         Turn::None, 0, true},  // right to left, then left to right
        // A character no face has, shown as pango shows it: a box with its code.
        {"Box \xe2\xbf\xb0 box", "DejaVuSans", "DejaVu Sans", 12, grey, Turn::None, 0, true},
        {"Hello, world", "DejaVuSans", "DejaVu Sans", 12, grey, Turn::None, 2, true},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const auto& row = rows[i];
        bool flipped = row.target == 2;
        id target = targets[row.target], ctx = contexts[row.target];
        objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, ctx);
        // The contexts are reused by later rows, so the turn and the antialiasing setting are
        // bracketed by this save and the restore after drawing. Otherwise a row would inherit the
        // transform of an earlier one.
        objc::send<void>(ctx, "saveGraphicsState"_sel);
        objc::send<void>(ctx, "setShouldAntialias:"_sel, BOOL(row.antialias));
        appkit_testing::fillPixels(target, kWhite);
        apply(row.turn, H);
        objc::send<void>(
            NSStr(row.text), "drawAtPoint:withAttributes:"_sel, row.at,
            attributes(font(row.font, row.size), deviceColor(row.rgb[0], row.rgb[1], row.rgb[2])));
        objc::send<void>(ctx, "restoreGraphicsState"_sel);

        // The reference gets a fresh port for every row, in contrast to the long-lived targets, so
        // that it shows what the row looks like with no history.
        CGContextRef port = appkit_testing::makeCGContext(W, H);
        id reference =
            objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithGraphicsPort:flipped:"_sel,
                           static_cast<void*>(port), BOOL(flipped));
        appkit_testing::fillPixels(static_cast<id>(port), kWhite);
        objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, reference);
        apply(row.turn, H);
        drawWithPango(reference, row.text, row.pangoFont, row.size, row.rgb, row.at, flipped,
                      row.antialias);

        NSSize ink = appkit_testing::inkBounds(target, kWhite).size;
        // The larger side is used because text turned by 90 degrees is tall and narrow. The check
        // rules out two blank pictures comparing as equal.
        EXPECT_GT(std::max(ink.width, ink.height), 20) << "row " << i;
        EXPECT_EQ(appkit_testing::differingPixels(target, static_cast<id>(port)), 0) << "row " << i;
        CGContextRelease(port);
    }
    appkit_testing::resetThreadState();
    objc_release(bitmap2);
    CGContextRelease(flippedPort);
}

TEST_F(TextTest, ANonFinitePointRaisesCairosErrorAndAFarAwayPointDrawsNothing)
{
    use(50, 30);
    // Cairo keeps coordinates in 24.8 fixed point, which ends near 8388608. This is 2 to the power
    // 24, twice that.
    const float far = 16777216;  // beyond the range of cairo's fixed-point coordinates
    for (NSPoint p : {NSMakePoint(NAN, 3), NSMakePoint(3, INFINITY), NSMakePoint(far, 3),
                      NSMakePoint(3, far), NSMakePoint(-far, -far)}) {
        appkit_testing::fillPixels(bitmap, kClear);
        // The result is the exception's name and reason, and the name is empty when nothing was
        // raised. That is what the finite points expect: they are out of range but no error.
        auto [name, reason] = raised([&] {
            objc::send<void>(NSStr("Hi"), "drawAtPoint:withAttributes:"_sel, p,
                             static_cast<id>(nullptr));
        });
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            EXPECT_EQ(name, "") << reason;
        } else {
            EXPECT_EQ(name, "NSGenericException");
            EXPECT_EQ(reason,
                      "-[NSString drawAtPoint:withAttributes:]: cairo error: invalid matrix (not "
                      "invertible)");
        }
        // Applies to both outcomes: neither a raised error nor a far point may leave a mark on the
        // bitmap.
        EXPECT_EQ(appkit_testing::inkBounds(bitmap, kClear).size.width, 0) << p.x << ", " << p.y;
    }
    // The context still draws.
    objc::send<void>(NSStr("Hi"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(3, 3),
                     static_cast<id>(nullptr));
    EXPECT_GT(appkit_testing::inkBounds(bitmap, kClear).size.width, 5);
}

TEST_F(TextTest, TextAfterANulIsMeasuredAndDrawnAndTheNulAsNothing)
{
    use(120, 30);
    id attrs = attributes(font("DejaVuSans", 14));
    // The length is given explicitly, since a string built from the literal alone would stop at
    // the NUL and hold only "ab".
    NSString* withNul = NSStr(std::string("ab\0cd", 5));
    ASSERT_EQ(objc::send<NSUInteger>(withNul, "length"_sel), 5u);
    NSSize whole = objc::send<NSSize>(withNul, "sizeWithAttributes:"_sel, attrs);
    EXPECT_EQ(whole.width, sizeOf("abcd", attrs).width);
    // Four letters against two should be about twice as wide. A measurement that stopped at the
    // NUL would give the same width and fail.
    EXPECT_GT(whole.width, sizeOf("ab", attrs).width * 1.5);

    objc::send<void>(withNul, "drawAtPoint:withAttributes:"_sel, NSMakePoint(4, 6), attrs);
    // The first drawing is retained before use() puts a new bitmap in its place, so that it can
    // still be compared and then released below.
    NSBitmapImageRep* drawn = static_cast<NSBitmapImageRep*>(objc_retain(bitmap));
    use(120, 30);
    objc::send<void>(NSStr("abcd"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(4, 6), attrs);
    EXPECT_EQ(appkit_testing::differingPixels(drawn, bitmap), 0);
    EXPECT_GT(appkit_testing::inkBounds(bitmap, kClear).size.width, 30);
    objc_release(drawn);
}

// A line wider than 2^21 pixels, beyond pango's 32-bit units, measures its whole width: as many
// times the width of a short line as it has its characters.
TEST_F(TextTest, ALineWiderThanPangosUnitsMeasuresItsWholeWidth)
{
    // In a monospaced face the width is proportional to the number of characters, so the expected
    // width of a huge line follows from that of a short one.
    id attrs = attributes(font("DejaVuSansMono", 12));
    const std::string unit(1000, 'x');
    const double one = sizeOf(unit.c_str(), attrs).width;
    ASSERT_GT(one, 6000);
    // Pango's units are 1024 to the pixel, so 32 signed bits end at 2097152 pixels. The smaller
    // count lies just past this limit and the larger one several times beyond it.
    for (int times : {340, 1500}) {  // 2.5 and 11 million pixels
        std::string line;
        for (int i = 0; i < times; ++i)
            line += unit;
        NSSize size = sizeOf(line.c_str(), attrs);
        // The tolerance grows with the width, as the precision of a float is relative. For 340 it
        // is 0.00034 of a 1000-character unit, about a third of one character.
        EXPECT_NEAR(size.width / one, times, times * 1e-6) << times;
        EXPECT_EQ(size.height, sizeOf(unit.c_str(), attrs).height);
        // Measures the same line through the other method, with a width limit far beyond the text
        // and no wrapping option, so it must stay on one line.
        NSRect bounds =
            objc::send<NSRect>(NSStr(line), "boundingRectWithSize:options:attributes:"_sel,
                               NSMakeSize(1e9f, 0), NSStringDrawingOptions(0), attrs);
        EXPECT_NEAR(bounds.size.width / one, times, times * 1e-6) << times;
    }
}

TEST_F(TextTest, FontSizesBeyondWhatTextCanBeLaidOutAtRaiseNamingTheSize)
{
    // The limit itself is still allowed, and the first size that must raise is 4097.
    EXPECT_NE(font("DejaVuSans", 4096), nil);
    for (float size : {4097.f, 2097152.f, INFINITY}) {
        auto [name, reason] = raised([&] { font("DejaVuSans", size); });
        EXPECT_EQ(name, "NSInvalidArgumentException") << size;
        char text[32];
        // Nine significant digits print any float distinctly, so 2097152 appears in full and not
        // in exponent form. Infinity is printed as "inf", which the message must contain too.
        std::snprintf(text, sizeof text, "%.9g", double(size));
        EXPECT_EQ(reason, std::string("+[NSFont fontWithName:size:]: a font size of ") + text +
                              " points is larger than the 4096 that text can be laid out at");
    }
    // The system fonts obey the same limit, but the message must name the method that was called.
    EXPECT_EQ(raised([] {
                  objc::send<id>("NSFont"_cls, "boldSystemFontOfSize:"_sel, CGFloat(1 << 21));
              }).second,
              "+[NSFont boldSystemFontOfSize:]: a font size of 2097152 points is larger than the "
              "4096 that text can be laid out at");
}

// The text system sends an attribute's value the messages of its kind: a value of another kind
// raises the unrecognized selector of the first, for drawing and measuring alike, as in Cocoa.
TEST_F(TextTest, AnAttributeValueOfAnotherKindRaisesTheFirstMessageItIsSent)
{
    id red = objc::send<id>("NSColor"_cls, "redColor"_sel);
    struct Case
    {
        id attrs;
        const char* reason;
    } cases[] = {
        {attributes(NSStr("Helvetica")), "-[NSString coveredCharacterSet]: unrecognized selector"},
        {attributes(red), "-[NSColor coveredCharacterSet]: unrecognized selector"},
        {attributes(nullptr, font("DejaVuSans", 12)), "-[NSFont CGColor]: unrecognized selector"},
        {attributes(nullptr, nullptr, NSStr("white")),
         "-[NSString CGColor]: unrecognized selector"},
    };
    for (const Case& c : cases) {
        auto measured = raised([&] { sizeOf("x", c.attrs); });
        EXPECT_EQ(measured.first, "NSInvalidArgumentException");
        // Searching backward from position 0 can only match at the very start, so this tests for a
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(measured.second.rfind(c.reason, 0), 0u) << measured.second;
        auto drawn = raised([&] {
            objc::send<void>(NSStr("x"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(4, 4),
                             c.attrs);
        });
        // Compares name and reason together, so drawing must fail with exactly the same exception
        // as measuring.
        EXPECT_EQ(drawn, measured);
    }
    EXPECT_EQ(appkit_testing::inkBounds(bitmap, at(0, 0)).size.width, 0) << "nothing is drawn";
}
