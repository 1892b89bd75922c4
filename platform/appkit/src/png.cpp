// PNG files: reading one into a surface (its header checked against the largest image the
// stand-in reads before anything is decoded) and writing a surface's pixels as PNG bytes, with
// no copy of the pixels. Surfaces keep their rows bottom up; PNG files hold them top down.
#include "internal.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace appkit {

namespace {

// An ARGB32 copy of a loaded surface (PNG files of opaque images load as RGB24), or the surface
// itself when it already is one; null when cairo cannot make the copy. Takes the reference
// passed in.
cairo_surface_t* asARGB32(cairo_surface_t* s)
{
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) return s;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    return out;
}

// Turns an image surface's rows the other way, from the top-down order of PNG files to the
// bottom-up order kept here.
void flipRows(cairo_surface_t* s)
{
    cairo_surface_flush(s);
    int h = cairo_image_surface_get_height(s), stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> row(static_cast<size_t>(stride));
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), data + top * stride, size_t(stride));
        std::memcpy(data + top * stride, data + bottom * stride, size_t(stride));
        std::memcpy(data + bottom * stride, row.data(), size_t(stride));
    }
    cairo_surface_mark_dirty(s);
}

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    return std::fread(data, 1, length, static_cast<std::FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_READ_ERROR;
}

uint32_t bigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The image size a PNG file's header states: the signature, then the IHDR chunk with the width
// and height. False when the bytes do not begin a PNG file.
bool headerSize(std::FILE* f, uint32_t& width, uint32_t& height)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char h[24];
    if (std::fread(h, 1, sizeof h, f) != sizeof h || std::memcmp(h, signature, 8) != 0 ||
        std::memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    width = bigEndian(h + 16);
    height = bigEndian(h + 20);
    return true;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

}  // namespace

cairo_surface_t* readPNG(NSString* path, const char* call)
{
    if (!path) return nullptr;
    std::string name = toStdString(path);
    if (name.find('\0') != std::string::npos) return nullptr;  // names no file
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "rb"), std::fclose);
    uint32_t width, height;
    if (!f || !headerSize(f.get(), width, height)) return nullptr;
    const std::string refused = std::string(call) + ": the PNG image in \"" + name + "\" is " +
                                std::to_string(width) + " by " + std::to_string(height) +
                                " pixels, ";
    if (width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide))
        raise(NSInvalidArgumentException, refused + "more than the " +
                                              std::to_string(kMaxImageSide) +
                                              " pixels a side an image may have");
    if (uint64_t(width) * height > uint64_t(kMaxImagePixels))
        raise(NSInvalidArgumentException,
              refused + "more than the " + std::to_string(kMaxImagePixels) + " pixels (" +
                  std::to_string(kMaxImageSquare) + " by " + std::to_string(kMaxImageSquare) +
                  ") an image may have");
    std::rewind(f.get());
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, f.get());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    s = asARGB32(s);
    if (!s) return nullptr;
    flipRows(s);
    return s;
}

cairo_status_t writePNG(cairo_surface_t* s, cairo_write_func_t write, void* closure)
{
    cairo_surface_flush(s);
    int h = cairo_image_surface_get_height(s), stride = cairo_image_surface_get_stride(s);
    // The same pixels seen top row first: the last row's address with the stride negated.
    unsigned char* data = cairo_image_surface_get_data(s);
    cairo_surface_t* upright = cairo_image_surface_create_for_data(
        h > 0 ? data + (h - 1) * stride : data, cairo_image_surface_get_format(s),
        cairo_image_surface_get_width(s), h, -stride);
    cairo_status_t st = cairo_surface_status(upright);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_write_to_png_stream(upright, write, closure);
    cairo_surface_destroy(upright);
    return st;
}

cairo_status_t pngBytes(cairo_surface_t* s, std::string& bytes)
{
    return writePNG(s, appendBytes, &bytes);
}

}  // namespace appkit
