// The life of an NSGraphicsQOB object: constructors, shared factories, invalidate and the
// destructor, with their target tests, the messages they send and what they lock and retain.
#include <hostrt/model.h>

#include <gtest/gtest.h>

#include <functional>

#include "graphics/graphics.h"
#include "graphics_fixture.h"
#include "host/wrappers.h"

using namespace objc::literals;
using objc::send;

namespace graphics_test {
namespace {

// This is an ordinary message send, so it appears in a running trace, and a fault injected for
// currentContext would be used up here if this send came first.
id currentContext()
{
    return send<id>("NSGraphicsContext"_cls, "currentContext"_sel);
}

// Stands in for class methods that take one object, so the same function replaces both
// graphicsContextWithWindow: and graphicsContextWithBitmapImageRep:. Its parameters must match the
// replaced method's: class, selector, then the argument.
NSGraphicsContext* noContext(objc_class*, SEL, id)
{
    return nil;
}

// The two-argument form, for graphicsContextWithGraphicsPort:flipped:, which takes a port pointer
// and a flag.
NSGraphicsContext* noPortContext(objc_class*, SEL, void*, BOOL)
{
    return nil;
}

// The helpers hand what they make to the fixture, so a test can use plain pointers and references
// without releasing them. An object whose release is itself under test must stay out of these
// helpers, since the fixture's reference would keep it alive to the end.
class LifecycleTest : public GraphicsTest
{
  protected:
    NSWindow* window() { return keep(appkit_testing::makeWindow(20, 20)); }

    // A view of 10 by 10 points, inside a window when asked.
    NSView* view(bool inWindow)
    {
        // alloc gives the caller one claim on the view, and keep() takes it over. The view also
        // stays alive when a window's content view is replaced or a graphics object releases it.
        id v = send<id>(send<id>("NSView"_cls, "alloc"_sel), "initWithFrame:"_sel,
                        NSMakeRect(0, 0, 10, 10));
        keep(v);
        if (inWindow) send<void>(window(), "setContentView:"_sel, v);
        return static_cast<NSView*>(v);
    }

    // A size of zero is accepted here; the failure comes later, when the focus is locked.
    NSImage* image(float w, float h)
    {
        id i =
            send<id>(send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel, NSMakeSize(w, h));
        return static_cast<NSImage*>(keep(i));
    }

    // "New NSGraphicsQOB(args)", held until the test ends.
    const Ref& construct(const std::vector<Value>& args, CallResult* out = nullptr)
    {
        CallResult r = hostrt::newObject("NSGraphicsQOB", args);
        EXPECT_TRUE(r.called) << r.error;
        // The whole result is handed out, because a constructor that raised still leaves an
        // object, and tests inspect both the exception and that object's fields.
        if (out) *out = r;
        return hold(r.owned);
    }

