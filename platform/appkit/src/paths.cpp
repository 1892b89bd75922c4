// NSBezierPath: building paths of lines, curves, rectangles, ovals, rounded rectangles and arcs;
// line settings and dashes; transforming, stroking, filling and clipping them; its rectangle and
// line class messages.
#include "internal.h"

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

using Cls = objc_class;

// A path's elements and settings; the NSBezierPath object holds one, and the class messages
// build one on the stack.
struct PathData
{
    enum Kind
    {
        Move,
        Line,
        Curve,
        Close
    };
    // Move and Line use only pts[0] and Close uses none. The slots a kind does not use stay zero,
    // so a reader must go by the kind, as build and bounds do, before looking at a point.
    struct Element
    {
        Kind kind;
        NSPoint pts[3];  // Curve: control point 1, control point 2, end point
    };
    std::vector<Element> elements;
    // Kept negative rather than filled in when the path is made, so that the width is looked up at
    // each use and follows the default of whatever context is current then.
    CGFloat lineWidth = -1;  // negative: the default line width
    NSLineCapStyle cap = NSButtLineCapStyle;
    NSLineJoinStyle join = NSMiterLineJoinStyle;
    NSWindingRule winding = NSNonZeroWindingRule;
    std::vector<double> dash;  // lengths of the dashes and gaps; empty: a solid line
    double dashPhase = 0;
    // The two points below mean something only while hasCurrent is true. The code that adds
    // elements to a Path must keep all three in step with the element list, since lineTo,
    // closePath and currentPoint rely on them instead of searching the elements.
    bool hasCurrent = false;
    NSPoint current{}, subpathStart{};
};

// Having PathData as a base lets self go straight to the helpers that take a PathData*, so object
// paths and the stack paths of the class messages share the same building and painting code.
struct Path : NSBezierPath, PathData
{
};

// The default line width when no context is current.
thread_local CGFloat tDefaultLineWidth = 1;

// With a current context the value lives in its port's GState, so it is saved and restored along
// with the rest of the drawing state. The thread's own value serves only when there is no context.
CGFloat defaultLineWidth()
{
    Port* p = currentPort();
    return p ? p->state.defaultLineWidth : tDefaultLineWidth;
}

Path* newPath()
{
    return static_cast<Path*>(objc_autorelease(objc::create<Path>("NSBezierPath"_cls)));
}

// The size is used as given: a negative width or height puts the opposite corner left of or below
// the origin and can reverse the direction of travel, which matters to the nonzero winding rule.
// After the Close the current point is the origin corner again.
void appendRect(PathData* p, NSRect r)
{
    CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    p->elements.push_back({PathData::Move, {{x0, y0}}});
    p->elements.push_back({PathData::Line, {{x1, y0}}});
    p->elements.push_back({PathData::Line, {{x1, y1}}});
    p->elements.push_back({PathData::Line, {{x0, y1}}});
    p->elements.push_back({PathData::Close, {}});
    p->hasCurrent = true;
    p->current = p->subpathStart = {x0, y0};
}

// Four Bézier quarters, starting at the right-hand end of the horizontal axis.
void appendOval(PathData* p, NSRect r)
{
    // Each control point lies k times the radius from its end of the quarter, along the tangent
    // there. For the rectangle (0, 0, 100, 50) the first quarter runs from (100, 25) with controls
    // near (100, 38.8) and (77.6, 50) to (50, 50).
    const CGFloat k = 0.5522847498f;
    CGFloat cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    CGFloat rx = r.size.width / 2, ry = r.size.height / 2;
    p->elements.push_back({PathData::Move, {{cx + rx, cy}}});
    p->elements.push_back(
        {PathData::Curve, {{cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}}});
    p->elements.push_back(
        {PathData::Curve, {{cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}}});
    p->elements.push_back(
        {PathData::Curve, {{cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}}});
    p->elements.push_back(
        {PathData::Curve, {{cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}}});
    p->elements.push_back({PathData::Close, {}});
    p->hasCurrent = true;
    p->current = p->subpathStart = {cx + rx, cy};
}

