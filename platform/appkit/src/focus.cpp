// The calling thread's current context, the focus stack of lockFocus and unlockFocus, and the
// stack of contexts +[NSGraphicsContext saveGraphicsState] keeps.
#include "internal.h"

#include <algorithm>

namespace appkit {

namespace {

struct FocusEntry
{
    id owner;
    GraphicsContext* previous;  // retained: current again when this focus is unlocked
    GraphicsContext* context;   // retained, may be nil
    int restores;               // graphics states to restore on the context's port
};

thread_local std::vector<FocusEntry>* tFocus = nullptr;
thread_local std::vector<GraphicsContext*>* tSavedContexts = nullptr;  // retained entries

std::vector<FocusEntry>& focusStack()
{
    if (!tFocus) tFocus = new std::vector<FocusEntry>;
    return *tFocus;
}
std::vector<GraphicsContext*>& savedContexts()
{
    if (!tSavedContexts) tSavedContexts = new std::vector<GraphicsContext*>;
    return *tSavedContexts;
}

}  // namespace

[[gnu::tls_model("initial-exec")]] thread_local GraphicsContext* tCurrent = nullptr;

void setCurrentContext(GraphicsContext* ctx)
{
    objc_retain(ctx);
    GraphicsContext* old = tCurrent;
    tCurrent = ctx;
    objc_release(old);
}

void pushFocus(id owner, GraphicsContext* ctx, bool savedState)
{
    focusStack().push_back(
        {owner, tCurrent, static_cast<GraphicsContext*>(objc_retain(ctx)), savedState ? 1 : 0});
    tCurrent = static_cast<GraphicsContext*>(objc_retain(ctx));
}

void popFocus(id owner, const char* call)
{
    std::vector<FocusEntry>& stack = focusStack();
    auto it = std::find_if(stack.rbegin(), stack.rend(),
                           [&](const FocusEntry& e) { return e.owner == owner; });
    if (it == stack.rend())
        raise(NSInternalInconsistencyException, std::string(call) + ": focus is not locked");
    size_t i = size_t(stack.rend() - it) - 1;
    FocusEntry e = stack[i];
    stack.erase(stack.begin() + long(i));
    Port* port = e.context ? e.context->port : nullptr;
    if (i == stack.size()) {
        // The innermost focus: its previous context becomes current again.
        GraphicsContext* old = tCurrent;
        tCurrent = e.previous;
        objc_release(old);
    } else {
        // A focus unlocked while one locked after it is still held: that one now returns to
        // this one's previous context, and its port's states are unwound with the later focus
        // on the same port, if there is one.
        FocusEntry& above = stack[i];
        objc_release(above.previous);
        above.previous = e.previous;
        for (size_t j = i; port && j < stack.size(); ++j) {
            if (stack[j].context && stack[j].context->port == port) {
                stack[j].restores += e.restores;
                e.restores = 0;
                break;
            }
        }
    }
    if (port) {
        for (; e.restores > 0 && !port->saved.empty(); --e.restores)
            port->restoreFocus(call);
        cairo_surface_flush(port->surface);
    }
    objc_release(e.context);
}

size_t focusLocks()
{
    return tFocus ? tFocus->size() : 0;
}

void saveCurrentContext()
{
    savedContexts().push_back(static_cast<GraphicsContext*>(objc_retain(tCurrent)));
    if (tCurrent) tCurrent->port->save();
}

void restoreCurrentContext(const char* call)
{
    std::vector<GraphicsContext*>& stack = savedContexts();
    if (stack.empty())
        raise(NSGenericException, std::string(call) + ": restore without a matching save");
    GraphicsContext* c = stack.back();
    stack.pop_back();
    setCurrentContext(c);
    objc_release(c);
    if (c) c->port->restore(call);
}

void resetThreadState()
{
    if (tFocus) {
        for (FocusEntry& e : *tFocus) {
            objc_release(e.previous);
            objc_release(e.context);
        }
        tFocus->clear();
    }
    if (tSavedContexts) {
        for (GraphicsContext* c : *tSavedContexts)
            objc_release(c);
        tSavedContexts->clear();
    }
    setCurrentContext(nullptr);
}

}  // namespace appkit
