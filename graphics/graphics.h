// NSGraphicsQOB: the instance record, the class definition and the handlers of every member.
//
// Every member is written once, in members.def; the host calls each handler through the tables
// that definition.cpp makes of it: instance methods with the object first, shared methods with
// their declared parameters only. Handlers are grouped by file: lifecycle.cpp (constructors,
// factories, invalidate, the callbacks), paths.cpp (paths, rectangles, lines), text.cpp, images.cpp
// (images and colours), state.cpp (context state and coordinate transforms).
#pragma once

#include <AppKit/AppKit.h>

#include <cstddef>
#include <cstdint>

#include "host/exceptions.h"
#include "host/records.h"

// The instance data of an NSGraphicsQOB object; the property table points at its fields.
struct NSGraphicsData
{
    NSGraphicsContext* Handle;  // retained; nil when the object has no context
    RBBoolean Valid;            // true while the object has a target
    RBBoolean OwnerUnlocked;    // Owner was stored without a lock: the host had no lock entry
    REALobject Owner;           // the host object the context was made from, locked
    id FocusObject;             // the NSView or NSImage whose focus is locked, retained
};
static_assert(sizeof(NSGraphicsData) == 16);
static_assert(offsetof(NSGraphicsData, Handle) == 0);
static_assert(offsetof(NSGraphicsData, Valid) == 4);
static_assert(offsetof(NSGraphicsData, OwnerUnlocked) == 5, "in the padding after Valid");
static_assert(offsetof(NSGraphicsData, Owner) == 8);
static_assert(offsetof(NSGraphicsData, FocusObject) == 12);

// The definition of NSGraphicsQOB that the plugin registers; the host writes its dataOffset.
extern REALclassDefinition NSGraphicsClass;

// The instance data of an NSGraphicsQOB object, at the offset the host recorded at registration.
inline NSGraphicsData& graphicsData(REALobject instance)
{
    return *reinterpret_cast<NSGraphicsData*>(reinterpret_cast<unsigned char*>(instance) +
                                              NSGraphicsClass.dataOffset);
}

inline bool isValid(REALobject instance)
{
    return graphicsData(instance).Valid != 0;
}

// Host doubles reach Cocoa as the nearest 4-byte float.
inline CGFloat toCGFloat(double value)
{
    return static_cast<CGFloat>(value);
}

// The rectangle with origin (x, y) and size (w, h), and the point (x, y), from host doubles.
inline NSRect rectFromDoubles(double x, double y, double w, double h)
{
    return NSMakeRect(toCGFloat(x), toCGFloat(y), toCGFloat(w), toCGFloat(h));
}
inline NSPoint pointFromDoubles(double x, double y)
{
    return NSMakePoint(toCGFloat(x), toCGFloat(y));
}

// The exception of every drawing method called on an object without a target.
inline void RaiseNoTarget()
{
    RaiseException("NilObjectException", "No target for this NSGraphics");
}

// The callbacks of the class definition: the host calls them when an object is made and when it
// is destroyed.
void NSGraphicsConstructor(REALobject instance);
void NSGraphicsDestructor(REALobject instance);

// The handler of every member, declared from the member table.
#define QOB_METHOD(declaration, flags, result, handler, params) result handler params;
#define QOB_ASSIGNABLE(declaration, flags, type, getter, setter) \
    type getter(REALobject instance);                            \
    void setter(REALobject instance, type value);
#define QOB_SHARED(declaration, flags, result, handler, params) result handler params;
#include "graphics/members.def"

// The NSWindow of a host window (its "Handle" property), 0 when there is none.
uint32_t REALGetWindowHandleNSWindow(REALwindow window);
