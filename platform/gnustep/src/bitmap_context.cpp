// The bitmap-context repair (see bitmap_context.h): contexts of NSImages standing in for bitmap
// contexts, and the steps that write their pixels back into the bitmaps. The host calls on one
// thread, so the tables take no lock; `writingBack` keeps the steps from running inside
// themselves (locking an image's focus makes contexts current and reads bitmaps).
#include "bitmap_context.h"

#include <cstdint>
#include <string>
#include <unordered_map>

using namespace objc::literals;
using objc::send;
using objc::sendSuper;

namespace gnustep {
namespace {

struct Repair
{
    NSImage* image;         // retained; it owns the context
    NSBitmapImageRep* rep;  // not retained (the context's user keeps it); nil once it is gone
    NSInteger width;
    NSInteger height;
};

std::unordered_map<id, Repair>& repairs()  // by context
{
    static auto* table = new std::unordered_map<id, Repair>;
    return *table;
}
std::unordered_map<id, id>& contextOfBitmap()
{
    static auto* table = new std::unordered_map<id, id>;
    return *table;
}
bool writingBack = false;

IMP originalSetCurrentContext = nullptr;

id currentContext()
{
    return send<id>("NSGraphicsContext"_cls, "currentContext"_sel);
}

[[noreturn]] void unsupported(const std::string& why)
{
    NSRaise(NSInvalidArgumentException, "GNUstep bitmap-context repair: " + why);
}

// One bitmap's layout, as far as copying 8-bit pixels needs it.
struct Layout
{
    unsigned char* data;
    NSInteger bytesPerRow;
    NSInteger samples;
    bool alphaFirst;
    bool premultiplied;
};

Layout layoutOf(NSBitmapImageRep* rep)
{
    if (send<NSInteger>(rep, "bitsPerSample"_sel) != 8 || send<BOOL>(rep, "isPlanar"_sel))
        unsupported("only bitmaps of 8-bit samples, not planar, are supported");
    Layout l;
    l.samples = send<NSInteger>(rep, "samplesPerPixel"_sel);
    if (l.samples != 3 && l.samples != 4) unsupported("only RGB and RGBA bitmaps are supported");
    NSUInteger format = send<NSUInteger>(rep, "bitmapFormat"_sel);
    l.alphaFirst = (format & 1) != 0;     // NSAlphaFirstBitmapFormat
    l.premultiplied = (format & 2) == 0;  // not NSAlphaNonpremultipliedBitmapFormat
    l.bytesPerRow = send<NSInteger>(rep, "bytesPerRow"_sel);
    l.data = send<unsigned char*>(rep, "bitmapData"_sel);
    return l;
}

// Copies the pixels of `from` into `to`, converting between premultiplied and straight alpha and
// dropping alpha for an RGB bitmap.
void copyPixels(NSBitmapImageRep* from, NSBitmapImageRep* to)
{
    Layout src = layoutOf(from);
    Layout dst = layoutOf(to);
    NSInteger width = send<NSInteger>(from, "pixelsWide"_sel);
    NSInteger height = send<NSInteger>(from, "pixelsHigh"_sel);
    for (NSInteger y = 0; y < height; ++y) {
        const unsigned char* s = src.data + y * src.bytesPerRow;
        unsigned char* d = dst.data + y * dst.bytesPerRow;
        for (NSInteger x = 0; x < width; ++x, s += src.samples, d += dst.samples) {
            const unsigned char* rgb = s + (src.samples == 4 && src.alphaFirst ? 1 : 0);
            unsigned a = src.samples == 4 ? s[src.alphaFirst ? 0 : 3] : 255;
            unsigned c[3] = {rgb[0], rgb[1], rgb[2]};
            if (src.premultiplied != dst.premultiplied && dst.samples == 4 && a != 255) {
                for (unsigned& v : c)
                    v = dst.premultiplied ? (v * a + 127) / 255 : (a ? (v * 255 + a / 2) / a : 0);
            } else if (dst.samples == 3 && src.premultiplied && a != 255) {
                for (unsigned& v : c)
                    v = a ? (v * 255 + a / 2) / a : 0;
            }
            unsigned char* out = d + (dst.samples == 4 && dst.alphaFirst ? 1 : 0);
            for (int i = 0; i < 3; ++i)
                out[i] = static_cast<unsigned char>(c[i] > 255 ? 255 : c[i]);
            if (dst.samples == 4) d[dst.alphaFirst ? 0 : 3] = static_cast<unsigned char>(a);
        }
    }
}

// Marks the repair's own steps for their duration (see writingBack).
struct Busy
{
    Busy() { writingBack = true; }
    ~Busy() { writingBack = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Reads the image's pixels into its bitmap.
void writeBack(const Repair& r)
{
    if (writingBack || !r.rep) return;
    Busy busy;
    objc::AutoreleasePool pool;
    send<void>(r.image, "lockFocus"_sel);
    id read = nil;
    try {
        read = send<id>("NSBitmapImageRep"_cls, "alloc"_sel);
        read = send<id>(read, "initWithFocusedViewRect:"_sel,
                        NSMakeRect(0, 0, CGFloat(r.width), CGFloat(r.height)));
    } catch (...) {
        send<void>(r.image, "unlockFocus"_sel);
        throw;
    }
    send<void>(r.image, "unlockFocus"_sel);
    if (!read) return;
    struct Release
    {
        id object;
        ~Release() { objc_release(object); }
    } hold{read};
    copyPixels(static_cast<NSBitmapImageRep*>(read), r.rep);
}

void writeBackContext(id context)
{
    auto it = repairs().find(context);
    if (it != repairs().end()) writeBack(it->second);
}

// Ends a repair once only the image holds its context: the pixels go back, then the image.
void finish(id context)
{
    auto it = repairs().find(context);
    if (it == repairs().end() || writingBack) return;
    Repair r = it->second;
    writeBack(r);
    repairs().erase(it);
    auto b = contextOfBitmap().find(r.rep);
    if (b != contextOfBitmap().end() && b->second == context) contextOfBitmap().erase(b);
    // The image goes after the release in progress, so the context dies the way GNUstep's own
    // image contexts do (with its image's window) rather than under its window.
    objc_autorelease(r.image);
}

// ---------------------------------------------------------------------------------------------
// The methods the repaired context and bitmap classes add.

Class superOf(id self)
{
    return class_getSuperclass(object_getClass(self));
}

void contextFlushGraphics(NSGraphicsContext* self, SEL op)
{
    writeBackContext(self);
    sendSuper<void>(superOf(self), self, op);
}

// The image's context draws into a window of GNUstep's image cache, so it answers YES; a bitmap
// context never draws to the screen.
BOOL contextIsDrawingToScreen(NSGraphicsContext*, SEL)
{
    return NO;
}

void contextRelease(NSGraphicsContext* self, SEL op)
{
    bool repaired = repairs().count(self) != 0;
    // The image's own reference is the last one once the count is back at 1.
    if (repaired && !writingBack && send<NSUInteger>(self, "retainCount"_sel) == 2 &&
        currentContext() != self)
        finish(self);
    sendSuper<void>(superOf(self), self, op);
}

void beforeReading(id rep)
{
    if (writingBack) return;
    auto it = contextOfBitmap().find(rep);
    if (it != contextOfBitmap().end()) writeBackContext(it->second);
}

// A read of the bitmap: the pixels are written back once, before the outermost read (GNUstep's
// PNG writer reads every pixel with -getPixel:atX:y:, which then need not write back again).
int readDepth = 0;
template <class R, class... A>
R readBitmap(NSBitmapImageRep* self, SEL op, A... args)
{
    if (readDepth == 0) beforeReading(self);
    struct Depth
    {
        Depth() { ++readDepth; }
        ~Depth() { --readDepth; }
    } inside;
    return sendSuper<R>(superOf(self), self, op, args...);
}

unsigned char* bitmapBitmapData(NSBitmapImageRep* self, SEL op)
{
    return readBitmap<unsigned char*>(self, op);
}

id bitmapColorAt(NSBitmapImageRep* self, SEL op, NSInteger x, NSInteger y)
{
    return readBitmap<id>(self, op, x, y);
}

void bitmapGetPixel(NSBitmapImageRep* self, SEL op, NSUInteger* p, NSInteger x, NSInteger y)
{
    readBitmap<void>(self, op, p, x, y);
}

id bitmapRepresentation(NSBitmapImageRep* self, SEL op, NSUInteger type, id properties)
{
    return readBitmap<id>(self, op, type, properties);
}

id bitmapTIFF(NSBitmapImageRep* self, SEL op)
{
    return readBitmap<id>(self, op);
}

// A bitmap that goes while its context lives leaves the context drawing into the image alone.
void bitmapDealloc(NSBitmapImageRep* self, SEL op)
{
    contextOfBitmap().erase(self);
    for (auto& [context, repair] : repairs())
        if (repair.rep == self) repair.rep = nil;
    sendSuper<void>(superOf(self), self, op);
}

// The subclass of `base` that adds the repair's methods, made once per base class.
Class repairedClass(id object, const char* prefix, void (*addMethods)(Class))
{
    static auto* made = new std::unordered_map<Class, Class>;
    Class base = object_getClass(object);
    auto it = made->find(base);
    if (it != made->end()) return it->second;
    for (auto& [from, to] : *made)
        if (to == base) return base;  // already repaired
    std::string name = std::string(prefix) + class_getName(base);
    Class cls = objc_allocateClassPair(base, name.c_str(), 0);
    addMethods(cls);
    objc_registerClassPair(cls);
    (*made)[base] = cls;
    return cls;
}

extern "C" Class object_setClass(id object, Class cls);

void repairContextClass(id context)
{
    object_setClass(context, repairedClass(context, "GSRepairedBitmapContext_", [](Class cls) {
                        objc::addMethod<&contextFlushGraphics>(cls, "flushGraphics");
                        objc::addMethod<&contextRelease>(cls, "release");
                        objc::addMethod<&contextIsDrawingToScreen>(cls, "isDrawingToScreen");
                    }));
}

void repairBitmapClass(id rep)
{
    object_setClass(rep, repairedClass(rep, "GSRepairedBitmap_", [](Class cls) {
                        objc::addMethod<&bitmapBitmapData>(cls, "bitmapData");
                        objc::addMethod<&bitmapColorAt>(cls, "colorAtX:y:");
                        objc::addMethod<&bitmapGetPixel>(cls, "getPixel:atX:y:");
                        objc::addMethod<&bitmapRepresentation>(
                            cls, "representationUsingType:properties:");
                        objc::addMethod<&bitmapTIFF>(cls, "TIFFRepresentation");
                        objc::addMethod<&bitmapDealloc>(cls, "dealloc");
                    }));
}

// ---------------------------------------------------------------------------------------------
// The replaced class methods.

id contextWithBitmap(Class, SEL, NSBitmapImageRep* rep)
{
    if (!rep) return nil;
    NSInteger width = send<NSInteger>(rep, "pixelsWide"_sel);
    NSInteger height = send<NSInteger>(rep, "pixelsHigh"_sel);
    if (width <= 0 || height <= 0) return nil;
    // Nothing here is a use of another repaired context: a context made before for the same
    // bitmap does not write back over the pixels this one starts with.
    Busy busy;
    layoutOf(rep);  // a bitmap the repair cannot write back is refused now
    id image = send<id>("NSImage"_cls, "alloc"_sel);
    image = send<id>(image, "initWithSize:"_sel, NSMakeSize(CGFloat(width), CGFloat(height)));
    id context = nil;
    try {
        send<void>(image, "lockFocus"_sel);
        context = currentContext();
        // The bitmap's pixels to start with.
        send<void>(rep, "drawInRect:"_sel, NSMakeRect(0, 0, CGFloat(width), CGFloat(height)));
        send<void>(image, "unlockFocus"_sel);
    } catch (...) {
        objc_release(image);
        throw;
    }
    repairContextClass(context);
    repairBitmapClass(rep);
    repairs()[context] = Repair{static_cast<NSImage*>(image), rep, width, height};
    contextOfBitmap()[rep] = context;
    return context;
}

// Made not current: the context that stops being current writes its pixels back, and ends its
// repair when nothing else holds it.
void setCurrentContext(Class self, SEL op, id context)
{
    id previous = writingBack ? nil : currentContext();
    if (previous && previous != context) writeBackContext(previous);
    objc::detail::callGuarded<void>(originalSetCurrentContext, reinterpret_cast<id>(self), op,
                                    context);
}

}  // namespace

void installBitmapContextRepair()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    Class meta = object_getClass(reinterpret_cast<id>("NSGraphicsContext"_cls));
    class_replaceMethod(meta, "graphicsContextWithBitmapImageRep:"_sel,
                        reinterpret_cast<IMP>(&objc::detail::Thunk<&contextWithBitmap>::call),
                        "@@:@");
    originalSetCurrentContext = class_replaceMethod(
        meta, "setCurrentContext:"_sel,
        reinterpret_cast<IMP>(&objc::detail::Thunk<&setCurrentContext>::call), "v@:@");
}

void writeBackBitmap(NSBitmapImageRep* rep)
{
    beforeReading(rep);
}

}  // namespace gnustep
