// Rectangle functions, paths, colours, graphics state and transforms, probed pixel by pixel in
// AppKit coordinates on an 8 by 6 bitmap.
#include "canvas.h"

#include <cmath>
#include <thread>

using DrawingTest = Canvas;

// NSMakeRect takes an origin and a size, so (1, 0, 3, 2) covers columns 1 to 3 of rows 0 and 1.
// The map lists the top row first, which puts row 0 in the last string.
TEST_F(DrawingTest, RectFillLandsWithTheOriginAtTheBottomLeft)
{
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(1, 0, 3, 2));
    EXPECT_EQ(map(kRed),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              ".###....\n"
              ".###....\n");
}

// Blending a colour of alpha 0 over red would leave the red as it was, so a cleared pixel at (0,
// 0) shows that the fill replaces what was there. Pixel (2, 0) lies just past the 2 unit rectangle
// and keeps the first fill.
TEST_F(DrawingTest, RectFillCopiesTheColourWithoutBlending)
{
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 8, 6));
    objc::send<void>(objc::send<id>("NSColor"_cls, "clearColor"_sel), "set"_sel);
    NSRectFill(NSMakeRect(0, 0, 2, 1));
    EXPECT_EQ(at(0, 0), kClear);
    EXPECT_EQ(at(2, 0), kRed);
}

// The rectangle covers columns 1 to 5 and rows 1 to 4, and a border one unit wide leaves columns 2
// to 4 of rows 2 and 3 open.
TEST_F(DrawingTest, FrameRectPaintsOneUnitInsideAndLeavesTheInsideUntouched)
{
    setColor(0, 0, 1);
    NSFrameRect(NSMakeRect(1, 1, 5, 4));
    EXPECT_EQ(map(kBlue),
              "........\n"
              ".#####..\n"
              ".#...#..\n"
              ".#...#..\n"
              ".#####..\n"
              "........\n");
    // The map shows a dot for any colour but blue, so this check is needed to tell an untouched
    // inside from one painted in another colour.
    EXPECT_EQ(at(3, 2), kClear);
}

// Neither function takes its colour from the current one: red is still set when the erase paints
// white, and the window background comes out in the blue given to the window.
TEST_F(DrawingTest, EraseRectPaintsWhiteAndWindowBackgroundTheWindowsColour)
{
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 8, 6));
    NSEraseRect(NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(at(0, 0), kWhite);
    EXPECT_EQ(at(1, 0), kRed);

    NSWindow* window = appkit_testing::makeWindow(4, 4);
    objc::send<void>(window, "setBackgroundColor:"_sel, deviceColor(0, 0, 1));
    // The drawing functions paint into whatever context is current, so the window's context has to
    // replace the bitmap's before the call below.
    objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel,
                     objc::send<id>(window, "graphicsContext"_sel));
    NSDrawWindowBackground(NSMakeRect(0, 0, 2, 1));
    EXPECT_EQ(appkit_testing::pixelAt(window, 1, 0), kBlue);
    // Column 2 is the first one outside the rectangle. The check says just that the blue stops
    // there, not what a new window contains.
    EXPECT_NE(appkit_testing::pixelAt(window, 2, 0), kBlue);
    // The window's context is still current here, so the thread state is reset before the window
    // is released, the same order TearDown uses for the bitmap. TearDown then resets it again, so
    // the helper has to bear being called twice.
    appkit_testing::resetThreadState();
    objc_release(window);
}

