// A picture of shapes, an image and text, written as a PNG file in the build tree, read back
// and checked where the test put each part.
#include "canvas.h"

#include <cmath>
#include <fstream>

namespace {

const std::string kDir = APPKIT_TEST_OUTPUT_DIR;

}  // namespace

using PictureTest = Canvas;

TEST_F(PictureTest, APNGShowsShapesAnImageAndTextWhereTheyWereDrawn)
{
    // The image: a 6 by 6 checkerboard of green and blue, drawn through its focus, saved as a
    // PNG and loaded again.
    id tile = objc::send<id>(objc::send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel,
                             NSMakeSize(6, 6));
    objc::send<void>(tile, "lockFocus"_sel);
    setColor(0, 1, 0);
    NSRectFill(NSMakeRect(0, 0, 6, 6));
    setColor(0, 0, 1);
    NSRectFill(NSMakeRect(0, 0, 3, 3));
    NSRectFill(NSMakeRect(3, 3, 3, 3));
    objc::send<void>(tile, "unlockFocus"_sel);
    ASSERT_TRUE(appkit_testing::writePNG(tile, kDir + "/appkit_tile.png"));
    objc_release(tile);
    id loaded = appkit_testing::loadPNG(kDir + "/appkit_tile.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(objc::send<NSSize>(loaded, "size"_sel).width, 6);

    // The picture, 120 by 60 on a white window.
    NSWindow* window = appkit_testing::makeWindow(120, 60);
    id view = objc::send<id>(window, "contentView"_sel);
    objc::send<void>(view, "lockFocus"_sel);
    objc::send<void>(currentContext(), "setImageInterpolation:"_sel,
                     NSImageInterpolation(NSImageInterpolationNone));
    NSEraseRect(NSMakeRect(0, 0, 120, 60));
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(5, 5, 20, 10));  // a red block
    setColor(0, 0, 0);
    NSFrameRect(NSMakeRect(30, 5, 20, 10));  // a black frame
    objc::send<void>(objc::send<id>("NSBezierPath"_cls, "bezierPathWithOvalInRect:"_sel,
                                    NSMakeRect(55, 5, 10, 10)),
                     "fill"_sel);  // a black disc
    objc::send<void>(loaded, "drawInRect:fromRect:operation:fraction:"_sel,
                     NSMakeRect(80, 5, 12, 12), NSZeroRect,
                     NSCompositingOperation(NSCompositeSourceOver), 1.f);  // the tile, doubled
    NSSize textSize =
        objc::send<NSSize>(NSStr("AppKit"), "sizeWithAttributes:"_sel, static_cast<id>(nullptr));
    objc::send<void>(NSStr("AppKit"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(5, 30),
                     static_cast<id>(nullptr));
    objc::send<void>(view, "unlockFocus"_sel);
    const std::string path = kDir + "/appkit_picture.png";
    std::string error;
    ASSERT_TRUE(appkit_testing::writePNG(window, path, &error)) << error;
    objc_release(window);
    objc_release(loaded);

    id picture = appkit_testing::loadPNG(path);
    ASSERT_NE(picture, nullptr);
    auto px = [&](int x, int y) { return appkit_testing::pixelAt(picture, x, y); };
    EXPECT_EQ(px(5, 5), kRed);
    EXPECT_EQ(px(24, 14), kRed);
    EXPECT_EQ(px(25, 14), kWhite);
    EXPECT_EQ(px(30, 5), kBlack);
    EXPECT_EQ(px(49, 14), kBlack);
    EXPECT_EQ(px(40, 10), kWhite);  // inside the frame
    EXPECT_EQ(px(60, 10), kBlack);  // the disc's centre
    EXPECT_EQ(px(55, 5), kWhite);   // outside the disc, in its square's corner
    EXPECT_EQ(px(80, 5), kBlue);    // the tile's bottom-left quarter, twice the size
    EXPECT_EQ(px(85, 10), kBlue);
    EXPECT_EQ(px(86, 5), kGreen);
    EXPECT_EQ(px(91, 16), kBlue);
    EXPECT_EQ(px(80, 16), kGreen);
    EXPECT_EQ(px(92, 5), kWhite);

    // The text: ink only inside its measured box, and nowhere else above the shapes.
    NSRect textBox = NSMakeRect(5, 30, std::ceil(textSize.width), std::ceil(textSize.height));
    int inside = 0, outside = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            bool ink = !(px(x, y) == kWhite);
            bool in = x >= NSMinX(textBox) && x < NSMaxX(textBox) && y >= NSMinY(textBox) &&
                      y < NSMaxY(textBox);
            (in ? inside : outside) += ink;
        }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);
    objc_release(picture);
}

