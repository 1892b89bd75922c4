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
Paint::Paint(const Paint& other) : pattern(cairo_pattern_reference(other.pattern))
{
    std::memcpy(rgba, other.rgba, sizeof rgba);
}
Paint& Paint::operator=(const Paint& other)
{
    // The new reference is taken before the old one is dropped: in a self-assignment both are the
    // same pattern, and dropping first could free it.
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
    // cairo's save stack and saved grow together; restore, restoreFocus and rebuild count on equal
    // depths.
    cairo_save(cr);
    saved.push_back({state, byFocus});
}

void Port::restore(const char* call)
{
    // A focus entry is refused too, so a stray restore cannot undo the save made for a focus.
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
    // Plain saves left above the focus entry go with it: from focus, plain, plain all three are
    // popped. Without a focus entry the whole stack unwinds.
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
    // An empty rectangle as the clip lets no drawing through until the clip is restored or reset.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
    clip();
}

// ---------------------------------------------------------------------------------------------
// The transform and the clip.

void Port::setMatrix(const cairo_matrix_t& m)
{
    cairo_set_matrix(cr, &m);
    state.ctm = m;
}

void Port::concat(const cairo_matrix_t& m)
{
    cairo_transform(cr, &m);
    // Reading the product back keeps state.ctm equal to cairo's matrix, which clip and rebuild
    // rely on.
    cairo_get_matrix(cr, &state.ctm);
}

void Port::clip()
{
    // Under the identity matrix the copied path comes out in device units, so apply can replay it
    // whatever the transform is by then.
    cairo_identity_matrix(cr);
    cairo_path_t* path = cairo_copy_path(cr);  // in device space
    cairo_set_matrix(cr, &state.ctm);
    state.clips.push_back(std::shared_ptr<const ClipPath>(
        new ClipPath{path, cairo_get_fill_rule(cr), cairo_get_antialias(cr)}));
    cairo_clip(cr);
}

void Port::resetClip()
{
    cairo_reset_clip(cr);
    state.clips.clear();
}

namespace {

// Gives a fresh cairo context the transform and clip of g.
void apply(cairo_t* cr, const GState& g)
{
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    for (const auto& c : g.clips) {
        cairo_new_path(cr);
        // A failed copy is not appended, since it would put the context in error; the empty path
        // then clips everything away.
        if (c->path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, c->path);
        cairo_set_fill_rule(cr, c->rule);
        cairo_set_antialias(cr, c->antialias);
        cairo_clip(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, g.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_matrix(cr, &g.ctm);
}

}  // namespace

void Port::rebuild()
{
    cairo_destroy(cr);
    cr = cairo_create(surface);
    // Each level is applied in full and then saved, so two saved states give two cairo_save calls
    // and the depths match again; the current state goes on last.
    for (const Saved& s : saved) {
        apply(cr, s.state);
        cairo_save(cr);
    }
    apply(cr, state);
    forget();
}

void applyAntialias(Port* p)
{
    cairo_set_antialias(p->cr, p->state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

}  // namespace appkit
