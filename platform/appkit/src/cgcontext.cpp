// The Core Graphics context (Port): a cairo context on an image surface with the drawing state,
// its class, and the Core Graphics functions on it.
#include "internal.h"

namespace appkit {

Port::~Port()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

Port* newPort(cairo_surface_t* surface, NSSize units, const char* call)
{
    cairo_status_t st = cairo_surface_status(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        raiseCairoError(call, st);
    }
    Port* p = objc::create<Port>("CGContext"_cls);
    p->surface = surface;
    p->width = cairo_image_surface_get_width(surface);
    p->height = cairo_image_surface_get_height(surface);
    double sx = units.width > 0 ? p->width / double(units.width) : 1;
    double sy = units.height > 0 ? p->height / double(units.height) : 1;
    cairo_matrix_init(&p->base, sx, 0, 0, sy, 0, 0);
    p->cr = cairo_create(surface);
    p->setMatrix(p->base);
    p->check(call);
    return p;
}

void registerPortClass()
{
    objc::defineClass<Port>("CGContext", "NSObject"_cls);
    CGContextGetTypeID();  // registered now, before anyone asks CFGetTypeID of a port
}

}  // namespace appkit

// ---------------------------------------------------------------------------------------------
// Core Graphics functions.

using namespace appkit;

CFTypeID CGContextGetTypeID(void)
{
    static const CFTypeID id = _CFRuntimeRegisterClassName("CGContext");
    return id;
}
CGContextRef CGContextRetain(CGContextRef c)
{
    return c ? static_cast<CGContextRef>(objc_retain(c)) : nullptr;
}
void CGContextRelease(CGContextRef c)
{
    if (c) objc_release(c);
}
void CGContextSaveGState(CGContextRef c)
{
    if (c) static_cast<Port*>(c)->save();
}
void CGContextRestoreGState(CGContextRef c)
{
    if (c) static_cast<Port*>(c)->restore("CGContextRestoreGState");
}
void CGContextFlush(CGContextRef c)
{
    if (c) cairo_surface_flush(static_cast<Port*>(c)->surface);
}
