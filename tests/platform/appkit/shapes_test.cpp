// Rounded rectangles, arcs, dashes and path transforms of NSBezierPath, and the calibrated
// hue-based and named colours, probed on an 8 by 6 bitmap.
#include <cmath>

#include "canvas.h"

using ShapesTest = Canvas;
using objc::send;

namespace {

// The path is autoreleased, as with any object not obtained through alloc, so the tests use it
// without releasing it.
id path()
{
    return send<id>("NSBezierPath"_cls, "bezierPath"_sel);
}

}  // namespace

TEST_F(ShapesTest, RoundedRectKeepsItsRectangleAndRoundsOnlyTheCorners)
{
    // The rectangle is exactly the 8 by 6 bitmap, so its corner pixels are (0, 0) and (7, 5).
    NSRect r = NSMakeRect(0, 0, 8, 6);
    id rounded = send<id>("NSBezierPath"_cls, "bezierPathWithRoundedRect:xRadius:yRadius:"_sel, r,
                          CGFloat(2), CGFloat(2));
    EXPECT_EQ(str(send<NSRect>(rounded, "bounds"_sel)), "{{0, 0}, {8, 6}}");
    EXPECT_EQ(send<NSInteger>(rounded, "elementCount"_sel), 10);
    setColor(1, 0, 0);
    send<void>(rounded, "fill"_sel);
    EXPECT_EQ(at(4, 3), kRed);
    EXPECT_EQ(at(0, 3), kRed) << "the middle of a side is straight";
    EXPECT_EQ(at(4, 0), kRed);
    // The check is "not red" and not "clear" because the corner pixel is partly covered: its inner
    // corner (1, 1) is about 1.41 from the arc's centre (2, 2), inside the radius of 2.
    EXPECT_NE(at(0, 0), kRed) << "a corner is cut";
    EXPECT_NE(at(7, 5), kRed);

    // Radii beyond half a side are limited to it; a zero radius is a plain rectangle.
    id big = send<id>("NSBezierPath"_cls, "bezierPathWithRoundedRect:xRadius:yRadius:"_sel, r,
                      CGFloat(100), CGFloat(100));
    // Here 100 is cut to 4 across and 3 up, half of each side, so the outline still fits the
    // rectangle.
    EXPECT_EQ(str(send<NSRect>(big, "bounds"_sel)), "{{0, 0}, {8, 6}}");
    id square = path();
    send<void>(square, "appendBezierPathWithRoundedRect:xRadius:yRadius:"_sel, r, CGFloat(0),
               CGFloat(2));
    // Five elements instead of the ten above: with an x radius of zero no corner is added, even
    // though the y radius is 2.
    EXPECT_EQ(send<NSInteger>(square, "elementCount"_sel), 5);
}

