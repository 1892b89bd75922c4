// Paths, rectangles and lines: which methods need a target, what reaches AppKit, and the pixels.
#include <gtest/gtest.h>

#include "graphics_fixture.h"

using namespace objc::literals;
using objc::send;

namespace graphics_test {
namespace {

// Each test starts with an untouched 20 by 20 bitmap and red as the drawing colour. A red pixel
// was therefore painted by the test, and a kClear pixel was never reached or was emptied again.
class PathsTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // The tests read their results from this bitmap, so its context has to be the current one:
        // drawing goes there whatever the object's handle is.
        g = &bitmapGraphics(20, 20);
        ASSERT_TRUE(quiet(hostrt::call(*g, "SetColorRGB", {1.0, 0.0, 0.0})));
    }
    const Ref* g = nullptr;
};

// Goes through the drawing methods on an object without a target. The fillRect with an operation
// and DrawWindowBackground return quietly, and the other rows raise.
TEST_F(PathsTest, WithoutTargetMostMethodsRaiseAndTwoReturnQuietly)
{
    const Ref& invalid = invalidGraphics();
    const Ref& path = rectPath(0, 0, 20, 20);
    const Ref& r = rect(0, 0, 20, 20);
    const Ref& p1 = point(0, 0);
    const Ref& p2 = point(20, 20);
    // Covers the whole bitmap, so a method that drew in spite of the missing target would leave
    // ink for the check after the loop.
    const std::vector<Value> box = {0.0, 0.0, 20.0, 20.0};
    // Full declarations are needed because fillRect has three overloads here and strokeLine two,
    // and the overloads of fillRect differ in whether they raise.
    struct Case
    {
        const char* declaration;
        std::vector<Value> args;
        bool raises;
    } cases[] = {
        {"stroke(path as NSBezierPathQOB)", {path}, true},
        {"fill(path as NSBezierPathQOB)", {path}, true},
        {"addClip(path as NSBezierPathQOB)", {path}, true},
        {"setClip(path as NSBezierPathQOB)", {path}, true},
        {"fillRect(r as NSRectQOB)", {r}, true},
        {"strokeRect(r as NSRectQOB)", {r}, true},
        {"clipRect(r as NSRectQOB)", {r}, true},
        {"fillRect(x as double, y as double, w as double, h as double)", box, true},
        {"drawRect(x as double, y as double, w as double, h as double)", box, true},
        {"eraseRect(x as double, y as double, w as double, h as double)", box, true},
        {"highlightRect(x as double, y as double, w as double, h as double)", box, true},
        {"fillRect(x as double, y as double, w as double, h as double, operation as integer)",
         {0.0, 0.0, 20.0, 20.0, int32_t(1)},
         false},
        {"DrawWindowBackground(x as double, y as double, w as double, h as double)", box, false},
        {"strokeLine(x1 as double, y1 as double, x2 as double, y2 as double)", box, true},
        {"strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)", {p1, p2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        CallResult result = hostrt::call(invalid, c.declaration, c.args);
        if (c.raises)
            EXPECT_TRUE(raisedNil(result, "No target for this NSGraphics"));
        else
            EXPECT_TRUE(quiet(result));
        // Proves that the host picked the overload named in the row, without which the raises
        // column would say nothing about it.
        EXPECT_EQ(result.method->text, c.declaration);
    }
    // Nothing reached the current context.
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

// Compares the receiver with the very path that was wrapped, so sending the message to a copy
// would fail the test.
TEST_F(PathsTest, PathMethodsSendTheirMessageToThePath)
{
    id path = send<id>("NSBezierPath"_cls, "bezierPathWithRect:"_sel, NSMakeRect(2, 2, 4, 4));
    const Ref& wrapped = wrap("NSBezierPathQOB", path);
    // Each name is both the host method and the Cocoa selector, which is why the same string
    // serves for the call and for the trace lookup.
    for (const char* method : {"stroke", "fill", "addClip", "setClip"}) {
        SCOPED_TRACE(method);
        objc::trace::start();
        EXPECT_TRUE(quiet(hostrt::call(*g, method, {wrapped})));
        std::vector<objc::TraceRecord> sent = objc::trace::of(method);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].receiver, path);
    }
}

// A nil path is still sent its message, which Objective-C ignores. The methods therefore need no
// nil test of their own, and nothing is raised.
TEST_F(PathsTest, NilPathsDrawAndClipNothing)
{
    for (const char* method : {"stroke", "fill", "addClip", "setClip"}) {
        SCOPED_TRACE(method);
        objc::trace::start();
        EXPECT_TRUE(quiet(hostrt::call(*g, method, {Value::nilOf("NSBezierPathQOB")})));
        std::vector<objc::TraceRecord> sent = objc::trace::of(method);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].receiverClass, "nil");
        // An NSBezierPathQOB holding no path is the same.
        EXPECT_TRUE(quiet(hostrt::call(*g, method, {wrap("NSBezierPathQOB", nil)})));
    }
    // Run after all four methods, this shows that the nil clips changed nothing: had addClip or
    // setClip narrowed the clip area, one of the two opposite corners would have stayed clear.
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 20.0, 20.0})));
    EXPECT_EQ(pixel(0, 0), kRed);
    EXPECT_EQ(pixel(19, 19), kRed);
}

