// NSBezierPathQOB: making paths (empty, rectangles, ovals, rounded rectangles), building them
// (points, lines, curves, arcs), their line settings and dash, winding rule, bounds and
// transform, and painting them into the current context.
//
//   Constructor                                   an empty path ([NSBezierPath bezierPath])
//   shared bezierPath as NSBezierPathQOB
//   shared bezierPathWithRect(rect as NSRectQOB) as NSBezierPathQOB
//   shared bezierPathWithRect(x as double, y as double, width as double, height as double)
//            as NSBezierPathQOB
//   shared bezierPathWithOvalInRect(rect as NSRectQOB) as NSBezierPathQOB
//   shared bezierPathWithOvalInRect(x as double, y as double, width as double, height as double)
//            as NSBezierPathQOB
//   shared bezierPathWithRoundedRect(rect as NSRectQOB, xRadius as double, yRadius as double)
//            as NSBezierPathQOB
//   shared bezierPathWithRoundedRect(x as double, y as double, width as double, height as double,
//            xRadius as double, yRadius as double) as NSBezierPathQOB
//   moveToPoint(x as double, y as double), moveToPoint(point as NSPointQOB)
//   lineToPoint(x as double, y as double), lineToPoint(point as NSPointQOB)
//   curveToPoint(x as double, y as double, controlPoint1X as double, controlPoint1Y as double,
//            controlPoint2X as double, controlPoint2Y as double)
//   curveToPoint(point as NSPointQOB, controlPoint1 as NSPointQOB, controlPoint2 as NSPointQOB)
//   closePath, removeAllPoints
//   appendBezierPathWithRect(rect as NSRectQOB)
//   appendBezierPathWithRect(x as double, y as double, width as double, height as double)
//   appendBezierPathWithOvalInRect(rect as NSRectQOB)
//   appendBezierPathWithOvalInRect(x as double, y as double, width as double, height as double)
//   appendBezierPathWithRoundedRect(rect as NSRectQOB, xRadius as double, yRadius as double)
//   appendBezierPathWithRoundedRect(x as double, y as double, width as double, height as double,
//            xRadius as double, yRadius as double)
//   appendBezierPathWithArcWithCenter(center as NSPointQOB, radius as double,
//            startAngle as double, endAngle as double, clockwise as boolean = false)
//   appendBezierPathWithArcWithCenter(x as double, y as double, radius as double,
//            startAngle as double, endAngle as double, clockwise as boolean = false)
//   properties lineWidth as Double, lineCapStyle, lineJoinStyle, windingRule as Integer
//   setLineDash(dash as double, gap as double, phase as double = 0.0), setLineDash (solid)
//   setLineDash(pattern() as double, phase as double = 0.0)   (an array of integers, singles or
//            doubles; an empty one makes the line solid)
//   lineDashCount as integer, lineDash(index as integer) as double, lineDashPhase as double
//   bounds as NSRectQOB, currentPoint as NSPointQOB, elementCount as integer,
//   isEmpty as boolean
//   transformUsingAffineTransform(transform as NSAffineTransformQOB)
//   stroke, fill, addClip, setClip
//   constants NSButtLineCapStyle = 0, NSRoundLineCapStyle = 1, NSSquareLineCapStyle = 2,
//            NSMiterLineJoinStyle = 0, NSRoundLineJoinStyle = 1, NSBevelLineJoinStyle = 2,
//            NSNonZeroWindingRule = 0, NSEvenOddWindingRule = 1
//
// Angles are in degrees. A negative line width, radius or dash length, a dash of zero lengths
// and a pattern that is no array of numbers raise "InvalidArgumentException"; a cap, join or
// winding rule outside its constants and a dash index outside the dash raise
// "OutOfBoundsException"; a line or curve without a current point raises in Cocoa, and the host
// program gets the NSExceptionQOB that stands for it.
#include "members.h"