// A rectangle with quarter-ellipse corners of radii rx and ry, each limited to half the side
// (a negative radius counts as 0), starting on the bottom edge after the lower left corner.
void appendRoundedRect(PathData* p, NSRect r, CGFloat rx, CGFloat ry)
{
    // The absolute value keeps the upper limit from falling below 0 for a negative size, which
    // std::clamp does not allow. Radii of 30 and 30 on a 100 by 20 rectangle become 30 and 10.
    rx = std::clamp<CGFloat>(rx, 0, std::fabs(r.size.width) / 2);
    ry = std::clamp<CGFloat>(ry, 0, std::fabs(r.size.height) / 2);
    // With either radius at 0 there is no corner to round. The plain rectangle used instead starts
    // at the corner itself, so the current point afterwards is the origin.
    if (rx == 0 || ry == 0) return appendRect(p, r);
    const CGFloat k = 0.5522847498f;
    CGFloat x0 = NSMinX(r), y0 = NSMinY(r), x1 = NSMaxX(r), y1 = NSMaxY(r);
    auto line = [p](CGFloat x, CGFloat y) { p->elements.push_back({PathData::Line, {{x, y}}}); };
    auto curve = [p](NSPoint c1, NSPoint c2, NSPoint end) {
        p->elements.push_back({PathData::Curve, {c1, c2, end}});
    };
    p->elements.push_back({PathData::Move, {{x0 + rx, y0}}});
    line(x1 - rx, y0);
    // The controls lie on the two edges, k of the way from each end of the curve to the corner. In
    // a 100 by 20 rectangle at the origin with radii 30 and 10, this corner runs from (70, 0) by
    // about (86.6, 0) and (100, 4.5) to (100, 10).
    curve({x1 - rx + k * rx, y0}, {x1, y0 + ry - k * ry}, {x1, y0 + ry});
    line(x1, y1 - ry);
    curve({x1, y1 - ry + k * ry}, {x1 - rx + k * rx, y1}, {x1 - rx, y1});
    line(x0 + rx, y1);
    curve({x0 + rx - k * rx, y1}, {x0, y1 - ry + k * ry}, {x0, y1 - ry});
    line(x0, y0 + ry);
    curve({x0, y0 + ry - k * ry}, {x0 + rx - k * rx, y0}, {x0 + rx, y0});
    p->elements.push_back({PathData::Close, {}});
    p->hasCurrent = true;
    p->current = p->subpathStart = {x0 + rx, y0};
}