TEST_F(PathsTest, RectangleObjectsFillStrokeAndClip)
{
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect(r as NSRectQOB)", {rect(2, 3, 4, 5)})));
    // The rectangle at (2, 3) with size 4 by 5 covers x 2 to 5 and y 3 to 7. The bounds of the ink
    // give back the same four numbers, so nothing was painted around it.
    EXPECT_TRUE(sameRect(appkit_testing::inkBounds(bitmap(), kClear), NSMakeRect(2, 3, 4, 5)));
    EXPECT_EQ(pixel(2, 3), kRed);

    EXPECT_TRUE(quiet(hostrt::call(*g, "clipRect", {rect(10, 10, 5, 5)})));
    // A second colour tells the clipped fill from the earlier one. Filling the whole bitmap may
    // turn blue only what lies inside the clip, x and y from 10 to 14.
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetColorRGB", {0.0, 0.0, 1.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 20.0, 20.0})));
    EXPECT_EQ(pixel(12, 12), kBlue);
    // One pixel left of the clip, while (3, 4) below still shows the first fill, which the blue
    // one could not overwrite.
    EXPECT_EQ(pixel(9, 12), kClear);
    EXPECT_EQ(pixel(3, 4), kRed);
}

TEST_F(PathsTest, NilRectangleObjectIsTheZeroRectangle)
{
    // The trace is needed because a fill of size zero paints nothing: the pixels alone could not
    // tell it from a call that was dropped.
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect(r as NSRectQOB)", {Value::nilOf("NSRectQOB")})));
    std::vector<objc::TraceRecord> sent = objc::trace::of("fillRect:");
    ASSERT_EQ(sent.size(), 1u);
    // The object overload goes through the class message fillRect: of NSBezierPath, so the
    // receiver is the class and not a path.
    EXPECT_TRUE(sent[0].classSide);
    EXPECT_EQ(sent[0].receiverClass, "NSBezierPath");
    EXPECT_EQ(sent[0].args.at(0), describe(NSMakeRect(0, 0, 0, 0)));

    // Clipping to the zero rectangle leaves nothing to draw into.
    EXPECT_TRUE(quiet(hostrt::call(*g, "clipRect", {Value::nilOf("NSRectQOB")})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 20.0, 20.0})));
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

TEST_F(PathsTest, RectangleFunctionsPaintWhatAppKitPaints)
{
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 10.0, 10.0})));
    // A fill of 10 by 10 from the origin ends at pixel 9, and (10, 10) is the first one outside
    // it.
    EXPECT_EQ(pixel(9, 9), kRed);
    EXPECT_EQ(pixel(10, 10), kClear);

    // drawRect frames (one unit inside) instead of filling.
    EXPECT_TRUE(quiet(hostrt::call(*g, "drawRect", {10.0, 10.0, 6.0, 6.0})));
    // The frame runs along the inside of the rectangle, from 10 to 15, so both of these corners
    // are painted while (12, 12) in the middle stays clear.
    EXPECT_EQ(pixel(10, 10), kRed);
    EXPECT_EQ(pixel(15, 15), kRed);
    EXPECT_EQ(pixel(12, 12), kClear);

    EXPECT_TRUE(quiet(hostrt::call(*g, "eraseRect", {0.0, 0.0, 2.0, 2.0})));
    // eraseRect paints white whatever the current colour is. The pixel was red from the first
    // fill, so the change comes from this call.
    EXPECT_EQ(pixel(1, 1), kWhite);

    // The operation is passed as given: Clear empties the rectangle.
    EXPECT_TRUE(quiet(hostrt::call(
        *g, "fillRect(x as double, y as double, w as double, h as double, operation as integer)",
        {4.0, 4.0, 2.0, 2.0, int32_t(0)})));
    // The emptied square covers 4 and 5 in both directions: (5, 5) is the last pixel cleared and
    // (6, 6) keeps the red of the first fill.
    EXPECT_EQ(pixel(5, 5), kClear);
    EXPECT_EQ(pixel(6, 6), kRed);
}

