// Images and colours: the target test, what reaches Cocoa, and the pixels they paint.
#include <gtest/gtest.h>

#include "graphics_fixture.h"

using namespace objc::literals;
using objc::send;

namespace graphics_test {
namespace {

// Each test begins with a clear 20 by 20 bitmap and a graphics object, g, drawing into it. Tests
// call host methods on g, then judge the result from two sides: the message trace shows what was
// sent to Cocoa, and the bitmap's pixels show what was painted.
class ImagesTest : public GraphicsTest
{
  protected:
    // The base SetUp runs first. bitmapGraphics then leaves the bitmap's context current, so
    // colours and fills sent through g land in the bitmap that pixel() reads.
    void SetUp() override
    {
        GraphicsTest::SetUp();
        g = &bitmapGraphics(20, 20);
    }

    // An image of w by h points filled with one colour, drawn through Cocoa.
    NSImage* solidImage(float w, float h, float r, float gr, float b)
    {
        // The image comes from alloc, so the test owns it; keep hands that ownership to the
        // fixture, which releases it before the balance check.
        id image =
            send<id>(send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel, NSMakeSize(w, h));
        keep(image);
        // lockFocus makes the image's own context current. Unless unlockFocus put the earlier one
        // back, later drawing through g would miss the bitmap, hence the comparison with previous
        // at the end.
        id previous = send<id>("NSGraphicsContext"_cls, "currentContext"_sel);
        send<void>(image, "lockFocus"_sel);
        send<void>(
            send<id>("NSColor"_cls, "colorWithDeviceRed:green:blue:alpha:"_sel, r, gr, b, 1.0f),
            "set"_sel);
        NSRectFill(NSMakeRect(0, 0, w, h));
        send<void>(image, "unlockFocus"_sel);
        EXPECT_EQ(send<id>("NSGraphicsContext"_cls, "currentContext"_sel), previous);
        return static_cast<NSImage*>(image);
    }