TEST_F(ShapesTest, ArcsStartWhereTheAngleSaysAndRunTheWayAsked)
{
    id ccw = path();
    send<void>(ccw, "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:"_sel,
               NSMakePoint(0, 0), CGFloat(10), CGFloat(0), CGFloat(90));
    NSPoint end = send<NSPoint>(ccw, "currentPoint"_sel);
    // The comparison is exact on purpose. A cosine of 90 degrees computed in floating point is a
    // tiny number and not 0, so the end of a quarter turn must be free of that error.
    EXPECT_EQ(end.x, 0.0f);
    EXPECT_EQ(end.y, 10.0f);
    EXPECT_EQ(send<NSInteger>(ccw, "elementCount"_sel), 2) << "a move and one quarter";
    EXPECT_EQ(str(send<NSRect>(ccw, "bounds"_sel)), "{{0, 0}, {10, 10}}");

    id cw = path();
    send<void>(cw, "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:clockwise:"_sel,
               NSMakePoint(0, 0), CGFloat(10), CGFloat(0), CGFloat(90), BOOL(YES));
    // Clockwise from 0 to 90 degrees is a turn of 270: one move and three quarter curves. It
    // passes (0, -10) and (-10, 0) before it ends at (0, 10), hence the full box below.
    EXPECT_EQ(send<NSInteger>(cw, "elementCount"_sel), 4) << "three quarters the other way";
    EXPECT_EQ(str(send<NSRect>(cw, "bounds"_sel)), "{{-10, -10}, {20, 20}}");

    // A path with a current point gets a line to the arc's start.
    id joined = path();
    send<void>(joined, "moveToPoint:"_sel, NSMakePoint(-5, 0));
    send<void>(joined, "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:"_sel,
               NSMakePoint(0, 0), CGFloat(2), CGFloat(180), CGFloat(360));
    // The move to (-5, 0), a line to the arc's start at (-2, 0), and two quarters through (0, -2)
    // to (2, 0). That gives x from -5 to 2 and y from -2 to 0.
    EXPECT_EQ(send<NSInteger>(joined, "elementCount"_sel), 4);
    EXPECT_EQ(str(send<NSRect>(joined, "bounds"_sel)), "{{-5, -2}, {7, 2}}");

    // A filled full circle covers its centre and not the corners of its box.
    id circle = path();
    // Start and end are the same point on the circle, yet 0 to 360 must give a whole turn and not
    // an empty arc.
    send<void>(circle, "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:"_sel,
               NSMakePoint(3, 3), CGFloat(3), CGFloat(0), CGFloat(360));
    setColor(0, 0, 1);
    send<void>(circle, "fill"_sel);
    EXPECT_EQ(at(3, 3), kBlue);
    EXPECT_NE(at(0, 0), kBlue) << "the corner of its box is left, but for the edge's coverage";
}

// An angle that is not finite (a double beyond the float's range arrives as an infinity) has no
// point on the circle: the arc is refused and the path keeps what it had.
TEST_F(ShapesTest, AnArcWithAnAngleThatIsNotFiniteIsRefusedAndThePathUnchanged)
{
    const CGFloat inf = INFINITY, nan = NAN;
    struct Case
    {
        CGFloat start, end;
    } cases[] = {{inf, 0}, {0, -inf}, {nan, 90}, {0, nan}};
    // Each case spoils just one of the two angles, so both are shown to be checked.
    for (const Case& c : cases) {
        id p = path();
        // The path gets one element first, so that "unchanged" can be told from "emptied".
        send<void>(p, "moveToPoint:"_sel, NSMakePoint(1, 1));
        auto [name, reason] = raised([&] {
            send<void>(
                p, "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:clockwise:"_sel,
                NSMakePoint(0, 0), CGFloat(5), c.start, c.end, BOOL(YES));
        });
        EXPECT_EQ(name, "NSInvalidArgumentException");
        EXPECT_EQ(reason,
                  "-[NSBezierPath appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:"
                  "clockwise:]: the angles of an arc must be finite numbers");
        auto [name2, reason2] = raised([&] {
            send<void>(p, "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:"_sel,
                       NSMakePoint(0, 0), CGFloat(5), c.start, c.end);
        });
        EXPECT_EQ(name2, "NSInvalidArgumentException");
        // Counted after both refusals. The line that joins the current point to an arc's start
        // must not have been added either, so the angles have to be checked before the path is
        // touched.
        EXPECT_EQ(send<NSInteger>(p, "elementCount"_sel), 1) << "only the move";
    }
}

TEST_F(ShapesTest, DashesLeaveGapsAndReadBack)
{
    id line = path();
    // At y 0.5 a line one unit wide covers the bottom row fully. At y 0 it would cover only half
    // of it, and no pixel would equal kRed.
    send<void>(line, "moveToPoint:"_sel, NSMakePoint(0, 0.5f));
    send<void>(line, "lineToPoint:"_sel, NSMakePoint(8, 0.5f));
    const CGFloat pattern[] = {2, 2};
    // With two units on, two off and a phase of 1, the first dash has one unit left: ink from 0 to
    // 1, 3 to 5 and 7 to 8, with gaps from 1 to 3 and 5 to 7.
    send<void>(line, "setLineDash:count:phase:"_sel, pattern, NSInteger(2), CGFloat(1));
    CGFloat out[2] = {};
    NSInteger count = 0;
    CGFloat phase = 0;
    send<void>(line, "getLineDash:count:phase:"_sel, out, &count, &phase);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(phase, 1.0f);

    setColor(1, 0, 0);
    send<void>(line, "stroke"_sel);
    EXPECT_EQ(map(kRed),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "#..##..#\n")
        << "a phase of 1 starts one unit into the first dash";

    // A count of zero removes the pattern, and no array is needed for it.
    send<void>(line, "setLineDash:count:phase:"_sel, static_cast<const CGFloat*>(nullptr),
               NSInteger(0), CGFloat(0));
    // A null array asks for the count and phase alone. The count still holds 2 from the first
    // call, so reading 0 shows that it was written.
    send<void>(line, "getLineDash:count:phase:"_sel, static_cast<CGFloat*>(nullptr), &count,
               &phase);
    EXPECT_EQ(count, 0) << "solid again";
}

