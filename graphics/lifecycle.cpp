// The life of an NSGraphicsQOB object: the per-instance callbacks, the six constructors, the seven
// shared factories, invalidate, and the NSWindow of a host window.
//
// An object takes a target in fixed steps: Valid set, the context retained into Handle, the
// target host object locked into Owner, the focused view or image retained into FocusObject.
// invalidate and the destructor undo them in the same order.
#include <exception>
#include <utility>

#include "graphics/graphics.h"
#include "host/siblings.h"
#include "host/wrappers.h"

using namespace objc::literals;
using objc::send;

namespace {

// The messages that make or find a context.
NSGraphicsContext* currentContext()
{
    return send<NSGraphicsContext*>("NSGraphicsContext"_cls, "currentContext"_sel);
}

NSGraphicsContext* contextWithWindow(NSWindow* window)
{
    return send<NSGraphicsContext*>("NSGraphicsContext"_cls, "graphicsContextWithWindow:"_sel,
                                    window);
}

NSGraphicsContext* contextWithBitmap(NSBitmapImageRep* rep)
{
    return send<NSGraphicsContext*>("NSGraphicsContext"_cls,
                                    "graphicsContextWithBitmapImageRep:"_sel, rep);
}

void makeCurrent(NSGraphicsContext* context)
{
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
}

// Locks the focus of a view or image and answers the context that became current. When asking
// for the context raises, the focus is unlocked before the exception passes on.
NSGraphicsContext* lockFocus(id target)
{
    send<void>(target, "lockFocus"_sel);
    try {
        return currentContext();
    } catch (...) {
        send<void>(target, "unlockFocus"_sel);
        throw;
    }
}

NSWindow* windowOf(REALwindow window)
{
    return reinterpret_cast<NSWindow*>(static_cast<uintptr_t>(REALGetWindowHandleNSWindow(window)));
}

// The steps that give an object its target; owner and focus are skipped when null.
void takeContext(REALobject instance, NSGraphicsContext* context, REALobject owner = nullptr,
                 id focus = nil)
{
    NSGraphicsData& data = graphicsData(instance);
    data.Valid = true;
    data.Handle = static_cast<NSGraphicsContext*>(objc_retain(context));
    if (owner) {
        // Without the lock entry the owner is kept unlocked, and so never unlocked either. Only
        // this rare case is marked: an Owner the program assigns carries the host's lock.
        data.OwnerUnlocked = !hostHas(HostEntry::REALLockObject);
        REALLockObject(owner);
        data.Owner = owner;
    }
    if (focus) data.FocusObject = objc_retain(focus);
}

// The steps of invalidate and the destructor. Every step runs even when unlockFocus raises; its
// exception then passes on once the owner is unlocked. The fields are cleared first, so the
// object counts as released whatever happens after.
void releaseTarget(REALobject instance)
{
    if (!instance) return;
    NSGraphicsData& data = graphicsData(instance);
    data.Valid = false;
    NSGraphicsContext* context = std::exchange(data.Handle, nil);
    id focus = std::exchange(data.FocusObject, nil);
    REALobject owner = std::exchange(data.Owner, nullptr);
    bool ownerUnlocked = std::exchange(data.OwnerUnlocked, false);
    if (context) objc_release(context);
    std::exception_ptr raised;
    if (focus) {
        try {
            send<void>(focus, "unlockFocus"_sel);
        } catch (...) {
            raised = std::current_exception();
        }
        objc_release(focus);
    }
    if (owner && !ownerUnlocked) REALUnlockObject(owner);
    if (raised) std::rethrow_exception(raised);
}

const char* const kNilObject = "NilObjectException";

REALobject newGraphicsObject()
{
    return REALnewInstance("NSGraphicsQOB");
}

// A new object that takes the context, with the owner locked; nil when there is no context or
// the object cannot be made.
REALobject newGraphicsObjectWith(NSGraphicsContext* context, REALobject owner = nullptr)
{
    if (!context) return nullptr;
    REALobject object = newGraphicsObject();
    if (!object) return nullptr;
    takeContext(object, context, owner);
    return object;
}

// Runs a step of a factory after it made its object; when the step raises, the new object is
// given back before the exception passes on.
template <class Step>
auto givingBackOnRaise(REALobject object, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (...) {
        REALUnlockObject(object);
        throw;
    }
}

// The view and image factories make the object first, so a failed creation locks no focus.
REALobject newFocusedGraphicsObject(REALobject target, const char* nilMessage)
{
    id focus = siblingHandle(target);
    if (!focus) {
        RaiseException(kNilObject, nilMessage);
        return nullptr;
    }
    REALobject object = newGraphicsObject();
    if (!object) return nullptr;
    NSGraphicsContext* context = givingBackOnRaise(object, [&] { return lockFocus(focus); });
    takeContext(object, context, target, focus);
    return object;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Callbacks and invalidate.

void NSGraphicsConstructor(REALobject instance)
{
    CocoaInit();
}

// Nothing may leave the destructor: an NSException is translated, any other exception object
// raised by Cocoa is dropped.
void NSGraphicsDestructor(REALobject instance)
{
    try {
        guarded([&] { releaseTarget(instance); });
    } catch (const objc::Exception&) {
    }
}

void InvalidNSGraphics(REALobject instance)
{
    releaseTarget(instance);
}

uint32_t REALGetWindowHandleNSWindow(REALwindow window)
{
    CocoaInit();
    int32_t handle = 0;
    if (!window) return 0;
    if (!REALGetPropValueInt32(reinterpret_cast<REALobject>(window), "Handle", &handle)) return 0;
    return static_cast<uint32_t>(handle);
}

// ---------------------------------------------------------------------------------------------
// Constructors: sent to a new object, or again to a live one, which first lets go of its old
// target as invalidate does (before any new focus is locked, so the focus stack unwinds in
// order). On failure the object stays without a target.

void Constructor(REALobject instance)
{
    releaseTarget(instance);
    NSGraphicsContext* context = currentContext();
    if (!context) return;
    takeContext(instance, context);
}

void ConstructorNSWindow(REALobject instance, REALobject targetWindow)
{
    releaseTarget(instance);
    NSWindow* window = siblingHandle<NSWindow*>(targetWindow);
    if (!window) return RaiseException(kNilObject, "window is nil");
    NSGraphicsContext* context = contextWithWindow(window);
    if (!context) return RaiseException(kNilObject, "No NSWindow provided.");
    takeContext(instance, context, targetWindow);
}

void ConstructorWindow(REALobject instance, REALwindow targetWindow)
{
    releaseTarget(instance);
    NSWindow* window = windowOf(targetWindow);
    if (!window) return RaiseException(kNilObject, "window is nil");
    NSGraphicsContext* context = contextWithWindow(window);
    if (!context) return RaiseException(kNilObject, "No NSWindow provided.");
    takeContext(instance, context, reinterpret_cast<REALobject>(targetWindow));
}

void ConstructorNSView(REALobject instance, REALobject targetView)
{
    releaseTarget(instance);
    NSView* view = siblingHandle<NSView*>(targetView);
    if (!view) return RaiseException(kNilObject, "view is nil");
    // A view outside any window yields no context; the object still counts as targeted.
    NSGraphicsContext* context = lockFocus(view);
    takeContext(instance, context, targetView, view);
}

void ConstructorNSImage(REALobject instance, REALobject targetImage)
{
    releaseTarget(instance);
    NSImage* image = siblingHandle<NSImage*>(targetImage);
    if (!image) return RaiseException(kNilObject, "image is nil");
    NSGraphicsContext* context = lockFocus(image);
    if (!context) {
        send<void>(image, "unlockFocus"_sel);
        return RaiseException(kNilObject, "No graphics context for this NSImage.");
    }
    takeContext(instance, context, targetImage, image);
}

void ConstructorNSBitmapImageRep(REALobject instance, REALobject targetImage)
{
    releaseTarget(instance);
    NSBitmapImageRep* rep = siblingHandle<NSBitmapImageRep*>(targetImage);
    if (!rep) return RaiseException(kNilObject, "BitmapImageRep is nil");
    NSGraphicsContext* context = contextWithBitmap(rep);
    if (!context)
        return RaiseException(kNilObject, "No graphics context for this NSBitmapImageRep.");
    makeCurrent(context);
    takeContext(instance, context, targetImage);
}

// ---------------------------------------------------------------------------------------------
// Shared factories: a new object, or nil. The object carries the reference its creation gave.

REALobject graphicsContext()
{
    return newGraphicsObjectWith(currentContext());
}

REALobject graphicsContextWithCGContext(REALobject targetCGContext, RBBoolean initialFlippedState)
{
    CocoaInit();
    if (!isInstanceOf(targetCGContext, "CGContextQOB")) {
        RaiseException("IllegalCastException", "Variant does not contain a CGContextQOB.");
        return nullptr;
    }
    CGContextRef port = siblingHandle<CGContextRef>(targetCGContext);
    if (!port) {
        RaiseException(kNilObject, "CGContext is nil");
        return nullptr;
    }
    NSGraphicsContext* context = send<NSGraphicsContext*>(
        "NSGraphicsContext"_cls, "graphicsContextWithGraphicsPort:flipped:"_sel,
        static_cast<void*>(port), static_cast<BOOL>(initialFlippedState));
    return newGraphicsObjectWith(context, targetCGContext);
}

REALobject graphicsContextWithNSWindow(REALobject targetNSWindow)
{
    CocoaInit();
    NSWindow* window = siblingHandle<NSWindow*>(targetNSWindow);
    if (!window) {
        RaiseException(kNilObject, "window is nil");
        return nullptr;
    }
    return newGraphicsObjectWith(contextWithWindow(window), targetNSWindow);
}

REALobject graphicsContextWithWindow(REALwindow targetWindow)
{
    CocoaInit();
    NSWindow* window = windowOf(targetWindow);
    if (!window) {
        RaiseException(kNilObject, "window is nil");
        return nullptr;
    }
    return newGraphicsObjectWith(contextWithWindow(window),
                                 reinterpret_cast<REALobject>(targetWindow));
}

REALobject graphicsContextWithNSView(REALobject targetView)
{
    return newFocusedGraphicsObject(targetView, "View is nil");
}

REALobject graphicsContextWithNSImage(REALobject targetImage)
{
    return newFocusedGraphicsObject(targetImage, "Image is nil");
}

REALobject graphicsContextWithNSBitmapImageRep(REALobject targetImage)
{
    CocoaInit();
    NSBitmapImageRep* rep = siblingHandle<NSBitmapImageRep*>(targetImage);
    if (!rep) {
        RaiseException(kNilObject, "BitmapImageRep is nil");
        return nullptr;
    }
    NSGraphicsContext* context = contextWithBitmap(rep);
    if (!context) return nullptr;
    REALobject object = newGraphicsObject();
    if (!object) return nullptr;
    givingBackOnRaise(object, [&] { makeCurrent(context); });
    takeContext(object, context, targetImage);
    return object;
}