TEST_F(DrawingTest, HighlightSwapsLightGrayAndWhiteOnTheScreenAndFillsLightGrayElsewhere)
{
    // lightGrayColor is white 2/3: 170 of 255.
    const Pixel lightGray{170, 170, 170, 255};
    // Eight columns by one row: five sample colours, then white pixels outside the highlighted
    // rectangle.
    NSWindow* window = appkit_testing::makeWindow(8, 1);
    const struct
    {
        // The member named context does not hide the fixture's in the initialisers below, where
        // the name still means the bitmap's context from SetUp.
        id target, context;
        const char* what;
    } targets[] = {
        {window, objc::send<id>(window, "graphicsContext"_sel), "on the screen"},
        {bitmap, context, "off the screen"},
    };
    const Pixel before[] = {kWhite, lightGray, kRed, kClear, Pixel{128, 128, 128, 128}};
    // White and light gray change places; red, clear and the half transparent gray are expected
    // back unchanged. Entry x here is the result for entry x of the array above.
    const Pixel onScreen[] = {lightGray, kWhite, kRed, kClear, Pixel{128, 128, 128, 128}};
    for (const auto& t : targets) {
        objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, t.context);
        for (int x = 0; x < 8; ++x)
            appkit_testing::setPixel(t.target, x, 0, x < 5 ? before[x] : kWhite);
        // The rectangle is 5 units wide and the pixels were set up to column 7, so column 5 below
        // shows whether the highlight spills over its right edge.
        NSHighlightRect(NSMakeRect(0, 0, 5, 1));
        // The same call has two expected results: the swap when the target is the window, plain
        // light gray in all five columns when it is the bitmap.
        const bool screen = t.target == window;
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(appkit_testing::pixelAt(t.target, x, 0), screen ? onScreen[x] : lightGray)
                << t.what << ", " << before[x];
        EXPECT_EQ(appkit_testing::pixelAt(t.target, 5, 0), kWhite) << t.what;
    }
    // Twice on the screen gives back what was there.
    objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel,
                     objc::send<id>(window, "graphicsContext"_sel));
    // The window still holds the swapped pixels from the first pass of the loop. The second pass
    // made the bitmap's context current, which is why the window's had to be set again before this
    // call.
    NSHighlightRect(NSMakeRect(0, 0, 5, 1));
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(appkit_testing::pixelAt(window, x, 0), before[x]);
    appkit_testing::resetThreadState();
    objc_release(window);
}

// The fill asks for the whole bitmap both times, so the difference between the two results comes
// from the clip alone. The save must come before clipRect:, or the restore would bring back a
// state that already has the clip.
TEST_F(DrawingTest, ClipLimitsLaterFillsAndRestoreLiftsIt)
{
    setColor(1, 0, 0);
    objc::send<void>(context, "saveGraphicsState"_sel);
    objc::send<void>("NSBezierPath"_cls, "clipRect:"_sel, NSMakeRect(0, 0, 2, 2));
    NSRectFill(NSMakeRect(0, 0, 8, 6));
    EXPECT_EQ(map(kRed),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "##......\n"
              "##......\n");
    objc::send<void>(context, "restoreGraphicsState"_sel);
    NSRectFill(NSMakeRect(0, 0, 8, 6));
    // The helper is given red as the background here, and an empty rectangle means that no pixel
    // differs from it.
    EXPECT_EQ(str(appkit_testing::inkBounds(bitmap, kRed)), str(NSZeroRect));  // all red now
}

// Red is set before the save and blue after it, so the restore has to drop the blue. A rectangle
// function and a path fill are both tried, since either could keep a colour of its own.
TEST_F(DrawingTest, RestoreBringsBackTheSavedColours)
{
    setColor(1, 0, 0);
    objc::send<void>(context, "saveGraphicsState"_sel);
    setColor(0, 0, 1);
    objc::send<void>(context, "restoreGraphicsState"_sel);
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    objc::send<void>(
        objc::send<id>("NSBezierPath"_cls, "bezierPathWithRect:"_sel, NSMakeRect(1, 0, 1, 1)),
        "fill"_sel);
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(1, 0), kRed);
}

TEST_F(DrawingTest, RestoreWithoutASaveRaisesNamingTheCall)
{
    // SetUp has just made this context and nothing has been saved in it, so the very first restore
    // has no state to return to.
    auto [name, reason] = raised([&] { objc::send<void>(context, "restoreGraphicsState"_sel); });
    EXPECT_EQ(name, "NSGenericException");
    EXPECT_EQ(reason, "-[NSGraphicsContext restoreGraphicsState]: restore without a matching save");
    auto [cname, creason] = raised([] { CGContextRestoreGState(nullptr); });
    EXPECT_EQ(cname, "");  // a NULL context is ignored, as Core Graphics does
}

