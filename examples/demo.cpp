// demo: plays a host program. It loads the NSGraphicsQOB plugin's bundle and the sibling plugin
// into the host stand-in, makes a bitmap, draws a small landscape only through the methods that
// NSGraphicsQOB registered, and writes the bitmap as a PNG.
//
//   demo [out.png]      (default: demo.png in the current directory)
#include <AppKit/AppKit.h>
#include <hostrt/calls.h>
#include <siblings/siblings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace objc::literals;
using hostrt::Ref;
using hostrt::Value;
using objc::send;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 300;
constexpr int32_t kSourceOver = 2;

// Calls a method and stops the program when it did not run cleanly.
Ref run(const Ref& object, const char* method, std::vector<Value> args = {})
{
    hostrt::CallResult r = hostrt::call(object, method, std::move(args));
    if (!r.ok()) {
        std::fprintf(stderr, "demo: %s failed: %s%s %s\n", method, r.error.c_str(),
                     r.exceptionClass().c_str(), r.exceptionMessage().c_str());
        std::exit(1);
    }
    return r.owned;
}

id nsString(const char* text)
{
    return send<id>("NSString"_cls, "stringWithUTF8String:"_sel, text);
}

// Sibling objects, as the sibling plugin's classes hand them to host programs.
Ref colour(float r, float g, float b, float a = 1)
{
    return siblings::makeWrapper(
        "NSColorQOB",
        send<id>("NSColor"_cls, "colorWithDeviceRed:green:blue:alpha:"_sel, r, g, b, a));
}
Ref oval(float x, float y, float w, float h)
{
    return siblings::makeWrapper(
        "NSBezierPathQOB",
        send<id>("NSBezierPath"_cls, "bezierPathWithOvalInRect:"_sel, NSMakeRect(x, y, w, h)));
}
Ref polygon(std::initializer_list<NSPoint> points)
{
    id path = send<id>("NSBezierPath"_cls, "bezierPath"_sel);
    bool first = true;
    for (NSPoint p : points) {
        send<void>(path, first ? "moveToPoint:"_sel : "lineToPoint:"_sel, p);
        first = false;
    }
    send<void>(path, "closePath"_sel);
    return siblings::makeWrapper("NSBezierPathQOB", path);
}
// A hill: a curve from (x0, 0) over a top at (top, height) down to (x1, 0).
Ref hill(float x0, float x1, float top, float height)
{
    id path = send<id>("NSBezierPath"_cls, "bezierPath"_sel);
    send<void>(path, "moveToPoint:"_sel, NSMakePoint(x0, 0));
    send<void>(path, "curveToPoint:controlPoint1:controlPoint2:"_sel, NSMakePoint(x1, 0),
               NSMakePoint(top - (top - x0) * 0.2f, height * 1.6f),
               NSMakePoint(top + (x1 - top) * 0.2f, height * 1.6f));
    send<void>(path, "closePath"_sel);
    return siblings::makeWrapper("NSBezierPathQOB", path);
}
Ref font(const char* name, float size)
{
    return siblings::makeWrapper(
        "NSFontQOB", send<id>("NSFont"_cls, "fontWithName:size:"_sel, nsString(name), size));
}
// A host Dictionary of text attributes.
Ref attributes(const Ref& font, const Ref& colour)
{
    return hostrt::makeDictionary({{hostrt::makeVariantString("NSFont"), font},
                                   {hostrt::makeVariantString("NSColor"), colour}});
}

// A 64 by 64 badge drawn into an NSImage through an NSGraphicsQOB made on the image.
Ref badge()
{
    id image =
        send<id>(send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel, NSMakeSize(64, 64));
    Ref wrapped = siblings::makeWrapper("NSImageQOB", image);
    objc_release(image);
    Ref g = hostrt::newObject("NSGraphicsQOB", {wrapped}).owned;
    run(g, "SetColorHSV", {0.78, 0.6, 0.85});
    run(g, "fill", {oval(2, 2, 60, 60)});
    run(g, "SetColorBW", {1.0, 0.9});
    run(g, "fill",
        {polygon({{32, 52},
                  {38, 38},
                  {54, 38},
                  {41, 28},
                  {46, 12},
                  {32, 22},
                  {18, 12},
                  {23, 28},
                  {10, 38},
                  {26, 38}})});
    run(g, "invalidate");  // gives the image's focus back
    return wrapped;
}