// An arc of the circle around c from angle `start` to `end` (degrees, counterclockwise from the
// x axis), drawn counterclockwise or clockwise, in Bézier pieces of at most 90 degrees. A path
// with a current point gets a line to the arc's start; an empty one starts there.
void appendArc(PathData* p, NSPoint c, CGFloat radius, CGFloat start, CGFloat end, bool clockwise)
{
    // A clockwise sweep is negated here and again after the reduction, so one reduction serves
    // both directions. From 90 to 0 counterclockwise, -90 becomes 270; clockwise, it becomes 90
    // and ends as -90. From 0 to 360 the remainder is 0, which becomes 360, a full circle, and 0
    // to 720 gives that same single circle.
    double sweep = double(end) - double(start);
    if (clockwise) sweep = -sweep;
    // The sweep in the drawing direction, within (0, 360]; equal angles give just the start.
    if (sweep != 0) {
        sweep = std::fmod(sweep, 360.0);
        if (sweep <= 0) sweep += 360;
    }
    if (clockwise) sweep = -sweep;
    // Points at multiples of 90 degrees are exact.
    auto at = [&](double degrees) {
        double a = degrees * M_PI / 180, cosine = std::cos(a), sine = std::sin(a);
        // In floating point the cosine of 90 degrees comes out as a tiny number instead of 0.
        // Rounding gives exactly -1, 0 or 1, so quarter points line up with the centre and with
        // neighbouring shapes.
        if (std::fmod(degrees, 90) == 0) cosine = std::round(cosine), sine = std::round(sine);
        return NSPoint{CGFloat(c.x + radius * cosine), CGFloat(c.y + radius * sine)};
    };
    NSPoint first = at(start);
    p->elements.push_back({p->hasCurrent ? PathData::Line : PathData::Move, {first}});
    // An arc joined to an existing subpath leaves its start alone, so a later closePath still
    // returns to where that subpath began and not to the start of the arc.
    if (!p->hasCurrent) p->subpathStart = first;
    // The small subtraction keeps a rounding error just above a multiple of 90 from adding another
    // piece. A sweep of 270 gives 3 pieces, and 100 gives 2 of 50 degrees each. The minimum of 1
    // keeps the division below from dividing by 0 when the sweep is 0.
    int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / 90 - 1e-9)));
    double step = sweep / pieces;
    // The distance from a piece's end to its control point, along the tangent. For a 90 degree
    // step it is about 0.5523 times the radius. It takes the sign of step, so the formulas for c1
    // and c2 serve both directions unchanged.
    double k = 4.0 / 3 * std::tan(step * M_PI / 180 / 4) * radius;
    // Both ends are worked out from the start angle and the index, so rounding does not build up
    // from piece to piece, and a piece ends at the same point where the next begins.
    for (int i = 0; i < pieces && sweep != 0; ++i) {
        double a0 = (start + step * i) * M_PI / 180, a1 = (start + step * (i + 1)) * M_PI / 180;
        NSPoint from = at(start + step * i), to = at(start + step * (i + 1));
        NSPoint c1{CGFloat(from.x - k * std::sin(a0)), CGFloat(from.y + k * std::cos(a0))};
        NSPoint c2{CGFloat(to.x + k * std::sin(a1)), CGFloat(to.y - k * std::cos(a1))};
        p->elements.push_back({PathData::Curve, {c1, c2, to}});
    }
    p->hasCurrent = true;
    // With a sweep of 0 the loop adds nothing, so the last element is the Move or Line pushed
    // above and the arc ends at its first point.
    p->current = p->elements.back().kind == PathData::Curve ? p->elements.back().pts[2] : first;
}