// A Cocoa error raised while drawing leaves the graphics state as it was: the transform, the
// clip and every saved state with its own clip.
TEST_F(DrawingTest, ACaughtDrawingErrorKeepsTheTransformTheClipAndTheSavedStates)
{
    // This first state has neither transform nor clip. It is the one the second restore further
    // down must bring back.
    objc::send<void>(context, "saveGraphicsState"_sel);
    id t = objc::send<id>("NSAffineTransform"_cls, "transform"_sel);
    objc::send<void>(t, "translateXBy:yBy:"_sel, 2.f, 1.f);
    objc::send<void>(t, "concat"_sel);
    // The clip is given in translated coordinates: (0, 0, 3, 2) moved by (2, 1) covers columns 2
    // to 4 of rows 1 and 2 of the bitmap.
    objc::send<void>("NSBezierPath"_cls, "clipRect:"_sel, NSMakeRect(0, 0, 3, 2));
    // The second state holds the transform and the clip, so returning to it must leave both in
    // force. The blue set after it is lost on restore, hence the new setColor calls below.
    objc::send<void>(context, "saveGraphicsState"_sel);
    setColor(0, 0, 1);
    // The NAN coordinate makes the text drawing raise with two states saved. The reason is printed
    // on failure but its wording is not fixed by this test.
    auto [name, reason] = raised([] {
        objc::send<void>(NSStr("Hi"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(NAN, 1),
                         static_cast<id>(nullptr));
    });
    EXPECT_EQ(name, "NSGenericException") << reason;
    const char* const clipped =
        "........\n"
        "........\n"
        "........\n"
        "..###...\n"
        "..###...\n"
        "........\n";
    NSRectFill(NSMakeRect(0, 0, 1, 1));  // lands translated
    EXPECT_EQ(map(kBlue),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "..#.....\n"
              "........\n");
    // Moved by (2, 1), this rectangle still covers the whole bitmap, so the shape that appears is
    // the clip's.
    NSRectFill(NSMakeRect(-10, -10, 100, 100));
    EXPECT_EQ(map(kBlue), clipped);

    objc::send<void>(context, "restoreGraphicsState"_sel);  // the state saved with the clip
    setColor(0, 1, 0);
    NSRectFill(NSMakeRect(-10, -10, 100, 100));
    EXPECT_EQ(map(kGreen), clipped);
    objc::send<void>(context, "restoreGraphicsState"_sel);
    setColor(0, 1, 0);
    NSRectFill(NSMakeRect(0, 0, 8, 6));
    EXPECT_EQ(str(appkit_testing::inkBounds(bitmap, kGreen)), str(NSZeroRect));  // all green
    // Two saves have been matched by two restores. That a third one raises shows the failed
    // drawing left no extra state behind.
    EXPECT_EQ(raised([&] { objc::send<void>(context, "restoreGraphicsState"_sel); }).second,
              "-[NSGraphicsContext restoreGraphicsState]: restore without a matching save");
}

// The rectangle spans x 1 to 3 and y 0 to 1; doubled, that is x 2 to 6 and y 0 to 2, or columns 2
// to 5 of rows 0 and 1. The origin scales along with the size.
TEST_F(DrawingTest, ScaleByTwoDoublesARectangle)
{
    id t = objc::send<id>("NSAffineTransform"_cls, "transform"_sel);
    objc::send<void>(t, "scaleXBy:yBy:"_sel, 2.f, 2.f);
    objc::send<void>(t, "concat"_sel);
    setColor(0, 1, 0);
    NSRectFill(NSMakeRect(1, 0, 2, 1));
    EXPECT_EQ(map(kGreen),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "..####..\n"
              "..####..\n");
}

// Each concat adds to the context's transform, so two moves by (3, 1) put the origin at (6, 2).
// Setting a fresh identity transform discards both and the origin is back at (0, 0).
TEST_F(DrawingTest, TransformConcatComposesAndSetReplaces)
{
    id t = objc::send<id>("NSAffineTransform"_cls, "transform"_sel);
    objc::send<void>(t, "translateXBy:yBy:"_sel, 3.f, 1.f);
    objc::send<void>(t, "concat"_sel);
    objc::send<void>(t, "concat"_sel);
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(at(6, 2), kRed);

    objc::send<void>(objc::send<id>("NSAffineTransform"_cls, "transform"_sel), "set"_sel);
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(at(0, 0), kRed);
    // Concatenating changed the context and not t, which still holds a single move: (1, 1) goes to
    // (4, 2).
    NSPoint p = objc::send<NSPoint>(t, "transformPoint:"_sel, NSMakePoint(1, 1));
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 2);
}

