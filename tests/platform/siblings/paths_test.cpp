// NSBezierPathQOB: the path makers, building paths from points or doubles, arcs, the path
// settings as properties, dashes, transforming a path, painting into the current context, and
// the host exceptions bad settings get.
#include "sibling_methods.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Path wrappers are driven through the host call layer, and results are read back by host calls or
// straight from the wrapped NSBezierPath. Shapes are judged by their bounds, which cover control
// points as well as end points, and by the element count, which shows how a shape was put
// together. Refused calls are compared as "class: message", and some paths are then read again to
// show that they kept their state. The painting test also touches state outside its own objects,
// the current graphics context, and has to put it back.
TEST_F(SiblingMethods, PathMakersAnswerPathsOfTheirShapes)
{
    Ref rect = make("NSRectQOB", {10.0, 20.0, 30.0, 40.0});
    // An oval counts 6: the start, four curves and the close. Corner radii of 0 turn the rounded
    // rectangle into the plain one, so the last row expects 5 elements where the other rounded
    // rows expect 10.
    struct Case
    {
        const char* maker;
        std::vector<Value> args;
        const char* bounds;
        int elements;
    } cases[] = {
        {"bezierPath", {}, "{{0, 0}, {0, 0}}", 0},
        {"bezierPathWithRect", {rect}, "{{10, 20}, {30, 40}}", 5},
        {"bezierPathWithRect", {1.0, 2.0, 3.0, 4.0}, "{{1, 2}, {3, 4}}", 5},
        {"bezierPathWithOvalInRect", {rect}, "{{10, 20}, {30, 40}}", 6},
        {"bezierPathWithOvalInRect", {0.0, 0.0, 8.0, 8.0}, "{{0, 0}, {8, 8}}", 6},
        // Four lines, four corners, the start and the close.
        {"bezierPathWithRoundedRect", {rect, 5.0, 5.0}, "{{10, 20}, {30, 40}}", 10},
        {"bezierPathWithRoundedRect", {0.0, 0.0, 10.0, 10.0, 2.0, 3.0}, "{{0, 0}, {10, 10}}", 10},
        {"bezierPathWithRoundedRect", {0.0, 0.0, 10.0, 10.0, 0.0, 0.0}, "{{0, 0}, {10, 10}}", 5},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.maker);
        Ref path = shared("NSBezierPathQOB", c.maker, c.args);
        ASSERT_TRUE(path);
        EXPECT_EQ(str(boundsOf(path)), c.bounds);
        EXPECT_EQ(number(path, "elementCount"), c.elements);
    }
    Ref made = make("NSBezierPathQOB");
    EXPECT_NE(cocoa(made), nil);
    EXPECT_EQ(hostrt::call(made, "isEmpty").value.boolean(), true);
}

