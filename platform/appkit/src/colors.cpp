// NSColor: device colours in four spaces, components kept as given and clamped when painted,
// the named colours, and setting them as the current fill and stroke colours.
#include "internal.h"

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

// NaN needs its own case: std::clamp would hand it back unchanged, and hsbToRgb would then convert
// it to int, which is undefined.
double clamp01(double v)
{
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

// Converts hue, saturation and brightness, each clamped to 0..1, to RGB. The hue circle is cut
// into six sectors, and within each one channel is at v, one at p, and the third moves between
// them.
void hsbToRgb(double h, double s, double v, double out[3])
{
    h = clamp01(h) * 6;
    s = clamp01(s);
    v = clamp01(v);
    // Hue 1 gives 6, which wraps to sector 0, so it is the same red as hue 0.
    int sector = int(std::floor(h)) % 6;
    double f = h - std::floor(h);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // Rows are sectors, columns red, green, blue; q falls and t rises as f goes from 0 to 1. Hue
    // 0.5 with s = v = 1 is sector 3 with f = 0: p = 0, q = 1, so the result is (0, 1, 1), cyan.
    const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    for (int i = 0; i < 3; ++i)
        out[i] = table[sector][i];
}

}  // namespace

// Turns the components of whichever space into RGBA for painting. This is where clamping happens;
// comp and alpha keep the values they were given. The result is not premultiplied.
void Color::rgba(double out[4]) const
{
    switch (space) {
        case RGB:
            for (int i = 0; i < 3; ++i)
                out[i] = clamp01(comp[i]);
            break;
        case White:
            out[0] = out[1] = out[2] = clamp01(comp[0]);
            break;
        case HSB:
            hsbToRgb(comp[0], comp[1], comp[2], out);
            break;
        case CMYK: {
            // Black scales down what each ink leaves: cyan 0.2 with black 0.5 gives red 0.8 * 0.5
            // = 0.4.
            double k = clamp01(comp[3]);
            for (int i = 0; i < 3; ++i)
                out[i] = (1 - clamp01(comp[i])) * (1 - k);
            break;
        }
    }
    out[3] = clamp01(alpha);
}

