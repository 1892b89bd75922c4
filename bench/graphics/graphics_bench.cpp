// NSGraphicsQOB's handlers against the AppKit and pango calls they make, and the host's ways of
// calling them: the plugin and the sibling plugin started in the host stand-in, drawing into a
// bitmap made current by graphicsContextWithNSBitmapImageRep.
//
// Goals: a fill through the handler within 1.05x of NSRectFill; a label drawn through the
// handler with a two-entry attribute Dictionary within 1.3x of laying the same text out with
// pango and showing it (a layout kept, as AppKit keeps one); a host call through a prepared plan
// within 1.5x of the handler.
#include <AppKit/AppKitTesting.h>
#include <benchmark/benchmark.h>
#include <hostrt/calls.h>
#include <pango/pangocairo.h>
#include <siblings/siblings.h>

#include <cstdlib>
#include <string>

#include "bench.h"
#include "graphics/graphics.h"
#include "host/registration.h"

using namespace objc::literals;
using hostrt::Ref;
using objc::send;

namespace {

const char* const kLabels[2] = {"Hello, world", "Hello, there"};
constexpr float kFontSize = 12;
constexpr double kFill[4] = {20, 20, 10, 10};
constexpr int kBitmapHeight = 32;

// The plugins started once, and an NSGraphicsQOB drawing into a 128 by 32 bitmap, filling red.
struct Target
{
    objc::AutoreleasePool pool;
    NSBitmapImageRep* bitmap = appkit_testing::makeBitmap(128, kBitmapHeight);
    Ref graphics;

    Target()
    {
        static bool started = [] {
            if (!siblings::loadSiblings()) std::abort();
            if (!hostrt::startPlugin(&REALPluginMain)) std::abort();
            return true;
        }();
        (void)started;
        Ref rep = siblings::makeWrapper("NSBitmapImageRepQOB", bitmap);
        hostrt::CallResult made =
            hostrt::callShared("NSGraphicsQOB", "graphicsContextWithNSBitmapImageRep", {rep});
        if (!made.ok()) std::abort();
        graphics = made.owned;
        send<void>(send<id>("NSColor"_cls, "redColor"_sel), "set"_sel);
    }
    ~Target()
    {
        graphics = Ref();
        appkit_testing::resetThreadState();
        objc_release(bitmap);
    }

    REALobject instance() const { return graphics.as<REALobject>(); }

    // Fails the benchmark when a call raised a host exception or nothing was drawn.
    void check(benchmark::State& state) const
    {
        if (auto raised = hostrt::raisedException())
            return state.SkipWithError(("raised " + raised->message).c_str());
        if (appkit_testing::inkBounds(bitmap, appkit_testing::Pixel{}).size.width <= 0)
            state.SkipWithError("the bitmap shows nothing drawn");
    }
};

void FillRectHandler(benchmark::State& state)
{
    Target t;
    for (auto _ : state)
        rbNSRectFill(t.instance(), kFill[0], kFill[1], kFill[2], kFill[3]);
    t.check(state);
}
BENCHMARK(FillRectHandler);

void NSRectFillDirect(benchmark::State& state)
{
    Target t;
    const NSRect r = NSMakeRect(float(kFill[0]), float(kFill[1]), float(kFill[2]), float(kFill[3]));
    for (auto _ : state)
        NSRectFill(r);
    t.check(state);
}
BENCHMARK(NSRectFillDirect)->Name("NSRectFill");

// "fillRect" by name: the host picks the overload among three and calls it through libffi.
void HostCallByName(benchmark::State& state)
{
    Target t;
    for (auto _ : state) {
        hostrt::CallResult r =
            hostrt::call(t.graphics, "fillRect", {kFill[0], kFill[1], kFill[2], kFill[3]});
        if (!r.ok()) return state.SkipWithError(("the call failed: " + r.error).c_str());
    }
    t.check(state);
}
BENCHMARK(HostCallByName);

// "fillRect" through a call site, as the runner makes one for each place a program calls: the
// overload is chosen at the first call and the libffi call interface prepared once.
void PreparedHostCall(benchmark::State& state)
{
    Target t;
    hostrt::CallSite fillRect = hostrt::CallSite::method("fillRect");
    for (auto _ : state) {
        hostrt::CallResult r = fillRect(t.graphics, {kFill[0], kFill[1], kFill[2], kFill[3]});
        if (!r.ok()) return state.SkipWithError(("the call failed: " + r.error).c_str());
    }
    state.counters["overload choices"] = double(fillRect.choiceCount());
    t.check(state);
}
BENCHMARK(PreparedHostCall);

// Labels are drawn at (4, 8) in DejaVu Sans 12, blue. A case given "changing" draws the two
// labels in turn, so every label is laid out anew on both sides; otherwise it draws the first
// again and again, which AppKit, keeping its layout, does not lay out again.
NSFont* labelFont()
{
    return send<NSFont*>("NSFont"_cls, "fontWithName:size:"_sel,
                         send<id>("NSString"_cls, "stringWithUTF8String:"_sel, "DejaVuSans"),
                         kFontSize);
}

int labelOf(const benchmark::State& state, int64_t n)
{
    return state.range(0) ? int(n & 1) : 0;
}

void LabelThroughPlugin(benchmark::State& state)
{
    Target t;
    const Ref texts[2] = {hostrt::makeString(kLabels[0]), hostrt::makeString(kLabels[1])};
    Ref at = siblings::makePoint(NSMakePoint(4, 8));
    Ref attributes = hostrt::makeDictionary({
        {hostrt::makeVariantString("NSFont"), siblings::makeWrapper("NSFontQOB", labelFont())},
        {hostrt::makeVariantString("NSColor"),
         siblings::makeWrapper("NSColorQOB", send<id>("NSColor"_cls, "blueColor"_sel))},
    });
    int64_t n = 0;
    for (auto _ : state) {
        objc::AutoreleasePool pool;  // as the host runs every plugin call
        drawAtPoint2(t.instance(), texts[labelOf(state, n++)].as<REALstring>(), at.as<REALobject>(),
                     attributes.as<REALdictionary>());
    }
    t.check(state);
}
BENCHMARK(LabelThroughPlugin)->ArgName("changing")->Arg(1)->Arg(0);

// The same labels drawn with pango alone, at the same place on the same surface, with the font
// options AppKit lays text out with (unhinted metrics, grey antialiasing), in one layout kept
// from label to label as AppKit keeps one: setting another text lays it out again.
void LabelWithPango(benchmark::State& state)
{
    Target t;
    {
        cairo_t* cr = cairo_create(appkit_testing::cairoSurface(t.bitmap));
        PangoContext* context = pango_font_map_create_context(appkit_testing::pangoFontMap());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_absolute_size(font, kFontSize * PANGO_SCALE);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, kLabels[0], -1);
        int64_t n = 0;
        for (auto _ : state) {
            if (state.range(0)) pango_layout_set_text(layout, kLabels[labelOf(state, n++)], -1);
            int w = 0, h = 0;
            pango_layout_get_size(layout, &w, &h);
            // The point is the bottom left of the text in y-up coordinates.
            cairo_move_to(cr, 4, kBitmapHeight - 8 - double(h) / PANGO_SCALE);
            cairo_set_source_rgba(cr, 0, 0, 1, 1);
            pango_cairo_show_layout(cr, layout);
        }
        g_object_unref(layout);
        pango_font_description_free(font);
        g_object_unref(context);
        cairo_destroy(cr);
    }
    t.check(state);
}
BENCHMARK(LabelWithPango)->ArgName("changing")->Arg(1)->Arg(0);

}  // namespace
