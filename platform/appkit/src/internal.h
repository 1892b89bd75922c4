// The AppKit stand-in's inner types: what each class's instances hold, the drawing state kept
// with every Core Graphics context, and the helpers the class files share.
#pragma once

#include <AppKit/AppKit.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace appkit {

using namespace objc::literals;

// ---------------------------------------------------------------------------------------------
// Colours.

// The grey of +[NSColor lightGrayColor], which NSHighlightRect paints.
constexpr double kLightGray = 0.667;

struct Color : NSColor
{
    enum Space
    {
        RGB,
        White,
        HSB,
        CMYK
    };
    Space space = RGB;
    CGFloat comp[4] = {0, 0, 0, 0};  // as given: rgb, w, hsb or cmyk
    CGFloat alpha = 1;
    // Device RGBA, each component clamped to [0, 1], as painted.
    void rgba(double out[4]) const;
};

// A painted colour: clamped device RGBA and the cairo pattern that paints it.
struct Paint
{
    double rgba[4] = {0, 0, 0, 1};
    cairo_pattern_t* pattern = nullptr;  // owned reference

    Paint();
    explicit Paint(const double c[4]);
    Paint(const Paint& other);
    Paint& operator=(const Paint& other);
    ~Paint();
};

// ---------------------------------------------------------------------------------------------
// Drawing state and the Core Graphics context.

// A path the clip was limited to, in device space, with the fill rule and antialiasing it was
// applied with.
struct ClipPath
{
    cairo_path_t* path;  // owned
    cairo_fill_rule_t rule;
    cairo_antialias_t antialias;
    ~ClipPath() { cairo_path_destroy(path); }
};

// What saveGraphicsState keeps beside cairo's own state (clip, transform, line settings).
struct GState
{
    // The transform and the clip as cairo holds them (the clip as the paths that made it since it
    // was last reset), so that after a cairo error the context can be rebuilt as it was.
    cairo_matrix_t ctm{1, 0, 0, 1, 0, 0};
    std::vector<std::shared_ptr<const ClipPath>> clips;
    Paint fill, stroke;
    bool antialias = true;
    NSImageInterpolation interpolation = NSImageInterpolationDefault;
    NSCompositingOperation compositing = NSCompositeSourceOver;
    CGFloat defaultLineWidth = 1;
    int focusFlipped = -1;  // a focused view's flippedness (0 or 1), -1 for none
    bool singular = false;  // a transform that cannot be inverted is in force: nothing lands
};

struct Window;

// The Core Graphics context: a cairo context on an image surface, with the drawing state.
// Surfaces hold their rows bottom up, so that AppKit's default coordinates (origin at the bottom
// left, y upwards) are cairo's device coordinates and the common case needs no transform; rows
// are turned the other way only when a PNG file is read or written.
struct Port : CGContext
{
    cairo_surface_t* surface = nullptr;  // owned reference
    cairo_t* cr = nullptr;
    cairo_matrix_t base;  // AppKit's default coordinates in device space
    int width = 0, height = 0;
    GState state;
    struct Saved
    {
        GState state;
        bool byFocus;  // saved by a view's lockFocus, restored only by its unlockFocus
    };
    std::vector<Saved> saved;
    cairo_pattern_t* source = nullptr;  // the pattern last set as cr's source, or null
    int op = CAIRO_OPERATOR_OVER;       // cr's operator, or -1 when not known

    ~Port();
    void useSource(const Paint& p)
    {
        if (source != p.pattern) {
            cairo_set_source(cr, p.pattern);
            source = p.pattern;
        }
    }
    void useOperator(cairo_operator_t o)
    {
        if (op != o) {
            cairo_set_operator(cr, o);
            op = o;
        }
    }
    // Forgets what cr's source and operator are, after code that changes them directly.
    void forget()
    {
        source = nullptr;
        op = -1;
    }
    // cairo_restore, after which the source and operator are not known.
    void restoreCairo()
    {
        cairo_restore(cr);
        forget();
    }
    // A transform that cannot be inverted was applied: AppKit raises nothing, and what is drawn
    // lands nowhere until the state is restored. cairo cannot hold such a matrix, so the
    // transform stays and the clip becomes empty.
    void collapse();
    // The transform set or concatenated, and the clip limited to cr's current path (which it
    // consumes) or reset: through these, so that the state keeps what cairo holds.
    void setMatrix(const cairo_matrix_t& m);
    void concat(const cairo_matrix_t& m);
    void clip();
    void resetClip();
    void save(bool byFocus = false);
    // Raises when nothing is saved since the last focus was locked.
    void restore(const char* call);
    // Unwinds to the state the innermost focus saved, with any states saved after it.
    void restoreFocus(const char* call);
    // Raises an NSException naming `call` when cairo reports an error; the context is then
    // rebuilt on the same surface with the transform, clip and saved states it had, as AppKit
    // keeps them, so later drawing works on as before.
    void check(const char* call)
    {
        if (__builtin_expect(cairo_status(cr) != CAIRO_STATUS_SUCCESS, 0)) fail(call);
    }
    [[noreturn]] void fail(const char* call);
    // A fresh cairo context on the surface with the saved states, transform and clip kept.
    void rebuild();
};

