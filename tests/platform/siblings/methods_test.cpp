// The host-language methods of the sibling classes, called through the host stand-in as a host
// program calls them: the Cocoa objects they make and change, the host exceptions bad input
// gets, and a sweep of every registered method over objects that hold nothing.
#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>
#include <siblings/siblings.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "balance.h"

namespace {

using namespace objc::literals;
using hostrt::CallResult;
using hostrt::Ref;
using hostrt::Value;
using objc::send;

// Calls the sibling classes the way a host program does and checks both ends: what the host gets
// back, and the state of the Cocoa object inside the wrapper. The helpers split into those that
// expect a clean call and hand on its result, and raised, which turns a host exception into text
// to compare. Tests build their wrappers through these helpers and look through them with cocoa or
// valueOf. State outside the wrappers, namely the current graphics context and injected faults, is
// shared by the process, so a test that sets it has to put it back.
class SiblingMethods : public BalanceTest
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up first, before any sibling class is loaded.
        BalanceTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without the classes.
        ASSERT_TRUE(siblings::loadSiblings());
    }

    // The result of a call that must run cleanly.
    static Ref ok(const CallResult& r)
    {
        // This check is not fatal: a failed call is reported with its error and exception, and the
        // caller still gets the result, which may be empty. Tests that go on to use it assert on
        // it first where that matters.
        EXPECT_TRUE(r.ok()) << r.error << r.exceptionClass() << ": " << r.exceptionMessage();
        return r.owned;
    }
    static Ref make(const char* cls, std::vector<Value> args = {})
    {
        // Reports a raising constructor as a test failure, so tests that expect an exception call
        // newObject themselves.
        return ok(hostrt::newObject(cls, std::move(args)));
    }
    static Ref shared(const char* cls, const char* name, std::vector<Value> args = {})
    {
        // Serves for shared methods that answer an object; for a number or nil the tests look at
        // the CallResult itself.
        return ok(hostrt::callShared(cls, name, std::move(args)));
    }
    static Ref answer(const Ref& o, const char* name, std::vector<Value> args = {})
    {
        return ok(hostrt::call(o, name, std::move(args)));
    }
    static double number(const Ref& o, const char* name, std::vector<Value> args = {})
    {
        // After a failed call this still answers the result's number, so a failure here is often
        // followed by a second one at the caller's comparison.
        CallResult r = hostrt::call(o, name, std::move(args));
        EXPECT_TRUE(r.ok()) << name << ": " << r.error << r.exceptionMessage();
        return r.value.number();
    }
    static std::string text(const Ref& o, const char* name)
    {
        CallResult r = hostrt::call(o, name);
        EXPECT_TRUE(r.ok()) << name << ": " << r.error << r.exceptionMessage();
        // A nil string becomes a visible marker, so it cannot pass for an empty one and
        // stringBytes is not asked about nil.
        return r.value.string() ? hostrt::stringBytes(r.value.string()) : "(nil)";
    }
    static std::string str(NSRect r) { return toStdString(NSStringFromRect(r)); }
    // Suits the value classes, whose instance data is the struct itself; for classes that wrap a
    // Cocoa object use cocoa.
    static NSRect rectOf(const Ref& o) { return siblings::valueOf<NSRect>(o.object()); }
    // The host method answers a new NSRectQOB, and the rectangle is copied out before that
    // temporary goes away.
    static NSRect boundsOf(const Ref& path) { return rectOf(answer(path, "bounds")); }
    static id cocoa(const Ref& o) { return siblings::wrappedObject(o.object()); }
    // The class and message of the host exception a call raised, "" when none.
    static std::string raised(const CallResult& r)
    {
        // A call that did not run, for instance because of a wrong name or arguments, fails here
        // with its error. Without this check it would answer the empty text and look like a call
        // that raised nothing.
        EXPECT_TRUE(r.called) << r.error;
        return r.raised() ? r.exceptionClass() + ": " + r.exceptionMessage() : "";
    }
};

// ---------------------------------------------------------------------------------------------
// Geometry.

TEST_F(SiblingMethods, ValueClassesAreMadeFromTheirFieldsAsNearestFloats)
{
    // The host passes doubles while the struct holds floats. The double 0.1 is not equal to 0.1f,
    // so the next check holds only for a narrowed value, and nine digits in the text show the
    // float's own rounding, 0.100000001.
    NSRect made = rectOf(make("NSRectQOB", {0.1, 2.0, 3.0, 4.5}));
    EXPECT_EQ(made.origin.x, 0.1f) << "the nearest float";
    EXPECT_EQ(str(made), "{{0.100000001, 2}, {3, 4.5}}");
    EXPECT_EQ(str(rectOf(shared("NSRectQOB", "NSMakeRect", {1.0, 2.0, 3.0, 4.0}))),
              "{{1, 2}, {3, 4}}");
    // With no arguments the constructor leaves a zeroed struct, not leftover memory.
    EXPECT_EQ(siblings::valueOf<NSRect>(make("NSRectQOB").object()).size.width, 0.0f);
    Ref origin = shared("NSPointQOB", "NSMakePoint", {5.0, 6.0});
    Ref size = make("NSSizeQOB", {7.0, 8.0});
    // A point and a size are joined into one rectangle: (5, 6) becomes the origin and (7, 8) the
    // size.
    EXPECT_EQ(str(rectOf(make("NSRectQOB", {origin, size}))), "{{5, 6}, {7, 8}}");
    EXPECT_EQ(siblings::valueOf<NSPoint>(make("NSPointQOB", {-1.5, 2.25}).object()).y, 2.25f);
    EXPECT_EQ(
        siblings::valueOf<NSSize>(shared("NSSizeQOB", "NSMakeSize", {3.0, 9.0}).object()).height,
        9.0f);
    // The host has signed 32-bit integers and NSRange has unsigned fields, which is why the
    // expected values carry a u.
    NSRange r = siblings::valueOf<NSRange>(make("NSRangeQOB", {int32_t(3), int32_t(4)}).object());
    EXPECT_EQ(r.location, 3u);
    EXPECT_EQ(r.length, 4u);
    // A location of 0 is valid; only values below it are refused, as the test of bad arguments
    // shows.
    EXPECT_EQ(siblings::valueOf<NSRange>(
                  shared("NSRangeQOB", "NSMakeRange", {int32_t(0), int32_t(9)}).object())
                  .length,
              9u);
}

TEST_F(SiblingMethods, FieldsAreReadAndWrittenAtTheirOffsets)
{
    // The offsets follow from packed 4-byte floats: in a rectangle x is at 0, y at 4, width at 8
    // and height at 12. The size and point classes start again at 0.
    struct Case
    {
        const char* cls;
        const char* field;
        size_t offset;
    } cases[] = {
        {"NSRectQOB", "X", 0},       {"NSRectQOB", "Y", 4},     {"NSRectQOB", "Width", 8},
        {"NSRectQOB", "Height", 12}, {"NSSizeQOB", "Width", 0}, {"NSSizeQOB", "Height", 4},
        {"NSPointQOB", "X", 0},      {"NSPointQOB", "Y", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.field);
        Ref o = make(c.cls);
        // 2.5 has an exact float form, so it survives the narrowing and both comparisons can be
        // exact.
        ok(hostrt::writeProperty(o, c.field, Value(2.5)));
        float stored;
        // Reads the instance's bytes without the property code. If getter and setter shared one
        // wrong offset they would agree with each other, and only this look at the memory would
        // tell. memcpy also avoids reading the bytes through a pointer of another type.
        std::memcpy(&stored, static_cast<char*>(hostrt::instanceData(o.object())) + c.offset, 4);
        EXPECT_EQ(stored, 2.5f);
        CallResult read = hostrt::readProperty(o, c.field);
        EXPECT_EQ(read.value.number(), 2.5);
    }
    Ref range = make("NSRangeQOB", {int32_t(1), int32_t(2)});
    // Range fields are integers, so they are tested apart from the float table. Location must
    // still be 1 afterwards, which shows that the write stayed within its own field.
    ok(hostrt::writeProperty(range, "Length", Value(int32_t(7))));
    EXPECT_EQ(siblings::valueOf<NSRange>(range.object()).length, 7u);
    EXPECT_EQ(hostrt::readProperty(range, "Location").value.integer(), 1);
}