// One path grows step by step, so an expected box includes what earlier steps left, until
// removeAllPoints starts it afresh.
TEST_F(SiblingMethods, PathsAreBuiltFromPointsOrDoubles)
{
    Ref path = make("NSBezierPathQOB");
    ok(hostrt::call(path, "moveToPoint", {1.0, 2.0}));
    Ref p = make("NSPointQOB", {11.0, 2.0});
    ok(hostrt::call(path, "lineToPoint", {p}));
    // Three pairs, the end point and two control points. With (1, 2) and (11, 2) before them, x
    // runs from 1 to 15 and y from -3 to 12, which gives the 14 by 15 box.
    ok(hostrt::call(path, "curveToPoint", {11.0, 12.0, 15.0, 4.0, 13.0, -3.0}));
    ok(hostrt::call(path, "closePath"));
    EXPECT_EQ(str(boundsOf(path)), "{{1, -3}, {14, 15}}") << "control points included";
    EXPECT_EQ(number(path, "elementCount"), 4.0);
    Ref current = answer(path, "currentPoint");
    EXPECT_EQ(siblings::valueOf<NSPoint>(current.object()).x, 1.0f) << "closed at the start";

    Ref a = make("NSPointQOB", {0.0, 0.0}), c1 = make("NSPointQOB", {0.0, 5.0}),
        c2 = make("NSPointQOB", {5.0, 5.0});
    // The path is closed, so this curve goes on from the start point (1, 2). Its control points
    // reach x = 0 and the rectangle after it x = -4, so x now runs from -4 to 15, a width of 19,
    // while y stays at -3 to 12.
    ok(hostrt::call(path, "curveToPoint", {p, c1, c2}));
    ok(hostrt::call(path, "appendBezierPathWithRect", {make("NSRectQOB", {-4.0, 0.0, 1.0, 1.0})}));
    EXPECT_EQ(str(boundsOf(path)), "{{-4, -3}, {19, 15}}");
    ok(hostrt::call(path, "removeAllPoints"));
    EXPECT_EQ(number(path, "elementCount"), 0.0);
    ok(hostrt::call(path, "appendBezierPathWithOvalInRect",
                    {make("NSRectQOB", {0.0, 0.0, 2.0, 2.0})}));
    ok(hostrt::call(path, "appendBezierPathWithRoundedRect",
                    {make("NSRectQOB", {5.0, 5.0, 2.0, 2.0}), 1.0, 1.0}));
    EXPECT_EQ(str(boundsOf(path)), "{{0, 0}, {7, 7}}");
    ok(hostrt::call(path, "appendBezierPathWithRect", {8.0, 0.0, 1.0, 1.0}));
    ok(hostrt::call(path, "appendBezierPathWithOvalInRect", {0.0, 8.0, 1.0, 1.0}));
    ok(hostrt::call(path, "appendBezierPathWithRoundedRect", {-2.0, -2.0, 1.0, 1.0, 0.5, 0.5}));
    EXPECT_EQ(str(boundsOf(path)), "{{-2, -2}, {11, 11}}");
    // Appending keeps a shape's own start and close, so the counts simply add up in the order of
    // the calls: oval, rounded rectangle, rectangle, oval, rounded rectangle, 37 in all.
    EXPECT_EQ(number(path, "elementCount"), 6.0 + 10 + 5 + 6 + 10);
}

// An arc on an empty path is a start element and one curve for each quarter turn, so the element
// count tells which way round it went: 2 for 90 degrees, 4 for 270, 5 for a full circle.
TEST_F(SiblingMethods, ArcsRunCounterclockwiseUnlessToldOtherwise)
{
    // From 0 to 90 is a quarter turn, but with the clockwise flag set it is the other 270 degrees,
    // and so is 90 to 0 without the flag. Equal angles sweep nothing: only the start point
    // remains, at 10 times the cosine and sine of 45 degrees.
    struct Case
    {
        std::vector<Value> args;  // after the centre
        const char* bounds;
        float endX, endY;
        int elements;
    } cases[] = {
        {{10.0, 0.0, 90.0}, "{{0, 0}, {10, 10}}", 0, 10, 2},
        {{10.0, 0.0, 90.0, true}, "{{-10, -10}, {20, 20}}", 0, 10, 4},
        {{10.0, 0.0, 360.0}, "{{-10, -10}, {20, 20}}", 10, 0, 5},
        {{10.0, 90.0, 0.0}, "{{-10, -10}, {20, 20}}", 10, 0, 4},
        {{10.0, 45.0, 45.0}, "{{7.07106781, 7.07106781}, {0, 0}}", 7.0710678f, 7.0710678f, 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.bounds);
        Ref path = make("NSBezierPathQOB");
        Ref centre = make("NSPointQOB", {0.0, 0.0});
        std::vector<Value> args{centre};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ok(hostrt::call(path, "appendBezierPathWithArcWithCenter", args));
        EXPECT_EQ(str(boundsOf(path)), c.bounds);
        NSPoint end = siblings::valueOf<NSPoint>(answer(path, "currentPoint").object());
        // The end point comes from floating-point trigonometry, where 10 times the cosine of 90
        // degrees need not be exactly 0, hence the tolerance.
        EXPECT_NEAR(end.x, c.endX, 1e-5);
        EXPECT_NEAR(end.y, c.endY, 1e-5);
        EXPECT_EQ(number(path, "elementCount"), c.elements);
    }
    // With a current point, a line leads to the arc's start; the double overload takes x, y.
    Ref path = make("NSBezierPathQOB");
    ok(hostrt::call(path, "moveToPoint", {0.0, 0.0}));
    // The arc starts at (15, 0), 180 degrees round from the centre (20, 0), so the line runs there
    // from (0, 0). The arc then dips to (20, -5) and ends at (25, 0).
    ok(hostrt::call(path, "appendBezierPathWithArcWithCenter", {20.0, 0.0, 5.0, 180.0, 0.0}));
    EXPECT_EQ(number(path, "elementCount"), 4.0) << "move, line, two quarters";
    EXPECT_EQ(str(boundsOf(path)), "{{0, -5}, {25, 5}}") << "from 180 degrees through 270";
}