    // Holds the object only when there is one, so tests can call this for answers of nil too. The
    // result keeps its own reference in owned as well.
    CallResult factory(const char* name, const std::vector<Value>& args = {})
    {
        CallResult r = hostrt::callShared("NSGraphicsQOB", name, args);
        if (r.owned) hold(r.owned);
        return r;
    }
};

// All four fields have to be empty. The handle alone proves nothing, since a view outside a window
// gives a valid object with a nil handle, and the flag alone would miss a lock or focus left
// behind.
bool isNew(const Fields& f)
{
    return !f.valid && !f.handle && !f.owner && !f.focus;
}

// ---------------------------------------------------------------------------------------------
// Constructors.

TEST_F(LifecycleTest, ConstructorTakesTheCurrentContextWithoutOwner)
{
    // Called for its side effect: making this object leaves the bitmap's context current, and the
    // constructor below then finds it.
    bitmapGraphics();
    id current = currentContext();
    const Ref& g = construct({});
    Fields f = fieldsOf(g);
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.handle, current);
    // There is no target object to lock here, and the constructor locked no focus, so both fields
    // stay empty although the object is valid.
    EXPECT_EQ(f.owner, nullptr);
    EXPECT_EQ(f.focus, nil);
}

TEST_F(LifecycleTest, ConstructorWithoutCurrentContextLeavesObjectWithoutTarget)
{
    CallResult r;
    const Ref& g = construct({}, &r);
    // A missing current context is no error in the constructor. The failure shows at the first
    // drawing call, which raises NilObjectException.
    EXPECT_TRUE(quiet(r));
    EXPECT_TRUE(isNew(fieldsOf(g)));
    EXPECT_TRUE(raisedNil(hostrt::call(g, "fillRect", {1.0, 2.0, 3.0, 4.0}),
                          "No target for this NSGraphics"));
}

TEST_F(LifecycleTest, ConstructorNSWindowLocksTheWindowObject)
{
    NSWindow* w = window();
    const Ref& target = wrap("NSWindowQOB", w);
    const Ref& g = construct({target});
    Fields f = fieldsOf(g);
    EXPECT_TRUE(f.valid);
    EXPECT_NE(f.handle, nil);
    EXPECT_EQ(f.owner, target.object());
    // One reference is the fixture's and the other is the lock that the graphics object holds on
    // its owner.
    EXPECT_EQ(hostrt::references(target), 2);
    EXPECT_EQ(f.focus, nil);
    // The window's context is made, not made current.
    EXPECT_EQ(currentContext(), nil);
}

// Each target can be missing in two ways: the argument is nil, or it is a wrapper around nil. Both
// have to give the same message and an object with empty fields.
TEST_F(LifecycleTest, ConstructorsRejectMissingTargets)
{
    struct Case
    {
        const char* parameterType;
        const char* wrapperClass;
        const char* message;
    } cases[] = {
        {"NSWindowQOB", "NSWindowQOB", "window is nil"},
        {"NSViewQOB", "NSViewQOB", "view is nil"},
        {"NSImageQOB", "NSImageQOB", "image is nil"},
        {"NSBitmapImageRepQOB", "NSBitmapImageRepQOB", "BitmapImageRep is nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameterType);
        CallResult r;
        // The nil carries a parameter type, because the constructors differ only in the type of
        // their argument.
        const Ref& withNil = construct({Value::nilOf(c.parameterType)}, &r);
        EXPECT_TRUE(raisedNil(r, c.message));
        EXPECT_TRUE(isNew(fieldsOf(withNil)));
        const Ref& empty = wrap(c.wrapperClass, nil);
        const Ref& withEmpty = construct({empty}, &r);
        EXPECT_TRUE(raisedNil(r, c.message));
        EXPECT_TRUE(isNew(fieldsOf(withEmpty)));
        // Just the fixture's reference is left, so the failed constructor kept no lock on the
        // wrapper it rejected.
        EXPECT_EQ(hostrt::references(empty), 1);
    }
}

TEST_F(LifecycleTest, ConstructorWindowReadsTheHostWindowHandle)
{
    NSWindow* w = window();
    const Ref& hostWindow = hold(hostrt::makeWindow(w));
    const Ref& g = construct({hostWindow});
    Fields f = fieldsOf(g);
    EXPECT_TRUE(f.valid);
    EXPECT_NE(f.handle, nil);
    // The owner is the host's window object, not the NSWindow behind it, so that is where the
    // extra lock appears.
    EXPECT_EQ(f.owner, hostWindow.object());
    EXPECT_EQ(hostrt::references(hostWindow), 2);
}

TEST_F(LifecycleTest, ConstructorWindowWithoutReadableHandleSaysWindowIsNil)
{
    const Ref& unreadable = hold(hostrt::makeWindow(window(), {.handleReadable = false}));
    CallResult r;
    const Ref& g = construct({unreadable}, &r);
    // A window whose handle cannot be read gets the same message as a nil window, so callers
    // cannot tell the two apart.
    EXPECT_TRUE(raisedNil(r, "window is nil"));
    EXPECT_TRUE(isNew(fieldsOf(g)));
    construct({Value::nilOf("window")}, &r);
    EXPECT_TRUE(raisedNil(r, "window is nil"));
}

TEST_F(LifecycleTest, WindowConstructorsReportAWindowWithoutContext)
{
    // The window exists but Cocoa gives no context for it. That is a different failure from a nil
    // window, and the constructors report it with a different message.
    objc::addClassMethod<&noContext>("NSGraphicsContext"_cls, "graphicsContextWithWindow:");
    NSWindow* w = window();
    CallResult r;
    const Ref& g = construct({wrap("NSWindowQOB", w)}, &r);
    EXPECT_TRUE(raisedNil(r, "No NSWindow provided."));
    EXPECT_TRUE(isNew(fieldsOf(g)));
    construct({hold(hostrt::makeWindow(w))}, &r);
    EXPECT_TRUE(raisedNil(r, "No NSWindow provided."));
    // The factories answer nil quietly instead.
    CallResult n = factory("graphicsContextWithNSWindow", {wrap("NSWindowQOB", w)});
    EXPECT_TRUE(quiet(n));
    EXPECT_TRUE(n.value.isNil());
    n = factory("graphicsContextWithWindow", {hold(hostrt::makeWindow(w))});
    EXPECT_TRUE(quiet(n));
    EXPECT_TRUE(n.value.isNil());
}

TEST_F(LifecycleTest, ConstructorNSViewLocksFocusUntilInvalidate)
{
    NSView* v = view(true);
    const Ref& target = wrap("NSViewQOB", v);
    objc::trace::start();
    const Ref& g = construct({target});
    Fields f = fieldsOf(g);
    EXPECT_TRUE(f.valid);
    EXPECT_NE(f.handle, nil);
    // Locking the focus makes the view's context current, and the handle is that same context. It
    // therefore has to be read after the lock, not before.
    EXPECT_EQ(f.handle, currentContext());
    EXPECT_EQ(f.focus, v);
    EXPECT_EQ(f.owner, target.object());
    EXPECT_EQ(objc::trace::of("lockFocus").size(), 1u);
    EXPECT_TRUE(objc::trace::of("unlockFocus").empty());

    // Starting the trace again drops the earlier records, so the count below covers invalidate
    // alone.
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    std::vector<objc::TraceRecord> unlocks = objc::trace::of("unlockFocus");
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].receiver, v);
    // The count falls from 2 to 1 as the owner's lock is given back.
    EXPECT_EQ(hostrt::references(target), 1);
    // Unlocking brings back the context that was current before the lock, which here was none.
    EXPECT_EQ(currentContext(), nil);
}

TEST_F(LifecycleTest, ConstructorNSViewOutsideWindowIsValidWithoutHandle)
{
    NSView* v = view(false);
    const Ref& g = construct({wrap("NSViewQOB", v)});
    Fields f = fieldsOf(g);
    // Outside a window the focus is still locked but no context results. The object counts as
    // valid, so Valid does not promise a handle.
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.handle, nil);
    EXPECT_EQ(f.focus, v);
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    // The focus has to be unlocked although the handle is nil. Code that skipped the release steps
    // for a nil handle would leave the view locked.
    EXPECT_EQ(objc::trace::of("unlockFocus").size(), 1u);
    EXPECT_EQ(fieldsOf(g).focus, nil);
}

TEST_F(LifecycleTest, ConstructorNSImageDrawsIntoTheImage)
{
    NSImage* i = image(10, 10);
    const Ref& g = construct({wrap("NSImageQOB", i)});
    Fields f = fieldsOf(g);
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.handle, currentContext());
    EXPECT_EQ(f.focus, i);
    EXPECT_TRUE(quiet(hostrt::call(g, "SetColorRGB", {1.0, 0.0, 0.0})));
    EXPECT_TRUE(quiet(hostrt::call(g, "fillRect", {0.0, 0.0, 10.0, 10.0})));
    // The focus is given back before the pixel is read, so the check sees what has reached the
    // image itself.
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    EXPECT_EQ(appkit_testing::pixelAt(i, 5, 5), kRed);
}

TEST_F(LifecycleTest, ConstructorNSImageOfSizeZeroTakesNoTarget)
{
    // AppKit raises NSImageCacheException from lockFocus on an image of size zero.
    NSImage* empty = image(0, 0);
    const Ref& target = wrap("NSImageQOB", empty);
    // Object and constructor are separate steps here, so the test has the object in hand whatever
    // the constructor call returns.
    const Ref& g = hold(hostrt::makeObject("NSGraphicsQOB"));
    CallResult r = hostrt::construct(g, {target});
    // The check is that the call did not succeed, in whatever form the exception arrives. The
    // empty fields and the count of 1 below are the firm part.
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(isNew(fieldsOf(g)));
    EXPECT_EQ(hostrt::references(target), 1);
}

