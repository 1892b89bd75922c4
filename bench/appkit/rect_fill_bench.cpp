// NSRectFill of a 10 by 10 pixel-aligned rectangle against cairo's own rectangle and fill on the
// same surface: the cost AppKit's layer adds to the plainest fill. The raw fills run on a cairo
// context of their own and on the very context NSRectFill uses (the same memory, so cache and
// alignment effects of this machine cancel out).
#include <AppKit/AppKitTesting.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

using namespace objc::literals;

namespace {

// A 64 by 64 bitmap context made current, filling in opaque red.
struct Target
{
    objc::AutoreleasePool pool;
    NSBitmapImageRep* bitmap = appkit_testing::makeBitmap(64, 64);
    id context =
        objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);

    Target()
    {
        objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
        objc::send<void>(objc::send<id>("NSColor"_cls, "redColor"_sel), "set"_sel);
    }
    ~Target()
    {
        appkit_testing::resetThreadState();
        objc_release(bitmap);
    }
};

void NSRectFill10x10(benchmark::State& state)
{
    Target t;
    const NSRect rect = NSMakeRect(20, 20, 10, 10);
    for (auto _ : state)
        NSRectFill(rect);
}
BENCHMARK(NSRectFill10x10);

void rawFill(benchmark::State& state, cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (auto _ : state) {
        cairo_rectangle(cr, 20, 20, 10, 10);
        cairo_fill(cr);
    }
}

void CairoOwnContext10x10(benchmark::State& state)
{
    Target t;
    cairo_t* cr = cairo_create(appkit_testing::cairoSurface(t.bitmap));
    rawFill(state, cr);
    cairo_destroy(cr);
}
BENCHMARK(CairoOwnContext10x10);

void CairoSameContext10x10(benchmark::State& state)
{
    Target t;
    cairo_t* cr = appkit_testing::cairoContext(t.context);
    cairo_save(cr);
    rawFill(state, cr);
    cairo_restore(cr);
    appkit_testing::forgetCairoState(t.context);
}
BENCHMARK(CairoSameContext10x10);

}  // namespace