namespace {

using Cls = objc_class;

// Makes an autoreleased colour and stores the components unclamped. The list may be shorter than
// the space needs, as withAlpha passes none and fills them in itself, but must not be longer than
// comp.
Color* make(Color::Space space, std::initializer_list<CGFloat> comps, CGFloat alpha)
{
    auto* c = objc::create<Color>("NSColor"_cls);
    c->space = space;
    int i = 0;
    for (CGFloat v : comps)
        c->comp[i++] = v;
    c->alpha = alpha;
    return static_cast<Color*>(objc_autorelease(c));
}

NSColor* white(Cls*, SEL, CGFloat w, CGFloat a)
{
    return make(Color::White, {w}, a);
}
NSColor* hsb(Cls*, SEL, CGFloat h, CGFloat s, CGFloat b, CGFloat a)
{
    return make(Color::HSB, {h, s, b}, a);
}
NSColor* rgb(Cls*, SEL, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    return make(Color::RGB, {r, g, b}, a);
}
NSColor* cmyk(Cls*, SEL, CGFloat c, CGFloat m, CGFloat y, CGFloat k, CGFloat a)
{
    return make(Color::CMYK, {c, m, y, k}, a);
}

// The parameters are thousandths, since a template takes whole numbers here: 500 stands for 0.5.
// Alpha defaults to opaque.
template <int R, int G, int B, int A = 1000>
NSColor* named(Cls*, SEL)
{
    return make(Color::RGB, {R / 1000.0f, G / 1000.0f, B / 1000.0f}, A / 1000.0f);
}
// Makes a colour in the white space, so asking one of these for redComponent raises; it must be
// converted with colorUsingColorSpaceName: first.
template <int W, int A = 1000>
NSColor* namedWhite(Cls*, SEL)
{
    return make(Color::White, {W / 1000.0f}, A / 1000.0f);
}

// The context's state receives a Paint made from the clamped components, not the colour object.
// Without a current context the call does nothing.
void setBoth(Color* self, SEL)
{
    Port* p = currentPort();
    if (!p) return;
    double c[4];
    self->rgba(c);
    p->state.fill = p->state.stroke = Paint(c);
}
void setFill(Color* self, SEL)
{
    Port* p = currentPort();
    if (!p) return;
    double c[4];
    self->rgba(c);
    p->state.fill = Paint(c);
}
void setStroke(Color* self, SEL)
{
    Port* p = currentPort();
    if (!p) return;
    double c[4];
    self->rgba(c);
    p->state.stroke = Paint(c);
}

// HSB has no name of its own and answers the RGB one, so the name alone does not tell how comp is
// to be read.
NSString* colorSpaceName(Color* self, SEL)
{
    switch (self->space) {
        case Color::White:
            return NSDeviceWhiteColorSpace;
        case Color::CMYK:
            return NSDeviceCMYKColorSpace;
        default:
            return NSDeviceRGBColorSpace;
    }
}

// Raises NSInvalidArgumentException naming the call and the colour's space when ok is false. The
// accessors call it before they read comp, whose meaning depends on the space.
void requireSpace(Color* self, bool ok, const char* call)
{
    if (!ok)
        raise(NSInvalidArgumentException, std::string(call) + ": not defined for a colour in " +
                                              toStdString(colorSpaceName(self, nullptr)));
}

template <int I>
CGFloat rgbComponent(Color* self, SEL)
{
    static const char* const names[] = {"-[NSColor redComponent]", "-[NSColor greenComponent]",
                                        "-[NSColor blueComponent]"};
    requireSpace(self, self->space == Color::RGB || self->space == Color::HSB, names[I]);
    // An RGB colour answers its component as given, even outside 0..1. An HSB colour is converted
    // through rgba and so answers a clamped one.
    if (self->space == Color::RGB) return self->comp[I];
    double c[4];
    self->rgba(c);
    return CGFloat(c[I]);
}
template <Color::Space S, int I>
CGFloat component(Color* self, SEL)
{
    bool ok = self->space == S || (S == Color::HSB && self->space == Color::RGB);
    requireSpace(self, ok, "-[NSColor component]");
    if (self->space == S) return self->comp[I];
    // Hue, saturation and brightness of an RGB colour.
    double r = self->comp[0], g = self->comp[1], b = self->comp[2];
    // The spread d between the largest and smallest channel measures how far the colour is from
    // gray.
    double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    if (I == 2) return CGFloat(mx);
    // Black has mx 0 and would divide by zero; its saturation is 0.
    if (I == 1) return CGFloat(mx > 0 ? d / mx : 0);
    // A gray has no hue. It answers 0, and the division by d below is avoided.
    if (d == 0) return 0;
    // Hue counts in sixths from the largest channel: red starts at 0, green at 2, blue at 4, and
    // the other two channels shift it by up to one. Pure green gives 2 / 6 = 0.333.
    double h = mx == r ? (g - b) / d : mx == g ? 2 + (b - r) / d : 4 + (r - g) / d;
    h /= 6;
    // Reds that lean to blue come out negative and wrap round: (1, 0, 0.5) gives -0.5 / 6 =
    // -0.083, answered as 0.917.
    return CGFloat(h < 0 ? h + 1 : h);
}
CGFloat alphaComponent(Color* self, SEL)
{
    return self->alpha;
}
// Null pointers are skipped. The colour parts go through rgbComponent, so asking a white or CMYK
// colour for one raises, while asking for alpha alone works in every space.
void getRGBA(Color* self, SEL, CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a)
{
    if (r) *r = rgbComponent<0>(self, nullptr);
    if (g) *g = rgbComponent<1>(self, nullptr);
    if (b) *b = rgbComponent<2>(self, nullptr);
    if (a) *a = self->alpha;
}
NSColor* usingSpace(Color* self, SEL, NSString* name)
{
    std::string n = toStdString(name);
    // A colour already in the named space answers itself. That includes an HSB colour asked for
    // device RGB, which stays stored as HSB.
    if (n == toStdString(colorSpaceName(self, nullptr))) return self;
    double c[4];
    self->rgba(c);
    // Converted components come from rgba and are clamped, while alpha is passed on as given.
    if (n == "NSDeviceRGBColorSpace" || n == "NSCalibratedRGBColorSpace")
        return make(Color::RGB, {CGFloat(c[0]), CGFloat(c[1]), CGFloat(c[2])}, self->alpha);
    // Gray is the weighted sum of the channels. The weights add up to 1, so grays keep their
    // value, and pure red becomes 0.299.
    if (n == "NSDeviceWhiteColorSpace" || n == "NSCalibratedWhiteColorSpace")
        return make(Color::White, {CGFloat(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2])},
                    self->alpha);
    // There is no conversion to CMYK or to an unknown name; both answer nil.
    return nullptr;
}
NSColor* withAlpha(Color* self, SEL, CGFloat a)
{
    // The space and raw components are copied instead of going through rgba, so values outside
    // 0..1 and the original space survive the change of alpha.
    Color* c = make(self->space, {}, a);
    std::copy(std::begin(self->comp), std::end(self->comp), c->comp);
    return c;
}

}  // namespace