TEST_F(LifecycleTest, ConstructorNSBitmapImageRepMakesItsContextCurrent)
{
    NSBitmapImageRep* rep = keep(appkit_testing::makeBitmap(8, 8));
    const Ref& target = wrap("NSBitmapImageRepQOB", rep);
    const Ref& g = construct({target});
    Fields f = fieldsOf(g);
    EXPECT_TRUE(f.valid);
    EXPECT_NE(f.handle, nil);
    // Unlike the window constructor, this one makes the new context current, so other drawing code
    // and a plain constructor would now draw into the bitmap.
    EXPECT_EQ(f.handle, currentContext());
    EXPECT_EQ(f.owner, target.object());
    EXPECT_EQ(f.focus, nil);
    // Invalidating leaves the context current.
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    // No earlier context is put back, because no focus was locked that would restore one. TearDown
    // resets the thread's state afterwards.
    EXPECT_NE(currentContext(), nil);
}

TEST_F(LifecycleTest, BitmapConstructorAndFactoryWithoutContext)
{
    // The same missing context gives two results: the constructor raises, while the factory
    // answers nil without an exception.
    objc::addClassMethod<&noContext>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:");
    const Ref& target = wrap("NSBitmapImageRepQOB", keep(appkit_testing::makeBitmap(8, 8)));
    CallResult r;
    const Ref& g = construct({target}, &r);
    EXPECT_TRUE(raisedNil(r, "No graphics context for this NSBitmapImageRep."));
    EXPECT_TRUE(isNew(fieldsOf(g)));
    CallResult n = factory("graphicsContextWithNSBitmapImageRep", {target});
    EXPECT_TRUE(quiet(n));
    EXPECT_TRUE(n.value.isNil());
    // Checked after both calls, so neither the raise nor the nil answer left a lock on the target.
    EXPECT_EQ(hostrt::references(target), 1);
}

// ---------------------------------------------------------------------------------------------
// invalidate and the destructor.

TEST_F(LifecycleTest, InvalidateReleasesEverythingOnceAndPropertiesReadEmpty)
{
    const Ref& target = wrap("NSViewQOB", view(true));
    const Ref& g = construct({target});
    // Both pointers are read before invalidate, which clears the fields; afterwards they serve to
    // recognise receivers in the trace.
    id context = fieldsOf(g).handle;
    NSView* v = static_cast<NSView*>(fieldsOf(g).focus);
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    // The context is released before the focus is unlocked, then the view is released (unlocking
    // the focus may release the context again inside AppKit).
    std::vector<std::string> steps;
    // The context's release counts only while the list is empty. If unlockFocus came first, the
    // list would start with "view unlockFocus" and the comparison would fail. Every message to the
    // view is listed, so an extra retain or release there fails the test too.
    for (const objc::TraceRecord& t : objc::trace::records()) {
        if (t.receiver == context && t.selector == "release" && steps.empty())
            steps.push_back("context release");
        if (t.receiver == v) steps.push_back("view " + t.selector);
    }
    EXPECT_EQ(steps,
              (std::vector<std::string>{"context release", "view unlockFocus", "view release"}));
    EXPECT_TRUE(isNew(fieldsOf(g)));
    EXPECT_EQ(hostrt::references(target), 1);

    // A second invalidate finds empty fields and must send nothing, or the context, view and owner
    // would be released once too often.
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    EXPECT_TRUE(objc::trace::of("release").empty());
    EXPECT_TRUE(objc::trace::of("unlockFocus").empty());
    EXPECT_EQ(hostrt::references(target), 1);

    CallResult handle = hostrt::readProperty(g, "Handle");
    CallResult valid = hostrt::readProperty(g, "Valid");
    CallResult owner = hostrt::readProperty(g, "Owner");
    // The properties stay readable on an object without a target: they give 0, false and nil
    // instead of raising.
    EXPECT_EQ(handle.value.integer(), 0);
    EXPECT_FALSE(valid.value.boolean());
    EXPECT_TRUE(owner.value.isNil());
}

TEST_F(LifecycleTest, DestructorReleasesTargetAndNothingAfterInvalidate)
{
    const Ref& target = wrap("NSImageQOB", image(4, 4));
    {
        // This reference is deliberately not held by the fixture. It must be the last one, so that
        // clearing it runs the destructor at once.
        Ref g = hostrt::newObject("NSGraphicsQOB", {target}).owned;
        EXPECT_EQ(hostrt::references(target), 2);
        objc::trace::start();
        g = Ref();
        // Without a call to invalidate, the destructor itself has to unlock the focus and give
        // back the owner's lock.
        EXPECT_EQ(objc::trace::of("unlockFocus").size(), 1u);
        EXPECT_EQ(hostrt::references(target), 1);
    }
    Ref g = hostrt::newObject("NSGraphicsQOB", {target}).owned;
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    // The trace starts after invalidate, so it shows what the destructor sends on its own, which
    // must be no release and no unlock.
    objc::trace::start();
    g = Ref();
    EXPECT_TRUE(objc::trace::of("release").empty());
    EXPECT_TRUE(objc::trace::of("unlockFocus").empty());
    EXPECT_EQ(hostrt::references(target), 1);
}

