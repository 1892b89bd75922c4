// NSImageQOB and NSBitmapImageRepQOB: images of a size, bitmaps that hold pixels and round-trip
// through PNG, and the host exceptions bad input gets.
#include "sibling_methods.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs images and bitmaps through their life in a host program: made at a size, changed, written
// as PNG, read back and refused when the input is bad. Constructors pick their meaning from the
// arguments, so two numbers give a size and a string gives a file to read. The tests check results
// both through host calls and on the wrapped Cocoa objects. The round trip uses a file in the test
// folder, which it removes at its end.
TEST_F(SiblingMethods, ImagesOfASize)
{
    Ref image = make("NSImageQOB", {30.0, 20.0});
    EXPECT_EQ(siblings::valueOf<NSSize>(answer(image, "size").object()).width, 30.0f);
    Ref other = make("NSImageQOB", {make("NSSizeQOB", {4.0, 5.0})});
    ok(hostrt::call(other, "setSize", {make("NSSizeQOB", {8.0, 9.0})}));
    EXPECT_EQ(siblings::valueOf<NSSize>(answer(other, "size").object()).height, 9.0f);
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(2), int32_t(2)});
    ok(hostrt::call(other, "addRepresentation", {bitmap}));
    id reps = send<id>(cocoa(other), "representations"_sel);
    // The image holds the very bitmap the wrapper holds, not a copy.
    EXPECT_EQ(send<id>(reps, "objectAtIndex:"_sel, 0u), cocoa(bitmap));

    // Calls newObject directly, because make would report the expected exception as a failure.
    CallResult negative = hostrt::newObject("NSImageQOB", {-1.0, 5.0});
    EXPECT_EQ(raised(negative), "InvalidArgumentException: an image cannot have a negative size");
    // The wrapper exists after the failed constructor but holds no Cocoa object.
    EXPECT_EQ(cocoa(negative.owned), nil);
    EXPECT_EQ(raised(hostrt::call(other, "setSize", {make("NSSizeQOB", {1.0, -1.0})})),
              "InvalidArgumentException: an image cannot have a negative size");
}

TEST_F(SiblingMethods, BitmapsHoldPixelsAndRoundTripThroughPNG)
{
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(3), int32_t(2)});
    EXPECT_EQ(number(bitmap, "pixelsWide"), 3.0);
    EXPECT_EQ(number(bitmap, "pixelsHigh"), 2.0);
    EXPECT_TRUE(hostrt::call(bitmap, "hasAlpha").value.boolean());
    EXPECT_FALSE(
        hostrt::call(make("NSBitmapImageRepQOB", {int32_t(1), int32_t(1), false}), "hasAlpha")
            .value.boolean());
    Ref red = shared("NSColorQOB", "redColor");
    Ref blue = shared("NSColorQOB", "colorWithDeviceRed", {0.0, 0.0, 1.0, 1.0});
    // The two painted pixels are opposite corners of the 3 by 2 bitmap, so swapped axes or
    // reversed rows would show after the round trip.
    ok(hostrt::call(bitmap, "setColor", {red, int32_t(0), int32_t(0)}));
    ok(hostrt::call(bitmap, "setColor", {blue, int32_t(2), int32_t(1)}));

    std::string path = ::testing::TempDir() + "siblings_roundtrip.png";
    Ref file = hostrt::makeString(path);
    CallResult written = hostrt::call(bitmap, "writeToFile", {file});
    // Without a written file the reads below would mean nothing, so the test ends here on failure.
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(written.value.boolean());

    Ref read = make("NSBitmapImageRepQOB", {file});
    EXPECT_EQ(number(read, "pixelsWide"), 3.0);
    Ref c00 = answer(read, "colorAtX", {int32_t(0), int32_t(0)});
    Ref c21 = answer(read, "colorAtX", {int32_t(2), int32_t(1)});
    Ref c10 = answer(read, "colorAtX", {int32_t(1), int32_t(0)});
    EXPECT_EQ(number(c00, "redComponent"), 1.0);
    EXPECT_EQ(number(c21, "blueComponent"), 1.0);
    EXPECT_EQ(number(c21, "redComponent"), 0.0);
    // Pixel (1, 0) was not painted; alpha 0 shows that the PNG kept the transparency.
    EXPECT_EQ(number(c10, "alphaComponent"), 0.0) << "an unset pixel stays transparent";

    // The image takes its size from the file: 3 by 2 pixels become 3 by 2 units.
    Ref image = make("NSImageQOB", {file});
    EXPECT_EQ(str(NSRect{{0, 0}, siblings::valueOf<NSSize>(answer(image, "size").object())}),
              "{{0, 0}, {3, 2}}");
    std::remove(path.c_str());
}

TEST_F(SiblingMethods, BadBitmapAndImageInputRaises)
{
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(3), int32_t(2)});
    Ref red = shared("NSColorQOB", "redColor");
    // For 3 by 2 pixels x runs from 0 to 2 and y from 0 to 1, so (3, 0) and (0, 2) lie one step
    // outside.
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
    // rfind from position 0 can match just at the start, so this tests the prefix.
    EXPECT_EQ(raised(hostrt::newObject("NSBitmapImageRepQOB", {missing})).rfind("IOException", 0),
              0u);
    Ref unwritable = hostrt::makeString("/no/such/folder/out.png");
    CallResult failed = hostrt::call(bitmap, "writeToFile", {unwritable});
    // A path that cannot be written is an answer of false, whereas an unreadable one raises.
    EXPECT_TRUE(failed.ok());
    EXPECT_FALSE(failed.value.boolean());
}

}  // namespace