TEST_F(SiblingMethods, BadGeometryArgumentsRaise)
{
    // A valid size leaves the nil origin as the single reason to refuse the rectangle.
    Ref size = make("NSSizeQOB", {1.0, 1.0});
    EXPECT_EQ(raised(hostrt::newObject("NSRectQOB", {Value::nilOf("NSPointQOB"), size})),
              "NilObjectException: origin is nil");
    // A negative number must be caught while it is still signed: stored in an unsigned field, -1
    // would turn into a huge location.
    EXPECT_EQ(raised(hostrt::newObject("NSRangeQOB", {int32_t(-1), int32_t(2)})),
              "OutOfBoundsException: a range's location and length cannot be negative");
    // The shared maker applies the same rule as the constructor, here to the length, and its
    // result is nil after the exception.
    CallResult made = hostrt::callShared("NSRangeQOB", "NSMakeRange", {int32_t(0), int32_t(-5)});
    EXPECT_EQ(raised(made),
              "OutOfBoundsException: a range's location and length cannot be negative");
    EXPECT_TRUE(made.value.isNil());
}

// ---------------------------------------------------------------------------------------------
// Colours.

TEST_F(SiblingMethods, ColourMakersAnswerTheirComponents)
{
    // A row names a maker, its arguments, the colour space expected and the components worth
    // checking, which need not be the full set. Calibrated makers are expected to answer device
    // spaces. The hue rows check a conversion: hue 0.5 with full saturation and brightness gives
    // red 0, green 1, blue 1, and hue 0 at brightness 0.5 gives red 0.5.
    struct Case
    {
        const char* maker;
        std::vector<Value> args;
        const char* space;
        std::vector<std::pair<const char*, float>> components;
    } cases[] = {
        {"colorWithDeviceRed",
         {0.2, 0.4, 0.6},
         "NSDeviceRGBColorSpace",
         {{"redComponent", 0.2f},
          {"greenComponent", 0.4f},
          {"blueComponent", 0.6f},
          {"alphaComponent", 1.0f}}},
        {"colorWithCalibratedRed",
         {1.0, 0.5, 0.0, 0.25},
         "NSDeviceRGBColorSpace",
         {{"redComponent", 1.0f}, {"greenComponent", 0.5f}, {"alphaComponent", 0.25f}}},
        {"colorWithDeviceWhite",
         {0.3},
         "NSDeviceWhiteColorSpace",
         {{"whiteComponent", 0.3f}, {"alphaComponent", 1.0f}}},
        {"colorWithCalibratedWhite",
         {0.7, 0.5},
         "NSDeviceWhiteColorSpace",
         {{"whiteComponent", 0.7f}, {"alphaComponent", 0.5f}}},
        {"colorWithDeviceHue",
         {0.5, 1.0, 1.0},
         "NSDeviceRGBColorSpace",
         {{"hueComponent", 0.5f},
          {"saturationComponent", 1.0f},
          {"redComponent", 0.0f},
          {"greenComponent", 1.0f},
          {"blueComponent", 1.0f}}},
        {"colorWithCalibratedHue",
         {0.0, 1.0, 0.5, 0.75},
         "NSDeviceRGBColorSpace",
         {{"brightnessComponent", 0.5f}, {"redComponent", 0.5f}, {"alphaComponent", 0.75f}}},
        {"colorWithDeviceCyan",
         {0.1, 0.2, 0.3, 0.4},
         "NSDeviceCMYKColorSpace",
         {{"cyanComponent", 0.1f},
          {"magentaComponent", 0.2f},
          {"yellowComponent", 0.3f},
          {"blackComponent", 0.4f},
          {"alphaComponent", 1.0f}}},
        {"redColor",
         {},
         "NSDeviceRGBColorSpace",
         {{"redComponent", 1.0f}, {"greenComponent", 0.0f}}},
        {"cyanColor",
         {},
         "NSDeviceRGBColorSpace",
         {{"redComponent", 0.0f}, {"greenComponent", 1.0f}, {"blueComponent", 1.0f}}},
        {"orangeColor",
         {},
         "NSDeviceRGBColorSpace",
         {{"redComponent", 1.0f}, {"greenComponent", 0.5f}, {"blueComponent", 0.0f}}},
        {"whiteColor", {}, "NSDeviceWhiteColorSpace", {{"whiteComponent", 1.0f}}},
        {"clearColor", {}, "NSDeviceWhiteColorSpace", {{"alphaComponent", 0.0f}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.maker);
        Ref color = shared("NSColorQOB", c.maker, c.args);
        // Ends the test at a maker that answered nothing, since the component reads need an
        // object.
        ASSERT_TRUE(color);
        EXPECT_EQ(text(color, "colorSpaceName"), c.space);
        // The components pass through floats, so a tolerance is used: 0.2 as a double and as a
        // float differ in about the ninth decimal.
        for (auto& [component, value] : c.components)
            EXPECT_NEAR(number(color, component), value, 1e-6) << component;
    }
}

TEST_F(SiblingMethods, ColourWithAlphaComponentAndConversion)
{
    Ref red = shared("NSColorQOB", "colorWithDeviceRed", {1.0, 0.0, 0.0});
    Ref faded = answer(red, "colorWithAlphaComponent", {0.5});
    // Looks at the wrapped objects, because two separate wrappers might still hold the same
    // colour.
    EXPECT_NE(cocoa(faded), cocoa(red));
    // 0.5 and 1 are exact in binary, so no tolerance is needed here.
    EXPECT_EQ(number(faded, "alphaComponent"), 0.5);
    EXPECT_EQ(number(faded, "redComponent"), 1.0);
    EXPECT_EQ(number(red, "alphaComponent"), 1.0) << "the receiver is unchanged";

    Ref name = hostrt::makeString("NSDeviceWhiteColorSpace");
    Ref gray = answer(red, "colorUsingColorSpaceName", {name});
    // Gray is the weighted sum 0.299 * red + 0.587 * green + 0.114 * blue, which for pure red
    // leaves 0.299.
    EXPECT_NEAR(number(gray, "whiteComponent"), 0.299, 1e-6);
    Ref unknown = hostrt::makeString("NoSuchColorSpace");
    // Avoids the answer helper so that both facts can be seen: the call ran without an exception,
    // and its result is nil.
    CallResult none = hostrt::call(red, "colorUsingColorSpaceName", {unknown});
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.value.isNil());
}

TEST_F(SiblingMethods, ColourErrorsBecomeHostExceptions)
{
    Ref white = shared("NSColorQOB", "whiteColor");
    // A white colour has no red component. AppKit raises for it, and the bridge has to turn that
    // into a host exception that keeps the Cocoa message.
    CallResult r = hostrt::call(white, "redComponent");
    EXPECT_EQ(raised(r),
              "NSExceptionQOB: -[NSColor redComponent]: not defined for a colour in "
              "NSDeviceWhiteColorSpace");
    // The failed call still yields a number, and it is 0 rather than something left over.
    EXPECT_EQ(r.value.number(), 0.0);
    EXPECT_FALSE(r.cocoaException) << "no Cocoa exception reaches the host";

    // A message to nil answers 0 in Objective-C, so without a check of its own an empty wrapper
    // would seem to have alpha 0. The exception names both the wrapper class and the missing Cocoa
    // class.
    Ref empty = siblings::makeWrapper("NSColorQOB", nil);
    EXPECT_EQ(raised(hostrt::call(empty, "alphaComponent")),
              "NilObjectException: This NSColorQOB holds no NSColor");
}

// ---------------------------------------------------------------------------------------------
// Paths.

TEST_F(SiblingMethods, PathMakersAnswerPathsOfTheirShapes)
{
    Ref rect = make("NSRectQOB", {10.0, 20.0, 30.0, 40.0});
    // The element counts tell shapes apart that share the same bounds. An oval is a move, four
    // curves and a close, which makes 6. A rounded rectangle with radii of 0 has no corners and
    // counts 5, the same as a plain rectangle. Makers that take a rectangle object are also tried
    // with plain doubles, and both forms must agree.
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
    // The constructor must put a real, empty path into the wrapper, just as the shared maker does.
    Ref made = make("NSBezierPathQOB");
    EXPECT_NE(cocoa(made), nil);
    EXPECT_EQ(hostrt::call(made, "isEmpty").value.boolean(), true);
}