// unlockFocus that raises stops no step: the view is released and the owner unlocked. The
// exception passes out of invalidate; out of the destructor nothing may pass, so it is
// translated there.
TEST_F(LifecycleTest, ReleaseStepsAllRunWhenUnlockFocusRaises)
{
    NSView* v = view(true);
    const Ref& target = wrap("NSViewQOB", v);
    const Ref& g = construct({target});
    // An injected fault raises on the next send of the selector and is then used up, which is why
    // it is injected again for the destructor below.
    injectNSException("unlockFocus", "focus lost");
    CallResult invalidated = hostrt::call(g, "invalidate");
    // The exception leaves as a Cocoa exception and is not also raised as a host exception.
    EXPECT_TRUE(invalidated.cocoaException);
    EXPECT_FALSE(invalidated.raised());
    EXPECT_TRUE(isNew(fieldsOf(g)));
    // The owner's lock is given back after the failing unlockFocus, so an early exit from the
    // release steps would leave 2 here.
    EXPECT_EQ(hostrt::references(target), 1);

    Ref dying = hostrt::newObject("NSGraphicsQOB", {target}).owned;
    ASSERT_EQ(hostrt::references(target), 2);
    injectNSException("unlockFocus", "focus lost again");
    dying = Ref();
    EXPECT_EQ(hostrt::references(target), 1);
    // A destructor run by dropping a reference has no call result, so the translated exception is
    // read from the host. It is cleared below so that it does not stay pending for later calls.
    std::optional<hostrt::RaisedException> raised = hostrt::raisedException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->message, "focus lost again");
    hostrt::clearRaisedException();
    // The unlockFocus that raised never ran: AppKit still holds both locks.
    EXPECT_EQ(appkit_testing::focusLocksHeld(), 2);
    // One unlock for each of the two failed ones. Both faults are used up, so these sends go
    // through and the lock count is zero when TearDown checks it.
    send<void>(v, "unlockFocus"_sel);
    send<void>(v, "unlockFocus"_sel);
}

// ---------------------------------------------------------------------------------------------
// Shared factories.

TEST_F(LifecycleTest, GraphicsContextWithoutCurrentContextMakesNoObject)
{
    // The counter starts at zero so the test can tell that no object was created, not merely that
    // one was created and dropped.
    hostrt::resetEntryCounts();
    CallResult r = factory("graphicsContext");
    EXPECT_TRUE(quiet(r));
    EXPECT_TRUE(r.value.isNil());
    EXPECT_EQ(hostrt::callCount("PluginNewInstance"), 0);
}

TEST_F(LifecycleTest, GraphicsContextWrapsTheCurrentContext)
{
    bitmapGraphics();
    id current = currentContext();
    CallResult r = factory("graphicsContext");
    ASSERT_TRUE(quiet(r));
    Fields f = fieldsOf(r.owned);
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.handle, current);
    // A wrapped current context has no target behind it, so there is nothing to lock as owner.
    EXPECT_EQ(f.owner, nullptr);
}

TEST_F(LifecycleTest, FactoriesLockTheirTargets)
{
    // One NSWindow serves two cases, through a sibling wrapper and through a host window. The lock
    // counts do not mix, since each belongs to its own host object.
    NSWindow* w = window();
    struct Case
    {
        const char* factory;
        Ref target;
        bool focus;
    } cases[] = {
        {"graphicsContextWithNSWindow", wrap("NSWindowQOB", w), false},
        {"graphicsContextWithWindow", hold(hostrt::makeWindow(w)), false},
        {"graphicsContextWithNSView", wrap("NSViewQOB", view(true)), true},
        {"graphicsContextWithNSImage", wrap("NSImageQOB", image(4, 4)), true},
        {"graphicsContextWithNSBitmapImageRep",
         wrap("NSBitmapImageRepQOB", keep(appkit_testing::makeBitmap(4, 4))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factory);
        CallResult r = factory(c.factory, {c.target});
        ASSERT_TRUE(quiet(r));
        ASSERT_TRUE(r.owned);
        EXPECT_EQ(hostrt::className(r.owned.object()), "NSGraphicsQOB");
        Fields f = fieldsOf(r.owned);
        EXPECT_TRUE(f.valid);
        EXPECT_NE(f.handle, nil);
        EXPECT_EQ(f.owner, c.target.object());
        // Views and images are drawn into through a locked focus. Windows and bitmaps give a
        // context directly and need no unlock later.
        EXPECT_EQ(f.focus != nil, c.focus);
        // The test's Ref, the case's copy, and the graphics object's lock.
        EXPECT_EQ(hostrt::references(c.target), 3);
    }
}

// The factories' texts are not the constructors' texts: "View is nil" and "Image is nil" start
// with a capital here and not there. The comparison is exact, so sharing one message between both
// would fail.
TEST_F(LifecycleTest, FactoriesRejectMissingTargets)
{
    struct Case
    {
        const char* factory;
        const char* parameterType;
        const char* message;
    } cases[] = {
        {"graphicsContextWithNSWindow", "NSWindowQOB", "window is nil"},
        {"graphicsContextWithWindow", "window", "window is nil"},
        {"graphicsContextWithNSView", "NSViewQOB", "View is nil"},
        {"graphicsContextWithNSImage", "NSImageQOB", "Image is nil"},
        {"graphicsContextWithNSBitmapImageRep", "NSBitmapImageRepQOB", "BitmapImageRep is nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factory);
        CallResult r = factory(c.factory, {Value::nilOf(c.parameterType)});
        EXPECT_TRUE(raisedNil(r, c.message));
        EXPECT_TRUE(r.value.isNil());
        // A host window is not a sibling wrapper, so wrap() cannot make an empty one. Windows
        // without an NSWindow have a test of their own further down.
        if (std::string(c.parameterType) == "window") continue;
        // A sibling object that wraps nothing.
        const Ref& empty = wrap(c.parameterType, nil);
        r = factory(c.factory, {empty});
        EXPECT_TRUE(raisedNil(r, c.message));
        EXPECT_TRUE(r.value.isNil());
        EXPECT_EQ(hostrt::references(empty), 1);
    }
}

TEST_F(LifecycleTest, ViewFactoryOutsideWindowGivesValidObjectWithoutHandle)
{
    NSView* v = view(false);
    CallResult r = factory("graphicsContextWithNSView", {wrap("NSViewQOB", v)});
    ASSERT_TRUE(quiet(r));
    Fields f = fieldsOf(r.owned);
    // The factory treats a view without a window as the constructor does: a valid object with a
    // locked focus and a nil handle, not a nil answer.
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.handle, nil);
    EXPECT_EQ(f.focus, v);
}

TEST_F(LifecycleTest, MakingObjectsPreparesTheSiblingSupportOnce)
{
    // The trace covers both objects. One record of each name means that the second object reuses
    // what the first one prepared.
    objc::trace::start();
    hold(hostrt::makeObject("NSGraphicsQOB"));
    hold(hostrt::makeObject("NSGraphicsQOB"));
    EXPECT_EQ(objc::trace::of("PrepareNSExceptionQOB").size(), 1u);
    EXPECT_EQ(objc::trace::of("GetInstancesDictionaryQOB").size(), 1u);
}

TEST_F(LifecycleTest, ConstructorsAndFactoriesLetCocoaExceptionsPass)
{
    const Ref& target = wrap("NSBitmapImageRepQOB", keep(appkit_testing::makeBitmap(4, 4)));
    // Each injected fault serves one send, so the factory call below needs its own.
    injectNSException("graphicsContextWithBitmapImageRep:", "not made");
    CallResult constructed = hostrt::newObject("NSGraphicsQOB", {target});
    // The object exists although its constructor was left by an exception, and it still has to be
    // released at the end.
    hold(constructed.owned);
    EXPECT_TRUE(constructed.cocoaException);
    EXPECT_FALSE(constructed.raised());
    injectNSException("graphicsContextWithBitmapImageRep:", "not made");
    CallResult made = factory("graphicsContextWithNSBitmapImageRep", {target});
    EXPECT_TRUE(made.cocoaException);
    EXPECT_FALSE(made.raised());
    // The context is requested before anything is kept: after both exceptions the target has no
    // lock beyond the fixture's.
    EXPECT_EQ(hostrt::references(target), 1);
}

// A Cocoa exception from lockFocus, or from currentContext after it, passes out of the view and
// image constructors and factories; they give back the new object and the focus they took.
TEST_F(LifecycleTest, FocusThatRaisesLeavesNothingTakenBehind)
{
    // Four ways to take a focus, each run with both failing messages, make eight cases.
    struct Case
    {
        const char* factory;  // null: the constructor
        const char* targetClass;
    } cases[] = {
        {nullptr, "NSViewQOB"},
        {nullptr, "NSImageQOB"},
        {"graphicsContextWithNSView", "NSViewQOB"},
        {"graphicsContextWithNSImage", "NSImageQOB"},
    };
    for (const char* failing : {"lockFocus", "currentContext"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.factory ? c.factory : "Constructor") + " " + c.targetClass +
                         ", " + failing + " raises");
            // The casts to id give both branches of the conditional one type; NSView* and NSImage*
            // have none in common here.
            id focus = std::string(c.targetClass) == "NSViewQOB" ? static_cast<id>(view(true))
                                                                 : static_cast<id>(image(4, 4));
            const Ref& target = wrap(c.targetClass, focus);
            // The fault is set after the target is made, so it waits for the plugin's call and is
            // not spent on the preparation.
            injectNSException(failing, "no focus");
            objc::trace::start();
            CallResult r = c.factory ? factory(c.factory, {target})
                                     : hostrt::newObject("NSGraphicsQOB", {target});
            hold(r.owned);
            EXPECT_TRUE(r.cocoaException);
            EXPECT_FALSE(r.raised());
            size_t unlocks = 0;
            for (const objc::TraceRecord& t : objc::trace::records())
                unlocks += t.receiver == focus && t.selector == "unlockFocus";
            // When lockFocus raises, no focus was taken and an unlock would be one too many. When
            // currentContext raises, the lock already succeeded, so exactly one unlock is due.
            EXPECT_EQ(unlocks, std::string(failing) == "lockFocus" ? 0u : 1u);
            EXPECT_EQ(hostrt::references(target), 1);
            // An escaping exception may leave no object to look at, as when a factory gave its new
            // object back. Where there is one, its fields must be empty.
            if (r.owned) {
                EXPECT_TRUE(isNew(fieldsOf(r.owned)));
            }
            // Checked inside the loop so that an imbalance is reported under the name of the case
            // that caused it.
            EXPECT_TRUE(imbalanceReport().empty()) << imbalanceReport();
            objc::trace::stop();
        }
}

