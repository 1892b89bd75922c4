// NSColorQOB: the colour makers and their components, alpha and conversion, and the host
// exceptions Cocoa's colour errors become.
#include "sibling_methods.h"

#include <vector>

namespace {

// Drives NSColorQOB wrappers through the fixture's host calls and judges them by what a host can
// read back: a space name, component numbers, a nil or an exception's text. The first test makes
// colours from a table, the second derives new colours from red, and the third asks for what a
// colour cannot give. The tests make their own colours and share none.
TEST_F(SiblingMethods, ColourMakersAnswerTheirComponents)
{
    // A row may list just some of a colour's components. The hue rows also check the conversion to
    // RGB: hue 0.5 at full saturation and brightness is cyan, so red reads 0 while green and blue
    // read 1.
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
        // Stops at a maker that answered nothing, since the reads below need an object.
        ASSERT_TRUE(color);
        EXPECT_EQ(text(color, "colorSpaceName"), c.space);
        for (auto& [component, value] : c.components)
            EXPECT_NEAR(number(color, component), value, 1e-6) << component;
    }
}

TEST_F(SiblingMethods, ColourWithAlphaComponentAndConversion)
{
    Ref red = shared("NSColorQOB", "colorWithDeviceRed", {1.0, 0.0, 0.0});
    Ref faded = answer(red, "colorWithAlphaComponent", {0.5});
    // Compares the Cocoa objects, because two different wrappers could still share one colour.
    EXPECT_NE(cocoa(faded), cocoa(red));
    EXPECT_EQ(number(faded, "alphaComponent"), 0.5);
    EXPECT_EQ(number(faded, "redComponent"), 1.0);
    EXPECT_EQ(number(red, "alphaComponent"), 1.0) << "the receiver is unchanged";

    Ref name = hostrt::makeString("NSDeviceWhiteColorSpace");
    Ref gray = answer(red, "colorUsingColorSpaceName", {name});
    // The gray is the weighted sum of the components: 0.299 * 1 + 0.587 * 0 + 0.114 * 0 for pure
    // red.
    EXPECT_NEAR(number(gray, "whiteComponent"), 0.299, 1e-6);
    Ref unknown = hostrt::makeString("NoSuchColorSpace");
    CallResult none = hostrt::call(red, "colorUsingColorSpaceName", {unknown});
    // A space name that is not known is no error: the call runs cleanly and answers nil.
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.value.isNil());
}

TEST_F(SiblingMethods, ColourErrorsBecomeHostExceptions)
{
    Ref white = shared("NSColorQOB", "whiteColor");
    CallResult r = hostrt::call(white, "redComponent");
    EXPECT_EQ(raised(r),
              "NSExceptionQOB: -[NSColor redComponent]: not defined for a colour in "
              "NSDeviceWhiteColorSpace");
    // After the exception the result still reads as a plain 0.
    EXPECT_EQ(r.value.number(), 0.0);
    EXPECT_FALSE(r.cocoaException) << "no Cocoa exception reaches the host";

    // A wrapper around nil has to raise, because a message to nil would quietly answer 0, which
    // looks like a transparent colour.
    Ref empty = siblings::makeWrapper("NSColorQOB", nil);
    EXPECT_EQ(raised(hostrt::call(empty, "alphaComponent")),
              "NilObjectException: This NSColorQOB holds no NSColor");
}

}  // namespace