// A new port (retain count 1) on surface, whose AppKit coordinates put (0, 0) at the bottom left
// (the first row) and map `units` (width, height) onto the surface's pixels. Raises when the
// surface is bad.
Port* newPort(cairo_surface_t* surface, NSSize units, const char* call);
// Sets cairo's antialiasing from the state's shouldAntialias.
void applyAntialias(Port* p);

struct GraphicsContext : NSGraphicsContext
{
    Port* port = nullptr;  // retained
    bool toScreen = false;
    bool flipped = false;
    Window* window = nullptr;  // not retained; the window clears it when it goes
    ~GraphicsContext();
    bool isFlipped() const
    {
        return port->state.focusFlipped >= 0 ? port->state.focusFlipped != 0 : flipped;
    }
};

// A new autoreleased context drawing through port.
GraphicsContext* newContext(Port* port, bool flipped, bool toScreen, Window* window);

// The calling thread's current context (nil when none), read on every drawing call: initial-exec,
// so reading it is one load, not a call into the dynamic linker.
[[gnu::tls_model("initial-exec")]] extern thread_local GraphicsContext* tCurrent;  // retained
inline GraphicsContext* currentContext()
{
    return tCurrent;
}
void setCurrentContext(GraphicsContext* ctx);
// The current context's port, or null.
inline Port* currentPort()
{
    GraphicsContext* c = currentContext();
    return c ? c->port : nullptr;
}

// Focus: lockFocus pushes the previous current context and makes `ctx` (maybe nil) current;
// unlockFocus pops the entry of `owner`, restoring the state saved when it was pushed.
void pushFocus(id owner, GraphicsContext* ctx, bool savedState);
void popFocus(id owner, const char* call);
size_t focusLocks();  // entries on the calling thread's focus stack
// +[NSGraphicsContext saveGraphicsState] and restoreGraphicsState: the current context and its
// port's state, pushed and popped; a pop with nothing pushed raises naming `call`.
void saveCurrentContext();
void restoreCurrentContext(const char* call);
void resetThreadState();

// ---------------------------------------------------------------------------------------------
// Compositing.

// The cairo operator for an AppKit operation; raises NSInvalidArgumentException naming `call`
// for a value outside the fourteen. PlusDarker answers CAIRO_OPERATOR_SATURATE as a marker: it is
// computed on the pixels by composite().
cairo_operator_t cairoOperator(NSCompositingOperation op, const char* call);
// Draws a shape with cr's current source: fill, stroke or paint, keeping the path.
using Shape = std::function<void(cairo_t*)>;
// Draws a shape of cr's current source, with the source's opacity scaled by alpha, by the
// operation: a pixel the shape covers in part is the destination blended with the operation's
// result by the coverage. An alpha below 1 comes only with the shape cairo_paint (an image).
// Leaves cr's state changed: call it between cairo_save and Port::restoreCairo.
void drawShape(Port* p, NSCompositingOperation op, double alpha, const char* call,
               const Shape& shape);
// NSHighlightRect on the screen: within rect (user space, limited to the clip), light gray
// pixels turn white and white ones light gray; a partly covered pixel blends by its coverage.
void highlightPixels(Port* p, NSRect rect, const char* call);
// Paints source with alpha, limited to the clip and the user-space rectangle `area`, by the
// operation, leaving cr's state as it was; raises for an unknown operation or a cairo error.
void composite(Port* p, cairo_pattern_t* source, NSRect area, NSCompositingOperation op,
               double alpha, const char* call);

// ---------------------------------------------------------------------------------------------
// Windows, views, images.

struct View;

struct Window : NSWindow
{
    NSRect frame{};
    Port* port = nullptr;                // the backing store, retained
    GraphicsContext* context = nullptr;  // retained; its window pointer is this
    View* contentView = nullptr;         // retained
    Color* background = nullptr;         // retained
    ~Window();
};