TEST_F(SiblingMethods, PathsAreBuiltFromPointsOrDoubles)
{
    Ref path = make("NSBezierPathQOB");
    // Coordinates come as doubles here and as a point object in the next call; both forms add to
    // the same path.
    ok(hostrt::call(path, "moveToPoint", {1.0, 2.0}));
    Ref p = make("NSPointQOB", {11.0, 2.0});
    ok(hostrt::call(path, "lineToPoint", {p}));
    // The end point comes first, (11, 12), then the control points (15, 4) and (13, -3). The
    // controls stretch the bounds: x runs from 1 to 15 and y from -3 to 12, which gives the size
    // 14 by 15.
    ok(hostrt::call(path, "curveToPoint", {11.0, 12.0, 15.0, 4.0, 13.0, -3.0}));
    ok(hostrt::call(path, "closePath"));
    EXPECT_EQ(str(boundsOf(path)), "{{1, -3}, {14, 15}}") << "control points included";
    EXPECT_EQ(number(path, "elementCount"), 4.0);
    // Closing goes back to the subpath's start at (1, 2), so the current point is no longer the
    // end of the curve.
    Ref current = answer(path, "currentPoint");
    EXPECT_EQ(siblings::valueOf<NSPoint>(current.object()).x, 1.0f) << "closed at the start";

    Ref a = make("NSPointQOB", {0.0, 0.0}), c1 = make("NSPointQOB", {0.0, 5.0}),
        c2 = make("NSPointQOB", {5.0, 5.0});
    // Uses the form with three point objects. Drawing goes on from the closed subpath's start, and
    // control point (0, 5) takes the left edge to 0.
    ok(hostrt::call(path, "curveToPoint", {p, c1, c2}));
    // The rectangle starts at x = -4 while the right edge stays at 15, so the width grows to 19.
    // Its y range lies inside the old one, so the height stays 15.
    ok(hostrt::call(path, "appendBezierPathWithRect", {make("NSRectQOB", {-4.0, 0.0, 1.0, 1.0})}));
    EXPECT_EQ(str(boundsOf(path)), "{{-4, -3}, {19, 15}}");
    // Empties the path so that the bounds and counts below start from nothing.
    ok(hostrt::call(path, "removeAllPoints"));
    EXPECT_EQ(number(path, "elementCount"), 0.0);
    ok(hostrt::call(path, "appendBezierPathWithOvalInRect",
                    {make("NSRectQOB", {0.0, 0.0, 2.0, 2.0})}));
    ok(hostrt::call(path, "appendBezierPathWithRoundedRect",
                    {make("NSRectQOB", {5.0, 5.0, 2.0, 2.0}), 1.0, 1.0}));
    // The oval covers 0 to 2 and the rounded rectangle 5 to 7 on both axes, so together they span
    // 0 to 7.
    EXPECT_EQ(str(boundsOf(path)), "{{0, 0}, {7, 7}}");
    ok(hostrt::call(path, "appendBezierPathWithRect", {8.0, 0.0, 1.0, 1.0}));
    ok(hostrt::call(path, "appendBezierPathWithOvalInRect", {0.0, 8.0, 1.0, 1.0}));
    ok(hostrt::call(path, "appendBezierPathWithRoundedRect", {-2.0, -2.0, 1.0, 1.0, 0.5, 0.5}));
    // The forms with doubles add shapes that reach 9 to the right and at the top and -2 at the
    // lower left, so both sides measure 9 + 2 = 11.
    EXPECT_EQ(str(boundsOf(path)), "{{-2, -2}, {11, 11}}");
    // The sum follows the order of the appends since the path was emptied: oval, rounded
    // rectangle, rectangle, oval, rounded rectangle.
    EXPECT_EQ(number(path, "elementCount"), 6.0 + 10 + 5 + 6 + 10);
}

TEST_F(SiblingMethods, ArcsRunCounterclockwiseUnlessToldOtherwise)
{
    // The arguments are radius, start angle, end angle and an optional clockwise flag. A move
    // starts the arc and a curve covers each quarter turn: 0 to 90 is one quarter, so 2 elements;
    // clockwise it goes the long way over three quarters, so 4; 0 to 360 gives 5. Equal angles
    // leave just the move, at 10 * cos 45 = 7.07 on both axes, with bounds of no size.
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
        // The centre goes in front of the row's own arguments, because the method takes it first.
        std::vector<Value> args{centre};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ok(hostrt::call(path, "appendBezierPathWithArcWithCenter", args));
        EXPECT_EQ(str(boundsOf(path)), c.bounds);
        NSPoint end = siblings::valueOf<NSPoint>(answer(path, "currentPoint").object());
        // The end point comes from sines and cosines, which rarely hit whole numbers exactly,
        // hence the tolerance.
        EXPECT_NEAR(end.x, c.endX, 1e-5);
        EXPECT_NEAR(end.y, c.endY, 1e-5);
        EXPECT_EQ(number(path, "elementCount"), c.elements);
    }
    // With a current point, a line leads to the arc's start; the double overload takes x, y.
    Ref path = make("NSBezierPathQOB");
    ok(hostrt::call(path, "moveToPoint", {0.0, 0.0}));
    // The centre is (20, 0) and the radius 5, so the arc starts at (15, 0), where the line from
    // the origin leads. It then runs through (20, -5) to (25, 0), which gives x from 0 to 25 and y
    // from -5 to 0.
    ok(hostrt::call(path, "appendBezierPathWithArcWithCenter", {20.0, 0.0, 5.0, 180.0, 0.0}));
    EXPECT_EQ(number(path, "elementCount"), 4.0) << "move, line, two quarters";
    EXPECT_EQ(str(boundsOf(path)), "{{0, -5}, {25, 5}}") << "from 180 degrees through 270";
}

TEST_F(SiblingMethods, PathSettingsAreProperties)
{
    Ref path = make("NSBezierPathQOB");
    ok(hostrt::writeProperty(path, "lineWidth", Value(2.5)));
    EXPECT_EQ(hostrt::readProperty(path, "lineWidth").value.number(), 2.5);
    // Asks the Cocoa path directly. Reading the property alone would also succeed if the wrapper
    // just kept the number for itself.
    EXPECT_EQ(send<CGFloat>(cocoa(path), "lineWidth"_sel), 2.5f);
    // The host sees these settings as signed integers, whereas Cocoa answers an unsigned one, so
    // the two sides are compared after a cast.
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
    // Fatal, because the next lines read through the pointer.
    ASSERT_NE(cls, nullptr);
    std::vector<std::string> constants;
    for (const hostrt::ConstantRow& c : cls->constants)
        constants.push_back(c.name + "=" + c.value);
    // Comparing whole vectors fixes the names, the values and the order of the registered
    // constants, so adding or moving one means changing this list. The values match the Cocoa
    // enums used in the rows above.
    EXPECT_EQ(constants,
              (std::vector<std::string>{"NSButtLineCapStyle=0", "NSRoundLineCapStyle=1",
                                        "NSSquareLineCapStyle=2", "NSMiterLineJoinStyle=0",
                                        "NSRoundLineJoinStyle=1", "NSBevelLineJoinStyle=2",
                                        "NSNonZeroWindingRule=0", "NSEvenOddWindingRule=1"}));
}

TEST_F(SiblingMethods, BadPathSettingsRaiseAndChangeNothing)
{
    Ref path = make("NSBezierPathQOB");
    // The integer rows sit just outside the ranges, for instance 3 for a cap style of 0 to 2. NaN
    // has a row of its own because it compares false with every number: a check written as width <
    // 0 would let it through.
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
    // The path still has the defaults of a new one, a width of 1 and butt caps, although each of
    // these was offered a bad value.
    EXPECT_EQ(send<CGFloat>(cocoa(path), "lineWidth"_sel), 1.0f);
    EXPECT_EQ(send<NSUInteger>(cocoa(path), "lineCapStyle"_sel), NSUInteger(NSButtLineCapStyle));
}

TEST_F(SiblingMethods, DashesAreSetReadAndCleared)
{
    Ref path = make("NSBezierPathQOB");
    EXPECT_EQ(number(path, "lineDashCount"), 0.0);
    // The three numbers are two lengths and a phase, so the dash has 2 lengths, not 3.
    ok(hostrt::call(path, "setLineDash", {4.0, 2.0, 1.0}));
    EXPECT_EQ(number(path, "lineDashCount"), 2.0);
    EXPECT_EQ(number(path, "lineDash", {int32_t(0)}), 4.0);
    EXPECT_EQ(number(path, "lineDash", {int32_t(1)}), 2.0);
    EXPECT_EQ(number(path, "lineDashPhase"), 1.0);
    // Indexes start at 0, so with two lengths 2 is the first one outside.
    EXPECT_EQ(raised(hostrt::call(path, "lineDash", {int32_t(2)})),
              "OutOfBoundsException: dash index 2 is outside the 2 lengths of the dash");
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {-1.0, 2.0})),
              "InvalidArgumentException: a dash's lengths cannot be negative, nor all zero");
    // All lengths being zero is refused apart from negative ones, because such a pattern would
    // never advance along the line.
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {0.0, 0.0})),
              "InvalidArgumentException: a dash's lengths cannot be negative, nor all zero");
    EXPECT_EQ(number(path, "lineDashCount"), 2.0) << "a refused dash changes nothing";
    // With no arguments the method takes the dash away and the line is solid again.
    ok(hostrt::call(path, "setLineDash"));
    EXPECT_EQ(number(path, "lineDashCount"), 0.0);

    // A pattern of any length from an array, read through the getter or from the storage.
    struct Case
    {
        hostrt::ElementKind kind;
        std::vector<hostrt::Element> elements;
        hostrt::ArrayOptions options;
    } cases[] = {
        {hostrt::ElementKind::Double, {3.0, 1.0, 0.5}, {}},
        {hostrt::ElementKind::Single, {3.0f, 1.0f, 0.5f}, {true, false}},
        {hostrt::ElementKind::Int32, {int32_t(3), int32_t(1), int32_t(0)}, {false, true}},
    };
    // Each row replaces the dash left by the one before. The three element kinds must lead to the
    // same first length and phase, and the integer row ends in 0, which is allowed as long as
    // another length is not.
    for (Case& c : cases) {
        Ref array = hostrt::makeArray(c.kind, c.elements, c.options);
        ok(hostrt::call(path, "setLineDash", {array, 2.0}));
        EXPECT_EQ(number(path, "lineDashCount"), 3.0);
        EXPECT_EQ(number(path, "lineDash", {int32_t(0)}), 3.0);
        EXPECT_EQ(number(path, "lineDashPhase"), 2.0);
    }
    // The loop left a dash of three lengths, so a count of 0 shows that an empty array really
    // clears it.
    ok(hostrt::call(path, "setLineDash", {hostrt::makeArray(hostrt::ElementKind::Double, {})}));
    EXPECT_EQ(number(path, "lineDashCount"), 0.0) << "an empty pattern is a solid line";
    // The array holds text that looks like a number; it is refused by its kind and not converted.
    Ref strings = hostrt::makeArray(hostrt::ElementKind::String, {hostrt::makeString("4")});
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {strings})),
              "InvalidArgumentException: a dash pattern must be an array of numbers");
    Ref zeros = hostrt::makeArray(hostrt::ElementKind::Double, {0.0, 0.0});
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {zeros})),
              "InvalidArgumentException: a dash's lengths cannot be negative, nor all zero");
    // A nil array is an error, unlike an empty one, which means a solid line.
    EXPECT_EQ(raised(hostrt::call(path, "setLineDash", {Value::nilOf("double()"), 0.0})),
              "NilObjectException: pattern is nil");
}

