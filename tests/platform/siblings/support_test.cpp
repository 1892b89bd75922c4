// What every sibling method shares: a constructor called again on a wrapper, strings the host
// cannot hand out, and Cocoa exceptions, which never reach the host as they are.
#include "sibling_methods.h"

#include <objc/testing.h>

namespace {

// Rules that hold across the sibling classes are checked on a few sample classes: a wrapper gives
// up its old Cocoa object when constructed again, an unreadable string is refused with the
// parameter's name in the message, and a raised Cocoa object is turned into a host exception.
// Failures of the last kind are produced by injecting a fault under a selector and then making the
// host call that reaches it. Injected faults are state outside the test, so they are cleared at
// the end.
TEST_F(SiblingMethods, AConstructorCalledAgainReleasesWhatTheWrapperHeld)
{
    Ref view = make("NSViewQOB", {0.0, 0.0, 1.0, 1.0});
    // The extra retain keeps the first view alive after the wrapper lets go, so its count can
    // still be read and its address cannot be reused by the second view.
    id first = objc_retain(cocoa(view));
    ok(hostrt::construct(view, {0.0, 0.0, 2.0, 2.0}));
    EXPECT_NE(cocoa(view), first);
    EXPECT_EQ(send<unsigned>(first, "retainCount"_sel), 1u) << "only the test holds it now";
    objc_release(first);
}

TEST_F(SiblingMethods, StringsTheHostCannotHandOutRaise)
{
    Ref hidden = hostrt::makeString("DejaVu Sans", kCFStringEncodingUTF8, {false, false});
    Ref ready = hostrt::makeString("DejaVu Sans", kCFStringEncodingUTF8, {true, false});
    EXPECT_EQ(raised(hostrt::callShared("NSFontQOB", "fontWithName", {hidden, 12.0})),
              "InvalidArgumentException: the host cannot hand out the characters of name");
    Ref font = shared("NSFontQOB", "fontWithName", {ready, 12.0});
    EXPECT_EQ(text(font, "fontName"), "DejaVuSans") << "read from the ready Core Foundation string";
    EXPECT_EQ(raised(hostrt::newObject("NSAttributedStringQOB", {hidden})),
              "InvalidArgumentException: the host cannot hand out the characters of text");
    Ref bitmap = make("NSBitmapImageRepQOB", {int32_t(1), int32_t(1)});
    EXPECT_EQ(raised(hostrt::call(bitmap, "writeToFile", {hidden})),
              "InvalidArgumentException: the host cannot hand out the characters of path");
}

// ---------------------------------------------------------------------------------------------
// Cocoa exceptions and the sweep.

TEST_F(SiblingMethods, NoCocoaExceptionObjectReachesTheHost)
{
    Ref path = shared("NSBezierPathQOB", "bezierPathWithRect", {0.0, 0.0, 1.0, 1.0});
    id other = send<id>("NSObject"_cls, "new"_sel);
    // An Objective-C throw can carry an object that is not an NSException. Such an object has no
    // reason to report, so the message names its class.
    objc::faults::inject("bounds", other);
    objc_release(other);
    CallResult r = hostrt::call(path, "bounds");
    EXPECT_EQ(raised(r), "RuntimeException: Cocoa raised an object of class NSObject");
    EXPECT_FALSE(r.cocoaException);
    EXPECT_TRUE(r.value.isNil()) << "no rectangle is made after a failure";

    id exception = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                            NSStr("NSGenericException"), NSStr("injected"), nil);
    // The host call gives three components, yet it reaches the Cocoa method with four, so the
    // fault is set on the selector that includes alpha.
    objc::faults::inject("colorWithDeviceRed:green:blue:alpha:", exception);
    CallResult made = hostrt::callShared("NSColorQOB", "colorWithDeviceRed", {1.0, 0.0, 0.0});
    EXPECT_EQ(raised(made), "NSExceptionQOB: injected");
    EXPECT_TRUE(made.value.isNil());
    objc::faults::clear();
}

}  // namespace
