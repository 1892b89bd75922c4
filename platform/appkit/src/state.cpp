// The graphics state: the painted colours, and saving and restoring a port's state (cairo's own
// clip, transform and line settings with what GState keeps beside them).
#include "internal.h"

#include <cstring>

namespace appkit {

// ---------------------------------------------------------------------------------------------
// Paint.

Paint::Paint() : pattern(cairo_pattern_create_rgba(0, 0, 0, 1)) {}
Paint::Paint(const double c[4])
    : rgba{c[0], c[1], c[2], c[3]}, pattern(cairo_pattern_create_rgba(c[0], c[1], c[2], c[3]))
{
}
// Copies share one cairo pattern through its reference count, so each Paint drops exactly one
// reference in its destructor.
Paint::Paint(const Paint& other) : pattern(cairo_pattern_reference(other.pattern))
{
    std::memcpy(rgba, other.rgba, sizeof rgba);
}
Paint& Paint::operator=(const Paint& other)
{
    // The new reference is taken before the old one is dropped, so assigning a Paint to itself, or
    // to one sharing its pattern, cannot free the pattern in between.
    cairo_pattern_t* old = pattern;
    pattern = cairo_pattern_reference(other.pattern);
    cairo_pattern_destroy(old);
    std::memcpy(rgba, other.rgba, sizeof rgba);
    return *this;
}
Paint::~Paint()
{
    cairo_pattern_destroy(pattern);
}

// ---------------------------------------------------------------------------------------------
// Save and restore.

void Port::save(bool byFocus)
{
    cairo_save(cr);
    saved.push_back({state, byFocus});
}

void Port::restore(const char* call)
{
    // An entry pushed with byFocus blocks this call, so an unbalanced restore cannot undo the
    // focus; only restoreFocus pops such an entry.
    if (saved.empty() || saved.back().byFocus)
        raise(NSGenericException, std::string(call) + ": restore without a matching save");
    cairo_restore(cr);
    state = saved.back().state;
    saved.pop_back();
    forget();
    check(call);
}

void Port::restoreFocus(const char* call)
{
    // Saves left open above the focus entry are unwound with it: with focus, plain, plain on the
    // stack, three passes run and the state comes from the focus entry.
    while (!saved.empty()) {
        cairo_restore(cr);
        bool byFocus = saved.back().byFocus;
        state = saved.back().state;
        saved.pop_back();
        if (byFocus) break;
    }
    forget();
    check(call);
}

void Port::collapse()
{
    state.singular = true;
    // A leftover path would otherwise join the clip. The empty rectangle then clips everything
    // away until a cairo_restore brings back an earlier clip.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
}

void applyAntialias(Port* p)
{
    cairo_set_antialias(p->cr, p->state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

}  // namespace appkit