// Replaces cr's current path with the elements, in user space, so the transform in force on cr at
// this moment decides where they land. The path stays on cr for the caller to paint, clip with or
// clear.
void build(cairo_t* cr, const PathData* p)
{
    cairo_new_path(cr);
    for (const PathData::Element& e : p->elements) {
        switch (e.kind) {
            case PathData::Move:
                cairo_move_to(cr, e.pts[0].x, e.pts[0].y);
                break;
            case PathData::Line:
                cairo_line_to(cr, e.pts[0].x, e.pts[0].y);
                break;
            case PathData::Curve:
                cairo_curve_to(cr, e.pts[0].x, e.pts[0].y, e.pts[1].x, e.pts[1].y, e.pts[2].x,
                               e.pts[2].y);
                break;
            case PathData::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

// A width of 0 passes through as it is; only paintPath turns it into one pixel. The lineWidth
// message answers through here too, so a path with no width of its own reports the default of the
// moment.
CGFloat widthOf(const PathData* p)
{
    return p->lineWidth >= 0 ? p->lineWidth : defaultLineWidth();
}

// Strokes or fills path with its settings and the context's colour and compositing operation.
void paintPath(Port* port, const PathData* path, bool stroke, const char* call)
{
    cairo_t* cr = port->cr;
    cairo_save(cr);
    // The source is set on cr directly below, not through useSource, so the port's record of it
    // would go stale. Without this, a later useSource could skip a change that is needed.
    port->forget();
    if (stroke) {
        cairo_set_source(cr, port->state.stroke.pattern);
        double width = widthOf(path);
        // The default line width is stored unclamped, so a negative one can arrive here as well as
        // 0, and both are drawn as the thinnest line.
        if (width <= 0) {
            // Width 0 is the thinnest line the device draws: one pixel.
            double ux = 1, uy = 1;
            // Turns one device pixel into user units. Under a scale of 2 across and 4 up this
            // gives 0.5 and 0.25, and the larger is taken so that the line does not get thinner
            // than a pixel in either direction.
            cairo_device_to_user_distance(cr, &ux, &uy);
            width = std::max(std::fabs(ux), std::fabs(uy));
        }
        cairo_set_line_width(cr, width);
        static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                                CAIRO_LINE_CAP_SQUARE};
        static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                  CAIRO_LINE_JOIN_BEVEL};
        // The style number indexes the table. A number past the end takes the last entry, and a
        // negative one turns into a huge unsigned value and does the same, so the setters can
        // store what they are given.
        cairo_set_line_cap(cr, caps[std::min<NSUInteger>(path->cap, 2)]);
        cairo_set_line_join(cr, joins[std::min<NSUInteger>(path->join, 2)]);
        // With no dash set nothing needs undoing, because the dash is part of what cairo_save
        // keeps. cairo answers a pattern with a negative length, or with nothing but zeros, by an
        // error status on cr, which is raised as an exception.
        if (!path->dash.empty())
            cairo_set_dash(cr, path->dash.data(), int(path->dash.size()), path->dashPhase);
    } else {
        cairo_set_source(cr, port->state.fill.pattern);
        cairo_set_fill_rule(cr, path->winding == NSEvenOddWindingRule ? CAIRO_FILL_RULE_EVEN_ODD
                                                                      : CAIRO_FILL_RULE_WINDING);
    }
    build(cr, path);
    // An exception here would otherwise skip the restore that matches the cairo_save above,
    // leaving this path's source and line settings on cr for later drawing.
    try {
        drawShape(port, port->state.compositing, 1, call,
                  stroke ? cairo_stroke_preserve : cairo_fill_preserve);
    } catch (...) {
        cairo_new_path(cr);
        port->restoreCairo();
        throw;
    }
    // cairo does not count the current path as part of the state it saves, and the preserve calls
    // keep it, so it has to be cleared by hand or it would linger on cr.
    cairo_new_path(cr);
    port->restoreCairo();
    // cairo's error status sticks to the context through the restore, so an error from any step
    // above is still seen here.
    port->check(call);
}

// Narrows the clip to the path or, with replace, starts again from an unlimited one. There is no
// cairo_save around it because the matching restore would take the new clip away again. A path
// without elements leaves an empty clip, so nothing drawn afterwards shows.
void clipPath(Port* port, const PathData* path, bool replace, const char* call)
{
    cairo_t* cr = port->cr;
    if (replace) {
        port->resetClip();
        // A transform that cannot be inverted is represented by an empty clip. Resetting the clip
        // would lift that, so it is put back before the path is applied.
        if (port->state.singular) port->collapse();  // still lands nowhere
    }
    // This must come before port->clip, because cairo clips by the rule in force and ClipPath
    // records the rule for rebuilding the context. It is set back to winding, cairo's default, by
    // hand afterwards, since no restore does it.
    cairo_set_fill_rule(cr, path->winding == NSEvenOddWindingRule ? CAIRO_FILL_RULE_EVEN_ODD
                                                                  : CAIRO_FILL_RULE_WINDING);
    build(cr, path);
    port->clip();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    port->check(call);
}

// Class messages.

NSBezierPath* bezierPath(Cls*, SEL)
{
    return newPath();
}
NSBezierPath* withRect(Cls*, SEL, NSRect r)
{
    Path* p = newPath();
    appendRect(p, r);
    return p;
}
NSBezierPath* withOval(Cls*, SEL, NSRect r)
{
    Path* p = newPath();
    appendOval(p, r);
    return p;
}
NSBezierPath* withRoundedRect(Cls*, SEL, NSRect r, CGFloat rx, CGFloat ry)
{
    Path* p = newPath();
    appendRoundedRect(p, r, rx, ry);
    return p;
}
// Without a current context there is nothing to draw on and the message does nothing, as do the
// other class and instance messages that paint or clip.
void fillRectM(Cls*, SEL, NSRect r)
{
    Port* port = currentPort();
    if (!port) return;
    PathData p;
    appendRect(&p, r);
    paintPath(port, &p, false, "+[NSBezierPath fillRect:]");
}
void strokeRectM(Cls*, SEL, NSRect r)
{
    Port* port = currentPort();
    if (!port) return;
    // A fresh PathData carries the initial settings, so the outline is solid, with mitred joins
    // and the context's default width, whatever has been set on path objects.
    PathData p;
    appendRect(&p, r);
    paintPath(port, &p, true, "+[NSBezierPath strokeRect:]");
}
void clipRectM(Cls*, SEL, NSRect r)
{
    Port* port = currentPort();
    if (!port) return;
    PathData p;
    appendRect(&p, r);
    clipPath(port, &p, false, "+[NSBezierPath clipRect:]");
}
void strokeLineM(Cls*, SEL, NSPoint a, NSPoint b)
{
    Port* port = currentPort();
    if (!port) return;
    PathData p;
    // The current point is left unset here, because painting reads only the elements and this path
    // is dropped right after.
    p.elements.push_back({PathData::Move, {a}});
    p.elements.push_back({PathData::Line, {b}});
    paintPath(port, &p, true, "+[NSBezierPath strokeLineFromPoint:toPoint:]");
}
// With a current context only that port's state changes, so restoring an earlier state brings its
// old width back, and the thread's own value stays untouched.
void setDefaultLineWidthM(Cls*, SEL, CGFloat w)
{
    Port* p = currentPort();
    if (p)
        p->state.defaultLineWidth = w;
    else
        tDefaultLineWidth = w;
}
CGFloat defaultLineWidthM(Cls*, SEL)
{
    return defaultLineWidth();
}

// Instance messages.

void moveTo(Path* self, SEL, NSPoint pt)
{
    self->elements.push_back({PathData::Move, {pt}});
    self->hasCurrent = true;
    self->current = self->subpathStart = pt;
}
// Called before a message adds its element, so a path that raises is left as it was.
void requireCurrent(Path* self, const char* call)
{
    if (!self->hasCurrent) raise(NSGenericException, std::string(call) + ": no current point");
}
void lineTo(Path* self, SEL, NSPoint pt)
{
    requireCurrent(self, "-[NSBezierPath lineToPoint:]");
    self->elements.push_back({PathData::Line, {pt}});
    self->current = pt;
}
// The message names the end point first, but the element holds it last, which is the order
// cairo_curve_to takes.
void curveTo(Path* self, SEL, NSPoint end, NSPoint c1, NSPoint c2)
{
    requireCurrent(self, "-[NSBezierPath curveToPoint:controlPoint1:controlPoint2:]");
    self->elements.push_back({PathData::Curve, {c1, c2, end}});
    self->current = end;
}
// Closing a path with no current point is ignored rather than raised. Otherwise the current point
// goes back to the start of the subpath and stays set, so a line can follow at once; cairo
// continues from the same point after cairo_close_path.
void closePath(Path* self, SEL)
{
    if (!self->hasCurrent) return;
    self->elements.push_back({PathData::Close, {}});
    self->current = self->subpathStart;
}
void appendRectM(Path* self, SEL, NSRect r)
{
    appendRect(self, r);
}
void appendOvalM(Path* self, SEL, NSRect r)
{
    appendOval(self, r);
}
void appendRoundedRectM(Path* self, SEL, NSRect r, CGFloat rx, CGFloat ry)
{
    appendRoundedRect(self, r, rx, ry);
}
// An arc needs angles it can sweep between: one that is not finite (a double beyond the float's
// range included) has no point on the circle, so it is refused before the path changes.
void checkArcAngles(SEL sel, CGFloat start, CGFloat end)
{
    // An infinite or NaN angle would make the sweep NaN in appendArc, and turning that into the
    // whole number of pieces has no defined result. The selector's name goes into the reason
    // because two messages share this check.
    if (!std::isfinite(start) || !std::isfinite(end))
        raise(NSInvalidArgumentException, std::string("-[NSBezierPath ") + sel_getName(sel) +
                                              "]: the angles of an arc must be finite numbers");
}
void appendArcM(Path* self, SEL sel, NSPoint c, CGFloat radius, CGFloat start, CGFloat end,
                BOOL clockwise)
{
    checkArcAngles(sel, start, end);
    appendArc(self, c, radius, start, end, clockwise != NO);
}
void appendArcCounterclockwise(Path* self, SEL sel, NSPoint c, CGFloat radius, CGFloat start,
                               CGFloat end)
{
    checkArcAngles(sel, start, end);
    appendArc(self, c, radius, start, end, false);
}
// Every point of the path goes through the transform's matrix.
void transformUsing(Path* self, SEL, NSAffineTransform* transform)
{
    if (!transform) return;
    auto m = objc::send<NSAffineTransformStruct>(transform, "transformStruct"_sel);
    auto apply = [&m](NSPoint& q) {
        // Both coordinates are computed from the old q before it is assigned. With m11 = 2, m22 =
        // 1, tX = 10 and the rest 0, the point (3, 4) becomes (16, 4).
        q = NSPoint{m.m11 * q.x + m.m21 * q.y + m.tX, m.m12 * q.x + m.m22 * q.y + m.tY};
    };
    // Unused slots are transformed along with the rest, which does no harm because they are not
    // read. Line width and dashes keep their values.
    for (PathData::Element& e : self->elements)
        for (NSPoint& q : e.pts)
            apply(q);
    // These are copies of points in the elements, so they must move too, or currentPoint and a
    // later closePath would answer with places from before the transform.
    apply(self->current);
    apply(self->subpathStart);
}
// A null pattern or a count of 0 makes the line solid again.
void setLineDash(Path* self, SEL, const CGFloat* pattern, NSInteger count, CGFloat phase)
{
    // The lengths are copied, so the caller's array need not outlive the call. The phase is stored
    // even when the line becomes solid.
    self->dash.clear();
    if (pattern && count > 0) self->dash.assign(pattern, pattern + count);
    self->dashPhase = phase;
}
// Writes the pattern (when pattern is not null), its count and the phase.
void getLineDash(Path* self, SEL, CGFloat* pattern, NSInteger* count, CGFloat* phase)
{
    // The array's size is not passed in, so the caller must have room for the whole pattern. A
    // first call with a null pattern gives the count to allocate.
    if (pattern)
        for (size_t i = 0; i < self->dash.size(); ++i)
            pattern[i] = CGFloat(self->dash[i]);
    if (count) *count = NSInteger(self->dash.size());
    if (phase) *phase = CGFloat(self->dashPhase);
}
void removeAllPoints(Path* self, SEL)
{
    // Only the points go; width, cap, join, winding rule and dash stay for the next shape. The old
    // current point keeps its value but is out of reach while hasCurrent is false.
    self->elements.clear();
    self->hasCurrent = false;
}
CGFloat lineWidth(Path* self, SEL)
{
    return widthOf(self);
}
void setLineWidth(Path* self, SEL, CGFloat w)
{
    // A negative width would be taken for the mark of an unset one, so it is stored as 0, the
    // thinnest line. Once a width is set here, the path no longer follows the context's default.
    self->lineWidth = std::max<CGFloat>(w, 0);
}
NSLineCapStyle lineCap(Path* self, SEL)
{
    return self->cap;
}
void setLineCap(Path* self, SEL, NSLineCapStyle v)
{
    self->cap = v;
}
NSLineJoinStyle lineJoin(Path* self, SEL)
{
    return self->join;
}
void setLineJoin(Path* self, SEL, NSLineJoinStyle v)
{
    self->join = v;
}
NSWindingRule windingRule(Path* self, SEL)
{
    return self->winding;
}
void setWindingRule(Path* self, SEL, NSWindingRule v)
{
    self->winding = v;
}
// Moves and closes count as well as lines and curves: a rectangle has 5 elements and an oval 6.
NSInteger elementCount(Path* self, SEL)
{
    return NSInteger(self->elements.size());
}
BOOL isEmpty(Path* self, SEL)
{
    return self->elements.empty() ? YES : NO;
}
NSPoint currentPoint(Path* self, SEL)
{
    requireCurrent(self, "-[NSBezierPath currentPoint]");
    return self->current;
}
// The rectangle holding every point of the path, control points included.
NSRect bounds(Path* self, SEL)
{
    bool any = false;
    CGFloat x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const PathData::Element& e : self->elements) {
        // A Close holds only zeros, and counting them would stretch the box to the origin.
        int n = e.kind == PathData::Curve ? 3 : e.kind == PathData::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            NSPoint q = e.pts[i];
            // The first point sets all four edges, so a path lying far from the origin does not
            // get a box that reaches back to it. A path with no points gives the zero rectangle.
            if (!any) {
                x0 = x1 = q.x;
                y0 = y1 = q.y;
                any = true;
            }
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
    }
    return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}