TEST_F(LifecycleTest, FactoriesAnswerNilWithoutNewInstanceAndLockNoFocus)
{
    NSWindow* w = window();
    CGContextRef port = appkit_testing::makeCGContext(4, 4);
    const Ref& holder = wrap("CGContextQOB", port);
    // Gives up the claim from making the context. The wrapper is used after this, so it has to
    // keep the context alive itself.
    CGContextRelease(port);
    struct Case
    {
        const char* factory;
        Ref target;
    } cases[] = {
        {"graphicsContextWithNSWindow", wrap("NSWindowQOB", w)},
        {"graphicsContextWithWindow", hold(hostrt::makeWindow(w))},
        {"graphicsContextWithNSView", wrap("NSViewQOB", view(true))},
        {"graphicsContextWithNSImage", wrap("NSImageQOB", image(4, 4))},
        {"graphicsContextWithNSBitmapImageRep",
         wrap("NSBitmapImageRepQOB", keep(appkit_testing::makeBitmap(4, 4)))},
        {"graphicsContextWithCGContext", holder},
    };
    // Without this entry the plugin cannot create an object. The loop uses EXPECT, which does not
    // return on failure, so the entry is put back in any case.
    hostrt::removeEntry("PluginNewInstance");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factory);
        objc::trace::start();
        CallResult r = factory(c.factory, {c.target});
        EXPECT_TRUE(quiet(r));
        EXPECT_TRUE(r.value.isNil());
        // The factory has to find out that it cannot make an object before it touches the target.
        // A focus locked first would have no object to unlock it later.
        EXPECT_TRUE(objc::trace::of("lockFocus").empty());
        EXPECT_TRUE(objc::trace::of("setCurrentContext:").empty());
        // The fixture's reference and the case's copy; a successful factory would add a lock and
        // make it 3.
        EXPECT_EQ(hostrt::references(c.target), 2);
    }
    hostrt::restoreEntry("PluginNewInstance");
    EXPECT_EQ(currentContext(), nil);
}

TEST_F(LifecycleTest, OwnerIsStoredWithoutLockWhenTheHostCannotLock)
{
    // Before the plugin first resolves the lock entries in this process.
    const Ref& target = wrap("NSWindowQOB", window());
    // The entry is missing just while the constructor runs. The object still becomes valid and
    // remembers its owner, but the count stays at 1 where a lock would make it 2.
    hostrt::removeEntry("REALLockObject");
    const Ref& g = construct({target});
    hostrt::restoreEntry("REALLockObject");
    EXPECT_TRUE(fieldsOf(g).valid);
    EXPECT_EQ(fieldsOf(g).owner, target.object());
    EXPECT_EQ(hostrt::references(target), 1);
    // What was never locked is not unlocked, though the host can unlock; the owner is forgotten.
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    EXPECT_TRUE(isNew(fieldsOf(g)));
    EXPECT_EQ(hostrt::references(target), 1);
}

