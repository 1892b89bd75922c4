// The bitmap-context repair: what a context made by graphicsContextWithBitmapImageRep: draws
// reaches the bitmap, as Cocoa documents, at each of the moments the repair writes it back.
#include <AppKit/AppKit.h>
#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>

#include <array>

namespace {

using namespace objc::literals;
using objc::send;

using Pixel = std::array<unsigned, 4>;

// The stored samples of the pixel in column x, row y counted from the top, read past the
// repair's own reading step, so they show what has been written back so far.
Pixel storedPixel(NSBitmapImageRep* rep, int x, int y)
{
    // A plain send of bitmapData could itself bring pending drawing into the bitmap, and the flush
    // and context-switch tests would then pass even if their own trigger wrote nothing.
    auto* data = objc::sendSuper<unsigned char*>("NSBitmapImageRep"_cls, rep, "bitmapData"_sel);
    NSInteger row = send<NSInteger>(rep, "bytesPerRow"_sel);
    // The row length is asked of the bitmap because rows may be padded. Pixels are four
    // interleaved bytes, so column 2 of row 9 starts at 9 * row + 8.
    const unsigned char* p = data + y * row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Samples are in the order red, green, blue, alpha. The two colours are opaque, so premultiplying
// by alpha leaves their values unchanged.
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kClear = {0, 0, 0, 0};

class BitmapContext : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        bitmap = appkit_testing::makeBitmap(20, 10);
        context =
            send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);
        ASSERT_NE(context, nil);
    }
    void TearDown() override
    {
        // This has to come before the release, because switching contexts writes pixels back and
        // needs the bitmap alive. It also keeps this context from still being current when the
        // next test starts.
        makeCurrent(nil);
        objc_release(bitmap);
    }
    static void makeCurrent(id c)
    {
        send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, c);
    }
    // Red over the left half, in AppKit coordinates.
    void fillLeftHalfRed()
    {
        // Both the colour and the fill act on whichever context is current, so the switch must
        // come first.
        makeCurrent(context);
        id red = send<id>("NSColor"_cls, "colorWithDeviceRed:green:blue:alpha:"_sel, CGFloat(1),
                          CGFloat(0), CGFloat(0), CGFloat(1));
        send<void>(red, "set"_sel);
        // The fill covers columns 0 to 9 over the full height of 10, so the tests need not care
        // which way y runs; columns 10 to 19 stay untouched.
        NSRectFill(NSMakeRect(0, 0, 10, 10));
    }

    // As a member, the pool is there before SetUp runs and drains after TearDown. The context is
    // not released by hand, so it relies on this to last through the test.
    objc::AutoreleasePool pool;
    NSBitmapImageRep* bitmap = nil;
    id context = nil;
};

TEST_F(BitmapContext, DrawingIsInTheBitmapWhenItsPixelsAreRead)
{
    // No flush or context switch follows the fill, so asking for the colour is what has to fetch
    // the drawing.
    fillLeftHalfRed();
    id left = send<id>(bitmap, "colorAtX:y:"_sel, NSInteger(5), NSInteger(5));
    EXPECT_EQ(send<CGFloat>(left, "redComponent"_sel), 1);
    EXPECT_EQ(send<CGFloat>(left, "alphaComponent"_sel), 1);
    EXPECT_EQ(storedPixel(bitmap, 15, 5), kClear);
}

TEST_F(BitmapContext, FlushingWritesThePixelsBack)
{
    fillLeftHalfRed();
    send<void>(context, "flushGraphics"_sel);
    // Rows 0 and 9 are the top and bottom edges, which shows that the write-back covers the whole
    // height. Column 12 lies outside the fill.
    EXPECT_EQ(storedPixel(bitmap, 2, 0), kRed);
    EXPECT_EQ(storedPixel(bitmap, 2, 9), kRed);
    EXPECT_EQ(storedPixel(bitmap, 12, 4), kClear);
}

TEST_F(BitmapContext, MakingAnotherContextCurrentWritesThePixelsBack)
{
    fillLeftHalfRed();
    makeCurrent(nil);
    // This is the last filled column in the bottom row, the far corner of the red area.
    EXPECT_EQ(storedPixel(bitmap, 9, 9), kRed);
}

TEST_F(BitmapContext, ItStartsWithTheBitmapsPixels)
{
    makeCurrent(nil);
    auto* data = send<unsigned char*>(bitmap, "bitmapData"_sel);
    // Writing blue and alpha while red and green stay zero makes every pixel opaque blue. The flat
    // index counts 200 pixels in a run, so it depends on rows of exactly 80 bytes.
    for (int i = 0; i < 20 * 10; ++i) {
        data[4 * i + 2] = 255;
        data[4 * i + 3] = 255;
    }
    // The new context is made after the pixels are set and replaces the fixture's, because
    // fillLeftHalfRed draws into the member. Blue surviving at column 17 shows that the write-back
    // does not clear what was never drawn on.
    context = send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);
    fillLeftHalfRed();
    send<void>(context, "flushGraphics"_sel);
    EXPECT_EQ(storedPixel(bitmap, 3, 3), kRed);
    EXPECT_EQ(storedPixel(bitmap, 17, 3), kBlue);
}

TEST_F(BitmapContext, ItDoesNotDrawToTheScreen)
{
    EXPECT_EQ(send<BOOL>(context, "isDrawingToScreen"_sel), NO);
}

TEST_F(BitmapContext, ABitmapGoneBeforeItsContextLeavesTheContextAlone)
{
    fillLeftHalfRed();
    // The fill has not been flushed at this point, so the switch and the flush below each still
    // have drawing to deliver.
    objc_release(bitmap);
    bitmap = appkit_testing::makeBitmap(4, 4);  // for TearDown
    // Both would write back into the bitmap that is gone.
    EXPECT_NO_THROW(makeCurrent(nil));
    EXPECT_NO_THROW(send<void>(context, "flushGraphics"_sel));
}

TEST(BitmapContextRepair, ABitmapItCannotWriteBackIsRefused)
{
    objc::AutoreleasePool pool;
    id rep = send<id>("NSBitmapImageRep"_cls, "alloc"_sel);
    // Null planes make the representation allocate its own memory, and the two zeros let it work
    // out the row and pixel sizes. The second YES asks for planar storage; with 8-bit samples,
    // that is the only ground for refusal.
    rep = send<id>(rep,
                   "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
                   "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:"_sel,
                   static_cast<unsigned char**>(nullptr), NSInteger(4), NSInteger(4), NSInteger(8),
                   NSInteger(4), BOOL(YES), BOOL(YES), NSDeviceRGBColorSpace, NSInteger(0),
                   NSInteger(0));
    ASSERT_NE(rep, nil);
    try {
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, rep);
        FAIL() << "a planar bitmap was accepted";
    } catch (const objc::Exception& e) {
        EXPECT_EQ(toStdString(send<NSString*>(e.object(), "name"_sel)),
                  "NSInvalidArgumentException");
        EXPECT_EQ(toStdString(send<NSString*>(e.object(), "reason"_sel)),
                  "GNUstep bitmap-context repair: only bitmaps of 8-bit samples, not planar, "
                  "are supported");
    }
    objc_release(rep);
}

}  // namespace