TEST_F(PictureTest, ABitmapRepReadsBackItsPixelsAndWritesAPNG)
{
    setColor(0, 0, 1, 0.5f);
    NSRectFill(NSMakeRect(0, 5, 2, 1));  // the top row: y 0 for the rep's own readers
    NSUInteger samples[4] = {};
    objc::send<void>(bitmap, "getPixel:atX:y:"_sel, samples, NSInteger(1), NSInteger(0));
    EXPECT_EQ(samples[0], 0u);
    EXPECT_EQ(samples[2], 128u);  // premultiplied
    EXPECT_EQ(samples[3], 128u);
    id color = objc::send<id>(bitmap, "colorAtX:y:"_sel, NSInteger(1), NSInteger(0));
    EXPECT_FLOAT_EQ(objc::send<CGFloat>(color, "blueComponent"_sel), 1);
    EXPECT_EQ(objc::send<id>(bitmap, "colorAtX:y:"_sel, NSInteger(8), NSInteger(0)), nullptr);
    auto [name, reason] = raised([&] {
        objc::send<void>(bitmap, "getPixel:atX:y:"_sel, samples, NSInteger(0), NSInteger(6));
    });
    EXPECT_EQ(name, "NSRangeException");
    EXPECT_EQ(objc::send<NSInteger>(bitmap, "pixelsWide"_sel), 8);
    EXPECT_EQ(objc::send<NSInteger>(bitmap, "pixelsHigh"_sel), 6);

    id png = objc::send<id>(bitmap, "representationUsingType:properties:"_sel,
                            NSBitmapImageFileType(NSPNGFileType), static_cast<id>(nullptr));
    ASSERT_NE(png, nullptr);
    const auto* bytes = static_cast<const char*>(objc::send<const void*>(png, "bytes"_sel));
    const NSUInteger length = objc::send<NSUInteger>(png, "length"_sel);
    ASSERT_GT(length, 8u);
    EXPECT_EQ(std::string(bytes + 1, 3), "PNG");
    const std::string path = kDir + "/appkit_rep.png";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes, std::streamsize(length));
    }
    id back =
        objc::send<id>("NSBitmapImageRep"_cls, "imageRepWithContentsOfFile:"_sel, NSStr(path));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(appkit_testing::differingPixels(back, bitmap), 0);
    EXPECT_EQ(objc::send<id>("NSBitmapImageRep"_cls, "imageRepWithContentsOfFile:"_sel,
                             NSStr(kDir + "/none.png")),
              nullptr);
}

namespace {

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The start of a PNG file whose header states an image of width by height pixels: the
// signature and the IHDR chunk (8-bit RGBA), nothing more.
std::string pngHeader(uint32_t width, uint32_t height)
{
    std::string h("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            h += char(v >> shift);
    return h + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // and a CRC
}

}  // namespace

// A file that holds no whole PNG image reads as nil, as in AppKit; an image larger than the
// stand-in reads is refused from its header, before anything is decoded.
TEST_F(PictureTest, ReadingAPNGFileAnswersNilForNoImageAndRaisesForOneTooLarge)
{
    const std::string whole = kDir + "/appkit_whole.png";
    ASSERT_TRUE(appkit_testing::writePNG(bitmap, whole));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    writeFile(kDir + "/appkit_cut.png", bytes.substr(0, bytes.size() / 2));
    writeFile(kDir + "/appkit_text.png", "not a picture");
    for (const std::string& path :
         {kDir + "/appkit_none.png", kDir, kDir + "/appkit_cut.png", kDir + "/appkit_text.png",
          whole + std::string(1, '\0') + "more"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(
            objc::send<id>("NSBitmapImageRep"_cls, "imageRepWithContentsOfFile:"_sel, NSStr(path)),
            nullptr);
        EXPECT_EQ(appkit_testing::loadPNG(path), nullptr);
    }

    writeFile(kDir + "/appkit_bomb.png", pngHeader(20000, 20000));
    writeFile(kDir + "/appkit_wide.png", pngHeader(40000, 10));
    struct
    {
        const char* file;
        const char* why;
    } refused[] = {
        {"appkit_bomb.png",
         "20000 by 20000 pixels, more than the 67108864 pixels (8192 by 8192) an image may have"},
        {"appkit_wide.png",
         "40000 by 10 pixels, more than the 32767 pixels a side an image may "
         "have"},
    };
    for (const auto& r : refused) {
        const std::string path = kDir + "/" + r.file;
        auto [name, reason] = raised([&] {
            objc::send<id>("NSBitmapImageRep"_cls, "imageRepWithContentsOfFile:"_sel, NSStr(path));
        });
        EXPECT_EQ(name, "NSInvalidArgumentException");
        EXPECT_EQ(reason, "+[NSBitmapImageRep imageRepWithContentsOfFile:]: the PNG image in \"" +
                              path + "\" is " + r.why);
    }
    writeFile(kDir + "/appkit_largest.png", pngHeader(8192, 8192));
    EXPECT_EQ(raised([&] {
                  objc::send<id>("NSBitmapImageRep"_cls, "imageRepWithContentsOfFile:"_sel,
                                 NSStr(kDir + "/appkit_largest.png"));
              }).first,
              "")
        << "the largest image is read (and this header is cut short: nil)";
}

TEST_F(PictureTest, ARepresentationThatCannotBeEncodedIsNil)
{
    NSBitmapImageRep* empty = appkit_testing::makeBitmap(0, 0);  // PNG has no image of no pixels
    ASSERT_NE(empty, nullptr);
    id png = nullptr;
    EXPECT_EQ(raised([&] {
                  png = objc::send<id>(empty, "representationUsingType:properties:"_sel,
                                       NSBitmapImageFileType(NSPNGFileType),
                                       static_cast<id>(nullptr));
              }).second,
              "");
    EXPECT_EQ(png, nullptr);
    objc_release(empty);
}