TEST_F(LifecycleTest, CGContextFactoryRejectsWhatIsNotACGContextQOB)
{
    CGContextRef port = appkit_testing::makeCGContext(4, 4);
    const Ref& holder = wrap("CGContextQOB", port);
    CGContextRelease(port);
    const Ref& colour = color(1, 0, 0);
    const std::string message = "Variant does not contain a CGContextQOB.";
    // First, before the class test's entries are resolved: a host without "pluginObjectType".
    hostrt::removeEntry("pluginObjectType");
    // The holder is a correct one, yet without the entry its class cannot be tested, and the
    // factory treats that like a wrong class.
    CallResult missing = factory("graphicsContextWithCGContext", {holder});
    hostrt::restoreEntry("pluginObjectType");
    EXPECT_EQ(missing.exceptionClass(), "IllegalCastException");
    EXPECT_EQ(missing.exceptionMessage(), message);
    EXPECT_TRUE(missing.value.isNil());

    // A nil variant and an object of another sibling class fail the same cast, so nil gives
    // IllegalCastException here and not NilObjectException.
    const Value cases[] = {Value::nilOf("variant"), Value(colour)};
    for (const Value& v : cases) {
        SCOPED_TRACE(v.describe());
        CallResult r = factory("graphicsContextWithCGContext", {v});
        ASSERT_TRUE(r.called) << r.error;
        EXPECT_EQ(r.exceptionClass(), "IllegalCastException");
        EXPECT_EQ(r.exceptionMessage(), message);
        EXPECT_TRUE(r.value.isNil());
    }
    // The same holder passes once the entry is back, so a lookup that failed earlier must not be
    // remembered as final.
    EXPECT_TRUE(quiet(factory("graphicsContextWithCGContext", {holder})));
}

TEST_F(LifecycleTest, CGContextFactoryWithEmptyHolderSaysCGContextIsNil)
{
    CallResult r = factory("graphicsContextWithCGContext", {wrap("CGContextQOB", nil)});
    // The class is right and only the content is missing, so the cast succeeds and the nil check
    // raises instead.
    EXPECT_TRUE(raisedNil(r, "CGContext is nil"));
    EXPECT_TRUE(r.value.isNil());
}

TEST_F(LifecycleTest, CGContextFactoryWithoutContextAnswersNilAndMakesNoObject)
{
    objc::addClassMethod<&noPortContext>("NSGraphicsContext"_cls,
                                         "graphicsContextWithGraphicsPort:flipped:");
    CGContextRef port = appkit_testing::makeCGContext(4, 4);
    const Ref& holder = wrap("CGContextQOB", port);
    CGContextRelease(port);
    hostrt::resetEntryCounts();
    CallResult r = factory("graphicsContextWithCGContext", {holder});
    EXPECT_TRUE(quiet(r));
    EXPECT_TRUE(r.value.isNil());
    // The context is requested before the object is created, so a nil context costs no object and
    // leaves the holder without a lock.
    EXPECT_EQ(hostrt::callCount("PluginNewInstance"), 0);
    EXPECT_EQ(hostrt::references(holder), 1);
}

TEST_F(LifecycleTest, CGContextFactoryPassesTheFlippedStateAndOwnsTheHolder)
{
    CGContextRef port = appkit_testing::makeCGContext(4, 4);
    const Ref& holder = wrap("CGContextQOB", port);
    CGContextRelease(port);
    const bool flags[] = {true, false};
    for (bool flipped : flags) {
        SCOPED_TRACE(flipped);
        objc::trace::start();
        // The second argument is optional, and leaving it out means not flipped.
        CallResult r = flipped ? factory("graphicsContextWithCGContext", {holder, true})
                               : factory("graphicsContextWithCGContext", {holder});
        ASSERT_TRUE(quiet(r));
        std::vector<objc::TraceRecord> made =
            objc::trace::of("graphicsContextWithGraphicsPort:flipped:");
        ASSERT_EQ(made.size(), 1u);
        // Index 1 is the flipped argument, after the port at index 0. The trace writes a BOOL as
        // "1" or "0".
        EXPECT_EQ(made[0].args.at(1), flipped ? "1" : "0");
        Fields f = fieldsOf(r.owned);
        EXPECT_TRUE(f.valid);
        EXPECT_EQ(f.owner, holder.object());
        // The trace shows what was asked for; this asks the finished context, so both ends of the
        // flag are checked.
        EXPECT_EQ(send<BOOL>(f.handle, "isFlipped"_sel), flipped ? YES : NO);
    }
}

// ---------------------------------------------------------------------------------------------
// Objects used again: an Owner the program assigned, and a constructor called on a live object.

