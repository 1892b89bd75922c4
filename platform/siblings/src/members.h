// What the host-language methods of the sibling classes are made of: definition rows, the
// target and argument tests that open every handler, the guarded call that turns a Cocoa
// exception into a host exception, and the conversions of results to host values.
//
// A handler reads as the Cocoa it forwards to:
//
//     double alphaComponent(HostObject* self)
//     {
//         id color = target(self, "NSColorQOB");
//         if (!color) return 0;
//         return guarded([&] { return double(send<CGFloat>(color, "alphaComponent"_sel)); });
//     }
//
// and repetitive getters come from the templates at the end (answer<"NSColorQOB", ...>).
#pragma once

#include <AppKit/AppKit.h>

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "plugin.h"

namespace siblings {

using namespace objc::literals;
using objc::send;
namespace sdk = hostrt::sdk;

// ---------------------------------------------------------------------------------------------
// Definition rows.

template <class F>
void* fn(F* function)
{
    return reinterpret_cast<void*>(function);
}

constexpr uint32_t kMethod = sdk::kConsoleSafeFlag;  // a plain method
constexpr uint32_t kProperty = 0x6;                  // a property

// A property the host reads and writes itself at the field's offset in the instance data.
inline sdk::Property fieldProperty(const char* name, const char* type, int32_t offset)
{
    return {nullptr, name, type, kProperty, sdk::kFieldAccess, sdk::kFieldAccess, offset, {}};
}
// A property read and written through the sibling's getter(self, 0) and setter(self, 0, value).
inline sdk::Property accessorProperty(const char* name, const char* type, void* getter,
                                      void* setter)
{
    return {nullptr, name, type, kProperty, getter, setter, 0, {}};
}

// ---------------------------------------------------------------------------------------------
// Tests that open the handlers. Each raises the host exception and answers nil or false, and
// the handler then returns at once with its zero result.

// The object self wraps; nil after raising "NilObjectException" when it wraps none.
id target(HostObject* self, const char* hostClass);

// The object a wrapper argument holds; nil after raising "NilObjectException" naming the
// parameter when the argument or what it wraps is nil.
id wrappedArgument(HostObject* argument, const char* parameter);

// The structure a value argument holds; false after raising "NilObjectException" naming the
// parameter when the argument is nil.
template <class T>
bool valueArgument(HostObject* argument, const char* parameter, T& out)
{
    if (!argument) {
        raiseHost(kNilObject, std::string(parameter) + " is nil");
        return false;
    }
    std::memcpy(&out, instanceData(argument), sizeof out);
    return true;
}

// The characters of a string argument as an autoreleased NSString (@"" for nil); nil after
// raising "InvalidArgumentException" naming the parameter when the host cannot hand them out.
NSString* stringArgument(HostString* argument, const char* parameter);

// False after raising "InvalidArgumentException" when a size is negative or not a number, or
// larger than the limit.
bool checkSize(double width, double height, const char* what, double limit = HUGE_VAL);

// A host double as the platform's 4-byte float, the nearest one.
inline CGFloat cg(double v)
{
    return static_cast<CGFloat>(v);
}

// ---------------------------------------------------------------------------------------------
// The guarded call: runs the Cocoa messages of body and answers what body answers. A Cocoa
// exception they raise is turned into its host exception, and the answer is then the zero of
// body's result type. Host objects are made after it, from the Cocoa values it answered, so a
// failure never strands one.

template <class F>
auto guarded(F&& body) -> decltype(body())
{
    using R = decltype(body());
    try {
        return body();
    } catch (const objc::Exception& e) {
        raiseCocoa(e);
        if constexpr (!std::is_void_v<R>) return R{};
    }
}

// [[CocoaClass alloc] init...] in the guarded call, init(allocated) sending the init message:
// the object init answers, with the one retain alloc gave, or nil. When init raises, the object
// alloc made is released before the exception becomes its host exception.
template <objc::Name CocoaClass, class Init>
id allocInit(Init&& init)
{
    return guarded([&] {
        id allocated = send<id>(objc::cachedClass<CocoaClass>(), "alloc"_sel);
        try {
            return static_cast<id>(init(allocated));
        } catch (const objc::Exception&) {
            objc_release(allocated);
            throw;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Results: Cocoa answers as host values. Geometry becomes a new value object of its class, one
// reference for the host; a string a new host string.

// The value class of each geometry structure.
template <class T>
inline constexpr const char* kValueClass = nullptr;
template <>
inline constexpr const char* kValueClass<NSRect> = "NSRectQOB";
template <>
inline constexpr const char* kValueClass<NSSize> = "NSSizeQOB";
template <>
inline constexpr const char* kValueClass<NSPoint> = "NSPointQOB";
template <>
inline constexpr const char* kValueClass<NSRange> = "NSRangeQOB";

// A new value object holding the structure; nil when the host cannot make one.
template <class T>
HostObject* newValue(const T& value)
{
    HostObject* o = newSibling(kValueClass<T>);
    if (o) std::memcpy(instanceData(o), &value, sizeof value);
    return o;
}

inline double toHost(CGFloat v)
{
    return v;
}
inline int32_t toHost(NSInteger v)
{
    return v;
}
inline int32_t toHost(NSUInteger v)
{
    return static_cast<int32_t>(v);
}
inline bool toHost(BOOL v)
{
    return v != NO;
}
inline HostString* toHost(NSString* v)
{
    return newHostString(v);
}
template <class T, std::enable_if_t<kValueClass<T> != nullptr, int> = 0>
HostObject* toHost(const T& v)
{
    return newValue(v);
}

template <class R>
using HostType = decltype(toHost(std::declval<R>()));

// Runs body, Cocoa messages answering a Cocoa value, in the guarded call, and answers the value
// as a host value; the zero host value when Cocoa raised, so that no host object is made then.
template <class F>
auto hostResult(F&& body) -> HostType<decltype(body())>
{
    decltype(body()) answer{};
    if (!guarded([&] {
            answer = body();
            return true;
        }))
        return {};
    return toHost(answer);
}

// ---------------------------------------------------------------------------------------------
// Forwarders, for the methods that are one message to the wrapped object.

// "name as T": [target selector], its answer as a host value.
template <objc::Name HostClass, objc::Name Selector, class R>
HostType<R> answer(HostObject* self)
{
    id object = target(self, HostClass.text);
    if (!object) return {};
    return hostResult([&] { return send<R>(object, objc::cachedSel<Selector>()); });
}

// The same, as the getter of a property.
template <objc::Name HostClass, objc::Name Selector, class R>
HostType<R> getter(HostObject* self, int32_t)
{
    return answer<HostClass, Selector, R>(self);
}

// "name": [target selector].
template <objc::Name HostClass, objc::Name Selector>
void perform(HostObject* self)
{
    id object = target(self, HostClass.text);
    if (!object) return;
    guarded([&] { send<void>(object, objc::cachedSel<Selector>()); });
}

// "name(value as double)": [target selector:(CGFloat)value].
template <objc::Name HostClass, objc::Name Selector>
void performWithFloat(HostObject* self, double value)
{
    id object = target(self, HostClass.text);
    if (!object) return;
    guarded([&] { send<void>(object, objc::cachedSel<Selector>(), cg(value)); });
}

// "name(x as double, y as double)": [target selector:(CGFloat)x by:(CGFloat)y].
template <objc::Name HostClass, objc::Name Selector>
void performWithFloats(HostObject* self, double x, double y)
{
    id object = target(self, HostClass.text);
    if (!object) return;
    guarded([&] { send<void>(object, objc::cachedSel<Selector>(), cg(x), cg(y)); });
}

// "name(parameter as Class)": [target selector:other], other a wrapper that must hold an object.
template <objc::Name HostClass, objc::Name Selector, objc::Name Parameter, class Arg = id>
void performWithObject(HostObject* self, HostObject* other)
{
    id object = target(self, HostClass.text);
    if (!object) return;
    id argument = wrappedArgument(other, Parameter.text);
    if (!argument) return;
    guarded([&] { send<void>(object, objc::cachedSel<Selector>(), static_cast<Arg>(argument)); });
}

// "Constructor": the new wrapper holds [CocoaClass selector], retained.
template <objc::Name CocoaClass, objc::Name Selector>
void constructWith(HostObject* self)
{
    id made = guarded(
        [&] { return send<id>(objc::cachedClass<CocoaClass>(), objc::cachedSel<Selector>()); });
    if (made) holdRetained(self, objc_retain(made));
}

// A shared "name as Class": [CocoaClass selector] wrapped in a new object of HostClass.
template <objc::Name HostClass, objc::Name CocoaClass, objc::Name Selector>
HostObject* make(void)
{
    id made = guarded(
        [&] { return send<id>(objc::cachedClass<CocoaClass>(), objc::cachedSel<Selector>()); });
    return newWrapper(HostClass.text, made);
}

}  // namespace siblings
