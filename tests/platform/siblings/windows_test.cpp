// NSWindowQOB, NSViewQOB and CGContextQOB: windows with content views and subviews, targets too
// large to make, bad view input, and the current context's port.
#include "sibling_methods.h"

#include <objc/testing.h>

namespace {

// Follows a view through its life in a window: made alone, added, resized, removed, and then the
// whole content view replaced. Identity is checked on the Cocoa objects behind the host
// references, since two host references may stand for the same object.
TEST_F(SiblingMethods, WindowsHoldContentViewsWithSubviews)
{
    Ref window = make("NSWindowQOB", {0.0, 0.0, 100.0, 50.0});
    EXPECT_EQ(str(rectOf(answer(window, "frame"))), "{{0, 0}, {100, 50}}");
    Ref content = answer(window, "contentView");
    EXPECT_EQ(str(rectOf(answer(content, "bounds"))), "{{0, 0}, {100, 50}}");
    EXPECT_EQ(cocoa(answer(content, "window")), cocoa(window));

    // This constructor takes one rect, while the one used for other below takes four numbers; both
    // forms are covered, as they are for windows.
    Ref view = make("NSViewQOB", {make("NSRectQOB", {10.0, 10.0, 20.0, 20.0})});
    EXPECT_TRUE(answer(view, "window").get() == nullptr) << "a view in no window";
    // The view gets its window through its superview: content is already in window, so adding the
    // view to it is enough for both answers below.
    ok(hostrt::call(content, "addSubview", {view}));
    EXPECT_EQ(cocoa(answer(view, "superview")), cocoa(content));
    EXPECT_EQ(cocoa(answer(view, "window")), cocoa(window));
    ok(hostrt::call(view, "setFrame", {make("NSRectQOB", {1.0, 2.0, 3.0, 4.0})}));
    EXPECT_EQ(str(rectOf(answer(view, "frame"))), "{{1, 2}, {3, 4}}");
    EXPECT_FALSE(hostrt::call(view, "isFlipped").value.boolean());
    ok(hostrt::call(view, "removeFromSuperview"));
    EXPECT_TRUE(answer(view, "superview").get() == nullptr);

    // Replacing the content view must make the window answer the very object it was given, not the
    // one it started with.
    Ref other = make("NSViewQOB", {0.0, 0.0, 5.0, 5.0});
    ok(hostrt::call(window, "setContentView", {other}));
    EXPECT_EQ(cocoa(answer(window, "contentView")), cocoa(other));
    Ref green = shared("NSColorQOB", "greenColor");
    ok(hostrt::call(window, "setBackgroundColor", {green}));
    EXPECT_EQ(cocoa(answer(window, "backgroundColor")), cocoa(green));
    Ref second = make("NSWindowQOB", {make("NSRectQOB", {0.0, 0.0, 8.0, 8.0})});
    EXPECT_NE(cocoa(second), nil);
}

// Covers two ways a target can fail to come into being: a size refused with an
// InvalidArgumentException, and an init that raises after alloc has already made the object. The
// fixture's balance of live objects matters most for the second.
TEST_F(SiblingMethods, TargetsTooLargeToMakeRaiseAndLeaveNothing)
{
    EXPECT_EQ(raised(hostrt::newObject("NSWindowQOB", {0.0, 0.0, 1e9, 10.0})),
              "InvalidArgumentException: a window cannot be wider or higher than 32767");
    // When an init raises, the object alloc made is released.
    id exception = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                            NSStr("NSGenericException"), NSStr("no backing store"), nil);
    // The fault is tied to the selector, so the next window init raises this exception. The 10 by
    // 10 size is well within the limit, which leaves the injected fault as the only reason to
    // fail.
    objc::faults::inject("initWithContentRect:styleMask:backing:defer:", exception);
    CallResult failed = hostrt::newObject("NSWindowQOB", {0.0, 0.0, 10.0, 10.0});
    // Cleared before any check, so that the fault cannot reach a window made later.
    objc::faults::clear();
    EXPECT_EQ(raised(failed), "NSExceptionQOB: no backing store");
    // A failed construction must hand out no Cocoa object, not a half-made one.
    EXPECT_EQ(cocoa(failed.owned), nil);
    EXPECT_EQ(raised(hostrt::newObject("NSBitmapImageRepQOB", {int32_t(100000), int32_t(10)})),
              "InvalidArgumentException: no bitmap of 100000 by 10 pixels can be made");
}

// Each refused call must raise the stated exception and leave the view tree as it was. The parent
// link made first is what turns the later calls into cycles.
TEST_F(SiblingMethods, BadViewInputRaises)
{
    Ref outer = make("NSViewQOB", {0.0, 0.0, 10.0, 10.0});
    Ref inner = make("NSViewQOB", {0.0, 0.0, 5.0, 5.0});
    ok(hostrt::call(outer, "addSubview", {inner}));
    const char* cycle =
        "InvalidArgumentException: a view cannot be added to itself or to one of its subviews";
    // Outer already holds inner, so this would close a loop of two views; the next line tries the
    // shortest loop, a view inside itself. Both must give the same message.
    EXPECT_EQ(raised(hostrt::call(inner, "addSubview", {outer})), cycle);
    EXPECT_EQ(raised(hostrt::call(inner, "addSubview", {inner})), cycle);
    EXPECT_EQ(cocoa(answer(inner, "superview")), cocoa(outer)) << "nothing moved";
    EXPECT_EQ(raised(hostrt::call(outer, "addSubview", {Value::nilOf("NSViewQOB")})),
              "NilObjectException: view is nil");
    EXPECT_EQ(raised(hostrt::newObject("NSViewQOB", {0.0, 0.0, -2.0, 1.0})),
              "InvalidArgumentException: a view cannot have a negative size");
    EXPECT_EQ(raised(hostrt::newObject("NSWindowQOB", {0.0, 0.0, 1.0, -2.0})),
              "InvalidArgumentException: a window cannot have a negative size");
    // A size is checked when it changes as well as when the view is made, with the same message.
    EXPECT_EQ(raised(hostrt::call(outer, "setFrame", {make("NSRectQOB", {0.0, 0.0, -1.0, 1.0})})),
              "InvalidArgumentException: a view cannot have a negative size");
}

TEST_F(SiblingMethods, GraphicsPortAnswersTheCurrentContextsPortRetained)
{
    // Without a current context the call succeeds and answers nil; it does not raise. This needs
    // the test to start with no context set.
    CallResult none = hostrt::callShared("CGContextQOB", "graphicsPort");
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.value.isNil()) << "no context is current";

    id bitmap = appkit_testing::makeBitmap(4, 4);
    id context =
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    id port = static_cast<id>(send<void*>(context, "graphicsPort"_sel));
    // The count is taken after the context is current and before the holder exists, so the
    // difference is the holder's reference alone.
    unsigned before = send<unsigned>(port, "retainCount"_sel);
    {
        // The inner scope ends the holder's life before the last count: the count goes from before
        // to before + 1 and back.
        Ref holder = shared("CGContextQOB", "graphicsPort");
        EXPECT_EQ(hostrt::className(holder.object()), "CGContextQOB");
        EXPECT_EQ(cocoa(holder), port);
        EXPECT_EQ(send<unsigned>(port, "retainCount"_sel), before + 1);
    }
    EXPECT_EQ(send<unsigned>(port, "retainCount"_sel), before) << "the holder released it";
    // The current context outlives the test unless it is cleared, and a later case that expects
    // none would then see this one.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, static_cast<id>(nil));
    objc_release(bitmap);
}

}  // namespace