// The host writes Owner itself and holds a lock for the field; letting go of the target gives
// that lock back in whatever state the object was when the program assigned it.
TEST_F(LifecycleTest, AnOwnerTheProgramAssignedIsUnlockedWithTheTarget)
{
    bitmapGraphics();  // a current context for Constructor
    NSWindow* w = window();
    // The states are functions because each one is needed fresh twice, once to be invalidated and
    // once to be destroyed: six states make twelve runs.
    struct Case
    {
        const char* state;
        std::function<Ref()> make;
    } cases[] = {
        {"New", [] { return hostrt::makeObject("NSGraphicsQOB"); }},
        {"after Constructor", [] { return hostrt::newObject("NSGraphicsQOB").owned; }},
        {"made by graphicsContext",
         [] { return hostrt::callShared("NSGraphicsQOB", "graphicsContext").owned; }},
        {"after a failed constructor",
         [] { return hostrt::newObject("NSGraphicsQOB", {Value::nilOf("NSWindowQOB")}).owned; }},
        {"invalidated",
         [&] {
             // This object has already given back its own target, so the assigned owner is the
             // only thing left for it to release.
             Ref g = hostrt::newObject("NSGraphicsQOB", {wrap("NSWindowQOB", w)}).owned;
             hostrt::call(g, "invalidate");
             return g;
         }},
        {"with an owner of its own",
         [&] { return hostrt::newObject("NSGraphicsQOB", {wrap("NSWindowQOB", w)}).owned; }},
    };
    for (const Case& c : cases)
        for (bool invalidate : {true, false}) {
            SCOPED_TRACE(std::string(c.state) + (invalidate ? ", invalidated" : ", destroyed"));
            Ref g = c.make();
            ASSERT_TRUE(g);
            // Reading the property yields a reference of our own, or an empty one in the states
            // without an owner.
            Ref previous = hostrt::readProperty(g, "Owner").owned;
            const Ref& assigned = hold(hostrt::makeDictionary({}));
            ASSERT_TRUE(quiet(hostrt::writeProperty(g, "Owner", assigned)));
            // One reference is the fixture's, and the other is the host's lock for the field.
            EXPECT_EQ(hostrt::references(assigned), 2);
            // An owner the plugin had locked is given back by the host as it writes the field.
            if (previous) {
                // While the object still had this owner the count was 3; writing the field took
                // away the object's lock.
                EXPECT_EQ(hostrt::references(previous), 2);  // the case's and ours
            }
            if (invalidate) {
                EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
                EXPECT_EQ(hostrt::references(assigned), 1);
                EXPECT_EQ(fieldsOf(g).owner, nullptr);
            }
            g = Ref();
            // In the invalidated run the lock is already gone, and a second unlock by the
            // destructor would take the fixture's reference too. In the other run the destructor
            // gives it back here for the first time.
            EXPECT_EQ(hostrt::references(assigned), 1);
        }
}

// A constructor called on an object that holds a target lets go of the old one first, as
// invalidate does: its owner unlocked, its focus unlocked, its context released.
TEST_F(LifecycleTest, ConstructorOnALiveObjectReleasesItsOldTargetFirst)
{
    NSWindow* w = window();
    // Three old targets against seven constructor calls give 21 pairs. The targets are made by
    // functions so that no pair inherits locks or counts from the one before.
    struct Old
    {
        const char* name;
        std::function<Ref()> target;
    } olds[] = {
        {"bitmap",
         [&] { return wrap("NSBitmapImageRepQOB", keep(appkit_testing::makeBitmap(4, 4))); }},
        {"view", [&] { return wrap("NSViewQOB", view(true)); }},
        {"image", [&] { return wrap("NSImageQOB", image(4, 4)); }},
    };
    struct New
    {
        const char* name;
        std::function<std::vector<Value>()> args;
    } news[] = {
        {"Constructor", [] { return std::vector<Value>{}; }},
        {"NSWindowQOB", [&] { return std::vector<Value>{wrap("NSWindowQOB", w)}; }},
        {"window", [&] { return std::vector<Value>{hold(hostrt::makeWindow(w))}; }},
        {"NSViewQOB", [&] { return std::vector<Value>{wrap("NSViewQOB", view(true))}; }},
        {"NSImageQOB", [&] { return std::vector<Value>{wrap("NSImageQOB", image(4, 4))}; }},
        {"NSBitmapImageRepQOB",
         [&] {
             return std::vector<Value>{
                 wrap("NSBitmapImageRepQOB", keep(appkit_testing::makeBitmap(4, 4)))};
         }},
        {"a nil target", [] { return std::vector<Value>{Value::nilOf("NSViewQOB")}; }},
    };
    for (const Old& o : olds)
        for (const New& n : news) {
            SCOPED_TRACE(std::string(o.name) + ", then " + n.name);
            Ref old = o.target();
            Ref g = hostrt::newObject("NSGraphicsQOB", {old}).owned;
            // Taken before the second constructor overwrites the fields; the old handle and focus
            // are needed to find their messages in the trace.
            Fields before = fieldsOf(g);
            ASSERT_TRUE(before.valid);
            ASSERT_EQ(hostrt::references(old), 3);  // the fixture's, ours and the object's
            objc::trace::start();
            CallResult r = hostrt::construct(g, n.args());
            // Only that the call ran is required, since the case with a nil target is meant to
            // raise. The old target must be let go in that case too.
            EXPECT_TRUE(r.called) << r.error;
            EXPECT_EQ(hostrt::references(old), 2);
            size_t releases = 0, unlocks = 0;
            for (const objc::TraceRecord& t : objc::trace::records()) {
                releases += t.receiver == before.handle && t.selector == "release";
                unlocks +=
                    before.focus && t.receiver == before.focus && t.selector == "unlockFocus";
            }
            objc::trace::stop();
            // At least one release, not exactly one, because AppKit may release the context again
            // while the focus is unlocked.
            EXPECT_GE(releases, 1u);
            EXPECT_EQ(unlocks, before.focus ? 1u : 0u);
            // The owner is compared, not the handle. After a bitmap, its context stays current, so
            // the plain constructor can rightly pick up the same handle again.
            EXPECT_NE(fieldsOf(g).owner, old.object());
            g = Ref();
            // Still 2, so destroying the object does not give back the old target's lock a second
            // time.
            EXPECT_EQ(hostrt::references(old), 2);
            EXPECT_EQ(appkit_testing::focusLocksHeld(), 0);
            appkit_testing::resetThreadState();  // the next case starts with no context current
        }
}

// ---------------------------------------------------------------------------------------------
// Cocoa answering as the stand-in does not: an image whose focus yields no current context.

NSGraphicsContext* noCurrentContext(objc_class*, SEL)
{
    // The form without arguments, as currentContext takes none beyond class and selector.
    return nil;
}

