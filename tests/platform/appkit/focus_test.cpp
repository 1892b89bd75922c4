// lockFocus and unlockFocus on views and images: where the drawing lands, what becomes current,
// and what comes back afterwards.
#include <cmath>

#include "canvas.h"

#include <objc/testing.h>

namespace {

// The view comes back with the reference that alloc gave it, so the caller must release it, either
// after a superview has taken it or at the end of the test.
id newView(Class cls, NSRect frame)
{
    return objc::send<id>(objc::send<id>(cls, "alloc"_sel), "initWithFrame:"_sel, frame);
}

}  // namespace

// The fixture adds a 40 by 30 window to the bitmap context that Canvas sets up. The tests draw in
// the window through a view's focus and compare currentContext() with Canvas's context to see that
// unlocking brought back what was current before.
class FocusTest : public Canvas
{
  protected:
    void SetUp() override
    {
        Canvas::SetUp();
        window = appkit_testing::makeWindow(40, 30);
        // Every pixel starts white, so inkBounds(window, kWhite) later reports just what a test
        // drew.
        appkit_testing::fillPixels(window, kWhite);
    }
    void TearDown() override
    {
        // A test may end with the window's graphics context still current, so the window stays
        // alive until the base class has torn down.
        Canvas::TearDown();
        objc_release(window);
    }
    // A view of class cls at frame inside the window's content view (released with the window).
    id addView(Class cls, NSRect frame)
    {
        id v = newView(cls, frame);
        objc::send<void>(objc::send<id>(window, "contentView"_sel), "addSubview:"_sel, v);
        // The superview retains the view, so this drops only the reference from alloc. The pointer
        // returned is borrowed: callers must not release it, and it is good only as long as the
        // window keeps the view.
        objc_release(v);
        return v;
    }

    NSWindow* window = nullptr;
};

TEST_F(FocusTest, AViewsFocusDrawsIntoItsWindowAtTheViewsFrame)
{
    // The frame covers window pixels x 10 to 29 and y 5 to 14. The fill at the view's (0, 0)
    // therefore lands on (10, 5) and (11, 5), and of the 5 by 5 fill at (19, 9) only the pixel
    // (29, 14) is left after clipping.
    id view = addView("NSView"_cls, NSMakeRect(10, 5, 20, 10));
    objc::send<void>(view, "lockFocus"_sel);
    id focused = currentContext();
    // The focus uses the window's own context rather than a new one, so whatever locking does to
    // its transform and clip has to be undone on that same context.
    EXPECT_EQ(focused, objc::send<id>(window, "graphicsContext"_sel));
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 2, 1));
    NSRectFill(NSMakeRect(19, 9, 5, 5));  // runs past the view's top right corner: clipped
    objc::send<void>(view, "unlockFocus"_sel);
    EXPECT_EQ(currentContext(), context);

    EXPECT_EQ(appkit_testing::pixelAt(window, 10, 5), kRed);
    EXPECT_EQ(appkit_testing::pixelAt(window, 11, 5), kRed);
    EXPECT_EQ(appkit_testing::pixelAt(window, 9, 5), kWhite);
    EXPECT_EQ(appkit_testing::pixelAt(window, 10, 4), kWhite);
    EXPECT_EQ(appkit_testing::pixelAt(window, 29, 14), kRed);
    EXPECT_EQ(appkit_testing::pixelAt(window, 30, 14), kWhite);
    EXPECT_EQ(appkit_testing::pixelAt(window, 29, 15), kWhite);

    // The clip and the view's coordinates went with the focus.
    objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, focused);
    setColor(0, 0, 1);
    // A transform left behind would move this pixel to (10, 5), and a clip left behind would hide
    // it. Blue at (0, 0) rules out both.
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(appkit_testing::pixelAt(window, 0, 0), kBlue);
}

