// Shared inside the call layer: host type names and their C types, how well a value fits a
// parameter, declared defaults, choosing the overload, and the libffi call with the envelope
// every plugin call runs in.
#pragma once

#include "internal.h"

#include <hostrt/calls.h>

#include <ffi.h>

#include <string>
#include <string_view>
#include <vector>

namespace hostrt {

// ---------------------------------------------------------------------------------------------
// Host types and their C types (host_types.cpp).

enum class CType
{
    Void,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    Boolean,
    String,
    Variant,
    AnyObject,  // "Object", arrays, and classes the host does not know
    Class,      // a class of the registry: plugin, sibling or built-in
};

struct HostType
{
    CType c = CType::Void;
    const ClassInfo* cls = nullptr;
    std::string name;
};

inline bool isNumber(CType c)
{
    return c >= CType::Int8 && c <= CType::Double;
}
inline bool isInteger(CType c)
{
    return c >= CType::Int8 && c <= CType::UInt64;
}
inline bool isPointer(CType c)
{
    return c >= CType::String;
}

HostType hostType(std::string_view type);
ffi_type* ffiType(CType c);

// ---------------------------------------------------------------------------------------------
// Overload choice (overloads.cpp).

// How well a value fits a parameter of the type: 0 not at all, higher fits better.
int fit(const Value& v, const HostType& t);

// Declared defaults (defaults.cpp): nil, true, false, numbers (decimal or &h hex) and quoted
// strings; a string is made as a host string and kept alive by `keep`. False when the text is
// none of these.
bool defaultValue(const std::string& text, Value& out, std::vector<Ref>& keep);

struct Choice
{
    const MethodInfo* method = nullptr;
    std::vector<Value> args;  // one per declared parameter, defaults filled in
    std::string error;
};

Choice choose(const std::vector<const MethodInfo*>& candidates, std::string_view name,
              const std::vector<Value>& given, std::vector<Ref>& keep);

// The methods a name or a whole declaration names, in the class and then its superclasses.
std::vector<const MethodInfo*> candidates(const ClassInfo* cls, std::string_view name, bool shared,
                                          std::string& error);

// ---------------------------------------------------------------------------------------------
// The libffi call (ffi_calls.cpp).

// A double as an integer of the parameter's type: truncated toward zero, clamped to the range.
int64_t toInteger(const Value& v);
// A scalar passed to a variant parameter travels in a new variant object.
Ref box(const Value& v);

// Runs `body` as the host runs a plugin call: inside an autorelease pool, with a host exception
// raised meanwhile taken into the result, and a Cocoa exception that leaves the plugin caught.
template <class F>
void envelope(CallResult& r, F&& body)
{
    long raisedBefore = raiseCount();
    try {
        objc::AutoreleasePool pool;
        body();
    } catch (const objc::Exception& e) {
        r.cocoaException = std::make_shared<objc::Exception>(e);
    }
    if (raiseCount() != raisedBefore) {
        r.exception = raisedException();
        clearRaisedException();
    }
}

// Calls fn(self?, args...) with the declared parameter types and result type.
void invoke(CallResult& r, void* fn, Object* self, const std::vector<std::string>& paramTypes,
            const std::vector<Value>& args, const std::string& resultType);

}  // namespace hostrt
