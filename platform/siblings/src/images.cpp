// NSImageQOB (an image of a size or read from a PNG file, its size and representations) and
// NSBitmapImageRepQOB (RGBA pixels of a size or from a PNG file, their colours, and writing
// them to a PNG file).
//
//   NSImageQOB
//   Constructor(width as double, height as double), Constructor(size as NSSizeQOB)
//   Constructor(path as string)                    a PNG file (initWithContentsOfFile:)
//   size as NSSizeQOB, setSize(size as NSSizeQOB)
//   addRepresentation(rep as NSBitmapImageRepQOB)
//
//   NSBitmapImageRepQOB
//   Constructor(pixelsWide as integer, pixelsHigh as integer, hasAlpha as boolean = true)
//            8-bit RGB(A) samples in the device RGB space
//   Constructor(path as string)                    a PNG file (imageRepWithContentsOfFile:)
//   pixelsWide as integer, pixelsHigh as integer, hasAlpha as boolean, size as NSSizeQOB
//   colorAtX(x as integer, y as integer) as NSColorQOB
//   setColor(color as NSColorQOB, x as integer, y as integer)     (y counts from the top row)
//   writeToFile(path as string) as boolean
//            representationUsingType:NSPNGFileType, its bytes written to the file; false when
//            the file cannot be written, whatever the reason (a path holding a NUL character,
//            a folder that does not exist, the PNG bytes of a bitmap too large to encode)
//
// A negative size and a bitmap of no pixels raise "InvalidArgumentException", a pixel outside
// the bitmap "OutOfBoundsException". A file that no image can be read from raises
// "IOException" with "no PNG image can be read from "<path>": " and why: there is no such file,
// it is a folder, it cannot be read, or it holds no whole PNG image (not a PNG file, or one that
// is damaged or cut short). AppKit reads images of at most 8192 x 8192 pixels (67108864 pixels)
// and 32767 a side: a larger one is refused from its header, before it is decoded, with the
// NSException AppKit raises ("NSExceptionQOB", naming the size).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "members.h"

namespace siblings {
namespace {

constexpr const char* kImage = "NSImageQOB";
constexpr const char* kBitmap = "NSBitmapImageRepQOB";

// ---------------------------------------------------------------------------------------------
// Images.

void imageOfSize(HostObject* self, NSSize size)
{
    if (!checkSize(size.width, size.height, "an image")) return;
    holdRetained(self, allocInit<"NSImage">(
                           [&](id image) { return send<id>(image, "initWithSize:"_sel, size); }));
}
void Constructor(HostObject* self, double width, double height)
{
    imageOfSize(self, NSMakeSize(cg(width), cg(height)));
}
void Constructor2(HostObject* self, HostObject* size)
{
    NSSize s;
    if (valueArgument(size, "size", s)) imageOfSize(self, s);
}

// The image or bitmap that make(answer) makes from the PNG file at path, sending its Cocoa
// message in the guarded call and handing what the message answers to answer; nil after raising
// IOException saying why no image came from the file, or after the guarded call has raised the
// host exception of a Cocoa exception.
template <class Make>
id readImage(NSString* path, Make&& make)
{
    const std::string name = toStdString(path);
    auto fail = [&](const std::string& why) {
        std::string shown;  // a NUL shown as \0: the host's message ends at a NUL
        for (char c : name)
            shown += c ? std::string(1, c) : "\\0";
        raiseHost(kIOException, "no PNG image can be read from \"" + shown + "\": " + why);
        return nil;
    };
    if (name.find('\0') != std::string::npos) return fail("the path holds a NUL character");
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(name, error);
    if (!std::filesystem::exists(status)) return fail("there is no such file");
    if (std::filesystem::is_directory(status)) return fail("it is a folder");
    if (std::FILE* f = std::fopen(name.c_str(), "rb"))
        std::fclose(f);
    else
        return fail(std::string("it cannot be read (") + std::strerror(errno) + ")");
    bool answered = false;
    id image = make([&answered](id made) {
        answered = true;
        return made;
    });
    if (answered && !image) return fail("it holds no whole PNG image");
    return image;
}

void Constructor3(HostObject* self, HostString* path)
{
    NSString* p = stringArgument(path, "path");
    if (!p) return;
    id image = readImage(p, [&](auto answer) {
        return allocInit<"NSImage">(
            [&](id image) { return answer(send<id>(image, "initWithContentsOfFile:"_sel, p)); });
    });
    if (image) holdRetained(self, image);
}

void setSize(HostObject* self, HostObject* size)
{
    id image = target(self, kImage);
    NSSize s;
    if (!image || !valueArgument(size, "size", s) || !checkSize(s.width, s.height, "an image"))
        return;
    guarded([&] { send<void>(image, "setSize:"_sel, s); });
}

// ---------------------------------------------------------------------------------------------
// Bitmaps.

void bitmapConstructor(HostObject* self, int32_t wide, int32_t high, bool hasAlpha)
{
    id bitmap = nil;
    if (wide > 0 && high > 0)
        bitmap = allocInit<"NSBitmapImageRep">([&](id rep) {
            return send<id>(
                rep,
                "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
                "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:"_sel,
                static_cast<unsigned char**>(nullptr), NSInteger(wide), NSInteger(high),
                NSInteger(8), NSInteger(hasAlpha ? 4 : 3), BOOL(hasAlpha ? YES : NO), BOOL(NO),
                NSDeviceRGBColorSpace, NSInteger(0), NSInteger(0));
        });
    if (!bitmap)
        return raiseHost(kInvalidArgument, "no bitmap of " + std::to_string(wide) + " by " +
                                               std::to_string(high) + " pixels can be made");
    holdRetained(self, bitmap);
}
void bitmapConstructor2(HostObject* self, HostString* path)
{
    NSString* p = stringArgument(path, "path");
    if (!p) return;
    id bitmap = readImage(p, [&](auto answer) {
        return guarded([&] {
            return answer(send<id>("NSBitmapImageRep"_cls, "imageRepWithContentsOfFile:"_sel, p));
        });
    });
    if (bitmap) holdRetained(self, objc_retain(bitmap));
}

// The bitmap self holds, when (x, y) is one of its pixels; nil after raising.
id pixelOf(HostObject* self, int32_t x, int32_t y)
{
    id bitmap = target(self, kBitmap);
    if (!bitmap) return nil;
    NSInteger wide = 0, high = 0;
    if (!guarded([&] {
            wide = send<NSInteger>(bitmap, "pixelsWide"_sel);
            high = send<NSInteger>(bitmap, "pixelsHigh"_sel);
            return true;
        }))
        return nil;
    if (x >= 0 && y >= 0 && x < wide && y < high) return bitmap;
    raiseHost(kOutOfBounds, "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the bitmap of " + std::to_string(wide) + " by " +
                                std::to_string(high) + " pixels");
    return nil;
}
HostObject* colorAtX(HostObject* self, int32_t x, int32_t y)
{
    id bitmap = pixelOf(self, x, y);
    if (!bitmap) return nullptr;
    return newWrapper("NSColorQOB", guarded([&] {
                          return send<id>(bitmap, "colorAtX:y:"_sel, NSInteger(x), NSInteger(y));
                      }));
}
void setColor(HostObject* self, HostObject* color, int32_t x, int32_t y)
{
    id c = wrappedArgument(color, "color");
    if (!c) return;
    id bitmap = pixelOf(self, x, y);
    if (!bitmap) return;
    guarded([&] {
        send<void>(bitmap, "setColor:atX:y:"_sel, static_cast<NSColor*>(c), NSInteger(x),
                   NSInteger(y));
    });
}

bool writeToFile(HostObject* self, HostString* path)
{
    id bitmap = target(self, kBitmap);
    if (!bitmap) return false;
    NSString* file = stringArgument(path, "path");
    if (!file) return false;
    const std::string name = toStdString(file);
    if (name.find('\0') != std::string::npos) return false;  // the path names no file
    // The PNG bytes, autoreleased; a bitmap whose bytes cannot be made cannot be written: false,
    // as for any other failure, whether Cocoa answers nil or raises.
    id data = nil;
    try {
        data = send<id>(bitmap, "representationUsingType:properties:"_sel,
                        NSBitmapImageFileType(NSPNGFileType), static_cast<id>(nil));
    } catch (const objc::Exception&) {
        return false;
    }
    if (!data) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "wb"), std::fclose);
    if (!f) return false;
    NSUInteger length = send<NSUInteger>(data, "length"_sel);
    bool written = std::fwrite(send<const void*>(data, "bytes"_sel), 1, length, f.get()) == length;
    return std::fclose(f.release()) == 0 && written;
}

