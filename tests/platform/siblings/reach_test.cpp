// Host programs reach every NSGraphicsQOB constructor and factory with objects that the sibling
// methods make, and draw with sibling paths and colours: the sibling plugin and the plugin's
// bundle loaded together, as a host loads them.
#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>
#include <siblings/siblings.h>

#include <functional>
#include <string>
#include <vector>

#include "balance.h"

namespace {

using hostrt::CallResult;
using hostrt::Ref;
using hostrt::Value;

// Hands NSGraphicsQOB the objects a host program would: targets, ports, paths and colours made
// through the sibling classes by name, with results read back through properties or bitmap pixels.
// The fixture takes the balance baselines first, then loads the siblings, then the plugin under
// test. The two helpers turn a failed host call into a test failure that carries its error text,
// and give back a Ref that keeps the result alive. The tests invalidate each context they make,
// and TearDown clears the thread's AppKit state before the base counts what is still alive.
class Reach : public BalanceTest
{
  protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        // A failed ASSERT here leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(siblings::loadSiblings());
        hostrt::LoadResult loaded = hostrt::loadPlugin(NSGRAPHICSQOB_PLUGIN);
        ASSERT_TRUE(loaded) << loaded.error;
    }
    // The bitmap constructor and factory leave their context current, as AppKit keeps it.
    void TearDown() override
    {
        // Must come before the base's TearDown, which counts live Cocoa objects: a context still
        // current would be counted as a leak.
        appkit_testing::resetThreadState();
        BalanceTest::TearDown();
    }

    static Ref ok(const CallResult& r)
    {
        // EXPECT rather than ASSERT, because ASSERT can only return from a void function. The test
        // goes on after a failure, so callers check a Ref they depend on.
        EXPECT_TRUE(r.ok()) << r.error << r.exceptionClass() << ": " << r.exceptionMessage();
        return r.owned;
    }
    static Ref make(const char* cls, std::vector<Value> args = {})
    {
        return ok(hostrt::newObject(cls, std::move(args)));
    }
};

struct Target
{
    const char* name;
    std::function<Ref()> make;
    const char* constructor;  // the NSGraphicsQOB Constructor overload, or null
    const char* factory;      // the shared factory
};

TEST_F(Reach, EveryConstructorAndFactoryTakesATargetTheSiblingsMake)
{
    // Shared by the first two rows: the view row takes its content view from this window, so it
    // has to outlive the loop.
    Ref window = make("NSWindowQOB", {0.0, 0.0, 20.0, 10.0});
    const Target targets[] = {
        {"window", [&] { return window; }, "Constructor(targetWindow as NSWindowQOB)",
         "graphicsContextWithNSWindow"},
        {"view", [&] { return ok(hostrt::call(window, "contentView")); },
         "Constructor(targetView as NSViewQOB)", "graphicsContextWithNSView"},
        {"image",
         [&] {
             return make("NSImageQOB", {8.0, 8.0});
         },
         "Constructor(targetImage as NSImageQOB)", "graphicsContextWithNSImage"},
        {"bitmap",
         [&] {
             return make("NSBitmapImageRepQOB", {int32_t(8), int32_t(8)});
         },
         "Constructor(targetImage as NSBitmapImageRepQOB)", "graphicsContextWithNSBitmapImageRep"},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        Ref target = t.make();
        ASSERT_TRUE(target);
        // Only the object is passed, so its class alone has to select the Constructor overload.
        Ref constructed = make("NSGraphicsQOB", {target});
        EXPECT_TRUE(hostrt::readProperty(constructed, "Valid").value.boolean());
        // Compares identity: Owner must be the very object passed in, not a second wrapper of the
        // same Cocoa object.
        EXPECT_EQ(hostrt::readProperty(constructed, "Owner").value.object(), target.object());
        ok(hostrt::call(constructed, "invalidate"));
        Ref made = ok(hostrt::callShared("NSGraphicsQOB", t.factory, {target}));
        ASSERT_TRUE(made);
        EXPECT_TRUE(hostrt::readProperty(made, "Valid").value.boolean());
        ok(hostrt::call(made, "invalidate"));
    }

    // The Core Graphics context of the current one, through CGContextQOB.graphicsPort.
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(4), int32_t(4)});
    // Not passed to the next call: it is made so that its context is current when graphicsPort,
    // which takes no argument, asks for one.
    Ref current = make("NSGraphicsQOB", {bitmap});
    Ref port = ok(hostrt::callShared("CGContextQOB", "graphicsPort"));
    ASSERT_TRUE(port);
    Ref wrapped = ok(hostrt::callShared("NSGraphicsQOB", "graphicsContextWithCGContext", {port}));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(hostrt::readProperty(wrapped, "Owner").value.object(), port.object());
    ok(hostrt::call(wrapped, "invalidate"));
    ok(hostrt::call(current, "invalidate"));
}

TEST_F(Reach, AProgramDrawsWithSiblingPathsAndColoursIntoASiblingBitmap)
{
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(10), int32_t(10)});
    Ref graphics = make("NSGraphicsQOB", {bitmap});
    Ref red = ok(hostrt::callShared("NSColorQOB", "redColor"));
    Ref blue = ok(hostrt::callShared("NSColorQOB", "colorWithDeviceRed", {0.0, 0.0, 1.0}));
    ok(hostrt::call(graphics, "setFillColor", {red}));
    // Covers x 0 to 5 over the full height of 10, so column 2 is inside it in every row.
    Ref square = ok(hostrt::callShared("NSBezierPathQOB", "bezierPathWithRect",
                                       {make("NSRectQOB", {0.0, 0.0, 5.0, 10.0})}));
    ok(hostrt::call(graphics, "fill", {square}));
    ok(hostrt::call(graphics, "setStrokeColor", {blue}));
    Ref line = make("NSBezierPathQOB");
    // A line of width 1 centred on 7.5 covers 7.0 to 8.0, exactly pixel column 7. Centred on 7.0
    // it would straddle columns 6 and 7, and blue might not reach 1.0.
    ok(hostrt::call(line, "moveToPoint", {7.5, 0.0}));
    ok(hostrt::call(line, "lineToPoint", {make("NSPointQOB", {7.5, 10.0})}));
    ok(hostrt::writeProperty(line, "lineWidth", Value(1.0)));
    ok(hostrt::call(graphics, "stroke", {line}));
    ok(hostrt::call(graphics, "invalidate"));

    // colorAtX counts rows from the top, the drawing from the bottom: column 2 is red in both.
    auto component = [&](int32_t x, int32_t y, const char* name) {
        Ref c = ok(hostrt::call(bitmap, "colorAtX", {x, y}));
        CallResult r = hostrt::call(c, name);
        EXPECT_TRUE(r.ok()) << name;
        return r.value.number();
    };
    EXPECT_EQ(component(2, 0, "redComponent"), 1.0);
    EXPECT_EQ(component(2, 9, "redComponent"), 1.0);
    EXPECT_EQ(component(7, 3, "blueComponent"), 1.0);
    // Column 9 lies outside both shapes, so it must still be transparent.
    EXPECT_EQ(component(9, 3, "alphaComponent"), 0.0);
}

}  // namespace