// A tree at the origin of the current coordinates, 40 wide and 80 high.
void tree(const Ref& g, const Ref& crown)
{
    run(g, "SetColorRGB", {0.45, 0.3, 0.15});
    run(g, "fillRect", {16.0, 0.0, 8.0, 30.0});
    run(g, "setFillColor", {crown});
    run(g, "fill", {oval(0, 22, 40, 58)});
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string out = argc > 1 ? argv[1] : "demo.png";
    objc::AutoreleasePool pool;

    if (!siblings::loadSiblings()) return 1;
    hostrt::LoadResult loaded = hostrt::loadPlugin(PLUGIN_PATH);
    if (!loaded) {
        std::fprintf(stderr, "demo: cannot load the plugin: %s\n", loaded.error.c_str());
        return 1;
    }

    // The bitmap, and an NSGraphicsQOB whose context is made current on it.
    id rep = send<id>(
        send<id>("NSBitmapImageRep"_cls, "alloc"_sel),
        "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
        "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:"_sel,
        static_cast<unsigned char**>(nullptr), NSInteger(kWidth), NSInteger(kHeight), NSInteger(8),
        NSInteger(4), YES, NO, NSDeviceRGBColorSpace, NSInteger(0), NSInteger(0));
    Ref bitmap = siblings::makeWrapper("NSBitmapImageRepQOB", rep);
    hostrt::CallResult made =
        hostrt::callShared("NSGraphicsQOB", "graphicsContextWithNSBitmapImageRep", {bitmap});
    if (!made.ok() || !made.owned) {
        std::fprintf(stderr, "demo: no graphics context for the bitmap\n");
        return 1;
    }
    const Ref& g = made.owned;

    // Sky, sun and rays.
    run(g, "SetColorRGB", {0.62, 0.82, 0.96});
    run(g, "fillRect", {0.0, 0.0, double(kWidth), double(kHeight)});
    run(g, "SetColorRGB", {1.0, 0.84, 0.25});
    run(g, "fill", {oval(400, 210, 60, 60)});
    run(g, "setStrokeColor", {colour(1.0f, 0.75f, 0.2f)});
    run(g, "saveGraphicsState");
    run(g, "TranslateCoordinates", {430.0, 240.0});
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        run(g, "strokeLine",
            {40 * std::cos(a), 40 * std::sin(a), 52 * std::cos(a), 52 * std::sin(a)});
    }
    run(g, "restoreGraphicsState");

    // Hills, one from a colour object, one from hue, saturation and brightness.
    run(g, "SetColorHSV", {0.3, 0.55, 0.55});
    run(g, "fill", {hill(180, 520, 360, 120)});
    run(g, "setFillColor", {colour(0.42f, 0.7f, 0.35f)});
    run(g, "fill", {hill(-60, 330, 120, 95)});

    // A house: walls from a rectangle object, a roof path, a door, windows and their frames.
    run(g, "SetColorCMYK", {0.0, 0.15, 0.35, 0.05});
    run(g, "fillRect", {siblings::makeRect(NSMakeRect(200, 40, 110, 80))});
    run(g, "setStrokeColor", {colour(0.3f, 0.2f, 0.1f)});
    run(g, "strokeRect", {siblings::makeRect(NSMakeRect(200.5f, 40.5f, 110, 80))});
    run(g, "setColor", {colour(0.7f, 0.2f, 0.15f)});
    run(g, "fill", {polygon({{190, 120}, {255, 170}, {320, 120}})});
    run(g, "SetColorRGB", {0.4, 0.25, 0.12});
    run(g, "fillRect", {245.0, 40.0, 22.0, 45.0});
    run(g, "eraseRect", {212.0, 80.0, 22.0, 22.0});
    run(g, "eraseRect", {278.0, 80.0, 22.0, 22.0});
    run(g, "SetColorBW", {0.2});
    run(g, "drawRect", {212.0, 80.0, 22.0, 22.0});
    run(g, "drawRect", {278.0, 80.0, 22.0, 22.0});

    // A fence of lines between point objects.
    run(g, "setStrokeColor", {colour(0.95f, 0.95f, 0.9f)});
    for (int x = 20; x <= 170; x += 15)
        run(g, "strokeLine",
            {siblings::makePoint(NSMakePoint(x + 0.5f, 20)),
             siblings::makePoint(NSMakePoint(x + 0.5f, 50))});
    run(g, "strokeLine", {20.0, 42.5, 170.0, 42.5});
    run(g, "strokeLine", {20.0, 30.5, 170.0, 30.5});

    // Trees, each drawn at the origin of a translated and scaled coordinate system.
    const Ref crown = colour(0.15f, 0.45f, 0.2f);
    const struct
    {
        double x, y, scale;
    } trees[] = {{340, 30, 1.0}, {390, 45, 0.7}, {425, 55, 0.5}, {60, 60, 0.8}};
    for (const auto& t : trees) {
        run(g, "saveGraphicsState");
        run(g, "TranslateCoordinates", {t.x, t.y});
        run(g, "ScaleCoordinates", {t.scale, t.scale});
        tree(g, crown);
        run(g, "restoreGraphicsState");
    }

    // A badge image composited twice: faded, and whole.
    const Ref image = badge();
    run(g, "drawInRect", {image, 20.0, 200.0, 80.0, 80.0, 0.0, 0.0, 0.0, 0.0, kSourceOver, 0.45});
    run(g, "drawAtPoint", {image, 112.0, 216.0, 0.0, 0.0, 0.0, 0.0, kSourceOver, 1.0});

    // Text styled by Dictionaries of attributes, the caption centred by its measured size.
    run(g, "drawAtPoint",
        {hostrt::makeString("NSGraphicsQOB"), siblings::makePoint(NSMakePoint(188, 248)),
         attributes(font("DejaVuSans-Bold", 22), colour(0.1f, 0.2f, 0.4f))});
    const Ref caption = hostrt::makeString("drawn through the plugin's registered methods");
    const Ref captionStyle = attributes(font("DejaVuSerif", 13), colour(0.2f, 0.2f, 0.25f));
    Ref measured = run(g, "sizeWithAttributes", {caption, captionStyle});
    NSSize size = siblings::valueOf<NSSize>(measured.object());
    run(g, "drawInRect",
        {caption,
         siblings::makeRect(NSMakeRect((kWidth - size.width) / 2, 4, size.width + 1, size.height)),
         captionStyle});

    // The PNG.
    NSData* png =
        send<NSData*>(rep, "representationUsingType:properties:"_sel,
                      NSBitmapImageFileType(NSPNGFileType), static_cast<NSDictionary*>(nil));
    FILE* file = png ? std::fopen(out.c_str(), "wb") : nullptr;
    bool written = file && std::fwrite(send<const void*>(png, "bytes"_sel), 1,
                                       send<NSUInteger>(png, "length"_sel),
                                       file) == send<NSUInteger>(png, "length"_sel);
    if (file) written = (std::fclose(file) == 0) && written;
    objc_release(rep);
    if (!written) {
        std::fprintf(stderr, "demo: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("demo: wrote %s (%d x %d)\n", out.c_str(), kWidth, kHeight);
    return 0;
}