TEST_F(DrawingTest, AfterATransformThatCannotBeInvertedNothingLandsUntilRestore)
{
    // AppKit raises nothing for a singular matrix; what is drawn in it has no area.
    id image = objc::send<id>(objc::send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel,
                              NSMakeSize(2, 2));
    // Between lockFocus and unlockFocus drawing goes into the image. The pair must be closed
    // before the loops so that the drawings reach the bitmap. The green filling would stand out
    // against blue if any of the image landed.
    objc::send<void>(image, "lockFocus"_sel);
    setColor(0, 1, 0);
    NSRectFill(NSMakeRect(0, 0, 2, 2));
    objc::send<void>(image, "unlockFocus"_sel);
    const struct
    {
        const char* what;
        // A plain function pointer can hold a lambda only if it captures nothing, so the image is
        // handed in as an argument and the drawings that don't need it ignore it.
        void (*draw)(id image);
    } drawings[] = {
        {"NSRectFill", [](id) { NSRectFill(NSMakeRect(0, 0, 8, 6)); }},
        {"a path",
         [](id) { objc::send<void>("NSBezierPath"_cls, "fillRect:"_sel, NSMakeRect(0, 0, 8, 6)); }},
        {"PlusDarker", [](id) { NSRectFillUsingOperation(NSMakeRect(0, 0, 8, 6), 11); }},
        {"SourceIn", [](id) { NSRectFillUsingOperation(NSMakeRect(0, 0, 8, 6), 3); }},
        {"an image",
         [](id i) {
             // An empty source rectangle stands for the whole image.
             objc::send<void>(i, "drawInRect:fromRect:operation:fraction:"_sel,
                              NSMakeRect(0, 0, 8, 6), NSZeroRect, NSCompositingOperation(1), 1.f);
         }},
        {"text",
         [](id) {
             objc::send<void>(NSStr("Text"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(0, 0),
                              static_cast<id>(nullptr));
         }},
        {"a path set as the clip, then a fill",
         [](id) {
             objc::send<void>(objc::send<id>("NSBezierPath"_cls, "bezierPathWithRect:"_sel,
                                             NSMakeRect(0, 0, 8, 6)),
                              "setClip"_sel);
             NSRectFill(NSMakeRect(0, 0, 8, 6));
         }},
    };
    const struct
    {
        float sx, sy;
        // The name of the message sent to the transform. A scale of 0, 0 collapses both axes, 0, 1
        // the x axis and 1, 0 the y axis, which covers joining the current matrix as well as
        // replacing it.
        const char* message;
    } singular[] = {{0, 0, "concat"}, {0, 1, "concat"}, {1, 0, "set"}};
    for (const auto& m : singular) {
        for (const auto& d : drawings) {
            // Each pass leaves a red pixel at (0, 0), so the bitmap is made blue again before the
            // next one; otherwise that pixel would count as something drawn.
            appkit_testing::fillPixels(bitmap, kBlue);
            // Red is set before the save so that it is the colour in force after the restore,
            // whatever the drawing in between has set.
            setColor(1, 0, 0);
            objc::send<void>(context, "saveGraphicsState"_sel);
            id t = objc::send<id>("NSAffineTransform"_cls, "transform"_sel);
            objc::send<void>(t, "scaleXBy:yBy:"_sel, m.sx, m.sy);
            auto [name, reason] = raised([&] { objc::send<void>(t, sel_registerName(m.message)); });
            EXPECT_EQ(name, "") << m.message << " " << m.sx << "," << m.sy << ": " << reason;
            d.draw(image);
            EXPECT_EQ(str(appkit_testing::inkBounds(bitmap, kBlue)), str(NSZeroRect))
                << d.what << " after " << m.message << " of scale " << m.sx << ", " << m.sy;
            // This brings back a matrix that can be inverted and also lifts the clip set by the
            // last drawing. Without it the singular matrix would carry over into the next pass.
            objc::send<void>(context, "restoreGraphicsState"_sel);
            NSRectFill(NSMakeRect(0, 0, 1, 1));
            EXPECT_EQ(at(0, 0), kRed) << "restored, after " << d.what;
        }
    }
    objc_release(image);
}

// Cairo's image surfaces are limited to 32767 pixels a side, so a width of 40000 cannot be made,
// while the height of 10 is ordinary.
TEST_F(DrawingTest, ABackingStoreCairoCannotMakeRaisesNamingTheCall)
{
    // Allocated outside the lambda so that the pointer outlives the exception: the initialiser
    // raises without returning, and the test releases the object itself at the end.
    id w = objc::send<id>("NSWindow"_cls, "alloc"_sel);
    auto [name, reason] = raised([&] {
        objc::send<id>(w, "initWithContentRect:styleMask:backing:defer:"_sel,
                       NSMakeRect(0, 0, 40000, 10), NSUInteger(0),
                       NSBackingStoreType(NSBackingStoreBuffered), BOOL(NO));
    });
    EXPECT_EQ(name, "NSGenericException");
    EXPECT_EQ(
        reason,
        "-[NSWindow initWithContentRect:styleMask:backing:defer:]: cairo error: invalid value "
        "(typically too big) for the size of the input (surface, pattern, etc.)");
    objc_release(w);
}

TEST_F(DrawingTest, PathsStrokeFillAndClip)
{
    // A line one unit wide (the default) along the middle of column 1.
    setColor(0, 0, 1);
    // A line at x 1.5 and one unit wide covers x 1 to 2, exactly one column, so no pixel is partly
    // painted and the map can be compared exactly.
    objc::send<void>("NSBezierPath"_cls, "strokeLineFromPoint:toPoint:"_sel, NSMakePoint(1.5f, 0),
                     NSMakePoint(1.5f, 3));
    // A triangle filled with even corners, and a rectangle stroked 2 units wide.
    id path = objc::send<id>("NSBezierPath"_cls, "bezierPath"_sel);
    objc::send<void>(path, "moveToPoint:"_sel, NSMakePoint(4, 0));
    objc::send<void>(path, "lineToPoint:"_sel, NSMakePoint(6, 0));
    objc::send<void>(path, "lineToPoint:"_sel, NSMakePoint(6, 2));
    objc::send<void>(path, "closePath"_sel);
    setColor(1, 0, 0);
    objc::send<void>(path, "fill"_sel);
    EXPECT_EQ(map(kBlue),
              "........\n"
              "........\n"
              "........\n"
              ".#......\n"
              ".#......\n"
              ".#......\n");
    // The slanted side follows y = x - 4. Pixel (5, 0) lies wholly under it and (4, 1) wholly
    // above it; (4, 0) and (5, 1) are cut in half and are not checked.
    EXPECT_EQ(at(5, 0), kRed);
    EXPECT_EQ(at(4, 1), kClear);
    // The move, the two lines and the close count as one element each.
    EXPECT_EQ(objc::send<NSInteger>(path, "elementCount"_sel), 4);
    EXPECT_EQ(str(objc::send<NSRect>(path, "bounds"_sel)), str(NSMakeRect(4, 0, 2, 2)));

    objc::send<void>(path, "setClip"_sel);
    NSRectFill(NSMakeRect(0, 0, 8, 6));
    EXPECT_EQ(at(1, 0), kBlue);  // outside the triangle: untouched
}

// The scale of 4 puts the line at x 0.375 * 4 = 1.5 with a length of 4 pixels, rows 0 to 3. A
// width of 1 would come out 4 pixels wide here, while 0 must stay at one. No colour is set, so the
// default black is expected.
TEST_F(DrawingTest, ALineWidthOfZeroStrokesTheThinnestLine)
{
    id t = objc::send<id>("NSAffineTransform"_cls, "transform"_sel);
    objc::send<void>(t, "scaleXBy:yBy:"_sel, 4.f, 4.f);
    objc::send<void>(t, "concat"_sel);
    id path = objc::send<id>("NSBezierPath"_cls, "bezierPath"_sel);
    objc::send<void>(path, "moveToPoint:"_sel, NSMakePoint(0.375f, 0));
    objc::send<void>(path, "lineToPoint:"_sel, NSMakePoint(0.375f, 1));
    objc::send<void>(path, "setLineWidth:"_sel, 0.f);
    objc::send<void>(path, "stroke"_sel);
    // One pixel wide at any scale: column 1, centred on x 1.5 in pixels.
    EXPECT_EQ(map(kBlack),
              "........\n"
              "........\n"
              ".#......\n"
              ".#......\n"
              ".#......\n"
              ".#......\n");
}

// A new path has no current point until moveToPoint: gives it one, so a line has nowhere to start.
TEST_F(DrawingTest, LineToPointWithoutACurrentPointRaises)
{
    id path = objc::send<id>("NSBezierPath"_cls, "bezierPath"_sel);
    auto [name, reason] =
        raised([&] { objc::send<void>(path, "lineToPoint:"_sel, NSMakePoint(1, 1)); });
    EXPECT_EQ(name, "NSGenericException");
    EXPECT_EQ(reason, "-[NSBezierPath lineToPoint:]: no current point");
}

// The colour object returns -0.2 and 1.5 unchanged; painting brings them into the range 0 to 1,
// which gives 0 for red and 255 for green.
TEST_F(DrawingTest, ColourComponentsAreKeptAsGivenAndClampedWhenPainted)
{
    id c = deviceColor(-0.2f, 1.5f, 0, 1);
    EXPECT_FLOAT_EQ(objc::send<CGFloat>(c, "redComponent"_sel), -0.2f);
    EXPECT_FLOAT_EQ(objc::send<CGFloat>(c, "greenComponent"_sel), 1.5f);
    objc::send<void>(c, "set"_sel);
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(at(0, 0), kGreen);

    // A colour made from white and alpha has no red component to return, and asking for it raises
    // instead of converting the colour.
    auto [name, reason] = raised([] {
        objc::send<CGFloat>(
            objc::send<id>("NSColor"_cls, "colorWithDeviceWhite:alpha:"_sel, 1.f, 1.f),
            "redComponent"_sel);
    });
    EXPECT_EQ(name, "NSInvalidArgumentException");
}

TEST_F(DrawingTest, EachDeviceColourSpacePaintsItsColour)
{
    struct Case
    {
        const char* what;
        // These come from convenience constructors and are not owned by the test; the fixture's
        // pool keeps them alive for the loop.
        id color;
        Pixel painted;
    } cases[] = {
        {"white 1", objc::send<id>("NSColor"_cls, "colorWithDeviceWhite:alpha:"_sel, 1.f, 1.f),
         kWhite},
        {"hue 1/3",
         objc::send<id>("NSColor"_cls, "colorWithDeviceHue:saturation:brightness:alpha:"_sel,
                        1.f / 3, 1.f, 1.f, 1.f),
         kGreen},
        {"rgb blue", deviceColor(0, 0, 1), kBlue},
        {"cmyk c+y",
         objc::send<id>("NSColor"_cls, "colorWithDeviceCyan:magenta:yellow:black:alpha:"_sel, 1.f,
                        0.f, 1.f, 0.f, 1.f),
         kGreen},
        {"cmyk k",
         objc::send<id>("NSColor"_cls, "colorWithDeviceCyan:magenta:yellow:black:alpha:"_sel, 0.f,
                        0.f, 0.f, 1.f, 1.f),
         kBlack},
        {"alpha 0", deviceColor(1, 0, 0, 0), kClear},
    };
    for (const Case& c : cases) {
        objc::send<void>(c.color, "set"_sel);
        // Every case paints the same pixel with no clearing in between. That works because the
        // fill replaces the pixel, which is also why the last case, red with alpha 0, reads back
        // as all zeros instead of the black before it.
        NSRectFill(NSMakeRect(0, 0, 1, 1));
        EXPECT_EQ(at(0, 0), c.painted) << c.what;
    }
}

TEST_F(DrawingTest, SetFillAndSetStrokeSetOneColourEach)
{
    objc::send<void>(deviceColor(1, 0, 0), "setFill"_sel);
    objc::send<void>(deviceColor(0, 0, 1), "setStroke"_sel);
    objc::send<void>("NSBezierPath"_cls, "fillRect:"_sel, NSMakeRect(0, 0, 1, 1));
    // With the default width of one unit the outline of this rectangle fills columns 3 and 6 and
    // rows 1 and 4. The pixels checked are two opposite corners and one in the open middle.
    objc::send<void>("NSBezierPath"_cls, "strokeRect:"_sel, NSMakeRect(3.5f, 1.5f, 3, 3));
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(3, 1), kBlue);
    EXPECT_EQ(at(6, 4), kBlue);
    EXPECT_EQ(at(5, 3), kClear);
}

