/* The drawing program's loop in cairo alone: 10^6 fills of a 10 by 24 rectangle into a 64 by 64
 * image surface in opaque red by cairo's SOURCE operator, then the pixel at column 25, row 32
 * (counted from the top) as 8-bit red, green, blue, alpha: the text programs/fill.rbs and
 * programs/fill.gbs print. Built twice, for i386 with the suite (the runner's platform) and for
 * the machine's own architecture by the bench (the one Gambas runs on), so each side of the
 * drawing row is divided by its own platform's cairo. */
#include <cairo.h>
#include <stdint.h>
#include <stdio.h>

int main(void)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 1, 0, 0);
    for (int i = 1; i <= 1000000; ++i) {
        cairo_rectangle(cr, 20, 20, 10, 24);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "fill_raw: %s\n", cairo_status_to_string(cairo_surface_status(surface)));
        return 1;
    }
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + 32 * cairo_image_surface_get_stride(surface);
    const uint32_t p = ((const uint32_t*)row)[25]; /* premultiplied ARGB, native byte order */
    printf("%u %u %u %u\n", (p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24);
    cairo_surface_destroy(surface);
    return 0;
}