TEST_F(SiblingMethods, PathTransformMovesEveryPoint)
{
    Ref path = shared("NSBezierPathQOB", "bezierPathWithRect", {0.0, 0.0, 2.0, 1.0});
    Ref t = make("NSAffineTransformQOB");
    ok(hostrt::call(t, "translateXBy", {10.0, 5.0}));
    // Added after the translation but applied to points before it. A point goes to (3x + 10, 3y +
    // 5), so the 2 by 1 rectangle at the origin becomes 6 by 3 at (10, 5). The other order would
    // have put it at (30, 15).
    ok(hostrt::call(t, "scaleBy", {3.0}));
    ok(hostrt::call(path, "transformUsingAffineTransform", {t}));
    EXPECT_EQ(str(boundsOf(path)), "{{10, 5}, {6, 3}}");
    // The nil is refused before Cocoa is asked to transform the path.
    EXPECT_EQ(raised(hostrt::call(path, "transformUsingAffineTransform",
                                  {Value::nilOf("NSAffineTransformQOB")})),
              "NilObjectException: transform is nil");
}

TEST_F(SiblingMethods, PathErrorsBecomeHostExceptions)
{
    Ref path = make("NSBezierPathQOB");
    // A new path has no current point to draw from. Cocoa itself raises this one, so its class is
    // NSExceptionQOB, while the bad arguments below get the bridge's own exceptions.
    CallResult line = hostrt::call(path, "lineToPoint", {1.0, 1.0});
    EXPECT_EQ(raised(line), "NSExceptionQOB: -[NSBezierPath lineToPoint:]: no current point");
    EXPECT_FALSE(line.cocoaException);
    EXPECT_EQ(raised(hostrt::call(path, "moveToPoint", {Value::nilOf("NSPointQOB")})),
              "NilObjectException: point is nil");
    // The numbers are x, y, radius and two angles; the radius is the bad one.
    EXPECT_EQ(raised(hostrt::call(path, "appendBezierPathWithArcWithCenter",
                                  {0.0, 0.0, -1.0, 0.0, 90.0})),
              "InvalidArgumentException: an arc's radius cannot be negative");
    EXPECT_EQ(raised(hostrt::callShared("NSBezierPathQOB", "bezierPathWithRect",
                                        {Value::nilOf("NSRectQOB")})),
              "NilObjectException: rect is nil");
    // None of the refused calls left an element behind, not even the arc, which would have begun
    // with a move.
    EXPECT_EQ(number(path, "elementCount"), 0.0);
}