void stroke(Path* self, SEL)
{
    if (Port* p = currentPort()) paintPath(p, self, true, "-[NSBezierPath stroke]");
}
void fill(Path* self, SEL)
{
    if (Port* p = currentPort()) paintPath(p, self, false, "-[NSBezierPath fill]");
}
void addClip(Path* self, SEL)
{
    if (Port* p = currentPort()) clipPath(p, self, false, "-[NSBezierPath addClip]");
}
void setClip(Path* self, SEL)
{
    if (Port* p = currentPort()) clipPath(p, self, true, "-[NSBezierPath setClip]");
}

}  // namespace

// Each selector must have as many colons as its function has parameters after self and SEL,
// because a sent message passes its arguments by position.
void registerPathClass()
{
    Class c = objc::defineClass<Path>("NSBezierPath", "NSObject"_cls);
    objc::addClassMethod<&bezierPath>(c, "bezierPath");
    objc::addClassMethod<&withRect>(c, "bezierPathWithRect:");
    objc::addClassMethod<&withOval>(c, "bezierPathWithOvalInRect:");
    objc::addClassMethod<&withRoundedRect>(c, "bezierPathWithRoundedRect:xRadius:yRadius:");
    objc::addClassMethod<&fillRectM>(c, "fillRect:");
    objc::addClassMethod<&strokeRectM>(c, "strokeRect:");
    objc::addClassMethod<&clipRectM>(c, "clipRect:");
    objc::addClassMethod<&strokeLineM>(c, "strokeLineFromPoint:toPoint:");
    objc::addClassMethod<&setDefaultLineWidthM>(c, "setDefaultLineWidth:");
    objc::addClassMethod<&defaultLineWidthM>(c, "defaultLineWidth");
    objc::addMethod<&moveTo>(c, "moveToPoint:");
    objc::addMethod<&lineTo>(c, "lineToPoint:");
    objc::addMethod<&curveTo>(c, "curveToPoint:controlPoint1:controlPoint2:");
    objc::addMethod<&closePath>(c, "closePath");
    objc::addMethod<&appendRectM>(c, "appendBezierPathWithRect:");
    objc::addMethod<&appendOvalM>(c, "appendBezierPathWithOvalInRect:");
    objc::addMethod<&appendRoundedRectM>(c, "appendBezierPathWithRoundedRect:xRadius:yRadius:");
    objc::addMethod<&appendArcM>(
        c, "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:clockwise:");
    objc::addMethod<&appendArcCounterclockwise>(
        c, "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:");
    objc::addMethod<&transformUsing>(c, "transformUsingAffineTransform:");
    objc::addMethod<&setLineDash>(c, "setLineDash:count:phase:");
    objc::addMethod<&getLineDash>(c, "getLineDash:count:phase:");
    objc::addMethod<&removeAllPoints>(c, "removeAllPoints");
    objc::addMethod<&lineWidth>(c, "lineWidth");
    objc::addMethod<&setLineWidth>(c, "setLineWidth:");
    objc::addMethod<&lineCap>(c, "lineCapStyle");
    objc::addMethod<&setLineCap>(c, "setLineCapStyle:");
    objc::addMethod<&lineJoin>(c, "lineJoinStyle");
    objc::addMethod<&setLineJoin>(c, "setLineJoinStyle:");
    objc::addMethod<&windingRule>(c, "windingRule");
    objc::addMethod<&setWindingRule>(c, "setWindingRule:");
    objc::addMethod<&elementCount>(c, "elementCount");
    objc::addMethod<&isEmpty>(c, "isEmpty");
    objc::addMethod<&currentPoint>(c, "currentPoint");
    objc::addMethod<&bounds>(c, "bounds");
    objc::addMethod<&stroke>(c, "stroke");
    objc::addMethod<&fill>(c, "fill");
    objc::addMethod<&addClip>(c, "addClip");
    objc::addMethod<&setClip>(c, "setClip");
}

}  // namespace appkit
