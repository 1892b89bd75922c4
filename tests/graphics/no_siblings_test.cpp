// A host without the sibling plugin: the classes the plugin makes and tests for are missing.
#include <gtest/gtest.h>

#include "graphics_fixture.h"

using namespace objc::literals;
using objc::send;

namespace graphics_test {
namespace {

// The preparation step's questions to the NSException class in the trace; without the sibling
// support it asks them again at every run.
size_t preparations()
{
    // Counts class-side sends alone, so a respondsToSelector: sent to an exception object is left
    // out. The callers start a new trace before each measured call and read this right after it.
    size_t n = 0;
    for (const objc::TraceRecord& t : objc::trace::records())
        if (t.classSide && t.receiverClass == "NSException" && t.selector == "respondsToSelector:")
            ++n;
    return n;
}

class NoSiblingsTest : public GraphicsTest
{
  protected:
    static void SetUpTestSuite() { startPlugins(false); }
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ASSERT_FALSE(siblings::siblingsLoaded()) << "needs a process without the sibling plugin";
        // "New NSGraphicsQOB" on a bitmap's context made current in Cocoa.
        NSBitmapImageRep* rep = keep(appkit_testing::makeBitmap(10, 10));
        id context =
            send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, rep);
        send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
        CallResult made = hostrt::newObject("NSGraphicsQOB");
        ASSERT_TRUE(quiet(made));
        g = &hold(made.owned);
        ASSERT_TRUE(fieldsOf(*g).valid);
    }
    const Ref* g = nullptr;
};

// The answers would be sibling value objects. With those classes missing, the methods still finish
// without an exception and hand back nil.
TEST_F(NoSiblingsTest, MeasurementsWithoutValueClassesAnswerNil)
{
    const Ref& text = hold(hostrt::makeString("Hi"));
    CallResult s = hostrt::call(*g, "sizeWithAttributes", {text});
    EXPECT_TRUE(quiet(s));
    EXPECT_TRUE(s.value.isNil());
    // The full declaration names the overload. Two of its four arguments are given, so options and
    // DicAttributes fall back to 0 and nil, and the size is nil as well.
    CallResult b = hostrt::call(*g,
                                "boundingRectWithSize(text as string, size as NSSizeQOB, options "
                                "as integer = 0, DicAttributes as dictionary = nil) as NSRectQOB",
                                {text, Value()});
    EXPECT_TRUE(quiet(b));
    EXPECT_TRUE(b.value.isNil());
}

// With the class missing no argument can pass the class test, so nil and a dictionary end in the
// same exception although g has a valid target.
TEST_F(NoSiblingsTest, TransformsAreNeverAnNSAffineTransformQOB)
{
    const Ref& dictionary = hold(hostrt::makeDictionary({}));
    for (const char* method : {"ConcatTransform", "SetTransform"}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(raisedNil(hostrt::call(*g, method, {Value()}),
                              "Transform is not a NSAffineTransformQOB object!"));
        EXPECT_TRUE(raisedNil(hostrt::call(*g, method, {dictionary}),
                              "Transform is not a NSAffineTransformQOB object!"));
    }
}