TEST_F(SiblingMethods, PathsPaintIntoTheCurrentContext)
{
    // The test owns this bitmap and releases it at the end.
    id bitmap = appkit_testing::makeBitmap(10, 10);
    id context =
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);
    // setFill and fill take no target of their own: they work on the current context, so one has
    // to be set before them.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    ok(hostrt::call(shared("NSColorQOB", "blueColor"), "setFill"));
    // The square covers 2 to 6 on both axes, so pixel (3, 3) must be opaque blue and (7, 7) must
    // still be clear.
    ok(hostrt::call(shared("NSBezierPathQOB", "bezierPathWithRect", {2.0, 2.0, 4.0, 4.0}), "fill"));
    EXPECT_EQ(appkit_testing::pixelAt(context, 3, 3), (appkit_testing::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(appkit_testing::pixelAt(context, 7, 7), (appkit_testing::Pixel{0, 0, 0, 0}));
    // The current context belongs to the whole process. Left in place, it would reach later tests,
    // one of which expects that no context is current.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, static_cast<id>(nil));
    objc_release(bitmap);
}

// ---------------------------------------------------------------------------------------------
// Affine transforms.

TEST_F(SiblingMethods, TransformsComposeAsCocoaDocumentsThem)
{
    // Formats a transform so that it can be compared as text. The four scale and rotation entries
    // are rounded to six decimals, since the cosine of 90 degrees comes out as a tiny number and
    // not 0. Adding 0.0 turns a negative zero into 0, which would print as -0 otherwise. Six %g
    // numbers take at most 13 characters each, so with spaces and the end they fit into 96.
    auto matrix = [](const Ref& t) {
        auto m = send<NSAffineTransformStruct>(cocoa(t), "transformStruct"_sel);
        char b[96];
        std::snprintf(b, sizeof b, "%g %g %g %g %g %g", std::round(m.m11 * 1e6) / 1e6 + 0.0,
                      std::round(m.m12 * 1e6) / 1e6 + 0.0, std::round(m.m21 * 1e6) / 1e6 + 0.0,
                      std::round(m.m22 * 1e6) / 1e6 + 0.0, m.tX, m.tY);
        return std::string(b);
    };
    Ref t = shared("NSAffineTransformQOB", "transform");
    EXPECT_EQ(matrix(t), "1 0 0 1 0 0");
    ok(hostrt::call(t, "translateXBy", {10.0, 20.0}));
    // Changes to a transform apply to points before what it already holds. A point goes to (2x +
    // 10, 3y + 20), so (1, 1) lands on (12, 23).
    ok(hostrt::call(t, "scaleXBy", {2.0, 3.0}));
    EXPECT_EQ(matrix(t), "2 0 0 3 10 20") << "the scale applies before the translation";
    Ref p = answer(t, "transformPoint", {1.0, 1.0});
    EXPECT_EQ(siblings::valueOf<NSPoint>(p.object()).x, 12.0f);
    EXPECT_EQ(siblings::valueOf<NSPoint>(p.object()).y, 23.0f);
    // A size takes the scale alone: 1 * 3 = 3, without the 20 that a point would gain.
    Ref s = answer(t, "transformSize", {make("NSSizeQOB", {1.0, 1.0})});
    EXPECT_EQ(siblings::valueOf<NSSize>(s.object()).height, 3.0f) << "sizes are not translated";

    // The constructor copies another transform. Inverting the copy gives 1/2 and 1/3 for the scale
    // and -10/2 and -20/3 for the translation, while t must stay as it was for the steps below.
    Ref copy = make("NSAffineTransformQOB", {t});
    ok(hostrt::call(copy, "invert"));
    EXPECT_EQ(matrix(copy), "0.5 0 0 0.333333 -5 -6.66667");
    EXPECT_EQ(matrix(t), "2 0 0 3 10 20") << "the copy is its own";

    Ref r = make("NSAffineTransformQOB");
    ok(hostrt::call(r, "rotateByDegrees", {90.0}));
    EXPECT_EQ(matrix(r), "0 1 -1 0 0 0");
    // Appending puts t after the rotation: (1, 0) turns to (0, 1), and t takes that to (2 * 0 +
    // 10, 3 * 1 + 20) = (10, 23).
    ok(hostrt::call(r, "appendTransform", {t}));
    Ref q = answer(r, "transformPoint", {make("NSPointQOB", {1.0, 0.0})});
    EXPECT_NEAR(siblings::valueOf<NSPoint>(q.object()).x, 10.0f, 1e-5) << "rotated, then t";
    EXPECT_NEAR(siblings::valueOf<NSPoint>(q.object()).y, 23.0f, 1e-5);
    Ref pre = make("NSAffineTransformQOB");
    ok(hostrt::call(pre, "rotateByRadians", {M_PI}));
    // Prepending puts t before the half turn: the origin goes to (10, 20) and then to (-10, -20).
    ok(hostrt::call(pre, "prependTransform", {t}));
    Ref q2 = answer(pre, "transformPoint", {0.0, 0.0});
    EXPECT_NEAR(siblings::valueOf<NSPoint>(q2.object()).x, -10.0f, 1e-5) << "t, then rotated";
}

TEST_F(SiblingMethods, TransformMatrixEntriesAreProperties)
{
    Ref t = make("NSAffineTransformQOB");
    const char* entries[] = {"m11", "m12", "m21", "m22", "tX", "tY"};
    // Gives the entries the values 1 to 6, all different, so that two mixed-up entries would show
    // in the checks below.
    for (int i = 0; i < 6; ++i)
        ok(hostrt::writeProperty(t, entries[i], Value(double(i + 1))));
    auto m = send<NSAffineTransformStruct>(cocoa(t), "transformStruct"_sel);
    EXPECT_EQ(m.m11, 1.0f);
    EXPECT_EQ(m.m12, 2.0f);
    EXPECT_EQ(m.m21, 3.0f);
    EXPECT_EQ(m.m22, 4.0f);
    EXPECT_EQ(m.tX, 5.0f);
    EXPECT_EQ(m.tY, 6.0f);
    EXPECT_EQ(hostrt::readProperty(t, "m21").value.number(), 3.0);

    // A scale of 0 clears the four matrix entries. The determinant is then 0 and no inverse
    // exists, which Cocoa reports by raising.
    ok(hostrt::call(t, "scaleBy", {0.0}));
    CallResult singular = hostrt::call(t, "invert");
    EXPECT_EQ(raised(singular),
              "NSExceptionQOB: -[NSAffineTransform invert]: the matrix is not invertible");
    EXPECT_EQ(raised(hostrt::call(t, "appendTransform", {Value::nilOf("NSAffineTransformQOB")})),
              "NilObjectException: transform is nil");
}

// ---------------------------------------------------------------------------------------------
// Fonts and attributed strings.

TEST_F(SiblingMethods, FontsByNameAndSize)
{
    // The font names are exact, so the rows also fix which faces stand behind the system and user
    // fonts. The size 9.5 shows that fractions are kept.
    struct Case
    {
        const char* maker;
        std::vector<Value> args;
        const char* name;
        double size;
    } cases[] = {
        {"systemFontOfSize", {13.0}, "LucidaGrande", 13},
        {"boldSystemFontOfSize", {9.5}, "LucidaGrande-Bold", 9.5},
        {"userFontOfSize", {20.0}, "LucidaGrande", 20},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.maker);
        Ref font = shared("NSFontQOB", c.maker, c.args);
        ASSERT_TRUE(font);
        EXPECT_EQ(text(font, "fontName"), c.name);
        EXPECT_EQ(number(font, "pointSize"), c.size);
        EXPECT_EQ(text(font, "familyName"), "Lucida Grande");
        EXPECT_GT(number(font, "ascender"), 0.0);
        // The descender is measured from the baseline downwards, so it is negative.
        EXPECT_LT(number(font, "descender"), 0.0);
    }
    Ref name = hostrt::makeString("DejaVu Serif");
    // The face is asked for by a name with a space and answers its font name without one; the
    // Helvetica lookup below uses the font name itself.
    Ref serif = shared("NSFontQOB", "fontWithName", {name, 14.0});
    EXPECT_EQ(text(serif, "fontName"), "DejaVuSerif");
    Ref helvetica = hostrt::makeString("Helvetica-Bold");
    Ref bold = shared("NSFontQOB", "fontWithName", {helvetica, 11.0});
    EXPECT_EQ(text(bold, "familyName"), "Helvetica");
    EXPECT_EQ(number(bold, "pointSize"), 11.0);
    Ref unknown = hostrt::makeString("No Such Face");
    // Goes round the shared helper to show that the call was clean and still answered nil.
    CallResult none = hostrt::callShared("NSFontQOB", "fontWithName", {unknown, 12.0});
    EXPECT_TRUE(none.ok()) << "an unknown name answers nil, as Cocoa does";
    EXPECT_TRUE(none.value.isNil());
    // This shared method answers a number, not an object, so it is read from the result's value.
    EXPECT_EQ(hostrt::callShared("NSFontQOB", "systemFontSize").value.number(), 12.0);
}

TEST_F(SiblingMethods, AttributedStringsTakeTheirAttributesFromADictionary)
{
    Ref font = shared("NSFontQOB", "boldSystemFontOfSize", {18.0});
    Ref color = shared("NSColorQOB", "redColor");
    Ref back = shared("NSColorQOB", "yellowColor");
    // Mixes the kinds of value an attribute may have: wrappers, text, an integer, a double and a
    // boolean. The background colour is keyed by the name of the Cocoa constant, which the bridge
    // has to translate into the key that the constant stands for.
    Ref dictionary = hostrt::makeDictionary({
        {hostrt::makeVariantString("NSFont"), font},
        {hostrt::makeVariantString("NSColor"), color},
        {hostrt::makeVariantString("NSBackgroundColorAttributeName"), back},
        {hostrt::makeVariantString("Tag"), hostrt::makeVariantString("héllo")},
        {hostrt::makeVariantString("Count"), hostrt::makeVariantInt32(3)},
        {hostrt::makeVariantString("Ratio"), hostrt::makeVariantDouble(0.5)},
        {hostrt::makeVariantString("Flag"), hostrt::makeVariantBoolean(true)},
    });
    Ref string = hostrt::makeString("Hello");
    Ref text = make("NSAttributedStringQOB", {string, dictionary});
    ASSERT_NE(cocoa(text), nil);
    // The local variable text hides the fixture's method of that name, hence the explicit this.
    EXPECT_EQ(this->text(text, "string"), "Hello");
    EXPECT_EQ(number(text, "length"), 5.0);
    // Attributes belong to character positions, so they are asked for at the first one. The null
    // pointer says that the range they cover is not wanted.
    id attributes = send<id>(cocoa(text), "attributesAtIndex:effectiveRange:"_sel, NSUInteger(0),
                             static_cast<NSRange*>(nullptr));
    auto at = [&](const char* key) {
        return send<id>(attributes, "objectForKey:"_sel, NSStr(key));
    };
    // All seven entries arrived, the ones with custom names included.
    EXPECT_EQ(send<NSUInteger>(attributes, "count"_sel), 7u);
    // Wrapped objects go in as they are: the dictionary holds the same font as the wrapper, not an
    // equal copy.
    EXPECT_EQ(at("NSFont"), cocoa(font));
    EXPECT_EQ(at("NSColor"), cocoa(color));
    // Stored under NSBackgroundColor, although the host's key was the longer constant name.
    EXPECT_EQ(at("NSBackgroundColor"), cocoa(back));
    // The accented letter checks that text outside ASCII survives the way from the host to Cocoa
    // and back.
    EXPECT_EQ(toStdString(static_cast<NSString*>(at("Tag"))), "héllo");
    EXPECT_EQ(send<int>(at("Count"), "intValue"_sel), 3);
    EXPECT_EQ(send<double>(at("Ratio"), "doubleValue"_sel), 0.5);
    EXPECT_EQ(send<BOOL>(at("Flag"), "boolValue"_sel), YES);
    Ref size = answer(text, "size");
    // A line takes more room than the font's point size, so at 18 points the height must exceed
    // 18. A string measured in a small default font would fail here.
    EXPECT_GT(siblings::valueOf<NSSize>(size.object()).height, 18.0f) << "measured in the font";

    Ref plain = make("NSAttributedStringQOB", {string});
    EXPECT_EQ(number(plain, "length"), 5.0);
}

TEST_F(SiblingMethods, AttributesOfTheWrongKindRaise)
{
    Ref font = shared("NSFontQOB", "systemFontOfSize", {12.0});
    Ref string = hostrt::makeString("x");
    // The rows cover a known key with a value of the wrong type, a key that is not a string, and a
    // free key whose value has no Cocoa form. The messages differ: a known key names the one class
    // it needs, a free key lists what it accepts.
    struct Case
    {
        Ref key, value;
        const char* raised;
    } cases[] = {
        {hostrt::makeVariantString("NSFont"), hostrt::makeVariantString("Helvetica"),
         "InvalidArgumentException: the attribute \"NSFont\" needs an NSFontQOB"},
        {hostrt::makeVariantString("NSColor"), font,
         "InvalidArgumentException: the attribute \"NSColor\" needs an NSColorQOB"},
        {hostrt::makeVariantInt32(1), font,
         "InvalidArgumentException: an attribute's name must be a string"},
        {hostrt::makeVariantString("Other"), hostrt::makeDictionary({}),
         "InvalidArgumentException: the attribute \"Other\" needs an NSFontQOB, an NSColorQOB, "
         "a string or a number"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.raised);
        Ref dictionary = hostrt::makeDictionary({{c.key, c.value}});
        CallResult r = hostrt::newObject("NSAttributedStringQOB", {string, dictionary});
        EXPECT_EQ(raised(r), c.raised);
        // A constructor that raises leaves the wrapper empty, with no string lacking its
        // attributes.
        EXPECT_EQ(cocoa(r.owned), nil);
    }
}

