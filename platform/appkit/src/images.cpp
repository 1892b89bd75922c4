// NSImage: a size and bitmap representations; lockFocus draws into its own buffer; drawing with
// a source rectangle, an operation and a fraction.
#include "internal.h"

#include <cmath>
#include <cstdio>

namespace appkit {

// Keeps an image as a size and a list of bitmap representations, of which the first is the one
// that gets drawn and drawn into. Locking focus creates that representation if the list is empty
// and pushes a context over its surface; unlocking pops the context, and the drawing methods then
// read the same pixels. The list owns one reference to each entry, released here. The message
// functions are reachable only once the registration at the end has run.
Image::~Image()
{
    for (BitmapRep* r : reps)
        objc_release(r);
}

namespace {

using Cls = objc_class;

id initWithSize(Image* self, SEL, NSSize size)
{
    self->size = size;
    return self;
}
id initWithContentsOfFile(Image* self, SEL, NSString* path)
{
    cairo_surface_t* s = readPNG(path, "-[NSImage initWithContentsOfFile:]");
    // A failed init consumes its receiver: self is released and nil returned, so the caller must
    // go on with the result, not the pointer it sent the message to.
    if (!s) {
        objc_release(self);
        return nullptr;
    }
    BitmapRep* r = newBitmapRep(s, true);
    self->reps.push_back(r);
    self->size = r->size;
    return self;
}
// The image's own size counts only if neither side is zero or negative: 0 by 20 with a 64 by 32
// first representation answers 64 by 32. With no representation the stored size is returned as it
// is.
NSSize imageSize(Image* self, SEL)
{
    if ((self->size.width <= 0 || self->size.height <= 0) && !self->reps.empty())
        return self->reps.front()->size;
    return self->size;
}
void setImageSize(Image* self, SEL, NSSize s)
{
    self->size = s;
}
NSString* imageDescription(Image* self, SEL)
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(self));
    return NSStr("<NSImage " + std::string(address) +
                 " Size=" + toStdString(NSStringFromSize(imageSize(self, nullptr))) + ">");
}
void addRepresentation(Image* self, SEL, NSImageRep* rep)
{
    if (!rep) return;
    // The cast below is unchecked, so the class has to be tested first.
    if (!objc::send<BOOL>(rep, "isKindOfClass:"_sel, "NSBitmapImageRep"_cls))
        raise(NSInvalidArgumentException,
              "-[NSImage addRepresentation:]: only bitmap representations are supported");
    self->reps.push_back(static_cast<BitmapRep*>(objc_retain(rep)));
}
NSArray* representations(Image* self, SEL)
{
    id array = objc::send<id>("NSMutableArray"_cls, "array"_sel);
    for (BitmapRep* r : self->reps)
        objc::send<void>(array, "addObject:"_sel, static_cast<id>(r));
    return static_cast<NSArray*>(array);
}
BitmapRep* firstRep(Image* self)
{
    return self->reps.empty() ? nullptr : self->reps.front();
}
void imageLockFocus(Image* self, SEL)
{
    NSSize size = imageSize(self, nullptr);
    if (size.width <= 0 || size.height <= 0)
        raise(NSImageCacheException,
              "-[NSImage lockFocus]: Cannot lock focus on image " +
                  toStdString(objc::send<NSString*>(self, "description"_sel)) +
                  " because it is size zero");
    if (self->reps.empty()) {
        // A size beyond what a pixel buffer holds (or not a number) is refused before it is
        // turned into whole pixels.
        if (!(size.width <= kMaxImageSide && size.height <= kMaxImageSide))
            raise(NSGenericException, "-[NSImage lockFocus]: cannot make a buffer of that size");
        // Rounded up so that a fraction still gets its pixel: 10.2 by 20 makes a buffer of 11 by
        // 20.
        BitmapRep* r = newBitmapRep(int(std::ceil(size.width)), int(std::ceil(size.height)), true);
        if (!r)
            raise(NSGenericException, "-[NSImage lockFocus]: cannot make a buffer of that size");
        self->reps.push_back(r);
    }
    Port* port =
        newPort(cairo_surface_reference(self->reps.front()->surface), size, "-[NSImage lockFocus]");
    GraphicsContext* ctx = newContext(port, false, false, nullptr);
    objc_release(port);
    // The image is the key by which unlockFocus finds this entry; false records no graphics state
    // to restore then.
    pushFocus(self, ctx, false);
}
void imageUnlockFocus(Image* self, SEL)
{
    popFocus(self, "-[NSImage unlockFocus]");
}
void drawAtPoint(Image* self, SEL, NSPoint point, NSRect from, NSCompositingOperation op,
                 CGFloat fraction)
{
    // An all-zero source means the whole image: at 40 by 30, drawn at (5, 5), it fills a 40 by 30
    // rectangle from there.
    NSRect src = NSEqualRects(from, NSZeroRect) ? NSRect{{0, 0}, imageSize(self, nullptr)} : from;
    drawRep(firstRep(self), self->size, NSRect{point, src.size}, src, op, fraction,
            "-[NSImage drawAtPoint:fromRect:operation:fraction:]");
}
void drawInRect(Image* self, SEL, NSRect to, NSRect from, NSCompositingOperation op,
                CGFloat fraction)
{
    drawRep(firstRep(self), self->size, to, from, op, fraction,
            "-[NSImage drawInRect:fromRect:operation:fraction:]");
}

}  // namespace

void registerImageClasses()
{
    Class i = objc::defineClass<Image>("NSImage", "NSObject"_cls);
    objc::addMethod<&initWithSize>(i, "initWithSize:");
    objc::addMethod<&initWithContentsOfFile>(i, "initWithContentsOfFile:");
    // Same function as above, so the file is read at once, not on first use.
    objc::addMethod<&initWithContentsOfFile>(i, "initByReferencingFile:");
    objc::addMethod<&imageSize>(i, "size");
    objc::addMethod<&setImageSize>(i, "setSize:");
    objc::addMethod<&imageDescription>(i, "description");
    objc::addMethod<&addRepresentation>(i, "addRepresentation:");
    objc::addMethod<&representations>(i, "representations");
    objc::addMethod<&imageLockFocus>(i, "lockFocus");
    objc::addMethod<&imageUnlockFocus>(i, "unlockFocus");
    objc::addMethod<&drawAtPoint>(i, "drawAtPoint:fromRect:operation:fraction:");
    objc::addMethod<&drawInRect>(i, "drawInRect:fromRect:operation:fraction:");
}

}  // namespace appkit

NSString* const NSImageCacheException = appkit::constantString("NSImageCacheException");