TEST_F(ShapesTest, TransformUsingAffineTransformMovesEveryPoint)
{
    id p = send<id>("NSBezierPath"_cls, "bezierPathWithRect:"_sel, NSMakeRect(0, 0, 2, 1));
    id t = send<id>("NSAffineTransform"_cls, "transform"_sel);
    send<void>(t, "translateXBy:yBy:"_sel, CGFloat(3), CGFloat(1));
    // The later call acts on the points first: they are rotated, then moved by (3, 1). Corner (2,
    // 1) turns to (-1, 2) and ends at (2, 3), so the box runs from (2, 1) to (3, 3). The other
    // order would send (0, 0) to (-1, 3).
    send<void>(t, "rotateByDegrees:"_sel, CGFloat(90));
    send<void>(p, "transformUsingAffineTransform:"_sel, static_cast<NSAffineTransform*>(t));
    NSRect b = send<NSRect>(p, "bounds"_sel);
    EXPECT_NEAR(b.origin.x, 2, 1e-6);
    EXPECT_NEAR(b.origin.y, 1, 1e-6);
    EXPECT_NEAR(b.size.width, 1, 1e-6);
    EXPECT_NEAR(b.size.height, 2, 1e-6);
    NSPoint current = send<NSPoint>(p, "currentPoint"_sel);
    // A closed rectangle's current point is its start, (0, 0), which the transform takes to (3,
    // 1).
    EXPECT_NEAR(current.x, 3, 1e-6) << "the current point moves with the path";
    EXPECT_NEAR(current.y, 1, 1e-6);
}

TEST_F(ShapesTest, CalibratedHueAndTheNamedColours)
{
    // A hue of one third of the circle is pure green. The third is rounded as a float, so the
    // components are compared with a tolerance, while alpha passes through unchanged and is
    // compared exactly.
    id hue = send<id>("NSColor"_cls, "colorWithCalibratedHue:saturation:brightness:alpha:"_sel,
                      CGFloat(1.0f / 3), CGFloat(1), CGFloat(1), CGFloat(0.5f));
    EXPECT_NEAR(send<CGFloat>(hue, "greenComponent"_sel), 1, 1e-6);
    EXPECT_NEAR(send<CGFloat>(hue, "redComponent"_sel), 0, 1e-6);
    EXPECT_EQ(send<CGFloat>(hue, "alphaComponent"_sel), 0.5f);
    struct Case
    {
        const char* name;
        float r, g, b;
    } cases[] = {
        {"cyanColor", 0, 1, 1},           {"magentaColor", 1, 0, 1},
        {"orangeColor", 1, 0.5f, 0},      {"purpleColor", 0.5f, 0, 0.5f},
        {"brownColor", 0.6f, 0.4f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selector is looked up at run time because the name comes from the table and is not a
        // literal.
        id color = send<id>("NSColor"_cls, sel_registerName(c.name));
        EXPECT_EQ(send<CGFloat>(color, "redComponent"_sel), c.r);
        EXPECT_EQ(send<CGFloat>(color, "greenComponent"_sel), c.g);
        EXPECT_EQ(send<CGFloat>(color, "blueComponent"_sel), c.b);
        EXPECT_EQ(send<CGFloat>(color, "alphaComponent"_sel), 1.0f);
    }
}
