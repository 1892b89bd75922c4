// Readers of sibling objects, and the class test. The instance data of a sibling object begins
// 24 bytes into the host object; its first word is the Cocoa object it wraps, or a value
// structure begins there.
#pragma once

#include <objc/runtime.h>

#include <cstddef>
#include <cstring>

#include "host/records.h"

constexpr size_t kSiblingDataOffset = 24;

// The instance data of a sibling object; null for nil.
inline void* siblingData(REALobject o)
{
    return o ? reinterpret_cast<unsigned char*>(o) + kSiblingDataOffset : nullptr;
}

// The value of type T at byte `offset` of a sibling's instance data (zeros for nil).
template <class T>
T siblingValue(REALobject o, size_t offset = 0)
{
    T value{};
    if (o) std::memcpy(&value, static_cast<unsigned char*>(siblingData(o)) + offset, sizeof(T));
    return value;
}

// The object a sibling wraps (the first word of its instance data), not retained; nil for nil.
template <class T = id>
T siblingHandle(REALobject o)
{
    static_assert(sizeof(T) == 4);
    return siblingValue<T>(o);
}

// Stores a value into the instance data of a sibling object the plugin has just made.
template <class T>
void setSiblingValue(REALobject o, const T& value, size_t offset = 0)
{
    if (o) std::memcpy(static_cast<unsigned char*>(siblingData(o)) + offset, &value, sizeof(T));
}

// The class test: true when the host knows the class and counts o as one of it. The class
// reference is asked for afresh each time; false for nil and when an entry is missing.
bool isInstanceOf(REALobject o, const char* className);