TEST_F(FocusTest, ASubviewDrawsOnlyWhereItsSuperviewShowsIt)
{
    // Outer shows window pixels x 10 to 19 and y 5 to 14. Inner starts at (10 + 5, 5 + 5) = (15,
    // 10) and would reach (35, 30), so only the 5 by 5 square up to (20, 15) may be inked.
    id outer = addView("NSView"_cls, NSMakeRect(10, 5, 10, 10));
    id inner = newView("NSView"_cls, NSMakeRect(5, 5, 20, 20));  // runs past outer's corner
    objc::send<void>(outer, "addSubview:"_sel, inner);
    objc_release(inner);
    objc::send<void>(inner, "lockFocus"_sel);
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 20, 20));
    objc::send<void>(inner, "unlockFocus"_sel);
    EXPECT_EQ(str(appkit_testing::inkBounds(window, kWhite)), str(NSMakeRect(15, 10, 5, 5)));
}

TEST_F(FocusTest, AFlippedViewDrawsFromItsTopLeft)
{
    id view = addView(appkit_testing::flippedViewClass(), NSMakeRect(10, 5, 20, 10));
    objc::send<void>(view, "lockFocus"_sel);
    EXPECT_EQ(objc::send<BOOL>(currentContext(), "isFlipped"_sel), YES);
    setColor(1, 0, 0);
    // In flipped coordinates y 0 is the top row. The frame spans window rows 5 to 14, so this
    // strip must show up at row 14, not at row 5.
    NSRectFill(NSMakeRect(0, 0, 3, 1));
    objc::send<void>(view, "unlockFocus"_sel);
    // Being flipped belongs to the focus, not to the window's context, which must answer NO again
    // once the focus is gone.
    EXPECT_EQ(objc::send<BOOL>(objc::send<id>(window, "graphicsContext"_sel), "isFlipped"_sel), NO);
    EXPECT_EQ(str(appkit_testing::inkBounds(window, kWhite)), str(NSMakeRect(10, 14, 3, 1)));
}

TEST_F(FocusTest, AViewInNoWindowYieldsNoContext)
{
    id loose = newView("NSView"_cls, NSMakeRect(0, 0, 5, 5));
    objc::send<void>(loose, "lockFocus"_sel);
    EXPECT_EQ(currentContext(), nullptr);
    NSRectFill(NSMakeRect(0, 0, 1, 1));  // no context: nothing happens
    // The lock is still paired with an unlock although it gave no context: it made nil current,
    // and the unlock is what brings the earlier context back.
    objc::send<void>(loose, "unlockFocus"_sel);
    EXPECT_EQ(currentContext(), context);
    objc_release(loose);
}

TEST_F(FocusTest, LockingFocusOnAnImageOfSizeZeroRaisesAndPushesNothing)
{
    // One side of zero is enough, and a negative side counts as zero too.
    for (NSSize size : {NSMakeSize(0, 4), NSMakeSize(4, 0), NSMakeSize(0, 0), NSMakeSize(-2, 3)}) {
        id image =
            objc::send<id>(objc::send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel, size);
        const std::string description =
            toStdString(objc::send<NSString*>(image, "description"_sel));
        // The expected reason below is built from this description, so its size part is checked on
        // its own first.
        EXPECT_NE(description.find("Size=" + toStdString(NSStringFromSize(size))),
                  std::string::npos)
            << description;
        auto [name, reason] = raised([&] { objc::send<void>(image, "lockFocus"_sel); });
        EXPECT_EQ(name, "NSImageCacheException");
        EXPECT_EQ(reason, "-[NSImage lockFocus]: Cannot lock focus on image " + description +
                              " because it is size zero");
        EXPECT_EQ(currentContext(), context);
        // This raise shows that the failed lock left no entry behind that an unlock could take
        // off.
        auto [unlocked, why] = raised([&] { objc::send<void>(image, "unlockFocus"_sel); });
        EXPECT_EQ(why, "-[NSImage unlockFocus]: focus is not locked");
        objc_release(image);
    }
}