    // Points at a Ref held in the fixture's deque, so it stays valid while tests hold more
    // objects. A pointer, because the object exists only once SetUp has run.
    const Ref* g = nullptr;
};

// The target test comes before the argument tests: the third case passes a nil image as well, and
// still the missing target is what gets reported. With a target, the same nil image is passed over
// quietly.
TEST_F(ImagesTest, WithoutTargetEveryMethodRaises)
{
    const Ref& invalid = invalidGraphics();
    const Ref& image = wrap("NSImageQOB", solidImage(4, 4, 1, 0, 0));
    const Ref& c = color(1, 0, 0);
    struct Case
    {
        const char* method;
        std::vector<Value> args;
    } cases[] = {
        {"drawAtPoint", {image, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, int32_t(2), 1.0}},
        {"drawInRect", {image, 0.0, 0.0, 4.0, 4.0, 0.0, 0.0, 0.0, 0.0, int32_t(2), 1.0}},
        {"drawAtPoint",
         {Value::nilOf("NSImageQOB"), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, int32_t(2), 1.0}},
        {"SetColorBW", {0.5}},
        {"SetColorHSV", {0.5, 0.5, 0.5}},
        {"SetColorRGB", {1.0, 0.0, 0.0}},
        {"SetColorCMYK", {0.0, 1.0, 1.0, 0.0}},
        {"setColor", {c}},
        {"setFillColor", {c}},
        {"setStrokeColor", {c}},
    };
    // Started only after the arguments are built, because solidImage itself sends "set" and would
    // spoil the check for an empty trace.
    objc::trace::start();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method);
        EXPECT_TRUE(
            raisedNil(hostrt::call(invalid, k.method, k.args), "No target for this NSGraphics"));
    }
    EXPECT_TRUE(objc::trace::of("set").empty());
    EXPECT_TRUE(objc::trace::of("setStroke").empty());
    EXPECT_TRUE(objc::trace::of("drawAtPoint:fromRect:operation:fraction:").empty());
    EXPECT_TRUE(objc::trace::of("drawInRect:fromRect:operation:fraction:").empty());
    // A width of zero means that no pixel of the SetUp bitmap differs from clear, so nothing was
    // drawn there by way of another context.
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

// An image can be missing in two ways, as a nil reference or as a wrapper that holds nil. Both end
// the call before a draw message is sent, and neither raises.
TEST_F(ImagesTest, MissingImagesDrawNothingQuietly)
{
    objc::trace::start();
    EXPECT_TRUE(quiet(
        hostrt::call(*g, "drawAtPoint",
                     {Value::nilOf("NSImageQOB"), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, int32_t(2), 1.0})));
    EXPECT_TRUE(quiet(hostrt::call(
        *g, "drawInRect",
        {wrap("NSImageQOB", nil), 0.0, 0.0, 4.0, 4.0, 0.0, 0.0, 0.0, 0.0, int32_t(2), 1.0})));
    EXPECT_TRUE(objc::trace::of("drawAtPoint:fromRect:operation:fraction:").empty());
    EXPECT_TRUE(objc::trace::of("drawInRect:fromRect:operation:fraction:").empty());
}

// The numbers within each call's rectangles and points differ, so a swapped pair would show in the
// trace. For drawInRect, 10, 20, 30, 40 is the destination and 0, 0, 5, 6 the source. The fraction
// 1.5 goes through without being clamped to 1.
TEST_F(ImagesTest, ImageMessagesReceiveDestinationThenSourceUnchanged)
{
    NSImage* image = solidImage(4, 4, 1, 0, 0);
    const Ref& wrapped = wrap("NSImageQOB", image);
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(
        *g, "drawInRect", {wrapped, 10.0, 20.0, 30.0, 40.0, 0.0, 0.0, 5.0, 6.0, int32_t(2), 1.5})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "drawAtPoint",
                                   {wrapped, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, int32_t(13), 0.25})));
    std::vector<objc::TraceRecord> inRect =
        objc::trace::of("drawInRect:fromRect:operation:fraction:");
    ASSERT_EQ(inRect.size(), 1u);
    EXPECT_EQ(inRect[0].receiver, image);
    EXPECT_EQ(inRect[0].args,
              (std::vector<std::string>{describe(NSMakeRect(10, 20, 30, 40)),
                                        describe(NSMakeRect(0, 0, 5, 6)), "2", describe(1.5f)}));
    std::vector<objc::TraceRecord> atPoint =
        objc::trace::of("drawAtPoint:fromRect:operation:fraction:");
    ASSERT_EQ(atPoint.size(), 1u);
    // drawAtPoint takes only two destination numbers: 1, 2 make the point and 3, 4, 5, 6 the
    // source rectangle.
    EXPECT_EQ(atPoint[0].args,
              (std::vector<std::string>{describe(NSMakePoint(1, 2)),
                                        describe(NSMakeRect(3, 4, 5, 6)), "13", describe(0.25f)}));
}

