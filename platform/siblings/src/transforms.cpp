// NSAffineTransformQOB: the identity and copies, translating, rotating, scaling, appending,
// prepending and inverting, transforming points and sizes, the matrix as properties, and
// applying it to the current context.
//
//   Constructor                                   the identity ([NSAffineTransform transform])
//   Constructor(transform as NSAffineTransformQOB)  a copy (initWithTransform:)
//   shared transform as NSAffineTransformQOB
//   translateXBy(x as double, y as double)
//   rotateByDegrees(angle as double), rotateByRadians(angle as double)
//   scaleBy(scale as double), scaleXBy(x as double, y as double)
//   appendTransform(transform as NSAffineTransformQOB)
//   prependTransform(transform as NSAffineTransformQOB)
//   invert
//   transformPoint(point as NSPointQOB) as NSPointQOB
//   transformPoint(x as double, y as double) as NSPointQOB
//   transformSize(size as NSSizeQOB) as NSSizeQOB
//   properties m11, m12, m21, m22, tX, tY as Double: the matrix of transformStruct, where
//            x' = m11 x + m21 y + tX and y' = m12 x + m22 y + tY
//   concat, set
//
// Inverting a matrix that has no inverse raises in Cocoa; the host program gets the
// NSExceptionQOB that stands for it.
#include "members.h"

namespace siblings {
namespace {

constexpr const char* kTransform = "NSAffineTransformQOB";

void Constructor2(HostObject* self, HostObject* other)
{
    id source = wrappedArgument(other, "transform");
    if (!source) return;
    holdRetained(self, allocInit<"NSAffineTransform">([&](id t) {
                     return send<id>(t, "initWithTransform:"_sel,
                                     static_cast<NSAffineTransform*>(source));
                 }));
}

HostObject* point(HostObject* self, NSPoint p)
{
    id t = target(self, kTransform);
    if (!t) return nullptr;
    return hostResult([&] { return send<NSPoint>(t, "transformPoint:"_sel, p); });
}
HostObject* transformPoint(HostObject* self, HostObject* p)
{
    NSPoint in;
    return valueArgument(p, "point", in) ? point(self, in) : nullptr;
}
HostObject* transformPoint2(HostObject* self, double x, double y)
{
    return point(self, NSMakePoint(cg(x), cg(y)));
}
HostObject* transformSize(HostObject* self, HostObject* size)
{
    id t = target(self, kTransform);
    NSSize in;
    if (!t || !valueArgument(size, "size", in)) return nullptr;
    return hostResult([&] { return send<NSSize>(t, "transformSize:"_sel, in); });
}

// The matrix entries, by their offset in NSAffineTransformStruct.
template <CGFloat NSAffineTransformStruct::*Entry>
double entry(HostObject* self, int32_t)
{
    id t = target(self, kTransform);
    if (!t) return 0;
    return guarded(
        [&] { return double(send<NSAffineTransformStruct>(t, "transformStruct"_sel).*Entry); });
}
template <CGFloat NSAffineTransformStruct::*Entry>
void setEntry(HostObject* self, int32_t, double value)
{
    id t = target(self, kTransform);
    if (!t) return;
    guarded([&] {
        auto m = send<NSAffineTransformStruct>(t, "transformStruct"_sel);
        m.*Entry = cg(value);
        send<void>(t, "setTransformStruct:"_sel, m);
    });
}

#define MATRIX_ENTRY(name)                                                       \
    accessorProperty(#name, "Double", fn(entry<&NSAffineTransformStruct::name>), \
                     fn(setEntry<&NSAffineTransformStruct::name>))

// clang-format off
sdk::Property transformProperties[] = {
    MATRIX_ENTRY(m11),
    MATRIX_ENTRY(m12),
    MATRIX_ENTRY(m21),
    MATRIX_ENTRY(m22),
    MATRIX_ENTRY(tX),
    MATRIX_ENTRY(tY),
};
sdk::Method transformMethods[] = {
    {fn(constructWith<"NSAffineTransform", "transform">), nullptr, "Constructor", kMethod, {}},
    {fn(Constructor2), nullptr, "Constructor(transform as NSAffineTransformQOB)", kMethod, {}},
    {fn(performWithFloats<"NSAffineTransformQOB", "translateXBy:yBy:">), nullptr, "translateXBy(x as double, y as double)", kMethod, {}},
    {fn(performWithFloat<"NSAffineTransformQOB", "rotateByDegrees:">), nullptr, "rotateByDegrees(angle as double)", kMethod, {}},
    {fn(performWithFloat<"NSAffineTransformQOB", "rotateByRadians:">), nullptr, "rotateByRadians(angle as double)", kMethod, {}},
    {fn(performWithFloat<"NSAffineTransformQOB", "scaleBy:">), nullptr, "scaleBy(scale as double)", kMethod, {}},
    {fn(performWithFloats<"NSAffineTransformQOB", "scaleXBy:yBy:">), nullptr, "scaleXBy(x as double, y as double)", kMethod, {}},
    {fn(performWithObject<"NSAffineTransformQOB", "appendTransform:", "transform", NSAffineTransform*>), nullptr, "appendTransform(transform as NSAffineTransformQOB)", kMethod, {}},
    {fn(performWithObject<"NSAffineTransformQOB", "prependTransform:", "transform", NSAffineTransform*>), nullptr, "prependTransform(transform as NSAffineTransformQOB)", kMethod, {}},
    {fn(perform<"NSAffineTransformQOB", "invert">), nullptr, "invert", kMethod, {}},
    {fn(transformPoint), nullptr, "transformPoint(point as NSPointQOB) as NSPointQOB", kMethod, {}},
    {fn(transformPoint2), nullptr, "transformPoint(x as double, y as double) as NSPointQOB", kMethod, {}},
    {fn(transformSize), nullptr, "transformSize(size as NSSizeQOB) as NSSizeQOB", kMethod, {}},
    {fn(perform<"NSAffineTransformQOB", "concat">), nullptr, "concat", kMethod, {}},
    {fn(perform<"NSAffineTransformQOB", "set">), nullptr, "set", kMethod, {}},
};
sdk::Method transformShared[] = {
    {fn(make<"NSAffineTransformQOB", "NSAffineTransform", "transform">), nullptr, "transform as NSAffineTransformQOB", kMethod, {}},
};
// clang-format on

#undef MATRIX_ENTRY

}  // namespace

const Members kAffineTransformMembers =
    members(transformProperties, transformMethods, transformShared);

}  // namespace siblings