// ---------------------------------------------------------------------------------------------
// Images and bitmaps.

TEST_F(SiblingMethods, ImagesOfASize)
{
    Ref image = make("NSImageQOB", {30.0, 20.0});
    EXPECT_EQ(siblings::valueOf<NSSize>(answer(image, "size").object()).width, 30.0f);
    // Gives the size as one object, where the image above was given two doubles.
    Ref other = make("NSImageQOB", {make("NSSizeQOB", {4.0, 5.0})});
    ok(hostrt::call(other, "setSize", {make("NSSizeQOB", {8.0, 9.0})}));
    EXPECT_EQ(siblings::valueOf<NSSize>(answer(other, "size").object()).height, 9.0f);
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(2), int32_t(2)});
    ok(hostrt::call(other, "addRepresentation", {bitmap}));
    id reps = send<id>(cocoa(other), "representations"_sel);
    // The image refers to the very bitmap in the wrapper, and it is the first representation, so
    // setting the size had not added one.
    EXPECT_EQ(send<id>(reps, "objectAtIndex:"_sel, 0u), cocoa(bitmap));

    // Calls newObject directly, because make would count the expected exception as a failure.
    CallResult negative = hostrt::newObject("NSImageQOB", {-1.0, 5.0});
    EXPECT_EQ(raised(negative), "InvalidArgumentException: an image cannot have a negative size");
    EXPECT_EQ(cocoa(negative.owned), nil);
    // One negative side is enough for a refusal, and setting a size follows the same rule as
    // making an image.
    EXPECT_EQ(raised(hostrt::call(other, "setSize", {make("NSSizeQOB", {1.0, -1.0})})),
              "InvalidArgumentException: an image cannot have a negative size");
}

TEST_F(SiblingMethods, BitmapsHoldPixelsAndRoundTripThroughPNG)
{
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(3), int32_t(2)});
    EXPECT_EQ(number(bitmap, "pixelsWide"), 3.0);
    EXPECT_EQ(number(bitmap, "pixelsHigh"), 2.0);
    EXPECT_TRUE(hostrt::call(bitmap, "hasAlpha").value.boolean());
    // The optional third argument turns alpha off; without it a bitmap has alpha, as the check
    // above shows.
    EXPECT_FALSE(
        hostrt::call(make("NSBitmapImageRepQOB", {int32_t(1), int32_t(1), false}), "hasAlpha")
            .value.boolean());
    Ref red = shared("NSColorQOB", "redColor");
    Ref blue = shared("NSColorQOB", "colorWithDeviceRed", {0.0, 0.0, 1.0, 1.0});
    // Paints opposite corners of the 3 by 2 bitmap, (0, 0) and (2, 1). Swapped axes or reversed
    // rows would move them, and the colours read back would be wrong.
    ok(hostrt::call(bitmap, "setColor", {red, int32_t(0), int32_t(0)}));
    ok(hostrt::call(bitmap, "setColor", {blue, int32_t(2), int32_t(1)}));

    std::string path = ::testing::TempDir() + "siblings_roundtrip.png";
    Ref file = hostrt::makeString(path);
    CallResult written = hostrt::call(bitmap, "writeToFile", {file});
    // Fatal, since the reads below depend on the file.
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(written.value.boolean());

    // One string argument means a file to read, not a size.
    Ref read = make("NSBitmapImageRepQOB", {file});
    EXPECT_EQ(number(read, "pixelsWide"), 3.0);
    Ref c00 = answer(read, "colorAtX", {int32_t(0), int32_t(0)});
    Ref c21 = answer(read, "colorAtX", {int32_t(2), int32_t(1)});
    Ref c10 = answer(read, "colorAtX", {int32_t(1), int32_t(0)});
    EXPECT_EQ(number(c00, "redComponent"), 1.0);
    EXPECT_EQ(number(c21, "blueComponent"), 1.0);
    // Blue is checked for what it lacks as well, because a white pixel would also have a blue
    // component of 1.
    EXPECT_EQ(number(c21, "redComponent"), 0.0);
    EXPECT_EQ(number(c10, "alphaComponent"), 0.0) << "an unset pixel stays transparent";

    // An image read from the file takes its size from the pixels, here 3 by 2.
    Ref image = make("NSImageQOB", {file});
    EXPECT_EQ(str(NSRect{{0, 0}, siblings::valueOf<NSSize>(answer(image, "size").object())}),
              "{{0, 0}, {3, 2}}");
    // Leaves no file in the test folder. The readers are done with it by now.
    std::remove(path.c_str());
}

TEST_F(SiblingMethods, BadBitmapAndImageInputRaises)
{
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(3), int32_t(2)});
    Ref red = shared("NSColorQOB", "redColor");
    // Valid pixels have x from 0 to 2 and y from 0 to 1. The rows (3, 0) and (0, 2) test the first
    // position past each edge, and -1 tests the lower side, where a check of the upper limit alone
    // would fail.
    struct Case
    {
        const char* method;
        std::vector<Value> args;
        const char* raised;
    } cases[] = {
        {"colorAtX",
         {int32_t(3), int32_t(0)},
         "OutOfBoundsException: pixel (3, 0) is outside the bitmap of 3 by 2 pixels"},
        {"colorAtX",
         {int32_t(0), int32_t(-1)},
         "OutOfBoundsException: pixel (0, -1) is outside the bitmap of 3 by 2 pixels"},
        {"setColor",
         {red, int32_t(0), int32_t(2)},
         "OutOfBoundsException: pixel (0, 2) is outside the bitmap of 3 by 2 pixels"},
        {"setColor",
         {Value::nilOf("NSColorQOB"), int32_t(0), int32_t(0)},
         "NilObjectException: color is nil"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.raised);
        EXPECT_EQ(raised(hostrt::call(bitmap, c.method, c.args)), c.raised);
    }
    EXPECT_EQ(raised(hostrt::newObject("NSBitmapImageRepQOB", {int32_t(0), int32_t(4)})),
              "InvalidArgumentException: no bitmap of 0 by 4 pixels can be made");
    Ref missing = hostrt::makeString(::testing::TempDir() + "no_such_image.png");
    EXPECT_EQ(raised(hostrt::newObject("NSImageQOB", {missing})),
              "IOException: no PNG image can be read from \"" + ::testing::TempDir() +
                  "no_such_image.png\": there is no such file");
    // rfind with position 0 matches at the start or not at all, so this checks the exception's
    // class and leaves the message open.
    EXPECT_EQ(raised(hostrt::newObject("NSBitmapImageRepQOB", {missing})).rfind("IOException", 0),
              0u);
    Ref unwritable = hostrt::makeString("/no/such/folder/out.png");
    CallResult failed = hostrt::call(bitmap, "writeToFile", {unwritable});
    // Failing to write is an ordinary answer of false, unlike failing to read, which raises.
    EXPECT_TRUE(failed.ok());
    EXPECT_FALSE(failed.value.boolean());
}

// ---------------------------------------------------------------------------------------------
// Windows, views and Core Graphics contexts.