// Settings are written through the host and read back both ways; the Cocoa getter shows that the
// value landed in the wrapped path and not just in the wrapper.
TEST_F(SiblingMethods, PathSettingsAreProperties)
{
    Ref path = make("NSBezierPathQOB");
    ok(hostrt::writeProperty(path, "lineWidth", Value(2.5)));
    EXPECT_EQ(hostrt::readProperty(path, "lineWidth").value.number(), 2.5);
    EXPECT_EQ(send<CGFloat>(cocoa(path), "lineWidth"_sel), 2.5f);
    // No row uses 0, the value a new path starts with for these three settings, so a write that
    // did nothing would show.
    struct Case
    {
        const char* property;
        int32_t value;
        const char* selector;
    } cases[] = {
        {"lineCapStyle", NSRoundLineCapStyle, "lineCapStyle"},
        {"lineJoinStyle", NSBevelLineJoinStyle, "lineJoinStyle"},
        {"windingRule", NSEvenOddWindingRule, "windingRule"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        ok(hostrt::writeProperty(path, c.property, Value(c.value)));
        EXPECT_EQ(hostrt::readProperty(path, c.property).value.integer(), c.value);
        EXPECT_EQ(send<NSUInteger>(cocoa(path), sel_registerName(c.selector)), NSUInteger(c.value));
    }
    const hostrt::RegisteredClass* cls = hostrt::registeredClass("NSBezierPathQOB");
    ASSERT_NE(cls, nullptr);
    std::vector<std::string> constants;
    for (const hostrt::ConstantRow& c : cls->constants)
        constants.push_back(c.name + "=" + c.value);
    EXPECT_EQ(constants,
              (std::vector<std::string>{"NSButtLineCapStyle=0", "NSRoundLineCapStyle=1",
                                        "NSSquareLineCapStyle=2", "NSMiterLineJoinStyle=0",
                                        "NSRoundLineJoinStyle=1", "NSBevelLineJoinStyle=2",
                                        "NSNonZeroWindingRule=0", "NSEvenOddWindingRule=1"}));
}

// One path takes all the refused writes, so the two checks at the end cover the whole series: a
// new path's width of 1 and butt caps must still be there.
TEST_F(SiblingMethods, BadPathSettingsRaiseAndChangeNothing)
{
    Ref path = make("NSBezierPathQOB");
    // The style values lie one step outside their ranges: 3 above 0 to 2, -1 below it, 2 above 0
    // to 1. NaN has its own row because it compares false with any number, so a plain test for
    // less than zero would let it pass.
    struct Case
    {
        const char* property;
        Value value;
        const char* raised;
    } cases[] = {
        {"lineWidth", Value(-1.0), "InvalidArgumentException: a line width cannot be negative"},
        {"lineWidth", Value(std::nan("")),
         "InvalidArgumentException: a line width cannot be negative"},
        {"lineCapStyle", Value(int32_t(3)),
         "OutOfBoundsException: lineCapStyle cannot be 3: it runs from 0 to 2"},
        {"lineJoinStyle", Value(int32_t(-1)),
         "OutOfBoundsException: lineJoinStyle cannot be -1: it runs from 0 to 2"},
        {"windingRule", Value(int32_t(2)),
         "OutOfBoundsException: windingRule cannot be 2: it runs from 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(raised(hostrt::writeProperty(path, c.property, c.value)), c.raised);
    }
    EXPECT_EQ(send<CGFloat>(cocoa(path), "lineWidth"_sel), 1.0f);
    EXPECT_EQ(send<NSUInteger>(cocoa(path), "lineCapStyle"_sel), NSUInteger(NSButtLineCapStyle));
}

TEST_F(SiblingMethods, DashesAreSetReadAndCleared)
{
    Ref path = make("NSBezierPathQOB");
    EXPECT_EQ(number(path, "lineDashCount"), 0.0);
    // Two lengths and then the phase: 4 painted, 2 skipped, starting 1 into the pattern. The phase
    // is not a length, so lineDashCount is 2 and index 2 is already out of bounds.
    ok(hostrt::call(path, "setLineDash", {4.0, 2.0, 1.0}));
    EXPECT_EQ(number(path, "lineDashCount"), 2.0);
    EXPECT_EQ(number(path, "lineDash", {int32_t(0)}), 4.0);
    EXPECT_EQ(number(path, "lineDash", {int32_t(1)}), 2.0);
    EXPECT_EQ(number(path, "lineDashPhase"), 1.0);
    EXPECT_EQ(raised(hostrt::call(path, "lineDash", {int32_t(2)})),
              "OutOfBoundsException: dash index 2 is outside the 2 lengths of the dash");
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {-1.0, 2.0})),
              "InvalidArgumentException: a dash's lengths cannot be negative, nor all zero");
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {0.0, 0.0})),
              "InvalidArgumentException: a dash's lengths cannot be negative, nor all zero");
    EXPECT_EQ(number(path, "lineDashCount"), 2.0) << "a refused dash changes nothing";
    ok(hostrt::call(path, "setLineDash"));
    EXPECT_EQ(number(path, "lineDashCount"), 0.0);

    // A pattern of any length from an array, read through the getter or from the storage.
    struct Case
    {
        // An odd number of lengths is accepted, and so is the single zero in the last row, since a
        // zero is refused only when all the lengths are zero.
        hostrt::ElementKind kind;
        std::vector<hostrt::Element> elements;
        hostrt::ArrayOptions options;
    } cases[] = {
        {hostrt::ElementKind::Double, {3.0, 1.0, 0.5}, {}},
        {hostrt::ElementKind::Single, {3.0f, 1.0f, 0.5f}, {true, false}},
        {hostrt::ElementKind::Int32, {int32_t(3), int32_t(1), int32_t(0)}, {false, true}},
    };
    // The path is reused, so the later rows also show that a new pattern replaces the old one
    // instead of adding to it.
    for (Case& c : cases) {
        Ref array = hostrt::makeArray(c.kind, c.elements, c.options);
        ok(hostrt::call(path, "setLineDash", {array, 2.0}));
        EXPECT_EQ(number(path, "lineDashCount"), 3.0);
        EXPECT_EQ(number(path, "lineDash", {int32_t(0)}), 3.0);
        EXPECT_EQ(number(path, "lineDashPhase"), 2.0);
    }
    ok(hostrt::call(path, "setLineDash", {hostrt::makeArray(hostrt::ElementKind::Double, {})}));
    EXPECT_EQ(number(path, "lineDashCount"), 0.0) << "an empty pattern is a solid line";
    Ref strings = hostrt::makeArray(hostrt::ElementKind::String, {hostrt::makeString("4")});
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {strings})),
              "InvalidArgumentException: a dash pattern must be an array of numbers");
    Ref zeros = hostrt::makeArray(hostrt::ElementKind::Double, {0.0, 0.0});
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {zeros})),
              "InvalidArgumentException: a dash's lengths cannot be negative, nor all zero");
    // The nil carries the array type, so the call can be matched to the form that takes an array.
    // Unlike an empty array, which clears the dash, it is refused.
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {Value::nilOf("double()"), 0.0})),
              "NilObjectException: pattern is nil");
}