namespace siblings {
namespace {

constexpr const char* kPath = "NSBezierPathQOB";

// ---------------------------------------------------------------------------------------------
// Making paths.

template <objc::Name Selector>
HostObject* pathWithRect(NSRect r)
{
    return newWrapper(kPath, guarded([&] {
                          return send<id>("NSBezierPath"_cls, objc::cachedSel<Selector>(), r);
                      }));
}
template <objc::Name Selector>
HostObject* pathWithRectObject(HostObject* rect)
{
    NSRect r;
    if (!valueArgument(rect, "rect", r)) return nullptr;
    return pathWithRect<Selector>(r);
}
template <objc::Name Selector>
HostObject* pathWithRectXY(double x, double y, double width, double height)
{
    return pathWithRect<Selector>(NSMakeRect(cg(x), cg(y), cg(width), cg(height)));
}

HostObject* roundedRect(NSRect r, double xRadius, double yRadius)
{
    return newWrapper(kPath, guarded([&] {
                          return send<id>("NSBezierPath"_cls,
                                          "bezierPathWithRoundedRect:xRadius:yRadius:"_sel, r,
                                          cg(xRadius), cg(yRadius));
                      }));
}
HostObject* bezierPathWithRoundedRect(HostObject* rect, double xRadius, double yRadius)
{
    NSRect r;
    if (!valueArgument(rect, "rect", r)) return nullptr;
    return roundedRect(r, xRadius, yRadius);
}
HostObject* bezierPathWithRoundedRect2(double x, double y, double width, double height,
                                       double xRadius, double yRadius)
{
    return roundedRect(NSMakeRect(cg(x), cg(y), cg(width), cg(height)), xRadius, yRadius);
}

// ---------------------------------------------------------------------------------------------
// Building paths.

template <objc::Name Selector>
void toPoint(HostObject* self, NSPoint p)
{
    id path = target(self, kPath);
    if (!path) return;
    guarded([&] { send<void>(path, objc::cachedSel<Selector>(), p); });
}
template <objc::Name Selector>
void toPointXY(HostObject* self, double x, double y)
{
    toPoint<Selector>(self, NSMakePoint(cg(x), cg(y)));
}
template <objc::Name Selector>
void toPointObject(HostObject* self, HostObject* point)
{
    NSPoint p;
    if (valueArgument(point, "point", p)) toPoint<Selector>(self, p);
}

void curve(HostObject* self, NSPoint end, NSPoint c1, NSPoint c2)
{
    id path = target(self, kPath);
    if (!path) return;
    guarded(
        [&] { send<void>(path, "curveToPoint:controlPoint1:controlPoint2:"_sel, end, c1, c2); });
}
void curveToPoint(HostObject* self, double x, double y, double c1x, double c1y, double c2x,
                  double c2y)
{
    curve(self, NSMakePoint(cg(x), cg(y)), NSMakePoint(cg(c1x), cg(c1y)),
          NSMakePoint(cg(c2x), cg(c2y)));
}
void curveToPoint2(HostObject* self, HostObject* point, HostObject* controlPoint1,
                   HostObject* controlPoint2)
{
    NSPoint end, c1, c2;
    if (!valueArgument(point, "point", end) || !valueArgument(controlPoint1, "controlPoint1", c1) ||
        !valueArgument(controlPoint2, "controlPoint2", c2))
        return;
    curve(self, end, c1, c2);
}

template <objc::Name Selector>
void appendRect(HostObject* self, NSRect r)
{
    id path = target(self, kPath);
    if (!path) return;
    guarded([&] { send<void>(path, objc::cachedSel<Selector>(), r); });
}
template <objc::Name Selector>
void appendRectObject(HostObject* self, HostObject* rect)
{
    NSRect r;
    if (valueArgument(rect, "rect", r)) appendRect<Selector>(self, r);
}
template <objc::Name Selector>
void appendRectXY(HostObject* self, double x, double y, double width, double height)
{
    appendRect<Selector>(self, NSMakeRect(cg(x), cg(y), cg(width), cg(height)));
}

void appendRoundedRect(HostObject* self, NSRect r, double xRadius, double yRadius)
{
    id path = target(self, kPath);
    if (!path) return;
    guarded([&] {
        send<void>(path, "appendBezierPathWithRoundedRect:xRadius:yRadius:"_sel, r, cg(xRadius),
                   cg(yRadius));
    });
}
void appendBezierPathWithRoundedRect(HostObject* self, HostObject* rect, double xRadius,
                                     double yRadius)
{
    NSRect r;
    if (valueArgument(rect, "rect", r)) appendRoundedRect(self, r, xRadius, yRadius);
}
void appendBezierPathWithRoundedRect2(HostObject* self, double x, double y, double width,
                                      double height, double xRadius, double yRadius)
{
    appendRoundedRect(self, NSMakeRect(cg(x), cg(y), cg(width), cg(height)), xRadius, yRadius);
}

void arc(HostObject* self, NSPoint center, double radius, double startAngle, double endAngle,
         bool clockwise)
{
    id path = target(self, kPath);
    if (!path) return;
    if (!(radius >= 0)) return raiseHost(kInvalidArgument, "an arc's radius cannot be negative");
    guarded([&] {
        send<void>(path,
                   "appendBezierPathWithArcWithCenter:radius:startAngle:endAngle:clockwise:"_sel,
                   center, cg(radius), cg(startAngle), cg(endAngle), BOOL(clockwise ? YES : NO));
    });
}
void appendBezierPathWithArcWithCenter(HostObject* self, HostObject* center, double radius,
                                       double startAngle, double endAngle, bool clockwise)
{
    NSPoint c;
    if (valueArgument(center, "center", c)) arc(self, c, radius, startAngle, endAngle, clockwise);
}
void appendBezierPathWithArcWithCenter2(HostObject* self, double x, double y, double radius,
                                        double startAngle, double endAngle, bool clockwise)
{
    arc(self, NSMakePoint(cg(x), cg(y)), radius, startAngle, endAngle, clockwise);
}

void transformUsingAffineTransform(HostObject* self, HostObject* transform)
{
    id path = target(self, kPath);
    if (!path) return;
    id t = wrappedArgument(transform, "transform");
    if (!t) return;
    guarded([&] {
        send<void>(path, "transformUsingAffineTransform:"_sel, static_cast<NSAffineTransform*>(t));
    });
}

// ---------------------------------------------------------------------------------------------
// Line settings.

void setLineWidth(HostObject* self, int32_t, double width)
{
    id path = target(self, kPath);
    if (!path) return;
    if (!(width >= 0)) return raiseHost(kInvalidArgument, "a line width cannot be negative");
    guarded([&] { send<void>(path, "setLineWidth:"_sel, cg(width)); });
}

// A setter of an enumeration whose values run from 0 to Last.
template <objc::Name Selector, NSUInteger Last, objc::Name Rule>
void setStyle(HostObject* self, int32_t, int32_t value)
{
    id path = target(self, kPath);
    if (!path) return;
    if (value < 0 || NSUInteger(value) > Last)
        return raiseHost(kOutOfBounds, std::string(Rule.text) + " cannot be " +
                                           std::to_string(value) + ": it runs from 0 to " +
                                           std::to_string(Last));
    guarded([&] { send<void>(path, objc::cachedSel<Selector>(), NSUInteger(value)); });
}

void dash(HostObject* self, const CGFloat* pattern, NSInteger count, double phase)
{
    id path = target(self, kPath);
    if (!path) return;
    guarded([&] { send<void>(path, "setLineDash:count:phase:"_sel, pattern, count, cg(phase)); });
}
// Sets the dash after testing its lengths: none negative or not a number, not all zero.
void checkedDash(HostObject* self, const std::vector<double>& lengths, double phase)
{
    std::vector<CGFloat> pattern;
    double total = 0;
    for (double v : lengths) {
        if (!(v >= 0)) total = -1;
        if (total >= 0) total += v;
        pattern.push_back(cg(v));
    }
    if (!(total > 0))
        return raiseHost(kInvalidArgument, "a dash's lengths cannot be negative, nor all zero");
    dash(self, pattern.data(), NSInteger(pattern.size()), phase);
}
void setLineDash(HostObject* self, double length, double gap, double phase)
{
    checkedDash(self, {length, gap}, phase);
}
void setLineDash3(HostObject* self, HostObject* pattern, double phase)
{
    if (!pattern) return raiseHost(kNilObject, "pattern is nil");
    std::vector<double> lengths;
    if (!numbersOf(pattern, lengths))
        return raiseHost(kInvalidArgument, "a dash pattern must be an array of numbers");
    if (lengths.empty()) return dash(self, nullptr, 0, phase);
    checkedDash(self, lengths, phase);
}
void setLineDash2(HostObject* self)
{
    dash(self, nullptr, 0, 0);
}

// The path's dash pattern and phase; false when the path is missing or Cocoa raised.
bool readDash(HostObject* self, std::vector<CGFloat>& pattern, CGFloat& phase)
{
    id path = target(self, kPath);
    if (!path) return false;
    return guarded([&] {
        NSInteger count = 0;
        send<void>(path, "getLineDash:count:phase:"_sel, static_cast<CGFloat*>(nullptr), &count,
                   &phase);
        pattern.resize(size_t(count));
        send<void>(path, "getLineDash:count:phase:"_sel, pattern.data(), &count, &phase);
        return true;
    });
}
int32_t lineDashCount(HostObject* self)
{
    std::vector<CGFloat> pattern;
    CGFloat phase = 0;
    return readDash(self, pattern, phase) ? int32_t(pattern.size()) : 0;
}
double lineDash(HostObject* self, int32_t index)
{
    std::vector<CGFloat> pattern;
    CGFloat phase = 0;
    if (!readDash(self, pattern, phase)) return 0;
    if (index < 0 || size_t(index) >= pattern.size()) {
        raiseHost(kOutOfBounds, "dash index " + std::to_string(index) + " is outside the " +
                                    std::to_string(pattern.size()) + " lengths of the dash");
        return 0;
    }
    return pattern[size_t(index)];
}
double lineDashPhase(HostObject* self)
{
    std::vector<CGFloat> pattern;
    CGFloat phase = 0;
    return readDash(self, pattern, phase) ? phase : 0;
}

// clang-format off
sdk::Property pathProperties[] = {
    accessorProperty("lineWidth", "Double", fn(getter<"NSBezierPathQOB", "lineWidth", CGFloat>), fn(setLineWidth)),
    accessorProperty("lineCapStyle", "Integer", fn(getter<"NSBezierPathQOB", "lineCapStyle", NSUInteger>), fn(setStyle<"setLineCapStyle:", NSSquareLineCapStyle, "lineCapStyle">)),
    accessorProperty("lineJoinStyle", "Integer", fn(getter<"NSBezierPathQOB", "lineJoinStyle", NSUInteger>), fn(setStyle<"setLineJoinStyle:", NSBevelLineJoinStyle, "lineJoinStyle">)),
    accessorProperty("windingRule", "Integer", fn(getter<"NSBezierPathQOB", "windingRule", NSUInteger>), fn(setStyle<"setWindingRule:", NSEvenOddWindingRule, "windingRule">)),
};
sdk::Method pathMethods[] = {
    {fn(constructWith<"NSBezierPath", "bezierPath">), nullptr, "Constructor", kMethod, {}},
    {fn(toPointXY<"moveToPoint:">), nullptr, "moveToPoint(x as double, y as double)", kMethod, {}},
    {fn(toPointObject<"moveToPoint:">), nullptr, "moveToPoint(point as NSPointQOB)", kMethod, {}},
    {fn(toPointXY<"lineToPoint:">), nullptr, "lineToPoint(x as double, y as double)", kMethod, {}},
    {fn(toPointObject<"lineToPoint:">), nullptr, "lineToPoint(point as NSPointQOB)", kMethod, {}},
    {fn(curveToPoint), nullptr, "curveToPoint(x as double, y as double, controlPoint1X as double, controlPoint1Y as double, controlPoint2X as double, controlPoint2Y as double)", kMethod, {}},
    {fn(curveToPoint2), nullptr, "curveToPoint(point as NSPointQOB, controlPoint1 as NSPointQOB, controlPoint2 as NSPointQOB)", kMethod, {}},
    {fn(perform<"NSBezierPathQOB", "closePath">), nullptr, "closePath", kMethod, {}},
    {fn(perform<"NSBezierPathQOB", "removeAllPoints">), nullptr, "removeAllPoints", kMethod, {}},
    {fn(appendRectObject<"appendBezierPathWithRect:">), nullptr, "appendBezierPathWithRect(rect as NSRectQOB)", kMethod, {}},
    {fn(appendRectXY<"appendBezierPathWithRect:">), nullptr, "appendBezierPathWithRect(x as double, y as double, width as double, height as double)", kMethod, {}},
    {fn(appendRectObject<"appendBezierPathWithOvalInRect:">), nullptr, "appendBezierPathWithOvalInRect(rect as NSRectQOB)", kMethod, {}},
    {fn(appendRectXY<"appendBezierPathWithOvalInRect:">), nullptr, "appendBezierPathWithOvalInRect(x as double, y as double, width as double, height as double)", kMethod, {}},
    {fn(appendBezierPathWithRoundedRect), nullptr, "appendBezierPathWithRoundedRect(rect as NSRectQOB, xRadius as double, yRadius as double)", kMethod, {}},
    {fn(appendBezierPathWithRoundedRect2), nullptr, "appendBezierPathWithRoundedRect(x as double, y as double, width as double, height as double, xRadius as double, yRadius as double)", kMethod, {}},
    {fn(appendBezierPathWithArcWithCenter), nullptr, "appendBezierPathWithArcWithCenter(center as NSPointQOB, radius as double, startAngle as double, endAngle as double, clockwise as boolean = false)", kMethod, {}},
    {fn(appendBezierPathWithArcWithCenter2), nullptr, "appendBezierPathWithArcWithCenter(x as double, y as double, radius as double, startAngle as double, endAngle as double, clockwise as boolean = false)", kMethod, {}},
    {fn(setLineDash), nullptr, "setLineDash(dash as double, gap as double, phase as double = 0.0)", kMethod, {}},
    {fn(setLineDash2), nullptr, "setLineDash", kMethod, {}},  // a solid line again
    {fn(setLineDash3), nullptr, "setLineDash(pattern() as double, phase as double = 0.0)", kMethod, {}},
    {fn(lineDashCount), nullptr, "lineDashCount as integer", kMethod, {}},
    {fn(lineDash), nullptr, "lineDash(index as integer) as double", kMethod, {}},
    {fn(lineDashPhase), nullptr, "lineDashPhase as double", kMethod, {}},
    {fn(answer<"NSBezierPathQOB", "bounds", NSRect>), nullptr, "bounds as NSRectQOB", kMethod, {}},
    {fn(answer<"NSBezierPathQOB", "currentPoint", NSPoint>), nullptr, "currentPoint as NSPointQOB", kMethod, {}},
    {fn(answer<"NSBezierPathQOB", "elementCount", NSInteger>), nullptr, "elementCount as integer", kMethod, {}},
    {fn(answer<"NSBezierPathQOB", "isEmpty", BOOL>), nullptr, "isEmpty as boolean", kMethod, {}},
    {fn(transformUsingAffineTransform), nullptr, "transformUsingAffineTransform(transform as NSAffineTransformQOB)", kMethod, {}},
    {fn(perform<"NSBezierPathQOB", "stroke">), nullptr, "stroke", kMethod, {}},
    {fn(perform<"NSBezierPathQOB", "fill">), nullptr, "fill", kMethod, {}},
    {fn(perform<"NSBezierPathQOB", "addClip">), nullptr, "addClip", kMethod, {}},
    {fn(perform<"NSBezierPathQOB", "setClip">), nullptr, "setClip", kMethod, {}},
};
sdk::Method pathShared[] = {
    {fn(make<"NSBezierPathQOB", "NSBezierPath", "bezierPath">), nullptr, "bezierPath as NSBezierPathQOB", kMethod, {}},
    {fn(pathWithRectObject<"bezierPathWithRect:">), nullptr, "bezierPathWithRect(rect as NSRectQOB) as NSBezierPathQOB", kMethod, {}},
    {fn(pathWithRectXY<"bezierPathWithRect:">), nullptr, "bezierPathWithRect(x as double, y as double, width as double, height as double) as NSBezierPathQOB", kMethod, {}},
    {fn(pathWithRectObject<"bezierPathWithOvalInRect:">), nullptr, "bezierPathWithOvalInRect(rect as NSRectQOB) as NSBezierPathQOB", kMethod, {}},
    {fn(pathWithRectXY<"bezierPathWithOvalInRect:">), nullptr, "bezierPathWithOvalInRect(x as double, y as double, width as double, height as double) as NSBezierPathQOB", kMethod, {}},
    {fn(bezierPathWithRoundedRect), nullptr, "bezierPathWithRoundedRect(rect as NSRectQOB, xRadius as double, yRadius as double) as NSBezierPathQOB", kMethod, {}},
    {fn(bezierPathWithRoundedRect2), nullptr, "bezierPathWithRoundedRect(x as double, y as double, width as double, height as double, xRadius as double, yRadius as double) as NSBezierPathQOB", kMethod, {}},
};
sdk::Constant pathConstants[] = {
    {"NSButtLineCapStyle = 0", {}},
    {"NSRoundLineCapStyle = 1", {}},
    {"NSSquareLineCapStyle = 2", {}},
    {"NSMiterLineJoinStyle = 0", {}},
    {"NSRoundLineJoinStyle = 1", {}},
    {"NSBevelLineJoinStyle = 2", {}},
    {"NSNonZeroWindingRule = 0", {}},
    {"NSEvenOddWindingRule = 1", {}},
};
// clang-format on

}  // namespace

const Members kBezierPathMembers = members(pathProperties, pathMethods, pathShared, pathConstants);

}  // namespace siblings
