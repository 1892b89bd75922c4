// NSColorQOB: the device and calibrated colour makers, the named colours, a colour with another
// alpha, its components, and setting it as the current context's colours.
//
//   shared colorWithDeviceWhite(white as double, alpha as double = 1.0) as NSColorQOB
//   shared colorWithDeviceRed(red as double, green as double, blue as double,
//            alpha as double = 1.0) as NSColorQOB
//   shared colorWithDeviceHue(hue as double, saturation as double, brightness as double,
//            alpha as double = 1.0) as NSColorQOB
//   shared colorWithDeviceCyan(cyan as double, magenta as double, yellow as double,
//            black as double, alpha as double = 1.0) as NSColorQOB
//   shared colorWithCalibratedWhite(white as double, alpha as double = 1.0) as NSColorQOB
//   shared colorWithCalibratedRed(red as double, green as double, blue as double,
//            alpha as double = 1.0) as NSColorQOB
//   shared colorWithCalibratedHue(hue as double, saturation as double, brightness as double,
//            alpha as double = 1.0) as NSColorQOB
//   shared blackColor, whiteColor, grayColor, lightGrayColor, darkGrayColor, redColor,
//            greenColor, blueColor, yellowColor, cyanColor, magentaColor, orangeColor,
//            purpleColor, brownColor, clearColor, windowBackgroundColor, each as NSColorQOB
//   colorWithAlphaComponent(alpha as double) as NSColorQOB
//   colorUsingColorSpaceName(name as string) as NSColorQOB   (nil when it cannot convert)
//   colorSpaceName as string
//   alphaComponent, redComponent, greenComponent, blueComponent, whiteComponent,
//     hueComponent, saturationComponent, brightnessComponent, cyanComponent,
//     magentaComponent, yellowComponent, blackComponent, each as double
//   set, setFill, setStroke
//
// A component the colour's space does not define raises, as Cocoa does; the host program gets
// the NSExceptionQOB that stands for Cocoa's exception.
#include "members.h"

