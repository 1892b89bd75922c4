// The fourteen compositing operations against their formulas, image drawing with a source
// rectangle and a fraction, and the image interpolation setting.
#include "canvas.h"

namespace {

// A 1 by 1 or wider image whose pixels are given left to right (premultiplied samples).
id imageOf(std::initializer_list<Pixel> pixels)
{
    // The list gives the width, one pixel per entry, and the height is one, so `from` rectangles
    // over these images use y 0 and height 1.
    NSBitmapImageRep* rep = appkit_testing::makeBitmap(int(pixels.size()), 1);
    int x = 0;
    for (Pixel p : pixels)
        appkit_testing::setPixel(rep, x++, 0, p);
    // The size in units equals the size in pixels, so drawing the image at its own size puts one
    // image pixel on one bitmap pixel.
    id image = objc::send<id>(objc::send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel,
                              NSMakeSize(CGFloat(pixels.size()), 1));
    objc::send<void>(image, "addRepresentation:"_sel, static_cast<id>(rep));
    // This gives up the reference taken with the new bitmap, once the image has it as a
    // representation. The image is then autoreleased, so callers can build one inside a call and
    // never release it.
    objc_release(rep);
    return objc_autorelease(image);
}

void drawImage(id image, NSRect to, NSRect from, NSCompositingOperation op, CGFloat fraction)
{
    // The typed parameters convert plain values, such as the 99 of a later test, to
    // NSCompositingOperation and CGFloat before the message is built.
    objc::send<void>(image, "drawInRect:fromRect:operation:fraction:"_sel, to, from, op, fraction);
}

// x * f / 255, rounded to the nearest integer, as 8-bit compositing rounds each product.
int mul(int x, int f)
{
    // Adding 127 before the integer division rounds to nearest. As 255 is odd, no product falls
    // exactly on a half. For example mul(160, 128) is 20607 / 255, which gives 80, and mul(x, 255)
    // gives x back unchanged.
    return (x * f + 127) / 255;
}

}  // namespace

using CompositingTest = Canvas;

// Draws a one-pixel image for each pair, fraction and operation, and compares the pixel with a
// value computed here in the same 8-bit steps, so the comparison is exact and needs no tolerance.
TEST_F(CompositingTest, EachOperationMatchesItsFormulaWithTheSourceScaledByTheFraction)
{
    // R = S * Fa + D * Fb per premultiplied channel (saturating), except PlusDarker:
    // R = MAX(0, 1 - ((1 - D) + (1 - S))). The fraction is the image's opacity: S is the image's
    // pixel scaled by it (0.5 is the 8-bit 128), for every operation but Clear, which gives 0.
    enum Factor
    {
        Zero,
        One,
        Sa,
        Da,
        OneMinusSa,
        OneMinusDa
    };
    struct Row
    {
        NSCompositingOperation op;
        const char* name;
        // fa multiplies the source and fb the destination. The Zero, Zero of PlusDarker is not
        // used, because the channel computation returns before it looks at the factors.
        Factor fa, fb;
    } rows[] = {
        {NSCompositeClear, "Clear", Zero, Zero},
        {NSCompositeCopy, "Copy", One, Zero},
        {NSCompositeSourceOver, "SourceOver", One, OneMinusSa},
        {NSCompositeSourceIn, "SourceIn", Da, Zero},
        {NSCompositeSourceOut, "SourceOut", OneMinusDa, Zero},
        {NSCompositeSourceAtop, "SourceAtop", Da, OneMinusSa},
        {NSCompositeDestinationOver, "DestinationOver", OneMinusDa, One},
        {NSCompositeDestinationIn, "DestinationIn", Zero, Sa},
        {NSCompositeDestinationOut, "DestinationOut", Zero, OneMinusSa},
        {NSCompositeDestinationAtop, "DestinationAtop", OneMinusDa, Sa},
        {NSCompositeXOR, "XOR", OneMinusDa, OneMinusSa},
        {NSCompositePlusDarker, "PlusDarker", Zero, Zero},
        {NSCompositeHighlight, "Highlight", One, OneMinusSa},
        {NSCompositePlusLighter, "PlusLighter", One, One},
    };
    // The source comes first, then the destination. Samples are premultiplied, so no colour
    // channel may exceed its pixel's alpha; a new pair has to keep to that.
    const Pixel pairs[][2] = {
        {{160, 40, 0, 200}, {100, 60, 90, 120}},     // both partly transparent
        {{0, 255, 128, 255}, {200, 200, 200, 255}},  // both opaque
        {{0, 0, 128, 128}, {255, 255, 0, 255}},      // half blue over opaque yellow
    };
    for (const auto& pair : pairs)
        for (const float fraction : {1.f, 0.5f}) {
            // The fraction scales alpha along with the colours, which keeps the source
            // premultiplied. At 0.5 the source {160, 40, 0, 200} becomes {80, 20, 0, 100}, and Sa
            // below reads that scaled alpha, not the 200.
            const int f = fraction < 1 ? 128 : 255;
            const Pixel s{uint8_t(mul(pair[0].r, f)), uint8_t(mul(pair[0].g, f)),
                          uint8_t(mul(pair[0].b, f)), uint8_t(mul(pair[0].a, f))};
            const Pixel d = pair[1];
            // Inside the lambda f is the factor and hides the 8-bit fraction outside. The int
            // casts make the return statements agree on one type, as a deduced return type
            // requires.
            auto factor = [&](Factor f) {
                switch (f) {
                    case Zero:
                        return 0;
                    case One:
                        return 255;
                    case Sa:
                        return int(s.a);
                    case Da:
                        return int(d.a);
                    case OneMinusSa:
                        return 255 - s.a;
                    case OneMinusDa:
                        return 255 - d.a;
                }
                return 0;
            };
            for (const Row& row : rows) {
                // The destination is written anew for each operation, since the one before has
                // replaced the pixel with its own result.
                appkit_testing::setPixel(bitmap, 0, 0, d);
                drawImage(imageOf({pair[0]}), NSMakeRect(0, 0, 1, 1), NSZeroRect, row.op, fraction);
                auto channel = [&](int sv, int dv) {
                    // In 8 bits 1 - ((1 - D) + (1 - S)) is S + D - 255. For the first pair at full
                    // fraction, red is 160 + 100 - 255 = 5 and alpha 200 + 120 - 255 = 65.
                    if (row.op == NSCompositePlusDarker) return std::max(0, sv + dv - 255);
                    // Each product is rounded before the sum, which can differ by one from
                    // rounding the sum. SourceOver on the first pair gives red 160 + mul(100, 55)
                    // = 182. The limit matters for PlusLighter, where 160 + 100 would pass 255.
                    return std::min(255, mul(sv, factor(row.fa)) + mul(dv, factor(row.fb)));
                };
                Pixel expected{uint8_t(channel(s.r, d.r)), uint8_t(channel(s.g, d.g)),
                               uint8_t(channel(s.b, d.b)), uint8_t(channel(s.a, d.a))};
                EXPECT_EQ(at(0, 0), expected)
                    << row.name << " of " << pair[0] << " onto " << d << ", fraction " << fraction;
            }
        }
}