TEST_F(DrawingTest, ContextPropertiesAndThePort)
{
    EXPECT_EQ(objc::send<BOOL>(context, "isDrawingToScreen"_sel), NO);
    EXPECT_EQ(objc::send<BOOL>(context, "isFlipped"_sel), NO);
    EXPECT_EQ(objc::send<BOOL>(context, "shouldAntialias"_sel), YES);
    objc::send<void>(context, "setShouldAntialias:"_sel, BOOL(NO));
    EXPECT_EQ(objc::send<BOOL>(context, "shouldAntialias"_sel), NO);
    // The value is expected back just as it was given.
    objc::send<void>(context, "setImageInterpolation:"_sel, NSImageInterpolation(7));
    EXPECT_EQ(objc::send<NSImageInterpolation>(context, "imageInterpolation"_sel), 7u);

    void* port = objc::send<void*>(context, "graphicsPort"_sel);
    ASSERT_NE(port, nullptr);
    const CFTypeID portType = CFGetTypeID(port);  // asked before CGContextGetTypeID is ever called
    EXPECT_EQ(portType, CGContextGetTypeID());
    EXPECT_NE(CGContextGetTypeID(), CFStringGetTypeID());
    // Retaining returns the same pointer, and the release below balances it, so the context's own
    // hold on the port is unchanged.
    EXPECT_EQ(CGContextRetain(static_cast<CGContextRef>(port)), port);
    CGContextRelease(static_cast<CGContextRef>(port));

    // A context made on the port draws into the same pixels and reports the flipped flag given.
    id flipped = objc::send<id>("NSGraphicsContext"_cls,
                                "graphicsContextWithGraphicsPort:flipped:"_sel, port, BOOL(YES));
    EXPECT_EQ(objc::send<BOOL>(flipped, "isFlipped"_sel), YES);
    objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, flipped);
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    // The flipped flag is reported but does not turn the coordinates over: the unit at the origin
    // still lands in the bottom left pixel.
    EXPECT_EQ(at(0, 0), kRed);

    NSWindow* window = appkit_testing::makeWindow(2, 2);
    EXPECT_EQ(
        objc::send<BOOL>(objc::send<id>(window, "graphicsContext"_sel), "isDrawingToScreen"_sel),
        YES);
    objc_release(window);
}

