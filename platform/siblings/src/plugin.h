// Inside the sibling plugin: the host entries it calls, the pieces that add Cocoa methods, and
// what every host-language method of its classes shares (members.h builds on it).
#pragma once

#include <Foundation/Foundation.h>
#include <hostrt/model.h>
#include <hostrt/sdk.h>
#include <objc/runtime.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "siblings/types.h"

namespace siblings {

using HostObject = hostrt::Object;
using HostString = hostrt::String;  // opaque: read only through the host's entries

// The function of a host entry, looked up through the resolver at each use; null when missing.
void* hostEntry(const char* name);

// Calls a host entry typed Fn; answers the zero result when the host lacks it.
template <class Fn, class... A>
auto callEntry(const char* name, A... args)
{
    using R = decltype(std::declval<Fn*>()(args...));
    auto f = reinterpret_cast<Fn*>(hostEntry(name));
    if (!f) return R();
    return f(args...);
}

// Takes a lock on the object; false (and nothing taken) when the host lacks "REALLockObject".
inline bool lockObject(HostObject* o)
{
    auto lock = reinterpret_cast<void (*)(HostObject*)>(hostEntry("REALLockObject"));
    if (!lock) return false;
    lock(o);
    return true;
}
inline void unlockObject(HostObject* o)
{
    callEntry<void(HostObject*)>("REALUnlockObject", o);
}
inline void unlockString(HostString* s)
{
    if (s) callEntry<void(HostString*)>("REALUnlockString", s);
}

void addExceptionMethods();
void addValueMethods();
void defineObjectWrapperClass();

// ---------------------------------------------------------------------------------------------
// The members of a sibling class: its definition's property, method and shared-method tables.

struct Members
{
    hostrt::sdk::Property* properties = nullptr;
    int32_t propertyCount = 0;
    hostrt::sdk::Method* methods = nullptr;
    int32_t methodCount = 0;
    hostrt::sdk::Method* sharedMethods = nullptr;
    int32_t sharedMethodCount = 0;
    hostrt::sdk::Constant* constants = nullptr;
    int32_t constantCount = 0;
};

// members(properties, methods, sharedMethods[, constants]), each a table or kNoRows.
struct NoRows
{
};
inline constexpr NoRows kNoRows;
template <class T, size_t N>
constexpr T* rowsOf(T (&table)[N])
{
    return table;
}
template <class T, size_t N>
constexpr int32_t countOf(T (&)[N])
{
    return int32_t(N);
}
constexpr std::nullptr_t rowsOf(NoRows)
{
    return nullptr;
}
constexpr int32_t countOf(NoRows)
{
    return 0;
}
template <class P, class M, class S, class C = const NoRows>
constexpr Members members(P& properties, M& methods, S& sharedMethods, C& constants = kNoRows)
{
    return {rowsOf(properties),    countOf(properties),    rowsOf(methods),   countOf(methods),
            rowsOf(sharedMethods), countOf(sharedMethods), rowsOf(constants), countOf(constants)};
}

extern const Members kRectMembers, kSizeMembers, kPointMembers, kRangeMembers;
extern const Members kColorMembers, kBezierPathMembers, kAffineTransformMembers;
extern const Members kFontMembers, kAttributedStringMembers;
extern const Members kImageMembers, kBitmapImageRepMembers;
extern const Members kWindowMembers, kViewMembers, kCGContextMembers;

// ---------------------------------------------------------------------------------------------
// Host exceptions.

// Host exception classes the methods raise.
inline constexpr const char* kNilObject = "NilObjectException";
inline constexpr const char* kInvalidArgument = "InvalidArgumentException";
inline constexpr const char* kOutOfBounds = "OutOfBoundsException";
inline constexpr const char* kIOException = "IOException";
inline constexpr const char* kRuntime = "RuntimeException";

// A new host exception of the class (a "RuntimeException" when the host cannot make one) with
// its "Message" and an "ErrorNumber" of 0, locked once for the caller; nil when none can be made.
HostObject* newHostException(const char* className, const char* message);

// Raises a host exception of the class with the message; the host program meets it when the
// method returns. Every exception the sibling methods raise passes through here.
void raiseHost(const char* className, const std::string& message);

// Raises the host exception that stands for a Cocoa exception object: an NSExceptionQOB for an
// NSException, a "RuntimeException" naming the class for any other object.
void raiseCocoa(const objc::Exception& e);

// ---------------------------------------------------------------------------------------------
// Host strings.

// An autoreleased NSString of the host string (@"" for nil), or nil when it cannot be read.
NSString* nsStringOf(HostString* s);
// A new host string of the characters (UTF-8), one reference for the caller; nil for nil.
HostString* newHostString(NSString* s);
HostString* newHostString(const char* utf8);

// ---------------------------------------------------------------------------------------------
// Variants and arrays.

// The variant type codes, as "VarType(value As Variant) As Int32" answers them: the host SDK's.
using enum hostrt::sdk::VarType;

// The type code of a variant or array; kTypeNil when the host cannot tell.
int32_t varType(HostObject* value);

// The elements of a host array of integers, singles or doubles; false when the value is no
// such array or the host cannot hand out its elements.
bool numbersOf(HostObject* array, std::vector<double>& out);

// ---------------------------------------------------------------------------------------------
// Sibling objects.

// The instance data, 24 bytes into the object.
using hostrt::instanceData;
// Word 0 of a wrapper, not retained.
inline id wrappedObject(HostObject* o)
{
    return o ? *static_cast<id*>(instanceData(o)) : nil;
}
// Stores in word 0 of a wrapper an object whose one retain passes to the wrapper, releasing what
// it held (a Constructor called again).
inline void holdRetained(HostObject* wrapper, id retained)
{
    id* word = static_cast<id*>(instanceData(wrapper));
    objc_release(*word);
    *word = retained;
}

// A new object of the sibling class, one reference for the caller; nil when the host cannot
// make it.
HostObject* newSibling(const char* className);
// A new wrapper of the class around object (retained); nil for a nil object.
HostObject* newWrapper(const char* className, id object);
// True when the host object is an instance of the named class or one of its subclasses.
bool isInstanceOf(HostObject* o, const char* className);

}  // namespace siblings
