// The value classes NSRectQOB, NSSizeQOB, NSPointQOB and NSRangeQOB: constructors and shared
// makers from their fields, and the fields as properties the host reads and writes at their
// offsets. Doubles become the nearest 4-byte float, as every geometry value handed to Cocoa.
//
//   NSRectQOB   X, Y, Width, Height as Single (offsets 0, 4, 8, 12)
//               Constructor
//               Constructor(x as double, y as double, width as double, height as double)
//               Constructor(origin as NSPointQOB, size as NSSizeQOB)
//               shared NSMakeRect(x as double, y as double, width as double, height as double)
//                 as NSRectQOB
//   NSSizeQOB   Width, Height as Single (0, 4)
//               Constructor, Constructor(width as double, height as double)
//               shared NSMakeSize(width as double, height as double) as NSSizeQOB
//   NSPointQOB  X, Y as Single (0, 4)
//               Constructor, Constructor(x as double, y as double)
//               shared NSMakePoint(x as double, y as double) as NSPointQOB
//   NSRangeQOB  Location, Length as Integer (0, 4; unsigned 32-bit fields)
//               Constructor, Constructor(location as integer, length as integer)
//               shared NSMakeRange(location as integer, length as integer) as NSRangeQOB
//
// A range's location and length cannot be negative: "OutOfBoundsException".
#include "members.h"

namespace siblings {
namespace {

template <class T>
void store(HostObject* self, const T& value)
{
    std::memcpy(instanceData(self), &value, sizeof value);
}

// "Constructor" alone leaves the fields zero, as the host made them.
void empty(HostObject*) {}

void rectConstructor(HostObject* self, double x, double y, double width, double height)
{
    store(self, NSMakeRect(cg(x), cg(y), cg(width), cg(height)));
}
void rectConstructor2(HostObject* self, HostObject* origin, HostObject* size)
{
    NSPoint o;
    NSSize s;
    if (!valueArgument(origin, "origin", o) || !valueArgument(size, "size", s)) return;
    store(self, NSRect{o, s});
}
HostObject* NSMakeRect(double x, double y, double width, double height)
{
    return newValue(::NSMakeRect(cg(x), cg(y), cg(width), cg(height)));
}

void sizeConstructor(HostObject* self, double width, double height)
{
    store(self, ::NSMakeSize(cg(width), cg(height)));
}
HostObject* NSMakeSize(double width, double height)
{
    return newValue(::NSMakeSize(cg(width), cg(height)));
}

void pointConstructor(HostObject* self, double x, double y)
{
    store(self, ::NSMakePoint(cg(x), cg(y)));
}
HostObject* NSMakePoint(double x, double y)
{
    return newValue(::NSMakePoint(cg(x), cg(y)));
}

bool checkRange(int32_t location, int32_t length)
{
    if (location >= 0 && length >= 0) return true;
    raiseHost(kOutOfBounds, "a range's location and length cannot be negative");
    return false;
}
void rangeConstructor(HostObject* self, int32_t location, int32_t length)
{
    if (checkRange(location, length))
        store(self, ::NSMakeRange(NSUInteger(location), NSUInteger(length)));
}
HostObject* NSMakeRange(int32_t location, int32_t length)
{
    if (!checkRange(location, length)) return nullptr;
    return newValue(::NSMakeRange(NSUInteger(location), NSUInteger(length)));
}

// clang-format off
sdk::Property rectProperties[] = {
    fieldProperty("X", "Single", offsetof(NSRect, origin.x)),
    fieldProperty("Y", "Single", offsetof(NSRect, origin.y)),
    fieldProperty("Width", "Single", offsetof(NSRect, size.width)),
    fieldProperty("Height", "Single", offsetof(NSRect, size.height)),
};
sdk::Method rectMethods[] = {
    {fn(empty), nullptr, "Constructor", kMethod, {}},
    {fn(rectConstructor), nullptr, "Constructor(x as double, y as double, width as double, height as double)", kMethod, {}},
    {fn(rectConstructor2), nullptr, "Constructor(origin as NSPointQOB, size as NSSizeQOB)", kMethod, {}},
};
sdk::Method rectShared[] = {
    {fn(NSMakeRect), nullptr, "NSMakeRect(x as double, y as double, width as double, height as double) as NSRectQOB", kMethod, {}},
};

sdk::Property sizeProperties[] = {
    fieldProperty("Width", "Single", offsetof(NSSize, width)),
    fieldProperty("Height", "Single", offsetof(NSSize, height)),
};
sdk::Method sizeMethods[] = {
    {fn(empty), nullptr, "Constructor", kMethod, {}},
    {fn(sizeConstructor), nullptr, "Constructor(width as double, height as double)", kMethod, {}},
};
sdk::Method sizeShared[] = {
    {fn(NSMakeSize), nullptr, "NSMakeSize(width as double, height as double) as NSSizeQOB", kMethod, {}},
};

sdk::Property pointProperties[] = {
    fieldProperty("X", "Single", offsetof(NSPoint, x)),
    fieldProperty("Y", "Single", offsetof(NSPoint, y)),
};
sdk::Method pointMethods[] = {
    {fn(empty), nullptr, "Constructor", kMethod, {}},
    {fn(pointConstructor), nullptr, "Constructor(x as double, y as double)", kMethod, {}},
};
sdk::Method pointShared[] = {
    {fn(NSMakePoint), nullptr, "NSMakePoint(x as double, y as double) as NSPointQOB", kMethod, {}},
};

sdk::Property rangeProperties[] = {
    fieldProperty("Location", "Integer", offsetof(NSRange, location)),
    fieldProperty("Length", "Integer", offsetof(NSRange, length)),
};
sdk::Method rangeMethods[] = {
    {fn(empty), nullptr, "Constructor", kMethod, {}},
    {fn(rangeConstructor), nullptr, "Constructor(location as integer, length as integer)", kMethod, {}},
};
sdk::Method rangeShared[] = {
    {fn(NSMakeRange), nullptr, "NSMakeRange(location as integer, length as integer) as NSRangeQOB", kMethod, {}},
};
// clang-format on

}  // namespace

const Members kRectMembers = members(rectProperties, rectMethods, rectShared);
const Members kSizeMembers = members(sizeProperties, sizeMethods, sizeShared);
const Members kPointMembers = members(pointProperties, pointMethods, pointShared);
const Members kRangeMembers = members(rangeProperties, rangeMethods, rangeShared);

}  // namespace siblings