// Each rectangle function takes the origin (x, y) and the size (w, h), in that order.
TEST_F(PathsTest, RectangleFunctionsTakeOriginThenSize)
{
    // Four different numbers make any swap visible. With width and height exchanged, for example,
    // the ink would measure 4 by 7 instead of 7 by 4.
    const std::vector<Value> box = {2.0, 3.0, 7.0, 4.0};
    struct Case
    {
        const char* declaration;
        std::vector<Value> args;
    } cases[] = {
        {"fillRect(x as double, y as double, w as double, h as double)", box},
        {"drawRect(x as double, y as double, w as double, h as double)", box},
        {"eraseRect(x as double, y as double, w as double, h as double)", box},
        {"highlightRect(x as double, y as double, w as double, h as double)", box},
        {"fillRect(x as double, y as double, w as double, h as double, operation as integer)",
         {2.0, 3.0, 7.0, 4.0, int32_t(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        // Needed between the rows: they all paint the same rectangle, so ink left by one would let
        // a following method pass without painting anything.
        appkit_testing::fillPixels(bitmap(), kClear);
        EXPECT_TRUE(quiet(hostrt::call(*g, c.declaration, c.args)));
        EXPECT_TRUE(sameRect(appkit_testing::inkBounds(bitmap(), kClear), NSMakeRect(2, 3, 7, 4)));
    }
}

// On a bitmap the highlight is a plain fill and does not invert what lies below. Light gray is two
// thirds white, and 255 times 2/3 gives the 170 expected here.
TEST_F(PathsTest, HighlightRectFillsWithLightGrayOffTheScreen)
{
    // Gives the whole bitmap a known white ground, so (7, 7), outside the 5 by 5 highlight, shows
    // that the fill kept to its rectangle.
    EXPECT_TRUE(quiet(hostrt::call(*g, "eraseRect", {0.0, 0.0, 20.0, 20.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "highlightRect", {0.0, 0.0, 5.0, 5.0})));
    EXPECT_EQ(pixel(2, 2), (Pixel{170, 170, 170, 255}));
    EXPECT_EQ(pixel(7, 7), kWhite);
}

// Checks the arguments of the Cocoa message instead of pixels, because a line drawn from its end
// to its start would look the same.
TEST_F(PathsTest, StrokeLinePairsItsCoordinatesInOrder)
{
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "strokeLine", {1.0, 2.0, 3.0, 4.0})));
    // A nil point counts as (0, 0), and it does so for each argument by itself: here the first
    // point keeps its 5 and 6.
    EXPECT_TRUE(quiet(hostrt::call(*g, "strokeLine", {point(5, 6), Value::nilOf("NSPointQOB")})));
    EXPECT_TRUE(quiet(
        hostrt::call(*g, "strokeLine", {Value::nilOf("NSPointQOB"), Value::nilOf("NSPointQOB")})));
    std::vector<objc::TraceRecord> sent = objc::trace::of("strokeLineFromPoint:toPoint:");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].args,
              (std::vector<std::string>{describe(NSMakePoint(1, 2)), describe(NSMakePoint(3, 4))}));
    EXPECT_EQ(sent[1].args,
              (std::vector<std::string>{describe(NSMakePoint(5, 6)), describe(NSMakePoint(0, 0))}));
    EXPECT_EQ(sent[2].args,
              (std::vector<std::string>{describe(NSMakePoint(0, 0)), describe(NSMakePoint(0, 0))}));
}

// The points hold floats while the host passes doubles. None of the four values is exact in a
// float, and for each the nearest float lies slightly above it, so cutting digits off instead of
// rounding would give another number.
TEST_F(PathsTest, DoublesReachAppKitAsTheNearestFloat)
{
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "strokeLine", {0.1, 0.2, 1.0 / 3, 1e-3})));
    std::vector<objc::TraceRecord> sent = objc::trace::of("strokeLineFromPoint:toPoint:");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args.at(0), describe(NSMakePoint(0.1f, 0.2f)));
    EXPECT_EQ(sent[0].args.at(1), describe(NSMakePoint(1.0f / 3, 1e-3f)));
}