void registerColorClasses()
{
    Class c = objc::defineClass<Color>("NSColor", "NSObject"_cls);
    objc::addClassMethod<&white>(c, "colorWithDeviceWhite:alpha:");
    objc::addClassMethod<&hsb>(c, "colorWithDeviceHue:saturation:brightness:alpha:");
    objc::addClassMethod<&rgb>(c, "colorWithDeviceRed:green:blue:alpha:");
    objc::addClassMethod<&cmyk>(c, "colorWithDeviceCyan:magenta:yellow:black:alpha:");
    // The calibrated constructors share the device functions, so their colours are stored as
    // device ones and colorSpaceName answers the device name.
    objc::addClassMethod<&white>(c, "colorWithCalibratedWhite:alpha:");
    objc::addClassMethod<&rgb>(c, "colorWithCalibratedRed:green:blue:alpha:");
    objc::addClassMethod<&hsb>(c, "colorWithCalibratedHue:saturation:brightness:alpha:");
    objc::addClassMethod<&namedWhite<0>>(c, "blackColor");
    objc::addClassMethod<&namedWhite<1000>>(c, "whiteColor");
    objc::addClassMethod<&namedWhite<500>>(c, "grayColor");
    objc::addClassMethod<&namedWhite<667>>(c, "lightGrayColor");
    objc::addClassMethod<&namedWhite<333>>(c, "darkGrayColor");
    // White 0 with alpha 0, that is, transparent black.
    objc::addClassMethod<&namedWhite<0, 0>>(c, "clearColor");
    objc::addClassMethod<&named<1000, 0, 0>>(c, "redColor");
    objc::addClassMethod<&named<0, 1000, 0>>(c, "greenColor");
    objc::addClassMethod<&named<0, 0, 1000>>(c, "blueColor");
    objc::addClassMethod<&named<1000, 1000, 0>>(c, "yellowColor");
    objc::addClassMethod<&named<0, 1000, 1000>>(c, "cyanColor");
    objc::addClassMethod<&named<1000, 0, 1000>>(c, "magentaColor");
    objc::addClassMethod<&named<1000, 500, 0>>(c, "orangeColor");
    objc::addClassMethod<&named<500, 0, 500>>(c, "purpleColor");
    objc::addClassMethod<&named<600, 400, 200>>(c, "brownColor");
    objc::addClassMethod<&namedWhite<929>>(c, "windowBackgroundColor");
    objc::addMethod<&setBoth>(c, "set");
    objc::addMethod<&setFill>(c, "setFill");
    objc::addMethod<&setStroke>(c, "setStroke");
    objc::addMethod<&colorSpaceName>(c, "colorSpaceName");
    objc::addMethod<&usingSpace>(c, "colorUsingColorSpaceName:");
    objc::addMethod<&withAlpha>(c, "colorWithAlphaComponent:");
    objc::addMethod<&alphaComponent>(c, "alphaComponent");
    objc::addMethod<&rgbComponent<0>>(c, "redComponent");
    objc::addMethod<&rgbComponent<1>>(c, "greenComponent");
    objc::addMethod<&rgbComponent<2>>(c, "blueComponent");
    objc::addMethod<&getRGBA>(c, "getRed:green:blue:alpha:");
    objc::addMethod<&component<Color::White, 0>>(c, "whiteComponent");
    objc::addMethod<&component<Color::HSB, 0>>(c, "hueComponent");
    objc::addMethod<&component<Color::HSB, 1>>(c, "saturationComponent");
    objc::addMethod<&component<Color::HSB, 2>>(c, "brightnessComponent");
    objc::addMethod<&component<Color::CMYK, 0>>(c, "cyanComponent");
    objc::addMethod<&component<Color::CMYK, 1>>(c, "magentaComponent");
    objc::addMethod<&component<Color::CMYK, 2>>(c, "yellowComponent");
    objc::addMethod<&component<Color::CMYK, 3>>(c, "blackComponent");
}

}  // namespace appkit

// usingSpace and the bitmap init compare these names as text with literals of their own, so a
// changed spelling here must be changed there too.
NSString* const NSDeviceRGBColorSpace = appkit::constantString("NSDeviceRGBColorSpace");
NSString* const NSCalibratedRGBColorSpace = appkit::constantString("NSCalibratedRGBColorSpace");
NSString* const NSDeviceWhiteColorSpace = appkit::constantString("NSDeviceWhiteColorSpace");
NSString* const NSCalibratedWhiteColorSpace = appkit::constantString("NSCalibratedWhiteColorSpace");
NSString* const NSDeviceCMYKColorSpace = appkit::constantString("NSDeviceCMYKColorSpace");
