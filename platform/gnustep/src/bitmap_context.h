// Repair of a GNUstep defect: bitmap graphics contexts that draw.
//
// In gnustep-gui 0.29 a context made with +[NSGraphicsContext graphicsContextWithBitmapImageRep:]
// gets no drawing surface (only windows get a device): everything drawn into it is lost, and
// -flushGraphics on it crashes on a nil display. Cocoa documents a context that draws into the
// bitmap's pixels. The repair replaces the class method: the context it answers is the one of an
// NSImage of the bitmap's size (drawing through -[NSImage lockFocus] works in GNUstep), which
// starts with the bitmap's pixels, and whose pixels are written back into the bitmap
//   - when the context is flushed (-flushGraphics),
//   - when it stops being the current context (+setCurrentContext: with another one),
//   - when its last reference other than the image's own is released (then the image goes), and
//   - before the bitmap's pixels are read (-bitmapData, -colorAtX:y:, -getPixel:atX:y:,
//     -representationUsingType:properties:, -TIFFRepresentation), so a picture written while
//     its context is still current holds what was drawn.
// The context answers NO to -isDrawingToScreen, as a bitmap context does (the image's context
// draws into a window of GNUstep's image cache, and says YES). The context and the bitmap get
// subclasses of their own classes that add those steps, so
// objects the repair did not make are untouched. A bitmap of 8-bit samples (RGB or RGBA, not
// planar) is supported; another raises NSInvalidArgumentException naming the repair.
#pragma once

#include <AppKit/AppKit.h>

namespace gnustep {

// Replaces graphicsContextWithBitmapImageRep: (once; AppKit's start calls it).
void installBitmapContextRepair();

// Writes what the bitmap's repaired context drew into the bitmap, if it has one.
void writeBackBitmap(NSBitmapImageRep* rep);

}  // namespace gnustep