// An image larger than a pixel buffer holds, or of a size that is no number, cannot be focused:
// the refusal comes before its size is turned into whole pixels.
TEST_F(FocusTest, LockingFocusOnAnImageTooLargeForABufferRaisesAndPushesNothing)
{
    // NaN is neither zero nor below it, so it must end in this exception and not in the one for
    // size zero. In the second size one side alone is too long.
    for (NSSize size :
         {NSMakeSize(1e30f, 1e30f), NSMakeSize(32768, 1), NSMakeSize(CGFloat(NAN), 4)}) {
        id image =
            objc::send<id>(objc::send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel, size);
        auto [name, reason] = raised([&] { objc::send<void>(image, "lockFocus"_sel); });
        EXPECT_EQ(name, "NSGenericException");
        EXPECT_EQ(reason, "-[NSImage lockFocus]: cannot make a buffer of that size");
        EXPECT_EQ(currentContext(), context);
        objc_release(image);
    }
}

TEST_F(FocusTest, AnImagesFocusDrawsIntoItsOwnBuffer)
{
    id image = objc::send<id>(objc::send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel,
                              NSMakeSize(4, 3));
    objc::send<void>(image, "lockFocus"_sel);
    // An ASSERT ends the test here, since the drawing below means nothing without a context.
    ASSERT_NE(currentContext(), nullptr);
    EXPECT_NE(currentContext(), context);
    setColor(0, 1, 0);
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    objc::send<void>(image, "unlockFocus"_sel);
    EXPECT_EQ(currentContext(), context);
    EXPECT_EQ(appkit_testing::pixelAt(image, 0, 0), kGreen);
    EXPECT_EQ(appkit_testing::pixelAt(image, 1, 0), kClear);
    // The canvas bitmap must still be clear at the same coordinates, which shows that the fill
    // went to the image alone.
    EXPECT_EQ(at(0, 0), kClear);

    // Drawing the image puts its pixels where it is drawn.
    objc::send<void>(image, "drawAtPoint:fromRect:operation:fraction:"_sel, NSMakePoint(3, 2),
                     NSZeroRect, NSCompositingOperation(NSCompositeSourceOver), 1.f);
    // The map prints the top row first, so point (3, 2) is the fourth column of the third line
    // from the bottom. The image's other pixels are clear, and source-over leaves the canvas under
    // them as it was.
    EXPECT_EQ(map(kGreen),
              "........\n"
              "........\n"
              "........\n"
              "...#....\n"
              "........\n"
              "........\n");
    objc_release(image);
}

TEST_F(FocusTest, ARestoreCannotUndoTheFocusAndUnlockingUndoesWhatWasSavedInside)
{
    id view = addView("NSView"_cls, NSMakeRect(10, 5, 4, 4));
    objc::send<void>(view, "lockFocus"_sel);
    id focused = currentContext();
    // The state that locking the focus relies on is out of reach of a plain restore. Otherwise
    // code inside the focus could drop the view's transform and clip.
    auto [name, reason] = raised([&] { objc::send<void>(focused, "restoreGraphicsState"_sel); });
    EXPECT_EQ(name, "NSGenericException");
    EXPECT_EQ(reason, "-[NSGraphicsContext restoreGraphicsState]: restore without a matching save");
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 40, 40));  // still the view's coordinates and clip
    EXPECT_EQ(str(appkit_testing::inkBounds(window, kWhite)), str(NSMakeRect(10, 5, 4, 4)));

    objc::send<void>(focused, "saveGraphicsState"_sel);  // left unbalanced inside the focus
    objc::send<void>(view, "unlockFocus"_sel);
    objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, focused);
    setColor(0, 0, 1);
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    // Had the unlock taken off only the extra saved state, the view's transform and clip would
    // still hold and the fill would land at (10, 5).
    EXPECT_EQ(appkit_testing::pixelAt(window, 0, 0), kBlue);
}

TEST_F(FocusTest, UnlockingAFocusThatIsNotLockedRaises)
{
    id a = addView("NSView"_cls, NSMakeRect(0, 0, 5, 5));
    auto [name, reason] = raised([&] { objc::send<void>(a, "unlockFocus"_sel); });
    EXPECT_EQ(name, "NSInternalInconsistencyException");
    EXPECT_EQ(reason, "-[NSView unlockFocus]: focus is not locked");
}