TEST_F(SiblingMethods, PathTransformMovesEveryPoint)
{
    Ref path = shared("NSBezierPathQOB", "bezierPathWithRect", {0.0, 0.0, 2.0, 1.0});
    Ref t = make("NSAffineTransformQOB");
    ok(hostrt::call(t, "translateXBy", {10.0, 5.0}));
    // Cocoa applies the operation added last to the points first, so they are scaled and then
    // moved: (2, 1) becomes (6, 3), then (16, 8). The other order would put the origin at (30,
    // 15).
    ok(hostrt::call(t, "scaleBy", {3.0}));
    ok(hostrt::call(path, "transformUsingAffineTransform", {t}));
    EXPECT_EQ(str(boundsOf(path)), "{{10, 5}, {6, 3}}");
    EXPECT_EQ(raised(hostrt::call(path, "transformUsingAffineTransform",
                                  {Value::nilOf("NSAffineTransformQOB")})),
              "NilObjectException: transform is nil");
}

TEST_F(SiblingMethods, PathErrorsBecomeHostExceptions)
{
    Ref path = make("NSBezierPathQOB");
    // A new path has no current point, so Cocoa raises. Its exception arrives as an NSExceptionQOB
    // with the reason in the message, and cocoaException stays false because the native object
    // itself did not cross to the host.
    CallResult line = hostrt::call(path, "lineToPoint", {1.0, 1.0});
    EXPECT_EQ(raised(line), "NSExceptionQOB: -[NSBezierPath lineToPoint:]: no current point");
    EXPECT_FALSE(line.cocoaException);
    EXPECT_EQ(raised(hostrt::call(path, "moveToPoint", {Value::nilOf("NSPointQOB")})),
              "NilObjectException: point is nil");
    EXPECT_EQ(raised(hostrt::call(path, "appendBezierPathWithArcWithCenter",
                                  {0.0, 0.0, -1.0, 0.0, 90.0})),
              "InvalidArgumentException: an arc's radius cannot be negative");
    EXPECT_EQ(raised(hostrt::callShared("NSBezierPathQOB", "bezierPathWithRect",
                                        {Value::nilOf("NSRectQOB")})),
              "NilObjectException: rect is nil");
    EXPECT_EQ(number(path, "elementCount"), 0.0);
}

TEST_F(SiblingMethods, PathsPaintIntoTheCurrentContext)
{
    id bitmap = appkit_testing::makeBitmap(10, 10);
    id context =
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);
    // This comes before setFill and fill because both act on whatever context is current when they
    // are called.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    ok(hostrt::call(shared("NSColorQOB", "blueColor"), "setFill"));
    ok(hostrt::call(shared("NSBezierPathQOB", "bezierPathWithRect", {2.0, 2.0, 4.0, 4.0}), "fill"));
    // The square covers 2 to 6 on both axes: (3, 3) lies inside it and turns opaque blue, (7, 7)
    // lies outside and stays empty.
    EXPECT_EQ(appkit_testing::pixelAt(context, 3, 3), (appkit_testing::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(appkit_testing::pixelAt(context, 7, 7), (appkit_testing::Pixel{0, 0, 0, 0}));
    // The current context is global and outlasts the test, so it is reset before the bitmap goes;
    // otherwise later drawing could land in this one.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, static_cast<id>(nil));
    objc_release(bitmap);
}

}  // namespace