// Fills half a pixel with each operation, as a rectangle and as a path. Coverage applied both to
// the source and to the result would weaken the colour twice and miss the expected blend.
TEST_F(CompositingTest, APartlyCoveredPixelBlendsTheOperationsResultByItsCoverageOnce)
{
    // Opaque red over clear or opaque blue, where every result channel is 0 or 255: the pixel
    // half covered becomes D * (1 - c) + R * c, c its coverage, R the operation's full result.
    struct Row
    {
        NSCompositingOperation op;
        const char* name;
        // The results at full coverage. PlusDarker shows why both are needed: over clear, alpha is
        // 255 + 0 - 255 = 0, while over opaque blue alpha stays 255 and every colour drops to 0,
        // which is black.
        Pixel overClear, overBlue;  // R
    } rows[] = {
        {NSCompositeClear, "Clear", kClear, kClear},
        {NSCompositeCopy, "Copy", kRed, kRed},
        {NSCompositeSourceOver, "SourceOver", kRed, kRed},
        {NSCompositeSourceIn, "SourceIn", kClear, kRed},
        {NSCompositeSourceOut, "SourceOut", kRed, kClear},
        {NSCompositeSourceAtop, "SourceAtop", kClear, kRed},
        {NSCompositeDestinationOver, "DestinationOver", kRed, kBlue},
        {NSCompositeDestinationIn, "DestinationIn", kClear, kBlue},
        {NSCompositeDestinationOut, "DestinationOut", kClear, kClear},
        {NSCompositeDestinationAtop, "DestinationAtop", kRed, kBlue},
        {NSCompositeXOR, "XOR", kRed, kClear},
        {NSCompositePlusDarker, "PlusDarker", kClear, kBlack},
        {NSCompositeHighlight, "Highlight", kRed, kRed},
        {NSCompositePlusLighter, "PlusLighter", kRed, Pixel{255, 0, 255, 255}},
    };
    const NSRect half = NSMakeRect(0, 0, 0.5f, 1);
    setColor(1, 1, 1);
    NSRectFillUsingOperation(half, NSCompositeSourceOver);
    // Opaque white over a clear pixel leaves the coverage itself in alpha, so c is measured, not
    // assumed to be 127 or 128. The two assertions stop the test if it is far from half, where the
    // blend would show little.
    const int c = at(0, 0).a;
    ASSERT_GT(c, 100);
    ASSERT_LT(c, 155);
    auto blend = [c](Pixel d, Pixel r) {
        // With channels of only 0 or 255, each side adds its whole weight or nothing, and the
        // weights sum to 255. With c at 128, red replacing blue gives {128, 0, 127, 255}.
        auto ch = [c](int dv, int rv) { return uint8_t((dv ? 255 - c : 0) + (rv ? c : 0)); };
        return Pixel{ch(d.r, r.r), ch(d.g, r.g), ch(d.b, r.b), ch(d.a, r.a)};
    };
    setColor(1, 0, 0);
    for (const Row& row : rows) {
        for (bool path : {false, true}) {
            for (Pixel d : {kClear, kBlue}) {
                appkit_testing::setPixel(bitmap, 0, 0, d);
                // The path takes its operation from the context, the rectangle function from its
                // argument. The context keeps the operation of the last path fill, so later
                // rectangle fills also show that their argument wins over it.
                if (path) {
                    objc::send<void>(context, "setCompositingOperation:"_sel, row.op);
                    objc::send<void>("NSBezierPath"_cls, "fillRect:"_sel, half);
                } else {
                    NSRectFillUsingOperation(half, row.op);
                }
                EXPECT_EQ(at(0, 0), blend(d, d == kClear ? row.overClear : row.overBlue))
                    << row.name << (path ? " filling a path" : " filling a rectangle") << " onto "
                    << d;
            }
        }
    }
}

