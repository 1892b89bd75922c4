// Shared inside the call layer: host type names and their C types, declared defaults, what is
// prepared once per declaration (parameter types, defaults, libffi call interfaces), how well a
// value fits a parameter and the choice of the overload, the libffi call with the envelope every
// plugin call runs in, and the plan a call site keeps.
#pragma once

#include "internal.h"

#include <hostrt/calls.h>

#include <ffi.h>

#include <memory>
#include <optional>
#include <span>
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
    std::string unknownClass;  // a class name not registered when the type was read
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
// A type that named a class not yet registered is looked up again, until the class exists.
void refresh(HostType& t);
ffi_type* ffiType(CType c);

// ---------------------------------------------------------------------------------------------
// Declared defaults (defaults.cpp): nil, true, false, numbers (decimal or &h hex) and quoted
// strings.

struct DeclaredDefault
{
    bool usable = false;    // the text is one of the above
    bool isString = false;  // a quoted string: each call gets a new host string of `bytes`
    Value value;
    std::string bytes;
};

DeclaredDefault parseDefault(const std::string& text);
// The value passed for a left-out argument; a string is made here and kept alive by `keep`.
Value defaultArgument(const DeclaredDefault& d, std::vector<Ref>& keep);

// ---------------------------------------------------------------------------------------------
// What is prepared once per declaration (prepared_methods.cpp), kept with the method.

// One libffi call interface: ffi_prep_cif runs at the first call through it.
struct CallInterface
{
    std::vector<CType> params;  // the declared parameters, the object not included
    CType result = CType::Void;
    bool withSelf = false;   // the object is passed first
    bool prepared = false;   // ffi_prep_cif has run
    bool described = false;  // and answered FFI_OK
    // A method of no result taking the object and up to four Doubles, the shape of the drawing
    // calls: it is called as compiled code calls it, not through libffi. The count of Doubles,
    // or kNotDirect for every other shape.
    static constexpr uint8_t kNotDirect = 0xFF;
    uint8_t directDoubles = kNotDirect;
    std::vector<ffi_type*> types;
    ffi_cif cif{};
};

struct PreparedParam
{
    HostType type;
    bool hasDefault = false;
    DeclaredDefault def;
};

struct PreparedMethod
{
    std::vector<PreparedParam> params;
    HostType result;
    std::string unsupported;     // why the host cannot pass the parameters; empty when it can
    CallInterface instanceCall;  // function(object, parameters...)
    CallInterface sharedCall;    // function(parameters...)
    CallInterface setterCall;    // setter(object, value of the result type)
};

PreparedMethod& prepared(const MethodInfo& m);
const CallInterface& functionInterface(const MethodInfo& m, bool withSelf);
const CallInterface& setterInterface(const MethodInfo& m);

// ---------------------------------------------------------------------------------------------
// Overload choice (overloads.cpp).

// How well a value fits a parameter of the type: 0 not at all, higher fits better.
int fit(const Value& v, const HostType& t);

struct Choice
{
    const MethodInfo* method = nullptr;
    std::string error;
};

Choice choose(const std::vector<const MethodInfo*>& candidates, std::string_view name,
              std::span<const Value> given);

// The methods of the name (or exactly the declaration, when one is given), in the class and then
// its superclasses.
std::vector<const MethodInfo*> candidates(const ClassInfo* cls, std::string_view name,
                                          const std::optional<Declaration>& exact, bool shared);

// ---------------------------------------------------------------------------------------------
// The libffi call (ffi_calls.cpp).

// A fixed array on the stack for the usual few elements, on the heap beyond that.
template <class T, size_t N = 16>
class SmallArray
{
  public:
    explicit SmallArray(size_t n)
        : heap_(n > N ? std::make_unique<T[]>(n) : nullptr), p_(heap_ ? heap_.get() : inline_)
    {
    }
    SmallArray(const SmallArray&) = delete;
    SmallArray& operator=(const SmallArray&) = delete;
    T& operator[](size_t i) { return p_[i]; }
    T* data() { return p_; }

  private:
    T inline_[N];
    std::unique_ptr<T[]> heap_;
    T* p_;
};

// A double as an integer of the parameter's type: truncated toward zero, clamped to the range.
int64_t toInteger(const Value& v);
// A scalar passed to a variant parameter travels in a new variant object.
Ref box(const Value& v);

// Runs `body` as the host runs a plugin call: inside an autorelease pool, with a host exception
// raised meanwhile taken into the result, and a Cocoa exception that leaves the plugin caught.
template <class F>
void envelope(CallResult& r, F&& body)
{
    const long raisedBefore = raisedTotal;
    try {
        objc::AutoreleasePool pool;
        body();
    } catch (const objc::Exception& e) {
        r.cocoaException = std::make_shared<objc::Exception>(e);
    }
    if (raisedTotal != raisedBefore) [[unlikely]] {
        r.exception = raisedException();
        clearRaisedException();
    }
}

// Calls fn through the interface: the object first when the interface takes it, then the
// arguments given and, for the parameters beyond them, the declared defaults of `defaults`.
void invoke(CallResult& r, void* fn, const CallInterface& ci, Object* self,
            std::span<const Value> given, const PreparedMethod* defaults = nullptr);

// ---------------------------------------------------------------------------------------------
// The plan of a call site (call_sites.cpp, property_calls.cpp).

// How a message names a receiver that is nil or no longer living.
inline std::string notLiving(const Object* receiver)
{
    return receiver ? "an object that is gone" : "nil";
}

struct CallPlan
{
    enum class Target
    {
        Method,
        Shared,
        Constructor,
        NewObject,
        Assignment,
        PropertyRead,
        PropertyWrite,
        MemberRead,
        MemberWrite
    };

    // The kind of an argument the overload was chosen for: with the class of an object and the
    // declared type of a nil, which the choice depends on too.
    struct ArgKind
    {
        Value::Kind kind;
        const ClassInfo* cls;
        const std::string* type;  // Value::staticType(), one copy per name
    };

    Target target;
    std::string name;                  // as given: a name or a whole declaration
    std::string className;             // shared methods and New
    std::optional<Declaration> exact;  // the name was a whole declaration
    std::string parseError;

    // What the site remembers.
    ClassInfo* cls = nullptr;  // the class it looked members up in
    bool looked = false;       // members of cls looked up
    std::vector<const MethodInfo*> candidates;
    const MethodInfo* method = nullptr;        // the overload chosen, or the assignment's method
    std::vector<ArgKind> kinds;                // the arguments it was chosen for
    bool scalarKinds = false;                  // all of them numbers or booleans
    const PreparedMethod* prepared = nullptr;  // the chosen method's, once it could be called
    const CallInterface* interface = nullptr;
    const PropertyInfo* property = nullptr;
    HostType propertyType;
    long* reads = nullptr;  // the read count of the property's name
    long choices = 0;

    // `held`: the caller holds a reference to the receiver, so it is living.
    CallResult call(Object* receiver, std::span<const Value> args, bool held = false);
    CallResult readProperty(Object* receiver, std::span<const Value> args);
    CallResult writeProperty(Object* receiver, std::span<const Value> args);
};

}  // namespace hostrt