// clang-format off
sdk::Method imageMethods[] = {
    {fn(Constructor), nullptr, "Constructor(width as double, height as double)", kMethod, {}},
    {fn(Constructor2), nullptr, "Constructor(size as NSSizeQOB)", kMethod, {}},
    {fn(Constructor3), nullptr, "Constructor(path as string)", kMethod, {}},
    {fn(answer<"NSImageQOB", "size", NSSize>), nullptr, "size as NSSizeQOB", kMethod, {}},
    {fn(setSize), nullptr, "setSize(size as NSSizeQOB)", kMethod, {}},
    {fn(performWithObject<"NSImageQOB", "addRepresentation:", "rep", NSImageRep*>), nullptr, "addRepresentation(rep as NSBitmapImageRepQOB)", kMethod, {}},
};

sdk::Method bitmapMethods[] = {
    {fn(bitmapConstructor), nullptr, "Constructor(pixelsWide as integer, pixelsHigh as integer, hasAlpha as boolean = true)", kMethod, {}},
    {fn(bitmapConstructor2), nullptr, "Constructor(path as string)", kMethod, {}},
    {fn(answer<"NSBitmapImageRepQOB", "pixelsWide", NSInteger>), nullptr, "pixelsWide as integer", kMethod, {}},
    {fn(answer<"NSBitmapImageRepQOB", "pixelsHigh", NSInteger>), nullptr, "pixelsHigh as integer", kMethod, {}},
    {fn(answer<"NSBitmapImageRepQOB", "hasAlpha", BOOL>), nullptr, "hasAlpha as boolean", kMethod, {}},
    {fn(answer<"NSBitmapImageRepQOB", "size", NSSize>), nullptr, "size as NSSizeQOB", kMethod, {}},
    {fn(colorAtX), nullptr, "colorAtX(x as integer, y as integer) as NSColorQOB", kMethod, {}},
    {fn(setColor), nullptr, "setColor(color as NSColorQOB, x as integer, y as integer)", kMethod, {}},
    {fn(writeToFile), nullptr, "writeToFile(path as string) as boolean", kMethod, {}},
};
// clang-format on

}  // namespace

const Members kImageMembers = members(kNoRows, imageMethods, kNoRows);
const Members kBitmapImageRepMembers = members(kNoRows, bitmapMethods, kNoRows);

}  // namespace siblings