// By formula, SourceIn and PlusDarker both turn an opaque destination clear where the source is
// empty. An operation not held to its rectangle would therefore wipe the blue from the whole
// bitmap.
TEST_F(CompositingTest, OperationsActOnlyInsideTheirRectangle)
{
    appkit_testing::fillPixels(bitmap, kBlue);
    setColor(1, 0, 0);
    NSRectFillUsingOperation(NSMakeRect(1, 1, 2, 1), NSCompositeSourceIn);
    NSRectFillUsingOperation(NSMakeRect(4, 1, 2, 1), NSCompositePlusDarker);
    // The map starts with the top row, so the fifth line is y 1, with gaps at x 1 and 2 and at x 4
    // and 5.
    EXPECT_EQ(map(kBlue),
              "########\n"
              "########\n"
              "########\n"
              "########\n"
              "#..#..##\n"
              "########\n");
    EXPECT_EQ(at(1, 1), kRed);
    EXPECT_EQ(at(4, 1), kBlack);  // red plus-darker blue: every channel at zero, alpha kept
}

TEST_F(CompositingTest, APathFilledOrStrokedByAnOperationChangesOnlyItsOwnPixels)
{
    appkit_testing::fillPixels(bitmap, kBlue);
    setColor(1, 0, 0);
    // Without antialiasing a pixel is either painted or not, so both maps can compare whole
    // colours.
    objc::send<void>(context, "setShouldAntialias:"_sel, BOOL(NO));
    objc::send<void>(context, "setCompositingOperation:"_sel,
                     NSCompositingOperation(NSCompositeSourceIn));
    objc::send<void>("NSBezierPath"_cls, "fillRect:"_sel, NSMakeRect(1, 1, 2, 1));
    // The line is one unit wide and centred on x 5.5, so it covers column 5 from y 0 to 2, the two
    // lowest rows.
    objc::send<void>("NSBezierPath"_cls, "strokeLineFromPoint:toPoint:"_sel, NSMakePoint(5.5f, 0),
                     NSMakePoint(5.5f, 2));
    EXPECT_EQ(map(kRed),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              ".##..#..\n"
              ".....#..\n");
    // The red map cannot tell blue from clear, so this second map shows that the pixels around the
    // shapes kept their blue.
    EXPECT_EQ(map(kBlue),
              "########\n"
              "########\n"
              "########\n"
              "########\n"
              "#..##.##\n"
              "#####.##\n");
}

TEST_F(CompositingTest, AnOperationOutsideTheFourteenRaises)
{
    // The operations are numbered from 0 to 13, which makes 14 the first value outside them.
    auto [name, reason] = raised([] { NSRectFillUsingOperation(NSMakeRect(0, 0, 1, 1), 14); });
    EXPECT_EQ(name, "NSInvalidArgumentException");
    EXPECT_EQ(reason, "NSRectFillUsingOperation: unknown compositing operation 14");
    auto [iname, ireason] =
        raised([] { drawImage(imageOf({kRed}), NSMakeRect(0, 0, 1, 1), NSZeroRect, 99, 1); });
    EXPECT_EQ(iname, "NSInvalidArgumentException");
    EXPECT_EQ(
        ireason,
        "-[NSImage drawInRect:fromRect:operation:fraction:]: unknown compositing operation 99");
    // Neither call may paint before it raises, so the pixel is still as SetUp left it.
    EXPECT_EQ(at(0, 0), kClear);
}