TEST_F(FocusTest, FociUnlockedOutOfOrderEachKeepTheirViewAndUnwindTogether)
{
    // Both views share the window's one context, so b's state lies on top of a's. Unlocking a
    // first cannot remove its state from underneath; both go when b is unlocked.
    id a = addView("NSView"_cls, NSMakeRect(0, 0, 5, 5));
    id b = addView("NSView"_cls, NSMakeRect(10, 10, 5, 5));
    objc::send<void>(a, "lockFocus"_sel);
    objc::send<void>(b, "lockFocus"_sel);
    objc::send<void>(a, "unlockFocus"_sel);
    setColor(1, 0, 0);
    NSRectFill(NSMakeRect(0, 0, 1, 1));  // still in b: its origin, inside its own clip
    EXPECT_EQ(appkit_testing::pixelAt(window, 10, 10), kRed);
    objc::send<void>(b, "unlockFocus"_sel);
    EXPECT_EQ(currentContext(), context);

    // Both views' states are gone from the window's context: no transform, no clip.
    objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel,
                     objc::send<id>(window, "graphicsContext"_sel));
    setColor(0, 0, 1);
    // This pixel is outside both frames, so a clip left over from either view would hide it.
    NSRectFill(NSMakeRect(20, 20, 1, 1));
    EXPECT_EQ(appkit_testing::pixelAt(window, 20, 20), kBlue);
    auto [name, reason] = raised([&] {
        objc::send<void>(objc::send<id>(window, "graphicsContext"_sel), "restoreGraphicsState"_sel);
    });
    EXPECT_EQ(name, "NSGenericException");  // nothing left saved
}

// A plain TEST without the Canvas fixture, so that the count covers just what the block below
// creates.
TEST(AppKitObjectsTest, NothingIsLeftAliveOnceReleasedAndDrained)
{
    const long before = objc::liveObjectCount();
    {
        // The pool has to drain before the count is read, hence the inner block. Autoreleased
        // objects such as the colour, the dictionary and the font are let go at its closing brace.
        objc::AutoreleasePool pool;
        NSWindow* window = appkit_testing::makeWindow(30, 20);
        id view = objc::send<id>(objc::send<id>("NSView"_cls, "alloc"_sel), "initWithFrame:"_sel,
                                 NSMakeRect(2, 2, 10, 10));
        objc::send<void>(objc::send<id>(window, "contentView"_sel), "addSubview:"_sel, view);
        objc_release(view);
        id image = objc::send<id>(objc::send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel,
                                  NSMakeSize(4, 4));
        objc::send<void>(image, "lockFocus"_sel);
        NSRectFill(NSMakeRect(0, 0, 2, 2));
        objc::send<void>(image, "unlockFocus"_sel);
        objc::send<void>(view, "lockFocus"_sel);
        objc::send<void>(objc::send<id>("NSColor"_cls, "redColor"_sel), "set"_sel);
        objc::send<void>(image, "drawAtPoint:fromRect:operation:fraction:"_sel, NSMakePoint(0, 0),
                         NSZeroRect, NSCompositingOperation(NSCompositePlusDarker), 1.f);
        objc::send<void>(NSStr("text"), "drawAtPoint:withAttributes:"_sel, NSMakePoint(1, 1),
                         objc::send<id>("NSDictionary"_cls, "dictionaryWithObject:forKey:"_sel,
                                        objc::send<id>("NSFont"_cls, "fontWithName:size:"_sel,
                                                       NSStr("DejaVuSerif"), 9.f),
                                        static_cast<id>(NSFontAttributeName)));
        objc::send<void>(view, "unlockFocus"_sel);
        objc_release(image);
        objc_release(window);
    }
    // The count is compared with the earlier one and not with zero, so objects that were alive
    // before the test do not matter.
    EXPECT_EQ(objc::liveObjectCount(), before);
}