TEST_F(LifecycleTest, ImageWhoseFocusYieldsNoContext)
{
    // lockFocus itself still works, so the focus is really taken and only the question for the
    // context comes back empty.
    objc::addClassMethod<&noCurrentContext>("NSGraphicsContext"_cls, "currentContext");
    NSImage* i = image(4, 4);
    const Ref& target = wrap("NSImageQOB", i);
    // Counts unlocks of this one image since the trace was last started, so each half of the test
    // begins again from zero.
    auto unlocksOf = [&] {
        size_t n = 0;
        for (const objc::TraceRecord& t : objc::trace::records())
            n += t.receiver == i && t.selector == "unlockFocus";
        return n;
    };

    // The constructor gives the focus back before it raises, and takes no target.
    objc::trace::start();
    CallResult r;
    const Ref& g = construct({target}, &r);
    EXPECT_TRUE(raisedNil(r, "No graphics context for this NSImage."));
    // The constructor treats the missing context as a failure, so the focus it has just locked
    // must be given back before the exception is raised.
    EXPECT_EQ(unlocksOf(), 1u);
    EXPECT_EQ(appkit_testing::focusLocksHeld(), 0);
    EXPECT_TRUE(isNew(fieldsOf(g)));
    EXPECT_EQ(hostrt::references(target), 1);

    // The factory keeps the focus with a nil Handle, until invalidate.
    objc::trace::start();
    CallResult made = factory("graphicsContextWithNSImage", {target});
    ASSERT_TRUE(quiet(made));
    Fields f = fieldsOf(made.owned);
    // The factory accepts the same situation: the object is valid, keeps the image locked and owns
    // the wrapper, just as for a view outside a window.
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.handle, nil);
    EXPECT_EQ(f.focus, i);
    EXPECT_EQ(f.owner, target.object());
    EXPECT_EQ(unlocksOf(), 0u);
    EXPECT_EQ(appkit_testing::focusLocksHeld(), 1);
    // The object is the only one that knows about the lock, so invalidate has to unlock it even
    // with a nil handle.
    EXPECT_TRUE(quiet(hostrt::call(made.owned, "invalidate")));
    EXPECT_EQ(unlocksOf(), 1u);
    EXPECT_EQ(appkit_testing::focusLocksHeld(), 0);
}

// ---------------------------------------------------------------------------------------------
// Hosts that answer otherwise than the stand-in's usual way.

// Every way a host window can be without an NSWindow, for the constructor and the factory alike.
TEST_F(LifecycleTest, HostWindowWithoutNSWindowIsNil)
{
    // The target is a function because every case uses it twice, giving the constructor and the
    // factory a value of their own.
    struct Case
    {
        const char* name;
        std::function<Value()> target;
        const char* missingEntry;
    } cases[] = {
        // First, before the plugin has found the entry in this process.
        {"a host that cannot read properties",
         [&] { return Value(hold(hostrt::makeWindow(window()))); }, "REALGetPropValueInt"},
        {"nil", [] { return Value::nilOf("window"); }, nullptr},
        {"an unreadable Handle",
         [&] { return Value(hold(hostrt::makeWindow(window(), {.handleReadable = false}))); },
         nullptr},
        {"Handle 0", [&] { return Value(hold(hostrt::makeWindow(nil))); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry stays away for both calls and returns at the end of the pass, so the other
        // cases run on a complete host.
        if (c.missingEntry) hostrt::removeEntry(c.missingEntry);
        CallResult r;
        const Ref& g = construct({c.target()}, &r);
        // In all four cases the reason is hidden from the caller: each ends in the message used
        // for a nil window.
        EXPECT_TRUE(raisedNil(r, "window is nil"));
        EXPECT_TRUE(isNew(fieldsOf(g)));
        CallResult n = factory("graphicsContextWithWindow", {c.target()});
        EXPECT_TRUE(raisedNil(n, "window is nil"));
        EXPECT_TRUE(n.value.isNil());
        if (c.missingEntry) hostrt::restoreEntry(c.missingEntry);
    }
}

TEST_F(LifecycleTest, GraphicsContextAnswersNilWithoutNewInstance)
{
    // A current context made in Cocoa, so the plugin has not yet found "PluginNewInstance".
    NSBitmapImageRep* rep = keep(appkit_testing::makeBitmap(4, 4));
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel,
               send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, rep));
    hostrt::removeEntry("PluginNewInstance");
    CallResult r = factory("graphicsContext");
    hostrt::restoreEntry("PluginNewInstance");
    // There is a current context to wrap, so the nil answer comes from the missing entry alone,
    // and it comes without an exception.
    EXPECT_TRUE(quiet(r));
    EXPECT_TRUE(r.value.isNil());
}

TEST_F(LifecycleTest, CGContextFactoryWithoutObjectIsaRaisesIllegalCast)
{
    CGContextRef port = appkit_testing::makeCGContext(4, 4);
    const Ref& holder = wrap("CGContextQOB", port);
    CGContextRelease(port);
    // This is another entry the class test depends on. A correct holder is rejected when it is
    // missing, with the exception used for a wrong class.
    hostrt::removeEntry("RuntimeObjectIsa");
    CallResult r = factory("graphicsContextWithCGContext", {holder});
    hostrt::restoreEntry("RuntimeObjectIsa");
    EXPECT_EQ(r.exceptionClass(), "IllegalCastException");
    EXPECT_EQ(r.exceptionMessage(), "Variant does not contain a CGContextQOB.");
    EXPECT_TRUE(r.value.isNil());
    // The factory stops at the cast, before it would lock the holder as owner.
    EXPECT_EQ(hostrt::references(holder), 1);
}

// Without the unlock entry the owner stays locked (nothing can unlock it), and is forgotten.
TEST_F(LifecycleTest, InvalidateWithoutUnlockEntryForgetsTheOwner)
{
    const Ref& target = wrap("NSWindowQOB", window());
    const Ref& g = construct({target});
    ASSERT_EQ(hostrt::references(target), 2);
    // The entry is removed after the owner was locked, so invalidate meets a lock it has no means
    // to give back.
    hostrt::removeEntry("REALUnlockObject");
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    hostrt::restoreEntry("REALUnlockObject");
    EXPECT_TRUE(isNew(fieldsOf(g)));
    // Still 2 although the fields are empty. The object has forgotten the owner, so a later
    // invalidate or the destructor cannot unlock it either, and the test has to do so itself.
    EXPECT_EQ(hostrt::references(target), 2);
    REALUnlockObject(target.as<REALobject>());  // the lock the plugin could not give back
}

TEST_F(LifecycleTest, InvalidateAndDestructorOfNoObjectDoNothing)
{
    objc::trace::start();
    // The plugin's functions are called directly, without the host in between, to pass them a null
    // object.
    InvalidNSGraphics(nullptr);
    NSGraphicsDestructor(nullptr);
    // Neither call may send a message or raise, so the null check has to come before any field is
    // read.
    EXPECT_TRUE(objc::trace::records().empty());
    EXPECT_EQ(hostrt::raiseCount(), 0);
}

}  // namespace
}  // namespace graphics_test
