// The fixture of the NSGraphicsQOB tests: the sibling plugin and the plugin started in the host
// stand-in once per process, helpers that make targets and sibling objects, and the balance
// check of every test.
#pragma once

#include <AppKit/AppKitTesting.h>
#include <hostrt/calls.h>
#include <objc/runtime.h>
#include <objc/testing.h>
#include <siblings/siblings.h>

#include <deque>
#include <string>
#include <vector>

#include "balance.h"

namespace graphics_test {

using appkit_testing::Pixel;
using hostrt::CallResult;
using hostrt::Ref;
using hostrt::Value;

constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};

// Starts the sibling plugin (unless told not to) and the plugin, once per process.
void startPlugins(bool withSiblings = true);

// The NSGraphicsData fields of an NSGraphicsQOB object, read from its instance data.
struct Fields
{
    id handle;
    bool valid;
    hostrt::Object* owner;
    id focus;
};
Fields fieldsOf(const Ref& graphics);

class GraphicsTest : public BalanceTest
{
  protected:
    static void SetUpTestSuite() { startPlugins(); }
    void TearDown() override;

    // Keeps a Cocoa object the test made until the test ends (it is released before the
    // balance check).
    template <class T>
    T* keep(T* object)
    {
        kept_.push_back(object);
        return object;
    }
    // Keeps a host reference until the test ends.
    const Ref& hold(Ref r)
    {
        held_.push_back(std::move(r));
        return held_.back();
    }

    // A bitmap of w by h pixels with a new NSGraphicsQOB drawing into it (made by
    // graphicsContextWithNSBitmapImageRep, so its context is current).
    const Ref& bitmapGraphics(int w = 20, int h = 20);
    NSBitmapImageRep* bitmap() const { return bitmap_; }
    Pixel pixel(int x, int y) const { return appkit_testing::pixelAt(bitmap_, x, y); }

    // A new NSGraphicsQOB without a target ("New NSGraphicsQOB" with no context current).
    const Ref& invalidGraphics();

    // Sibling objects, held until the test ends.
    const Ref& wrap(const char* className, id object);
    const Ref& rect(float x, float y, float w, float h);
    const Ref& size(float w, float h);
    const Ref& point(float x, float y);
    const Ref& color(float r, float g, float b, float a = 1);
    // A wrapped path of a rectangle.
    const Ref& rectPath(float x, float y, float w, float h);

    // An NSException to inject, autoreleased.
    static id nsException(const char* name, const char* reason);
    // Makes the next send of `selector` raise an NSException with the reason `reason`.
    static void injectNSException(const char* selector, const char* reason);

  private:
    std::vector<id> kept_;
    std::deque<Ref> held_;  // a deque: references to its elements stay valid
    NSBitmapImageRep* bitmap_ = nil;
};

// Expects the host exception "NilObjectException" with the message.
::testing::AssertionResult raisedNil(const CallResult& r, const std::string& message);
// Expects the host exception that stands for an NSException with the reason, and nothing else
// leaving the call.
::testing::AssertionResult translated(const CallResult& r, const std::string& reason);
// Expects a call that ran and raised nothing.
::testing::AssertionResult quiet(const CallResult& r);

// A value as the message trace writes it.
template <class T>
std::string describe(const T& value)
{
    return objc::Encoding<T>::describe(value);
}

// Expects two rectangles or sizes to be equal, field by field.
::testing::AssertionResult sameRect(NSRect actual, NSRect expected);
::testing::AssertionResult sameSize(NSSize actual, NSSize expected);

}  // namespace graphics_test