TEST_F(ImagesTest, ImageCompositesWithOperationAndFractionAsCocoaDoes)
{
    NSImage* image = solidImage(6, 6, 0, 0, 1);
    // An opaque red ground lets the blend show: half blue over it leaves both red and blue in the
    // pixel.
    appkit_testing::fillPixels(bitmap(), kRed);
    EXPECT_TRUE(quiet(
        hostrt::call(*g, "drawAtPoint",
                     {wrap("NSImageQOB", image), 2.0, 3.0, 0.0, 0.0, 0.0, 0.0, int32_t(2), 0.5})));
    EXPECT_TRUE(quiet(hostrt::call(
        *g, "drawInRect",
        {wrap("NSImageQOB", image), 10.0, 10.0, 8.0, 8.0, 0.0, 0.0, 3.0, 3.0, int32_t(1), 1.0})));
    // Half blue over red inside the first image, the plain blue copy inside the second.
    Pixel mixed = pixel(4, 5);
    // The 6 by 6 image at (2, 3) covers x 2 to 7 and y 3 to 8, since an all-zero source rectangle
    // means the whole image. Pixel (4, 5) lies inside and (1, 5) just to the left. An even mix
    // gives about 127 in each channel, and the bound of 100 leaves room for rounding.
    EXPECT_GT(mixed.r, 100);
    EXPECT_GT(mixed.b, 100);
    EXPECT_EQ(pixel(1, 5), kRed);
    EXPECT_EQ(pixel(12, 12), kBlue);
    EXPECT_EQ(pixel(9, 12), kRed);

    // The same two draws are repeated straight through Cocoa on a second red bitmap. Comparing all
    // pixels also catches errors at edges and in scaling that the samples above would miss.
    NSBitmapImageRep* reference = keep(appkit_testing::makeBitmap(20, 20));
    appkit_testing::fillPixels(reference, kRed);
    id context =
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, reference);
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    send<void>(image, "drawAtPoint:fromRect:operation:fraction:"_sel, NSMakePoint(2, 3), NSZeroRect,
               NSCompositingOperation(2), 0.5f);
    send<void>(image, "drawInRect:fromRect:operation:fraction:"_sel, NSMakeRect(10, 10, 8, 8),
               NSMakeRect(0, 0, 3, 3), NSCompositingOperation(1), 1.0f);
    EXPECT_EQ(appkit_testing::differingPixels(bitmap(), reference), 0);
}

// RGB, BW and CMYK are called without alpha and must send 1; HSV passes 0.4 as its alpha. The four
// CMYK numbers are all ink components, so the last is black and not alpha. The red of -0.2 must
// arrive unclamped.
TEST_F(ImagesTest, ColourComponentsGoInOrderWithAlphaDefaultingToOne)
{
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetColorRGB", {-0.2, 0.5, 1.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetColorBW", {0.25})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetColorHSV", {0.1, 0.2, 0.3, 0.4})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetColorCMYK", {0.1, 0.2, 0.3, 0.4})));
    struct Made
    {
        const char* selector;
        std::vector<float> args;
    } made[] = {
        {"colorWithDeviceRed:green:blue:alpha:", {-0.2f, 0.5f, 1.0f, 1.0f}},
        {"colorWithDeviceWhite:alpha:", {0.25f, 1.0f}},
        {"colorWithDeviceHue:saturation:brightness:alpha:", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"colorWithDeviceCyan:magenta:yellow:black:alpha:", {0.1f, 0.2f, 0.3f, 0.4f, 1.0f}},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.selector);
        std::vector<objc::TraceRecord> sent = objc::trace::of(m.selector);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].classSide);
        std::vector<std::string> expected;
        // The expected values are floats, so the host's doubles must have been narrowed to float
        // before sending for the texts to match.
        for (float f : m.args)
            expected.push_back(describe(f));
        EXPECT_EQ(sent[0].args, expected);
    }
    // Each colour made is set.
    EXPECT_EQ(objc::trace::of("set").size(), 4u);
}

// HSB to RGB by the documented rule: with the hue's sector i = floor(6h) and f = 6h - i,
// p = b(1 - s), q = b(1 - sf), t = b(1 - s(1 - f)), the sectors give (b, t, p), (q, b, p),
// (p, b, t), (p, q, b), (t, p, b) and (b, p, q). Here s = 0.8, b = 1 and f = 0.5: b, q = t, p
// are 1, 0.6 and 0.2, that is 255, 153 and 51.
TEST_F(ImagesTest, HueFromEverySectorPaintsItsColour)
{
    const Pixel expected[6] = {
        {255, 153, 51, 255}, {153, 255, 51, 255}, {51, 255, 153, 255},
        {51, 153, 255, 255}, {153, 51, 255, 255}, {255, 51, 153, 255},
    };
    for (int sector = 0; sector < 6; ++sector) {
        SCOPED_TRACE("sector " + std::to_string(sector));
        // The middle of the sector gives f = 0.5. For sector 2 the hue is 2.5 / 6, so 6h = 2.5 and
        // i = 2, and (p, b, t) gives 51, 255, 153.
        const double hue = (sector + 0.5) / 6;
        EXPECT_TRUE(quiet(hostrt::call(*g, "SetColorHSV", {hue, 0.8, 1.0})));
        // The colour is opaque and the fill covers the whole bitmap, so nothing from the previous
        // sector remains.
        EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 20.0, 20.0})));
        EXPECT_EQ(pixel(10, 10), expected[sector]);
    }
}