TEST_F(SiblingMethods, WindowsHoldContentViewsWithSubviews)
{
    Ref window = make("NSWindowQOB", {0.0, 0.0, 100.0, 50.0});
    EXPECT_EQ(str(rectOf(answer(window, "frame"))), "{{0, 0}, {100, 50}}");
    Ref content = answer(window, "contentView");
    // The content view fills the window's frame: the same 100 by 50 with its own origin at 0.
    EXPECT_EQ(str(rectOf(answer(content, "bounds"))), "{{0, 0}, {100, 50}}");
    // Compares the Cocoa objects, since two host objects may stand for the same window.
    EXPECT_EQ(cocoa(answer(content, "window")), cocoa(window));

    Ref view = make("NSViewQOB", {make("NSRectQOB", {10.0, 10.0, 20.0, 20.0})});
    // Nil is a valid answer here, so the call counts as clean and the result is an empty
    // reference.
    EXPECT_TRUE(answer(view, "window").get() == nullptr) << "a view in no window";
    ok(hostrt::call(content, "addSubview", {view}));
    EXPECT_EQ(cocoa(answer(view, "superview")), cocoa(content));
    // The view has reached the window through its superview; nobody set it directly.
    EXPECT_EQ(cocoa(answer(view, "window")), cocoa(window));
    ok(hostrt::call(view, "setFrame", {make("NSRectQOB", {1.0, 2.0, 3.0, 4.0})}));
    EXPECT_EQ(str(rectOf(answer(view, "frame"))), "{{1, 2}, {3, 4}}");
    EXPECT_FALSE(hostrt::call(view, "isFlipped").value.boolean());
    ok(hostrt::call(view, "removeFromSuperview"));
    EXPECT_TRUE(answer(view, "superview").get() == nullptr);

    Ref other = make("NSViewQOB", {0.0, 0.0, 5.0, 5.0});
    ok(hostrt::call(window, "setContentView", {other}));
    // The window must answer the view it was given, not the content view it was made with.
    EXPECT_EQ(cocoa(answer(window, "contentView")), cocoa(other));
    Ref green = shared("NSColorQOB", "greenColor");
    ok(hostrt::call(window, "setBackgroundColor", {green}));
    EXPECT_EQ(cocoa(answer(window, "backgroundColor")), cocoa(green));
    Ref second = make("NSWindowQOB", {make("NSRectQOB", {0.0, 0.0, 8.0, 8.0})});
    EXPECT_NE(cocoa(second), nil);
}

TEST_F(SiblingMethods, TargetsTooLargeToMakeRaiseAndLeaveNothing)
{
    // The window is refused by its width alone, before anything of that size is allocated.
    EXPECT_EQ(raised(hostrt::newObject("NSWindowQOB", {0.0, 0.0, 1e9, 10.0})),
              "InvalidArgumentException: a window cannot be wider or higher than 32767");
    // When an init raises, the object alloc made is released.
    id exception = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                            NSStr("NSGenericException"), NSStr("no backing store"), nil);
    // Makes the window's init raise inside the constructor, a failure that valid arguments would
    // not produce.
    objc::faults::inject("initWithContentRect:styleMask:backing:defer:", exception);
    CallResult failed = hostrt::newObject("NSWindowQOB", {0.0, 0.0, 10.0, 10.0});
    // Faults are shared by the process, so this one is removed before the next objects are made.
    objc::faults::clear();
    EXPECT_EQ(raised(failed), "NSExceptionQOB: no backing store");
    // The wrapper must not keep a pointer to the window whose init failed.
    EXPECT_EQ(cocoa(failed.owned), nil);
    EXPECT_EQ(raised(hostrt::newObject("NSBitmapImageRepQOB", {int32_t(100000), int32_t(10)})),
              "InvalidArgumentException: no bitmap of 100000 by 10 pixels can be made");
}

TEST_F(SiblingMethods, BadViewInputRaises)
{
    Ref outer = make("NSViewQOB", {0.0, 0.0, 10.0, 10.0});
    Ref inner = make("NSViewQOB", {0.0, 0.0, 5.0, 5.0});
    // Sets up the pair: inner now sits inside outer.
    ok(hostrt::call(outer, "addSubview", {inner}));
    const char* cycle =
        "InvalidArgumentException: a view cannot be added to itself or to one of its subviews";
    // Adding outer to inner would close a loop in which each view is the other's ancestor, and a
    // walk up the superviews would not end.
    EXPECT_EQ(raised(hostrt::call(inner, "addSubview", {outer})), cycle);
    EXPECT_EQ(raised(hostrt::call(inner, "addSubview", {inner})), cycle);
    // The check has to come before the view is taken out of its old place; otherwise a refused
    // call would leave inner without a superview.
    EXPECT_EQ(cocoa(answer(inner, "superview")), cocoa(outer)) << "nothing moved";
    EXPECT_EQ(raised(hostrt::call(outer, "addSubview", {Value::nilOf("NSViewQOB")})),
              "NilObjectException: view is nil");
    EXPECT_EQ(raised(hostrt::newObject("NSViewQOB", {0.0, 0.0, -2.0, 1.0})),
              "InvalidArgumentException: a view cannot have a negative size");
    EXPECT_EQ(raised(hostrt::newObject("NSWindowQOB", {0.0, 0.0, 1.0, -2.0})),
              "InvalidArgumentException: a window cannot have a negative size");
    // Changing a frame follows the same rule as making a view.
    EXPECT_EQ(raised(hostrt::call(outer, "setFrame", {make("NSRectQOB", {0.0, 0.0, -1.0, 1.0})})),
              "InvalidArgumentException: a view cannot have a negative size");
}

TEST_F(SiblingMethods, GraphicsPortAnswersTheCurrentContextsPortRetained)
{
    // This relies on earlier tests having cleared the current context.
    CallResult none = hostrt::callShared("CGContextQOB", "graphicsPort");
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.value.isNil()) << "no context is current";

    id bitmap = appkit_testing::makeBitmap(4, 4);
    id context =
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    // The port is an object as well, so it can be treated as an id and asked for its retain count.
    id port = static_cast<id>(send<void*>(context, "graphicsPort"_sel));
    unsigned before = send<unsigned>(port, "retainCount"_sel);
    {
        // The inner block limits the holder's life. While it exists the port has one more
        // reference, and when the block ends the count must be back to what it was before.
        Ref holder = shared("CGContextQOB", "graphicsPort");
        EXPECT_EQ(hostrt::className(holder.object()), "CGContextQOB");
        EXPECT_EQ(cocoa(holder), port);
        EXPECT_EQ(send<unsigned>(port, "retainCount"_sel), before + 1);
    }
    EXPECT_EQ(send<unsigned>(port, "retainCount"_sel), before) << "the holder released it";
    // Clears the process-wide context before the bitmap behind it is released.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, static_cast<id>(nil));
    objc_release(bitmap);
}

TEST_F(SiblingMethods, AConstructorCalledAgainReleasesWhatTheWrapperHeld)
{
    Ref view = make("NSViewQOB", {0.0, 0.0, 1.0, 1.0});
    // Keeps the first view alive past the second construction. Without this reference it could be
    // freed, and both the comparison and the retain count below would deal with a dead object.
    id first = objc_retain(cocoa(view));
    // Runs the constructor on a wrapper that is already filled, which a host program can do.
    ok(hostrt::construct(view, {0.0, 0.0, 2.0, 2.0}));
    EXPECT_NE(cocoa(view), first);
    // A count above 1 would mean that the wrapper had not let go of the first view.
    EXPECT_EQ(send<unsigned>(first, "retainCount"_sel), 1u) << "only the test holds it now";
    objc_release(first);
}

TEST_F(SiblingMethods, StringsTheHostCannotHandOutRaise)
{
    // The two strings have the same characters and differ in one option. The first cannot be read
    // and the second can, so the difference in the answers comes from the access and not from the
    // text.
    Ref hidden = hostrt::makeString("DejaVu Sans", kCFStringEncodingUTF8, {false, false});
    Ref ready = hostrt::makeString("DejaVu Sans", kCFStringEncodingUTF8, {true, false});
    EXPECT_EQ(raised(hostrt::callShared("NSFontQOB", "fontWithName", {hidden, 12.0})),
              "InvalidArgumentException: the host cannot hand out the characters of name");
    Ref font = shared("NSFontQOB", "fontWithName", {ready, 12.0});
    EXPECT_EQ(text(font, "fontName"), "DejaVuSans") << "read from the ready Core Foundation string";
    // The messages name the argument concerned: name above, text here and path below.
    EXPECT_EQ(raised(hostrt::newObject("NSAttributedStringQOB", {hidden})),
              "InvalidArgumentException: the host cannot hand out the characters of text");
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(1), int32_t(1)});
    EXPECT_EQ(raised(hostrt::call(bitmap, "writeToFile", {hidden})),
              "InvalidArgumentException: the host cannot hand out the characters of path");
}

// ---------------------------------------------------------------------------------------------
// Cocoa exceptions and the sweep.

TEST_F(SiblingMethods, NoCocoaExceptionObjectReachesTheHost)
{
    Ref path = shared("NSBezierPathQOB", "bezierPathWithRect", {0.0, 0.0, 1.0, 1.0});
    // Objective-C can raise any object. A plain NSObject has no name or reason to report, so the
    // message falls back on its class.
    id other = send<id>("NSObject"_cls, "new"_sel);
    objc::faults::inject("bounds", other);
    // The test gives up its own reference once the fault is set; the call below still raises the
    // object.
    objc_release(other);
    CallResult r = hostrt::call(path, "bounds");
    EXPECT_EQ(raised(r), "RuntimeException: Cocoa raised an object of class NSObject");
    EXPECT_FALSE(r.cocoaException);
    EXPECT_TRUE(r.value.isNil()) << "no rectangle is made after a failure";

    id exception = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                            NSStr("NSGenericException"), NSStr("injected"), nil);
    // The same path for a shared method, this time with a real NSException, whose reason becomes
    // the host message.
    objc::faults::inject("colorWithDeviceRed:green:blue:alpha:", exception);
    CallResult made = hostrt::callShared("NSColorQOB", "colorWithDeviceRed", {1.0, 0.0, 0.0});
    EXPECT_EQ(raised(made), "NSExceptionQOB: injected");
    EXPECT_TRUE(made.value.isNil());
    // Takes away any fault that is left, so that none strikes in a later test.
    objc::faults::clear();
}

