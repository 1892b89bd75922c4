// The shared fixture of the NSGraphicsQOB tests.
#include "graphics_fixture.h"

#include <Foundation/Foundation.h>

#include <cstring>

#include "host/registration.h"

using namespace objc::literals;
using objc::send;

namespace graphics_test {

// The static flag makes this once per process, so the arguments and host version in force at the
// first call hold for every later suite. The flag is set before the checks run: a failed start is
// not tried again, and later calls return at once.
void startPlugins(bool withSiblings)
{
    static bool started = false;
    if (started) return;
    started = true;
    if (withSiblings) {
        // ASSERT_TRUE returns from this function, so when the siblings fail to load the plugin is
        // not started at all.
        ASSERT_TRUE(siblings::loadSiblings());
    }
    hostrt::LoadResult loaded = hostrt::startPlugin(&REALPluginMain);
    ASSERT_TRUE(loaded) << loaded.error;
    ASSERT_TRUE(hostrt::registrationErrors().empty()) << hostrt::registrationErrors().front();
}

// Reads the raw instance data at offsets 0, 4, 8 and 12, which fits 4-byte pointers and a one-byte
// flag padded to 4. The offsets must change together with the plugin's field layout. The pointers
// are copied without a retain or lock, so reading them does not disturb the counts a test checks.
Fields fieldsOf(const Ref& graphics)
{
    const char* data = static_cast<const char*>(hostrt::instanceData(graphics.object()));
    Fields f;
    std::memcpy(&f.handle, data + 0, 4);
    f.valid = data[4] != 0;
    std::memcpy(&f.owner, data + 8, 4);
    std::memcpy(&f.focus, data + 12, 4);
    return f;
}

void GraphicsTest::TearDown()
{
    // Tracing and injected faults end first, so the releases below are neither recorded nor made
    // to raise by a fault the test left unused.
    objc::trace::stop();
    objc::faults::clear();
    // Newest first, so focus locks are given back in the order they were taken.
    while (!held_.empty())
        held_.pop_back();
    // The Cocoa objects go after the host references, so wrappers and graphics objects are let go
    // while their targets still have the fixture's claim. Each release gives back the claim that
    // keep() took over without retaining.
    while (!kept_.empty()) {
        objc_release(kept_.back());
        kept_.pop_back();
    }
    // Every focus the plugin locked is unlocked once its objects are gone.
    EXPECT_EQ(appkit_testing::focusLocksHeld(), 0) << "views or images are left focus-locked";
    appkit_testing::resetThreadState();
    BalanceTest::TearDown();
}

// Each call replaces bitmap_, so pixel() reads the newest bitmap, while older ones stay kept until
// TearDown. A failure is reported with EXPECT because ASSERT cannot return from a function with a
// result.
const Ref& GraphicsTest::bitmapGraphics(int w, int h)
{
    bitmap_ = keep(appkit_testing::makeBitmap(w, h));
    const Ref& rep = wrap("NSBitmapImageRepQOB", bitmap_);
    CallResult made =
        hostrt::callShared("NSGraphicsQOB", "graphicsContextWithNSBitmapImageRep", {rep});
    EXPECT_TRUE(made.ok() && made.owned) << made.error << made.exceptionMessage();
    return hold(made.owned);
}

const Ref& GraphicsTest::invalidGraphics()
{
    return hold(hostrt::makeObject("NSGraphicsQOB"));
}

// A nil object is allowed and gives a wrapper around nothing, which the missing-target tests need.
const Ref& GraphicsTest::wrap(const char* className, id object)
{
    return hold(siblings::makeWrapper(className, object));
}

const Ref& GraphicsTest::rect(float x, float y, float w, float h)
{
    return hold(siblings::makeRect(NSMakeRect(x, y, w, h)));
}

const Ref& GraphicsTest::size(float w, float h)
{
    return hold(siblings::makeSize(NSMakeSize(w, h)));
}

const Ref& GraphicsTest::point(float x, float y)
{
    return hold(siblings::makePoint(NSMakePoint(x, y)));
}

const Ref& GraphicsTest::color(float r, float g, float b, float a)
{
    // This factory method returns a color the caller does not own, so it must not go through
    // keep(), whose later release would be one too many.
    id c = send<id>("NSColor"_cls, "colorWithDeviceRed:green:blue:alpha:"_sel, r, g, b, a);
    return wrap("NSColorQOB", c);
}

const Ref& GraphicsTest::rectPath(float x, float y, float w, float h)
{
    id path = send<id>("NSBezierPath"_cls, "bezierPathWithRect:"_sel, NSMakeRect(x, y, w, h));
    return wrap("NSBezierPathQOB", path);
}

id GraphicsTest::nsException(const char* name, const char* reason)
{
    id n = send<id>("NSString"_cls, "stringWithUTF8String:"_sel, name);
    id r = send<id>("NSString"_cls, "stringWithUTF8String:"_sel, reason);
    return send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel, n, r, nil);
}

void GraphicsTest::injectNSException(const char* selector, const char* reason)
{
    // The exception name is fixed because translated() compares the reason and not the name.
    objc::faults::inject(selector, nsException("NSGenericException", reason));
}

::testing::AssertionResult raisedNil(const CallResult& r, const std::string& message)
{
    // The order matters: a call that never ran has no exception to inspect, and a Cocoa exception
    // that escaped is reported as such rather than as "nothing was raised".
    if (!r.called) return ::testing::AssertionFailure() << "not called: " << r.error;
    if (r.cocoaException) return ::testing::AssertionFailure() << "a Cocoa exception left the call";
    if (!r.raised()) return ::testing::AssertionFailure() << "nothing was raised";
    // The message is compared exactly, case included, so "view is nil" does not pass for "View is
    // nil".
    if (r.exceptionClass() != "NilObjectException" || r.exceptionMessage() != message)
        return ::testing::AssertionFailure()
               << "raised " << r.exceptionClass() << " \"" << r.exceptionMessage() << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult translated(const CallResult& r, const std::string& reason)
{
    if (!r.called) return ::testing::AssertionFailure() << "not called: " << r.error;
    if (r.cocoaException) return ::testing::AssertionFailure() << "a Cocoa exception left the call";
    if (!r.raised()) return ::testing::AssertionFailure() << "nothing was raised";
    if (r.exceptionClass() != siblings::kExceptionClass || r.exceptionMessage() != reason)
        return ::testing::AssertionFailure()
               << "raised " << r.exceptionClass() << " \"" << r.exceptionMessage() << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult quiet(const CallResult& r)
{
    if (!r.called) return ::testing::AssertionFailure() << "not called: " << r.error;
    if (r.cocoaException) return ::testing::AssertionFailure() << "a Cocoa exception left the call";
    if (r.raised())
        return ::testing::AssertionFailure()
               << "raised " << r.exceptionClass() << " \"" << r.exceptionMessage() << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameRect(NSRect actual, NSRect expected)
{
    // The comparison is exact, without a tolerance, so expected values should be ones that floats
    // hold exactly.
    if (NSEqualRects(actual, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << objc::Encoding<NSRect>::describe(actual) << " is not "
                                         << objc::Encoding<NSRect>::describe(expected);
}

::testing::AssertionResult sameSize(NSSize actual, NSSize expected)
{
    if (actual.width == expected.width && actual.height == expected.height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << objc::Encoding<NSSize>::describe(actual) << " is not "
                                         << objc::Encoding<NSSize>::describe(expected);
}

}  // namespace graphics_test