TEST_F(CompositingTest, AnImageDrawnWithFractionHalfBlendsHalf)
{
    appkit_testing::fillPixels(bitmap, kWhite);
    objc::send<void>(imageOf({kRed}), "drawAtPoint:fromRect:operation:fraction:"_sel,
                     NSMakePoint(2, 1), NSZeroRect, NSCompositingOperation(NSCompositeSourceOver),
                     0.5f);
    // Fraction 0.5 is the 8-bit coverage 128: red 128 + 255 * 127 / 255, green and blue 127.
    EXPECT_EQ(at(2, 1), (Pixel{255, 127, 127, 255}));
    EXPECT_EQ(at(1, 1), kWhite);
    EXPECT_EQ(at(3, 1), kWhite);
}

TEST_F(CompositingTest, SourceRectanglePicksPixelsAndDestinationScalesThem)
{
    id image = imageOf({kRed, kGreen, kBlue});
    // Without interpolation each destination pixel takes one source pixel. Otherwise the stretched
    // green and blue would mix where they meet and the exact comparisons would fail.
    objc::send<void>(context, "setImageInterpolation:"_sel,
                     NSImageInterpolation(NSImageInterpolationNone));
    // The middle pixel, drawn at its size, then the last two stretched to four pixels.
    objc::send<void>(image, "drawAtPoint:fromRect:operation:fraction:"_sel, NSMakePoint(0, 0),
                     NSMakeRect(1, 0, 1, 1), NSCompositingOperation(NSCompositeCopy), 1.f);
    // Source x 1 to 3 goes to x 2 to 6, a scale of two: green fills columns 2 and 3, blue 4 and 5.
    // The red pixel lies outside the source rectangle and must not show.
    drawImage(image, NSMakeRect(2, 2, 4, 1), NSMakeRect(1, 0, 2, 1), NSCompositeCopy, 1);
    EXPECT_EQ(at(0, 0), kGreen);
    EXPECT_EQ(at(1, 0), kClear);
    EXPECT_EQ(at(2, 2), kGreen);
    EXPECT_EQ(at(3, 2), kGreen);
    EXPECT_EQ(at(4, 2), kBlue);
    EXPECT_EQ(at(5, 2), kBlue);
    EXPECT_EQ(at(6, 2), kClear);
}

TEST_F(CompositingTest, ASourceRectangleRunningOffTheImageDrawsOnlyTheImagesPart)
{
    id image = imageOf({kRed});
    objc::send<void>(context, "setImageInterpolation:"_sel,
                     NSImageInterpolation(NSImageInterpolationNone));
    // Twice the image's width, to the right of it and then to the left, scaled by two.
    drawImage(image, NSMakeRect(0, 0, 4, 1), NSMakeRect(0, 0, 2, 1), NSCompositeSourceOver, 1);
    // Source x -1 to 1 maps to x 4 to 8, so the image's only pixel, at 0 to 1, lands on columns 6
    // and 7. Columns 4 and 5 match the part left of the image and stay empty.
    drawImage(image, NSMakeRect(4, 2, 4, 1), NSMakeRect(-1, 0, 2, 1), NSCompositeSourceOver, 1);
    EXPECT_EQ(map(kRed),
              "........\n"
              "........\n"
              "........\n"
              "......##\n"
              "........\n"
              "##......\n");
    EXPECT_EQ(at(2, 0), kClear);
}

TEST_F(CompositingTest, AnInterpolationOutsideTheFiveDrawsAsTheDefault)
{
    id image = imageOf({kBlack, kWhite});
    // Clears the bitmap, stretches black and white over eight pixels and returns the red samples
    // as text. Red is enough, as the channels of a grey are equal.
    auto stretched = [&](NSImageInterpolation v) {
        appkit_testing::fillPixels(bitmap, kClear);
        objc::send<void>(context, "setImageInterpolation:"_sel, v);
        drawImage(image, NSMakeRect(0, 0, 8, 1), NSZeroRect, NSCompositeCopy, 1);
        std::string row;
        for (int x = 0; x < 8; ++x)
            row += std::to_string(at(x, 0).r) + " ";
        return row;
    };
    const std::string byDefault = stretched(NSImageInterpolationDefault);
    EXPECT_EQ(stretched(7), byDefault);
    // This has to follow the drawing with 7, before another call changes the setting: the value is
    // kept as given, though it draws like the default.
    EXPECT_EQ(objc::send<NSImageInterpolation>(context, "imageInterpolation"_sel), 7u);
    EXPECT_EQ(stretched(NSImageInterpolationMedium), byDefault);
    EXPECT_EQ(stretched(NSImageInterpolationNone), "0 0 0 0 255 255 255 255 ");
    // Shows that the default really smooths; if it did not, the equalities above would hold for
    // any setting.
    EXPECT_NE(byDefault, stretched(NSImageInterpolationNone));
}
