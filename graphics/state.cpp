// Context state and coordinate transforms.
//
// The state methods message the object's own context (Handle) inside the guarded call and test
// nothing: an invalidated object's nil Handle makes each a message to nil. The transform methods
// act on the current graphics context and test Valid; they are not guarded.
#include "graphics/graphics.h"
#include "host/siblings.h"
#include "host/wrappers.h"

using namespace objc::literals;
using objc::send;

namespace {

NSGraphicsContext* handleOf(REALobject instance)
{
    return graphicsData(instance).Handle;
}

void sendToHandle(REALobject instance, SEL message)
{
    guarded([&] { send<void>(handleOf(instance), message); });
}

RBBoolean askHandle(REALobject instance, SEL query)
{
    return guarded(RBBoolean(false),
                   [&] { return RBBoolean(send<BOOL>(handleOf(instance), query)); });
}

// The type test of ConcatTransform and SetTransform; raises when the argument is no transform.
bool isTransform(REALobject transform)
{
    if (isInstanceOf(transform, "NSAffineTransformQOB")) return true;
    RaiseException("NilObjectException", "Transform is not a NSAffineTransformQOB object!");
    return false;
}

// A new identity transform changed by `change` with (x, y), concatenated onto the current context.
void concatNew(REALobject instance, SEL change, double x, double y)
{
    if (!isValid(instance)) return;
    NSAffineTransform* transform =
        send<NSAffineTransform*>("NSAffineTransform"_cls, "transform"_sel);
    send<void>(transform, change, toCGFloat(x), toCGFloat(y));
    send<void>(transform, "concat"_sel);
}

}  // namespace

void flushGraphics(REALobject instance)
{
    sendToHandle(instance, "flushGraphics"_sel);
}
void saveGraphicsState(REALobject instance)
{
    sendToHandle(instance, "saveGraphicsState"_sel);
}
void restoreGraphicsState(REALobject instance)
{
    sendToHandle(instance, "restoreGraphicsState"_sel);
}

RBBoolean isDrawingToScreen(REALobject instance)
{
    return askHandle(instance, "isDrawingToScreen"_sel);
}
RBBoolean isFlipped(REALobject instance)
{
    return askHandle(instance, "isFlipped"_sel);
}
RBBoolean shouldAntialias(REALobject instance)
{
    return askHandle(instance, "shouldAntialias"_sel);
}

void setShouldAntialias(REALobject instance, RBBoolean value)
{
    guarded([&] {
        send<void>(handleOf(instance), "setShouldAntialias:"_sel, static_cast<BOOL>(value));
    });
}

int32_t imageInterpolation(REALobject instance)
{
    return guarded(int32_t(0), [&] {
        return static_cast<int32_t>(
            send<NSImageInterpolation>(handleOf(instance), "imageInterpolation"_sel));
    });
}

void setImageInterpolation(REALobject instance, int32_t value)
{
    guarded([&] {
        send<void>(handleOf(instance), "setImageInterpolation:"_sel,
                   static_cast<NSImageInterpolation>(value));
    });
}

// A new CGContextQOB holding its own retain of the context's port, or nil; never raises.
REALobject graphicsPort(REALobject instance)
{
    NSGraphicsContext* context = handleOf(instance);
    if (!context) return nullptr;
    auto port = static_cast<CGContextRef>(send<void*>(context, "graphicsPort"_sel));
    if (!port) return nullptr;
    const CFTypeID contextType = CGContextGetTypeID();
    if (CFGetTypeID(port) != contextType) return nullptr;
    REALobject object = REALnewInstance("CGContextQOB");
    if (!object) return nullptr;
    setSiblingValue(object, CGContextRetain(port));
    return object;
}

void ScaleCoordinates(REALobject instance, double x, double y)
{
    concatNew(instance, "scaleXBy:yBy:"_sel, x, y);
}

void TranslateCoordinates(REALobject instance, double x, double y)
{
    concatNew(instance, "translateXBy:yBy:"_sel, x, y);
}

// Without a target ConcatTransform returns quietly, SetTransform raises.
void ConcatTransform(REALobject instance, REALobject transform)
{
    if (!isValid(instance)) return;
    if (!isTransform(transform)) return;
    send<void>(siblingHandle<NSAffineTransform*>(transform), "concat"_sel);
}

void SetTransform(REALobject instance, REALobject transform)
{
    if (!isValid(instance)) return RaiseNoTarget();
    if (!isTransform(transform)) return;
    send<void>(siblingHandle<NSAffineTransform*>(transform), "set"_sel);
}