// setFillColor sends "set", which changes the stroke colour along with the fill colour, and never
// "setFill". setStrokeColor sends "setStroke" and leaves the fill colour alone.
TEST_F(ImagesTest, FillColourIsSetLikeColourAndStrokeColourOnlyStrokes)
{
    const Ref& green = color(0, 1, 0);
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "setFillColor", {green})));
    EXPECT_EQ(objc::trace::of("set").size(), 1u);
    EXPECT_TRUE(objc::trace::of("setFill").empty());
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 5.0, 5.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "setColor", {color(0, 0, 1)})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {5.0, 0.0, 5.0, 5.0})));
    EXPECT_EQ(pixel(2, 2), kGreen);
    EXPECT_EQ(pixel(7, 2), kBlue);

    // Starting again drops the earlier records; otherwise the "set" messages from above would
    // still be found.
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "setStrokeColor", {color(1, 0, 0)})));
    EXPECT_EQ(objc::trace::of("setStroke").size(), 1u);
    EXPECT_TRUE(objc::trace::of("set").empty());
    // The fill colour stays blue; strokes are red.
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 10.0, 5.0, 5.0})));
    EXPECT_EQ(pixel(2, 12), kBlue);
    // The half-point offset centres the one-point line on a pixel column: the left edge at x =
    // 10.5 covers 10 to 11, so pixel (10, 3) is fully red and not blended.
    EXPECT_TRUE(quiet(hostrt::call(*g, "strokeRect", {rect(10.5, 0.5, 6, 6)})));
    EXPECT_EQ(pixel(10, 3), kRed);
}

// Red is set first for both fills and strokes. A nil colour or a wrapper holding nil must then
// leave both as they were, which one fill and one stroke confirm.
TEST_F(ImagesTest, MissingColoursChangeNothing)
{
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetColorRGB", {1.0, 0.0, 0.0})));
    for (const char* method : {"setColor", "setFillColor", "setStrokeColor"}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(quiet(hostrt::call(*g, method, {Value::nilOf("NSColorQOB")})));
        EXPECT_TRUE(quiet(hostrt::call(*g, method, {wrap("NSColorQOB", nil)})));
    }
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 4.0, 4.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "strokeRect", {rect(10.5, 10.5, 6, 6)})));
    EXPECT_EQ(pixel(1, 1), kRed);
    EXPECT_EQ(pixel(10, 13), kRed);
}

// Two exceptions are injected, each for the next send of its selector, and the third is raised by
// AppKit itself. All must reach the host as its own exceptions, with no Cocoa exception leaving
// the call.
TEST_F(ImagesTest, CocoaExceptionsBecomeHostExceptions)
{
    injectNSException("colorWithDeviceRed:green:blue:alpha:", "no colour");
    EXPECT_TRUE(translated(hostrt::call(*g, "SetColorRGB", {1.0, 0.0, 0.0}), "no colour"));
    injectNSException("setStroke", "no stroke");
    EXPECT_TRUE(translated(hostrt::call(*g, "setStrokeColor", {color(1, 0, 0)}), "no stroke"));
    // An operation outside the fourteen is AppKit's own NSInvalidArgumentException.
    CallResult bad = hostrt::call(*g, "drawAtPoint",
                                  {wrap("NSImageQOB", solidImage(2, 2, 1, 0, 0)), 0.0, 0.0, 0.0,
                                   0.0, 0.0, 0.0, int32_t(99), 1.0});
    ASSERT_TRUE(bad.called);
    EXPECT_FALSE(bad.cocoaException);
    EXPECT_EQ(bad.exceptionClass(), siblings::kExceptionClass);
    // The rejected draw must also leave the bitmap untouched.
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

}  // namespace
}  // namespace graphics_test