// The object is made for a window while the bitmap's context stays current. The fill lands in the
// bitmap, so the handle decides whether there is a target but not where the drawing goes.
TEST_F(PathsTest, DrawingGoesToTheCurrentContextNotToHandle)
{
    NSWindow* window = keep(appkit_testing::makeWindow(20, 20));
    // Gives the window a known start, so the last check can tell that nothing was painted into it.
    appkit_testing::fillPixels(window, kClear);
    CallResult made = hostrt::newObject("NSGraphicsQOB", {wrap("NSWindowQOB", window)});
    ASSERT_TRUE(quiet(made));
    const Ref& windowGraphics = hold(made.owned);
    EXPECT_TRUE(quiet(hostrt::call(windowGraphics, "fillRect", {0.0, 0.0, 20.0, 20.0})));
    EXPECT_EQ(pixel(10, 10), kRed);
    EXPECT_EQ(appkit_testing::pixelAt(window, 10, 10), kClear);
}

TEST_F(PathsTest, CocoaExceptionsOfEveryKindOfCallBecomeHostExceptions)
{
    // One row for each way of drawing: a message to an object, a class message with a rectangle,
    // and a class message with two points.
    struct Case
    {
        const char* selector;
        const char* method;
        std::vector<Value> args;
    } cases[] = {
        {"stroke", "stroke", {rectPath(0, 0, 4, 4)}},
        {"fillRect:", "fillRect(r as NSRectQOB)", {rect(0, 0, 4, 4)}},
        {"strokeLineFromPoint:toPoint:", "strokeLine", {1.0, 2.0, 3.0, 4.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The fault is set on the Cocoa selector, which can differ from the host method's name,
        // and it must be in place before the call.
        injectNSException(c.selector, "drawing failed");
        EXPECT_TRUE(translated(hostrt::call(*g, c.method, c.args), "drawing failed"));
    }
    // A rectangle function: AppKit's own NSInvalidArgumentException for an operation outside the
    // fourteen reaches the host too.
    CallResult badOperation = hostrt::call(
        *g, "fillRect(x as double, y as double, w as double, h as double, operation as integer)",
        {0.0, 0.0, 4.0, 4.0, int32_t(99)});
    ASSERT_TRUE(badOperation.called) << badOperation.error;
    EXPECT_FALSE(badOperation.cocoaException);
    // Here, with the siblings loaded, the host exception has the sibling class and not the plain
    // RuntimeException.
    EXPECT_EQ(badOperation.exceptionClass(), siblings::kExceptionClass);
    // Looks at the whole bitmap, so it also proves that none of the failed calls in the loop
    // painted anything.
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

}  // namespace
}  // namespace graphics_test

namespace graphics_test {
namespace {

// Uses the plain fixture, as the colour has to come from the window that holds the view and
// neither the bitmap nor the red of PathsTest plays a part.
TEST_F(GraphicsTest, DrawWindowBackgroundPaintsTheWindowsBackgroundColour)
{
    NSWindow* window = keep(appkit_testing::makeWindow(10, 10));
    // Opaque green differs from the kClear ground, so painted pixels stand out in the ink bounds.
    send<void>(window, "setBackgroundColor:"_sel,
               send<id>("NSColor"_cls, "colorWithDeviceRed:green:blue:alpha:"_sel, 0.0f, 1.0f, 0.0f,
                        1.0f));
    appkit_testing::fillPixels(window, kClear);
    id view = send<id>(send<id>("NSView"_cls, "alloc"_sel), "initWithFrame:"_sel,
                       NSMakeRect(0, 0, 10, 10));
    keep(view);
    // The view has to be in its window before the object is made from it, since the view is the
    // only way from that object to a window and its background colour.
    send<void>(window, "setContentView:"_sel, view);
    CallResult made = hostrt::newObject("NSGraphicsQOB", {wrap("NSViewQOB", view)});
    ASSERT_TRUE(quiet(made));
    const Ref& g = hold(made.owned);
    EXPECT_TRUE(quiet(hostrt::call(g, "DrawWindowBackground", {1.0, 2.0, 5.0, 3.0})));
    EXPECT_EQ(appkit_testing::pixelAt(window, 3, 3), kGreen);
    // Painted are x 1 to 5 and y 2 to 4, the given rectangle and not the whole window. The pixel
    // (3, 3) tested above lies inside it.
    EXPECT_TRUE(sameRect(appkit_testing::inkBounds(window, kClear), NSMakeRect(1, 2, 5, 3)));
}

}  // namespace
}  // namespace graphics_test