namespace siblings {
namespace {

constexpr const char* kColor = "NSColorQOB";

HostObject* color(id made)
{
    return newWrapper(kColor, made);
}

template <objc::Name Selector>
HostObject* withWhite(double white, double alpha)
{
    return color(guarded([&] {
        return send<id>("NSColor"_cls, objc::cachedSel<Selector>(), cg(white), cg(alpha));
    }));
}
template <objc::Name Selector>
HostObject* withThree(double a, double b, double c, double alpha)
{
    return color(guarded([&] {
        return send<id>("NSColor"_cls, objc::cachedSel<Selector>(), cg(a), cg(b), cg(c), cg(alpha));
    }));
}
HostObject* colorWithDeviceCyan(double cyan, double magenta, double yellow, double black,
                                double alpha)
{
    return color(guarded([&] {
        return send<id>("NSColor"_cls, "colorWithDeviceCyan:magenta:yellow:black:alpha:"_sel,
                        cg(cyan), cg(magenta), cg(yellow), cg(black), cg(alpha));
    }));
}

HostObject* colorWithAlphaComponent(HostObject* self, double alpha)
{
    id c = target(self, kColor);
    if (!c) return nullptr;
    return color(guarded([&] { return send<id>(c, "colorWithAlphaComponent:"_sel, cg(alpha)); }));
}

HostObject* colorUsingColorSpaceName(HostObject* self, HostString* name)
{
    id c = target(self, kColor);
    if (!c) return nullptr;
    NSString* space = stringArgument(name, "name");
    if (!space) return nullptr;
    return color(guarded([&] { return send<id>(c, "colorUsingColorSpaceName:"_sel, space); }));
}

template <objc::Name Selector>
HostObject* named()
{
    return make<"NSColorQOB", "NSColor", Selector>();
}

// clang-format off
sdk::Method colorMethods[] = {
    {fn(colorWithAlphaComponent), nullptr, "colorWithAlphaComponent(alpha as double) as NSColorQOB", kMethod, {}},
    {fn(colorUsingColorSpaceName), nullptr, "colorUsingColorSpaceName(name as string) as NSColorQOB", kMethod, {}},
    {fn(answer<"NSColorQOB", "colorSpaceName", NSString*>), nullptr, "colorSpaceName as string", kMethod, {}},
    {fn(answer<"NSColorQOB", "alphaComponent", CGFloat>), nullptr, "alphaComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "redComponent", CGFloat>), nullptr, "redComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "greenComponent", CGFloat>), nullptr, "greenComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "blueComponent", CGFloat>), nullptr, "blueComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "whiteComponent", CGFloat>), nullptr, "whiteComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "hueComponent", CGFloat>), nullptr, "hueComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "saturationComponent", CGFloat>), nullptr, "saturationComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "brightnessComponent", CGFloat>), nullptr, "brightnessComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "cyanComponent", CGFloat>), nullptr, "cyanComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "magentaComponent", CGFloat>), nullptr, "magentaComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "yellowComponent", CGFloat>), nullptr, "yellowComponent as double", kMethod, {}},
    {fn(answer<"NSColorQOB", "blackComponent", CGFloat>), nullptr, "blackComponent as double", kMethod, {}},
    {fn(perform<"NSColorQOB", "set">), nullptr, "set", kMethod, {}},
    {fn(perform<"NSColorQOB", "setFill">), nullptr, "setFill", kMethod, {}},
    {fn(perform<"NSColorQOB", "setStroke">), nullptr, "setStroke", kMethod, {}},
};
sdk::Method colorShared[] = {
    {fn(withWhite<"colorWithDeviceWhite:alpha:">), nullptr, "colorWithDeviceWhite(white as double, alpha as double = 1.0) as NSColorQOB", kMethod, {}},
    {fn(withThree<"colorWithDeviceRed:green:blue:alpha:">), nullptr, "colorWithDeviceRed(red as double, green as double, blue as double, alpha as double = 1.0) as NSColorQOB", kMethod, {}},
    {fn(withThree<"colorWithDeviceHue:saturation:brightness:alpha:">), nullptr, "colorWithDeviceHue(hue as double, saturation as double, brightness as double, alpha as double = 1.0) as NSColorQOB", kMethod, {}},
    {fn(colorWithDeviceCyan), nullptr, "colorWithDeviceCyan(cyan as double, magenta as double, yellow as double, black as double, alpha as double = 1.0) as NSColorQOB", kMethod, {}},
    {fn(withWhite<"colorWithCalibratedWhite:alpha:">), nullptr, "colorWithCalibratedWhite(white as double, alpha as double = 1.0) as NSColorQOB", kMethod, {}},
    {fn(withThree<"colorWithCalibratedRed:green:blue:alpha:">), nullptr, "colorWithCalibratedRed(red as double, green as double, blue as double, alpha as double = 1.0) as NSColorQOB", kMethod, {}},
    {fn(withThree<"colorWithCalibratedHue:saturation:brightness:alpha:">), nullptr, "colorWithCalibratedHue(hue as double, saturation as double, brightness as double, alpha as double = 1.0) as NSColorQOB", kMethod, {}},
    {fn(named<"blackColor">), nullptr, "blackColor as NSColorQOB", kMethod, {}},
    {fn(named<"whiteColor">), nullptr, "whiteColor as NSColorQOB", kMethod, {}},
    {fn(named<"grayColor">), nullptr, "grayColor as NSColorQOB", kMethod, {}},
    {fn(named<"lightGrayColor">), nullptr, "lightGrayColor as NSColorQOB", kMethod, {}},
    {fn(named<"darkGrayColor">), nullptr, "darkGrayColor as NSColorQOB", kMethod, {}},
    {fn(named<"redColor">), nullptr, "redColor as NSColorQOB", kMethod, {}},
    {fn(named<"greenColor">), nullptr, "greenColor as NSColorQOB", kMethod, {}},
    {fn(named<"blueColor">), nullptr, "blueColor as NSColorQOB", kMethod, {}},
    {fn(named<"yellowColor">), nullptr, "yellowColor as NSColorQOB", kMethod, {}},
    {fn(named<"cyanColor">), nullptr, "cyanColor as NSColorQOB", kMethod, {}},
    {fn(named<"magentaColor">), nullptr, "magentaColor as NSColorQOB", kMethod, {}},
    {fn(named<"orangeColor">), nullptr, "orangeColor as NSColorQOB", kMethod, {}},
    {fn(named<"purpleColor">), nullptr, "purpleColor as NSColorQOB", kMethod, {}},
    {fn(named<"brownColor">), nullptr, "brownColor as NSColorQOB", kMethod, {}},
    {fn(named<"clearColor">), nullptr, "clearColor as NSColorQOB", kMethod, {}},
    {fn(named<"windowBackgroundColor">), nullptr, "windowBackgroundColor as NSColorQOB", kMethod, {}},
};
// clang-format on

}  // namespace

const Members kColorMembers = members(kNoRows, colorMethods, colorShared);

}  // namespace siblings