struct View : NSView
{
    NSRect frame{};
    View* superview = nullptr;    // not retained
    Window* window = nullptr;     // not retained
    std::vector<View*> subviews;  // retained
    ~View();
};
void setViewWindow(View* v, Window* w);

struct BitmapRep : NSBitmapImageRep
{
    cairo_surface_t* surface = nullptr;  // ARGB32, premultiplied; owned reference
    NSSize size{};
    bool hasAlpha = true;
    ~BitmapRep();
};
BitmapRep* newBitmapRep(int width, int height, bool hasAlpha);  // retain count 1, or nil
// A bitmap rep (retain count 1) holding surface, an ARGB32 surface whose reference it takes.
BitmapRep* newBitmapRep(cairo_surface_t* surface, bool hasAlpha);

// PNG files. An image is read only when it has at most kMaxImagePixels pixels and at most
// kMaxImageSide a side (cairo's own limit); its header is read first, so a small file that
// would decode to a huge image is refused before anything is decoded.
constexpr int kMaxImageSide = 32767;
constexpr int kMaxImageSquare = 8192;  // the side of the largest square image
constexpr long long kMaxImagePixels = 1LL * kMaxImageSquare * kMaxImageSquare;  // 256 MiB
// The PNG image in the file at path as an ARGB32 surface, rows bottom up; null when there is no
// such file, it cannot be read or it holds no whole PNG image. Raises NSInvalidArgumentException
// naming `call` for an image beyond the limits.
cairo_surface_t* readPNG(NSString* path, const char* call);
// Writes the pixels of s (rows bottom up) as a PNG file through write; cairo's status.
cairo_status_t writePNG(cairo_surface_t* s, cairo_write_func_t write, void* closure);
// The PNG file's bytes appended to `bytes`; cairo's status (NO_MEMORY when they do not fit).
cairo_status_t pngBytes(cairo_surface_t* s, std::string& bytes);

struct Image : NSImage
{
    NSSize size{};
    std::vector<BitmapRep*> reps;  // retained
    ~Image();
};
// Paints a representation of an image of size isz (the rep's own size when empty): source
// rectangle `from` (image coordinates; a zero rectangle means the whole image) into `to`, by op
// with fraction. A null rep draws nothing; the operation is checked first in every case.
// The cairo filter an interpolation setting picks; values outside the five draw as Default.
cairo_filter_t cairoFilter(NSImageInterpolation interpolation);
void drawRep(BitmapRep* rep, NSSize isz, NSRect to, NSRect from, NSCompositingOperation op,
             CGFloat fraction, const char* call);

// ---------------------------------------------------------------------------------------------
// Fonts and text.

struct Face;  // a named face and the face that draws it

// A face at a size and the pango description that draws it: fonts of the same face and size
// lay text out alike.
struct FontSpec
{
    const Face* face;
    CGFloat size;
    const PangoFontDescription* desc;  // owned by the font
};

// NSFont: a face at a size, with the pango description that draws it.
struct Font : NSFont
{
    const Face* face = nullptr;
    CGFloat size = 12;
    PangoFontDescription* desc = nullptr;  // owned
    ~Font();
    FontSpec spec() const { return {face, size, desc}; }
};
// The font of attribute dictionaries that name none: DejaVu Sans 12.
const FontSpec& defaultFont();
// A new font map (owned) that draws with the stand-in's own font set.
PangoFontMap* newFontMap();
// The calling thread's font map, which all its text is laid out with.
PangoFontMap* fontMap();
// The pango context text is laid out with, one per antialiasing setting and thread.
PangoContext* layoutContext(bool antialias);

// ---------------------------------------------------------------------------------------------
// Class registration, one function per file, run when the library loads.

void registerPortClass();
void registerContextClasses();
void registerColorClasses();
void registerTransformClass();
void registerPathClass();
void registerViewClasses();
void registerImageRepClasses();
void registerImageClasses();
void registerFontClass();
void registerTextClasses();

// An NSString that lives as long as the process.
NSString* constantString(const char* text);

// [[NSException exceptionWithName:name reason:reason userInfo:nil] raise].
[[noreturn]] void raise(NSString* name, const std::string& reason);
// Raises NSGenericException "<call>: cairo error: <cairo's reason>".
[[noreturn]] void raiseCairoError(const char* call, cairo_status_t status);

}  // namespace appkit