// Nil arguments throughout: making a sibling object would load the sibling support.
TEST_F(NoSiblingsTest, OnlyPathAndRectangleObjectMethodsPrepareAndOnlyWithATarget)
{
    const Ref& invalid = invalidGraphics();
    const Ref& text = hold(hostrt::makeString("a"));
    // The rows with a path or rectangle object expect a preparation, the others none. fillRect
    // stands on both sides: the overload decides, not the method name.
    struct Case
    {
        const char* method;
        std::vector<Value> args;
        bool prepares;
    } cases[] = {
        {"stroke", {Value()}, true},
        {"setClip", {Value()}, true},
        {"fillRect(r as NSRectQOB)", {Value()}, true},
        {"clipRect", {Value()}, true},
        {"fillRect(x as double, y as double, w as double, h as double)",
         {0.0, 0.0, 1.0, 1.0},
         false},
        {"strokeLine", {0.0, 0.0, 1.0, 1.0}, false},
        {"sizeWithAttributes", {text}, false},
        {"SetColorRGB", {1.0, 0.0, 0.0}, false},
        {"saveGraphicsState", {}, false},
        {"isFlipped", {}, false},
        {"ScaleCoordinates", {1.0, 1.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Started anew for each row, or the questions from a preparing row would still be counted
        // in the rows after it.
        objc::trace::start();
        EXPECT_TRUE(quiet(hostrt::call(*g, c.method, c.args)));
        // Compares with zero instead of a fixed number, so the test doesn't depend on how many
        // questions one preparation asks.
        EXPECT_EQ(preparations() > 0, c.prepares);
    }
    // The target test comes first: without a target nothing is prepared.
    objc::trace::start();
    EXPECT_TRUE(
        raisedNil(hostrt::call(invalid, "stroke", {Value()}), "No target for this NSGraphics"));
    EXPECT_EQ(preparations(), 0u);
}

// Each run of the preparation step asks its two questions again. The window factory runs it
// first, then again through the window handle it reads.
TEST_F(NoSiblingsTest, FactoriesThatPrepareDoSoBeforeTheirTargetTest)
{
    struct Case
    {
        const char* factory;
        size_t runs;
    } cases[] = {
        {"graphicsContextWithCGContext", 1}, {"graphicsContextWithNSWindow", 1},
        {"graphicsContextWithWindow", 2},    {"graphicsContextWithNSView", 0},
        {"graphicsContextWithNSImage", 0},   {"graphicsContextWithNSBitmapImageRep", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factory);
        objc::trace::start();
        CallResult r = hostrt::callShared("NSGraphicsQOB", c.factory, {Value()});
        ASSERT_TRUE(r.called) << r.error;
        EXPECT_TRUE(r.raised());
        EXPECT_TRUE(r.value.isNil());
        EXPECT_EQ(preparations(), 2 * c.runs);
    }
}

TEST_F(NoSiblingsTest, CocoaExceptionsStillReachTheHost)
{
    // The fault replaces the Cocoa message that strokeLine sends, so the exception starts below
    // the plugin just as a real AppKit one would.
    objc::faults::inject("strokeLineFromPoint:toPoint:", nsException("NSGenericException", "lost"));
    CallResult r = hostrt::call(*g, "strokeLine", {1.0, 2.0, 3.0, 4.0});
    ASSERT_TRUE(r.called);
    EXPECT_FALSE(r.cocoaException);
    // Without the sibling exception class the host gets a plain RuntimeException, and the Cocoa
    // name moves into the message: NSGenericException with the reason "lost" becomes
    // "NSGenericException: lost".
    EXPECT_EQ(r.exceptionClass(), "RuntimeException");
    EXPECT_EQ(r.exceptionMessage(), "NSGenericException: lost");
}

// No constructor prepares itself; the host-window one does through the window handle it reads.
TEST_F(NoSiblingsTest, OnlyTheHostWindowConstructorPrepares)
{
    struct Case
    {
        const char* declaration;
        size_t runs;
    } cases[] = {
        {"Constructor(targetWindow as NSWindowQOB)", 0},
        {"Constructor(targetWindow as window)", 1},
        {"Constructor(targetView as NSViewQOB)", 0},
        {"Constructor(targetImage as NSImageQOB)", 0},
        {"Constructor(targetImage as NSBitmapImageRepQOB)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        const Ref& object = invalidGraphics();
        objc::trace::start();
        CallResult r = hostrt::call(object, c.declaration, {Value()});
        ASSERT_TRUE(r.called) << r.error;
        EXPECT_TRUE(r.raised());
        EXPECT_EQ(preparations(), 2 * c.runs);
    }
    const Ref& object = invalidGraphics();
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(object, "Constructor")));
    EXPECT_EQ(preparations(), 0u);
}

// Without the sibling plugin there is no class "CGContextQOB" for any object to be.
TEST_F(NoSiblingsTest, NoObjectIsACGContextQOB)
{
    const Ref& dictionary = hold(hostrt::makeDictionary({}));
    CallResult r =
        hostrt::callShared("NSGraphicsQOB", "graphicsContextWithCGContext", {dictionary});
    ASSERT_TRUE(r.called) << r.error;
    EXPECT_EQ(r.exceptionClass(), "IllegalCastException");
    EXPECT_EQ(r.exceptionMessage(), "Variant does not contain a CGContextQOB.");
    EXPECT_TRUE(r.value.isNil());
}

}  // namespace
}  // namespace graphics_test
