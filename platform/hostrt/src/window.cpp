// The built-in "Window": the NSWindow it stands for, retained, answered through its "Handle"
// property unless a test makes the handle unreadable.
#include "internal.h"

namespace hostrt {
namespace {

struct WindowState final : StateOfKind<WindowState>
{
    id window = nullptr;  // retained
    bool handleReadable = true;
    ~WindowState() override
    {
        if (window) {
            CFRelease(window);
            heldCocoaObjects(-1);
        }
    }
};

void construct(Object* obj)
{
    if (!obj->state) obj->state = new WindowState;
}

bool getHandle(Object* obj, PropValue& out)
{
    auto* st = stateOf<WindowState>(obj);
    if (!st || !st->handleReadable) return false;
    out = intValue(static_cast<int32_t>(reinterpret_cast<uintptr_t>(st->window)));
    return true;
}

struct Classes
{
    Classes()
    {
        ClassInfo* window = builtInClass("Window");
        window->constructor = &construct;
        addProperty(window, "Handle", "Integer", &getHandle);
    }
} const classes;

}  // namespace

Ref makeWindow(id nsWindow, WindowOptions options)
{
    auto* st = new WindowState;
    if (nsWindow) {
        st->window = static_cast<id>(const_cast<void*>(CFRetain(nsWindow)));
        heldCocoaObjects(+1);
    }
    st->handleReadable = options.handleReadable;
    return Ref::adopt(newBuiltIn("Window", st));
}

}  // namespace hostrt