// Asking by window twice and asking the window itself must give the same object, so there is one
// stack of saved states for all of them.
TEST_F(DrawingTest, AWindowHasOneContextThatSharesItsStateWithEveryoneWhoAsks)
{
    NSWindow* window = appkit_testing::makeWindow(4, 4);
    id a = objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithWindow:"_sel, window);
    id b = objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithWindow:"_sel, window);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, objc::send<id>(window, "graphicsContext"_sel));
    // A state saved through one is restored through the other.
    objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, a);
    setColor(1, 0, 0);
    objc::send<void>(a, "saveGraphicsState"_sel);
    setColor(0, 0, 1);
    auto [name, reason] = raised([&] { objc::send<void>(b, "restoreGraphicsState"_sel); });
    EXPECT_EQ(reason, "");
    // The fill goes through a, which is current, after the restore was sent to b. Red shows that
    // the blue set after the save is gone.
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(appkit_testing::pixelAt(window, 0, 0), kRed);
    appkit_testing::resetThreadState();
    objc_release(window);
}

// An image is neither a bitmap nor a window, so both class methods must refuse it with an argument
// error. The selectors are looked up from text so that one loop can serve both.
TEST_F(DrawingTest, AContextMakerGivenAnotherKindOfObjectRaisesNamingTheCall)
{
    id image = objc::send<id>(objc::send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel,
                              NSMakeSize(2, 2));
    const struct
    {
        const char* selector;
        const char* reason;
    } cases[] = {
        {"graphicsContextWithBitmapImageRep:",
         "+[NSGraphicsContext graphicsContextWithBitmapImageRep:]: not an NSBitmapImageRep"},
        {"graphicsContextWithWindow:",
         "+[NSGraphicsContext graphicsContextWithWindow:]: not an NSWindow"},
    };
    for (const auto& c : cases) {
        auto [name, reason] = raised(
            [&] { objc::send<id>("NSGraphicsContext"_cls, sel_registerName(c.selector), image); });
        EXPECT_EQ(name, "NSInvalidArgumentException") << c.selector;
        EXPECT_EQ(reason, c.reason);
    }
    objc_release(image);
}

