// Test API of the sibling plugin: loading it into the host stand-in, and making sibling objects
// from C++ (value objects from structures, wrappers around given Cocoa objects, Core Foundation
// holders with a good or a bad tag).
#pragma once

#include <Foundation/Foundation.h>
#include <hostrt/hostrt.h>

#include <cstring>

#include "siblings/types.h"

namespace siblings {

// Loads the sibling plugin's shared object into the host stand-in and runs its REALPluginMain,
// once per process. False (with the loader's message on standard error) when it cannot.
bool loadSiblings();
bool siblingsLoaded();
const char* modulePath();

// The makers load the sibling plugin first when it is not loaded yet. They answer an empty
// reference for a class that is unknown or whose instance data cannot hold what they write.

// A new object of a sibling value class holding the structure's bytes.
hostrt::Ref makeValueObject(const char* className, const void* bytes, size_t size);
template <class T>
hostrt::Ref makeValue(const char* className, const T& value)
{
    return makeValueObject(className, &value, sizeof value);
}
inline hostrt::Ref makeRect(NSRect r)
{
    return makeValue("NSRectQOB", r);
}
inline hostrt::Ref makeSize(NSSize s)
{
    return makeValue("NSSizeQOB", s);
}
inline hostrt::Ref makePoint(NSPoint p)
{
    return makeValue("NSPointQOB", p);
}
inline hostrt::Ref makeRange(NSRange r)
{
    return makeValue("NSRangeQOB", r);
}

// A new object of a sibling wrapper class around the object (which it retains; nil allowed).
hostrt::Ref makeWrapper(const char* className, id object);

// A new Core Foundation holder around the object (retained), with the valid tag or a bad one.
hostrt::Ref makeCFHolder(const char* className, CFTypeRef object, bool goodTag = true);

// Word 0 of a sibling object: the object it wraps, not retained.
id wrappedObject(const hostrt::Object* sibling);

// The structure a value object holds.
template <class T>
T valueOf(const hostrt::Object* sibling)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(sibling) + kDataOffset, sizeof value);
    return value;
}

}  // namespace siblings