// A live object of each wrapper class, made by its own methods.
Ref live(const std::string& cls)
{
    Ref text = hostrt::makeString("x");
    // One row for each wrapper class that the sweeps visit. A class added to their lists needs a
    // row here too, or the sweep over live objects stops at its first method.
    const struct
    {
        const char* cls;
        const char* maker;  // a shared method, or null for New
        std::vector<Value> args;
    } makers[] = {
        {"NSColorQOB", "redColor", {}},
        {"NSBezierPathQOB", "bezierPathWithRect", {0.0, 0.0, 4.0, 4.0}},
        {"NSAffineTransformQOB", "transform", {}},
        {"NSFontQOB", "systemFontOfSize", {12.0}},
        {"NSAttributedStringQOB", nullptr, {text}},
        {"NSImageQOB", nullptr, {4.0, 4.0}},
        {"NSBitmapImageRepQOB", nullptr, {int32_t(4), int32_t(4)}},
        {"NSWindowQOB", nullptr, {0.0, 0.0, 10.0, 10.0}},
        {"NSViewQOB", nullptr, {0.0, 0.0, 5.0, 5.0}},
    };
    for (const auto& m : makers)
        if (hostrt::sameName(m.cls, cls))
            return m.maker ? hostrt::callShared(m.cls, m.maker, m.args).owned
                           : hostrt::newObject(m.cls, m.args).owned;
    // A class without a row gets an empty reference; sample then passes a nil of that type.
    return {};
}

// A value of each parameter type that a host program could pass; wrapper classes get a live
// object when `wrappers` is set, else a nil of their type.
Value sample(const hostrt::Param& p, std::vector<Ref>& keep, bool wrappers = false)
{
    // Lower-cases a copy, so the comparisons do not depend on how a declaration spells its types.
    // The spelling in p.type is still used to make objects.
    std::string t = p.type;
    for (char& ch : t)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (t == "double") return Value(1.0);
    if (t == "integer") return Value(int32_t(1));
    if (t == "boolean") return Value(true);
    if (t == "string") {
        // The caller's list holds the reference, so the string lives until after the call.
        keep.push_back(hostrt::makeString("x"));
        return Value(keep.back());
    }
    // Dictionaries are passed as nil even when live wrappers are asked for.
    if (t == "dictionary") return Value::nilOf("Dictionary");
    // The value classes get a real, zeroed instance in both modes. A nil rectangle or point is
    // itself answered with NilObjectException, which the sweep over empty wrappers could not tell
    // from the exception it looks for.
    if (t == "nsrectqob" || t == "nssizeqob" || t == "nspointqob" || t == "nsrangeqob") {
        keep.push_back(hostrt::newInstance(p.type));
        return Value(keep.back());
    }
    if (wrappers) {
        keep.push_back(live(p.type));
        // live answers nothing for types outside its table, and those go on to the typed nil
        // below.
        if (keep.back()) return Value(keep.back());
    }
    return Value::nilOf(p.type);  // a wrapper class
}

TEST_F(SiblingMethods, EveryMethodOfAWrapperHoldingNothingRaisesNilObjectException)
{
    // Counts the calls, since empty method tables would let the loops pass without testing
    // anything.
    int swept = 0;
    for (const char* name : {"NSColorQOB", "NSBezierPathQOB", "NSAffineTransformQOB", "NSFontQOB",
                             "NSAttributedStringQOB", "NSImageQOB", "NSBitmapImageRepQOB",
                             "NSWindowQOB", "NSViewQOB"}) {
        const hostrt::RegisteredClass* cls = hostrt::registeredClass(name);
        ASSERT_NE(cls, nullptr) << name;
        for (const hostrt::MethodRow& m : cls->methods) {
            // The constructor is what fills an empty wrapper, so it has no reason to raise here.
            if (hostrt::sameName(m.parsed.name, "Constructor")) continue;
            SCOPED_TRACE(m.declaration);
            // Made anew for each method, so that no call can fill the wrapper for the next one.
            Ref empty = siblings::makeWrapper(name, nil);
            std::vector<Ref> keep;
            std::vector<Value> args;
            for (const hostrt::Param& p : m.parsed.params)
                args.push_back(sample(p, keep));
            // Passes the full declaration where other tests pass a bare name, because overloads
            // share a name and each of them has to be reached.
            CallResult r = hostrt::call(empty, m.declaration, args);
            EXPECT_EQ(r.exceptionClass(), "NilObjectException") << r.error;
            // The result must be empty in whatever form the method answers: nil for an object, 0
            // for a number or boolean.
            EXPECT_TRUE(r.value.isNil() || r.value.number() == 0);
            ++swept;
        }
        // Properties are swept by reading; they have accessors of their own, which the method
        // table does not cover.
        for (const hostrt::PropertyRow& p : cls->properties) {
            SCOPED_TRACE(p.name);
            Ref empty = siblings::makeWrapper(name, nil);
            EXPECT_EQ(hostrt::readProperty(empty, p.name).exceptionClass(), "NilObjectException");
            ++swept;
        }
    }
    // A lower bound and not an exact count, so new methods do not break it while a table that lost
    // most of its rows does.
    EXPECT_GT(swept, 60);
}

TEST_F(SiblingMethods, EveryMethodOfALiveWrapperRunsOnSampleArgumentsWithoutLeaking)
{
    id bitmap = appkit_testing::makeBitmap(8, 8);
    id context =
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);
    // Gives the drawing methods a place to paint, so they run to their end instead of stopping for
    // lack of a context.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    int swept = 0;
    for (const char* name : {"NSColorQOB", "NSBezierPathQOB", "NSAffineTransformQOB", "NSFontQOB",
                             "NSAttributedStringQOB", "NSImageQOB", "NSBitmapImageRepQOB",
                             "NSWindowQOB", "NSViewQOB"}) {
        const hostrt::RegisteredClass* cls = hostrt::registeredClass(name);
        ASSERT_NE(cls, nullptr) << name;
        for (const hostrt::MethodRow& m : cls->methods) {
            SCOPED_TRACE(m.declaration);
            // A new object for each method, because many methods change their receiver.
            // Constructors are not skipped here, so they run on a wrapper that is already full.
            Ref object = live(name);
            ASSERT_TRUE(object);
            std::vector<Ref> keep;
            std::vector<Value> args;
            for (const hostrt::Param& p : m.parsed.params)
                args.push_back(sample(p, keep, true));
            CallResult r = hostrt::call(object, m.declaration, args);
            // The call must have run, but a host exception is accepted, since a sample value need
            // not suit each method. A Cocoa exception is not.
            EXPECT_TRUE(r.called) << r.error;
            EXPECT_FALSE(r.cocoaException);
            // Holds for constructors as well: after running again the wrapper must have a new
            // object, not none.
            EXPECT_NE(cocoa(object), nil) << "it still holds an object";
            ++swept;
        }
    }
    EXPECT_GT(swept, 60);
    // Put back so that the tests that follow find no current context.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, static_cast<id>(nil));
    objc_release(bitmap);
}

TEST_F(SiblingMethods, EverySharedMethodRunsOnSampleArgumentsWithoutLeaking)
{
    // Goes through the registered classes themselves and not a list of names, so a new class is
    // swept without a change here.
    for (const hostrt::ClassInfo* info : hostrt::allClasses()) {
        const hostrt::RegisteredClass* cls = hostrt::registeredClass(info->name);
        // Passes over classes that have no registration or no definition, as there is nothing of
        // theirs to call.
        if (!cls || cls->definition == nullptr) continue;
        for (const hostrt::MethodRow& m : cls->sharedMethods) {
            if (cls->name == "NSGraphicsQOB") continue;
            SCOPED_TRACE(m.declaration);
            std::vector<Ref> keep;
            std::vector<Value> args;
            for (const hostrt::Param& p : m.parsed.params)
                args.push_back(sample(p, keep, true));
            CallResult r = hostrt::callShared(cls->name, m.declaration, args);
            // As in the sweep before, a host exception is allowed; what counts is that the method
            // could be called with these arguments and let no Cocoa exception out.
            EXPECT_TRUE(r.called) << r.error;
            EXPECT_FALSE(r.cocoaException);
        }
    }
}

}  // namespace