TEST_F(DrawingTest, CurrentContextBelongsToTheCallingThread)
{
    // Starting from the test's own context means the check below passes only if the thread really
    // wrote null. The join comes before the read, so the write is finished by then.
    id seen = context;
    std::thread([&] { seen = currentContext(); }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(currentContext(), context);
}

// The oval has its centre at (9.5, 9.5) and a radius of 7.5. Pixel (10, 10) is well inside, while
// the centre of (2, 2) is about 9.9 away and so outside.
TEST_F(DrawingTest, ShouldAntialiasDecidesWhetherEdgesBlend)
{
    use(20, 20);
    // Counts the pixels whose alpha is neither 0 nor 255, which are those an edge covers in part.
    // It reads the fixture's bitmap when called, so it follows the second call of use.
    auto partial = [&] {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                n += at(x, y).a != 0 && at(x, y).a != 255;
        return n;
    };
    id oval = objc::send<id>("NSBezierPath"_cls, "bezierPathWithOvalInRect:"_sel,
                             NSMakeRect(2, 2, 15, 15));
    objc::send<void>(oval, "fill"_sel);
    EXPECT_GT(partial(), 0);
    // A new bitmap removes the blended oval drawn first, which would otherwise still be counted.
    // It also brings a new context, so the antialias flag has to be set after this call. The path
    // does not belong to a context and is used again.
    use(20, 20);
    objc::send<void>(context, "setShouldAntialias:"_sel, BOOL(NO));
    objc::send<void>(oval, "fill"_sel);
    EXPECT_EQ(partial(), 0);
    EXPECT_EQ(at(10, 10), kBlack);
    EXPECT_EQ(at(2, 2), kClear);
}

TEST_F(DrawingTest, ACurveEndsAtItsPointAndBendsTowardsItsControls)
{
    // The controls are at y 8, so the default height of 6 is replaced by 8.
    use(8, 8);
    id path = objc::send<id>("NSBezierPath"_cls, "bezierPath"_sel);
    objc::send<void>(path, "moveToPoint:"_sel, NSMakePoint(0, 0));
    objc::send<void>(path, "curveToPoint:controlPoint1:controlPoint2:"_sel, NSMakePoint(8, 0),
                     NSMakePoint(0, 8), NSMakePoint(8, 8));
    objc::send<void>(path, "closePath"_sel);
    // Without blending a pixel is either painted or not, so the curve can be compared as a map. In
    // row 4 (y 4.5) the curve runs from x 1.25 to 6.75, which takes in the centres of columns 1 to
    // 6.
    objc::send<void>(context, "setShouldAntialias:"_sel, BOOL(NO));
    objc::send<void>(path, "fill"_sel);
    // y = 24 t (1 - t) peaks at 6, three quarters of the control height, half way across; at
    // the centres of row 5 (y 5.5) it spans x 2.32 to 5.68.
    EXPECT_EQ(map(kBlack),
              "........\n"
              "........\n"
              "..####..\n"
              ".######.\n"
              ".######.\n"
              "########\n"
              "########\n"
              "########\n");
    NSPoint end = objc::send<NSPoint>(path, "currentPoint"_sel);
    EXPECT_EQ(end.x, 0);  // closePath returns to the start of the subpath
}

TEST_F(DrawingTest, RotationTurnsCounterclockwise)
{
    id t = objc::send<id>("NSAffineTransform"_cls, "transform"_sel);
    objc::send<void>(t, "rotateByDegrees:"_sel, 90.f);
    NSPoint p = objc::send<NSPoint>(t, "transformPoint:"_sel, NSMakePoint(1, 0));
    // The cosine of 90 degrees does not come out as exactly 0 in floating point, hence the small
    // tolerance.
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    // The order matters: rotating first and moving afterwards would put the unit square at x 0 to
    // 1 and y -3 to -2, off the bitmap.
    objc::send<void>(t, "translateXBy:yBy:"_sel, 1.f, -3.f);  // applied before the rotation
    objc::send<void>(t, "concat"_sel);
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 1, 1));  // (1, -3)..(2, -2) rotated: x 2..3, y 1..2
    EXPECT_EQ(map(kRed),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "..#.....\n"
              "........\n");
}
