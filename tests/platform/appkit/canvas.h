// A small fixture for the AppKit tests: an autorelease pool, a bitmap made the current context,
// colour setting, and the name and reason of a raised Cocoa exception.
#pragma once

#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace objc::literals;
using appkit_testing::Pixel;

inline const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kClear{0, 0, 0, 0};

inline id deviceColor(float r, float g, float b, float a = 1)
{
    return objc::send<id>("NSColor"_cls, "colorWithDeviceRed:green:blue:alpha:"_sel, r, g, b, a);
}
inline void setColor(float r, float g, float b, float a = 1)
{
    objc::send<void>(deviceColor(r, g, b, a), "set"_sel);
}
inline id currentContext()
{
    return objc::send<id>("NSGraphicsContext"_cls, "currentContext"_sel);
}

// A rectangle as text, "{{x, y}, {w, h}}", for exact comparisons with readable failures.
inline std::string str(NSRect r)
{
    return toStdString(NSStringFromRect(r));
}

// The exception name and reason raised by f, or empty strings when it raises nothing.
template <class F>
std::pair<std::string, std::string> raised(F f)
{
    try {
        f();
    } catch (const objc::Exception& e) {
        if (!e.isNSException()) return {"(not an NSException)", ""};
        return {toStdString(objc::send<NSString*>(e.object(), "name"_sel)),
                toStdString(objc::send<NSString*>(e.object(), "reason"_sel))};
    }
    return {"", ""};
}

class Canvas : public ::testing::Test
{
  protected:
    // A transparent bitmap of w by h pixels as the current context.
    void use(int w, int h)
    {
        objc_release(bitmap);
        bitmap = appkit_testing::makeBitmap(w, h);
        context = objc::send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel,
                                 bitmap);
        objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    }
    void SetUp() override { use(8, 6); }
    void TearDown() override
    {
        appkit_testing::resetThreadState();
        objc_release(bitmap);
    }
    Pixel at(int x, int y) const { return appkit_testing::pixelAt(bitmap, x, y); }
    // Which pixels of the bitmap have colour p, as rows of '#' and '.', top row first.
    std::string map(Pixel p) const
    {
        std::string s;
        int w = appkit_testing::pixelsWide(bitmap), h = appkit_testing::pixelsHigh(bitmap);
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x)
                s += at(x, y) == p ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    objc::AutoreleasePool pool;
    NSBitmapImageRep* bitmap = nullptr;
    id context = nullptr;
};
