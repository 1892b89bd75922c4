// Loading plugins, reading back what they registered, and calling their methods the way the
// host does: by name, choosing the overload from the argument types, filling in declared
// defaults, calling through libffi with the C types of the declaration, inside an autorelease
// pool, and handing back the host exception the call raised. A call site does the same and
// remembers what it chose, for code that makes the same call again and again.
//
// Used by tests and by the host-program runner; plugins never include this header.
#pragma once

#include <hostrt/hostrt.h>
#include <hostrt/model.h>
#include <hostrt/sdk.h>

#include <objc/runtime.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The library hides what its own files share; what this header declares is its interface.
#pragma GCC visibility push(default)

namespace hostrt {

// ---------------------------------------------------------------------------------------------
// Loading.

using PluginMain = void (*)(void* (*resolver)(const char*));

struct LoadResult
{
    bool loaded = false;
    std::string error;       // why the plugin could not be started (dlerror text included)
    void* handle = nullptr;  // the dlopen handle, kept open for the life of the process
    explicit operator bool() const { return loaded; }
};

// Opens the shared object, finds "REALPluginMain" and calls it with the host's resolver.
LoadResult loadPlugin(const std::string& path);
// Calls a plugin's entry linked into the test program, as loadPlugin would.
LoadResult startPlugin(PluginMain main);

// ---------------------------------------------------------------------------------------------
// Registration, read back for tests.

// The control version the last "RegisterPluginVersion" announced, 0 when none was.
int32_t announcedControlVersion();
void resetAnnouncedControlVersion();

// Each declaration that could not be parsed, and each definition that could not be registered,
// as reported (one line each, also written to standard error).
const std::vector<std::string>& registrationErrors();
void clearRegistrationErrors();

struct MethodRow
{
    std::string declaration;  // text as registered
    Declaration parsed;
    uint32_t flags = 0;
    void* function = nullptr;
    void* setter = nullptr;
};

struct PropertyRow
{
    std::string name;
    std::string type;
    uint32_t flags = 0;
    void* getter = nullptr;
    void* setter = nullptr;
    int32_t fieldOffset = 0;
};

struct ConstantRow
{
    std::string declaration;
    std::string name;
    std::string type;  // empty when none is declared
    std::string value;
};

struct RegisteredClass
{
    bool legacyLayout = false;   // read with the legacy record sizes
    int32_t controlVersion = 0;  // the version the layout was chosen by
    // The words of the definition as read: 25 in the legacy layout, 29 in the current one.
    std::vector<uint32_t> words;
    const void* definition = nullptr;  // the plugin's record
    std::string name;
    std::string superclassName;  // word 2, empty when null
    uint32_t dataSize = 0;
    uint32_t dataOffset = 0;  // as written back into the record
    int32_t eventCount = 0;
    std::vector<PropertyRow> properties;
    std::vector<PropertyRow> sharedProperties;
    std::vector<MethodRow> methods;
    std::vector<MethodRow> sharedMethods;
    std::vector<ConstantRow> constants;
    ClassInfo* info = nullptr;  // the class in the registry
};

// The class as it was registered by a plugin, or null.
const RegisteredClass* registeredClass(std::string_view name);

// ---------------------------------------------------------------------------------------------
// Values passed to and answered by plugin methods.

class Value
{
  public:
    enum class Kind
    {
        None,
        Integer,
        Int64,
        Double,
        Single,
        Boolean,
        String,
        Object
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int32_t v) : kind_(Kind::Integer), i_(v) {}
    Value(int64_t v) : kind_(Kind::Int64), i_(v) {}
    Value(double v) : kind_(Kind::Double), d_(v) {}
    Value(float v) : kind_(Kind::Single), d_(v) {}
    Value(bool v) : kind_(Kind::Boolean), i_(v) {}
    Value(String* s) : kind_(s ? Kind::String : Kind::None), p_(s) {}
    Value(Object* o) : kind_(o ? Kind::Object : Kind::None), p_(o) {}
    Value(const Ref& r);          // borrows the string or object; nil for an empty Ref
    Value(const char*) = delete;  // make a host string with makeString

    // A nil of a declared type ("Dim v As NSViewQOB"): it fits only parameters of that type
    // (or its superclasses, or variant), so it can pick one overload among several.
    static Value nilOf(std::string_view type);

    Kind kind() const { return kind_; }
    bool isNil() const { return kind_ == Kind::None; }
    const std::string& staticType() const;  // "" when none was declared
    int32_t integer() const { return static_cast<int32_t>(i_); }
    int64_t int64() const { return i_; }
    double number() const
    {
        return kind_ == Kind::Double || kind_ == Kind::Single ? d_ : double(i_);
    }
    bool boolean() const { return i_ != 0; }
    String* string() const { return kind_ == Kind::String ? static_cast<String*>(p_) : nullptr; }
    Object* object() const { return kind_ == Kind::Object ? static_cast<Object*>(p_) : nullptr; }
    std::string describe() const;  // for messages: "Integer 3", "NSRectQOB object", "nil"

  private:
    Kind kind_ = Kind::None;
    int64_t i_ = 0;
    double d_ = 0;
    void* p_ = nullptr;
    const std::string* type_ = nullptr;  // the declared type of a nil, one copy per name
};

// A Cocoa exception object that left the plugin's function instead of being handled there.
using CocoaException = std::shared_ptr<objc::Exception>;

struct CallResult
{
    bool called = false;  // a function was found and called
    std::string error;    // why nothing was called: no such method, no overload fits, ...
    const MethodInfo* method = nullptr;      // the overload chosen
    const PropertyInfo* property = nullptr;  // the property read or written
    bool noMember = false;  // nothing was called: the receiver's class has no member of the name
    Value value;            // the result; a string or object result is owned by `owned`
    Ref owned;              // the reference that came back with a string or object result
    std::optional<RaisedException> exception;  // raised through "RuntimeRaiseException"
    CocoaException cocoaException;

    bool raised() const { return exception.has_value(); }
    // Called, and neither a host nor a Cocoa exception came out of it.
    bool ok() const { return called && !exception && !cocoaException; }
    std::string exceptionClass() const { return exception ? exception->className : ""; }
    std::string exceptionMessage() const { return exception ? exception->message : ""; }
};

// obj.name(args): an instance method of the object's class or its superclasses. `name` is a
// method name, or a whole declaration ("drawInRect(text as string, rect as NSRectQOB, ...)")
// to call that overload exactly.
CallResult call(const Ref& obj, std::string_view name, std::vector<Value> args = {});
CallResult call(Object* obj, std::string_view name, std::vector<Value> args = {});
// ClassName.name(args): a shared method.
CallResult callShared(std::string_view className, std::string_view name,
                      std::vector<Value> args = {});

// "New ClassName" without arguments: "PluginNewInstance" and the constructor callbacks.
Ref makeObject(std::string_view className);
// Runs the "Constructor" overload the arguments choose (defaults filled in). A class that
// declares no Constructor takes no arguments: nothing is called and the result is ok.
CallResult construct(const Ref& obj, std::vector<Value> args = {});
// "New ClassName(args)": makeObject then construct; the object is in `value` and `owned`.
CallResult newObject(std::string_view className, std::vector<Value> args = {});

// obj.name = value, through the setter of the method row of that name.
CallResult assign(const Ref& obj, std::string_view name, const Value& value);

// Properties: the field at its offset for −1 accessors, the plugin's getter and setter
// otherwise. A string or object read is held by the result's `owned`.
CallResult readProperty(const Ref& obj, std::string_view name);
CallResult writeProperty(const Ref& obj, std::string_view name, const Value& value);

// ---------------------------------------------------------------------------------------------
// Call sites: one place in a host program that makes a call by name. At its first call a site
// chooses the overload from the kinds of the arguments (with the classes of objects and the
// declared types of nils) and the receiver's class, and remembers the choice; it chooses again
// only when those differ from what it remembered. The libffi call interface is prepared once
// per declaration, for every call path. A remembered call does only the argument marshalling,
// the autorelease pool, the call and the exception pick-up. Results, exceptions, errors and the
// balance are those of the functions above, which are each a call site used once.
//
//   hostrt::CallSite fill = hostrt::CallSite::method("fillRect");
//   for (int i = 0; i < n; ++i) {
//       hostrt::CallResult r = fill(g, {20.0, 20.0, 10.0, 10.0});
//       if (!r.ok()) ...;  // r.error, r.exception, r.cocoaException as from call()
//   }
//   hostrt::CallSite make = hostrt::CallSite::shared("NSGraphicsQOB",
//   "graphicsContextWithNSImage"); hostrt::CallResult g = make(nullptr, {image});  // shared
//   methods and New take no receiver

struct CallPlan;

class CallSite
{
  public:
    static CallSite method(std::string_view name);  // receiver.name(args); also a declaration
    static CallSite shared(std::string_view className, std::string_view name);
    static CallSite constructor();                          // receiver.Constructor(args)
    static CallSite newObject(std::string_view className);  // New ClassName(args)
    static CallSite assignment(std::string_view name);      // receiver.name = args[0]
    static CallSite propertyRead(std::string_view name);    // receiver.name, no arguments
    static CallSite propertyWrite(std::string_view name);   // receiver.name = args[0]
    // A member named in a program, what it is looked up in the receiver's class as the host
    // does: receiver.name read as the property of that name when the class has one, called as
    // the method otherwise; receiver.name = args[0] written to the property, or assigned
    // through the method's setter.
    static CallSite memberRead(std::string_view name);
    static CallSite memberWrite(std::string_view name);

    CallSite(CallSite&&) noexcept;
    CallSite& operator=(CallSite&&) noexcept;
    ~CallSite();

    CallResult operator()(Object* receiver, std::span<const Value> args);
    CallResult operator()(Object* receiver, std::initializer_list<Value> args = {})
    {
        return (*this)(receiver, std::span<const Value>(args.begin(), args.size()));
    }
    // A receiver held by a reference is living: the call does not look it up again.
    CallResult operator()(const Ref& receiver, std::span<const Value> args);
    CallResult operator()(const Ref& receiver, std::initializer_list<Value> args = {})
    {
        return (*this)(receiver, std::span<const Value>(args.begin(), args.size()));
    }

    // The overload (or assignment method) remembered, null before the first successful choice.
    const MethodInfo* chosen() const;
    // How many times the site has chosen an overload.
    long choiceCount() const;

  private:
    explicit CallSite(std::unique_ptr<CallPlan> plan);
    std::unique_ptr<CallPlan> plan_;
};

// libffi call interfaces prepared so far (ffi_prep_cif runs): one for each declaration and way
// it is called (as an instance method, a shared method, a setter), at its first call.
long callInterfacesPrepared();

}  // namespace hostrt

#pragma GCC visibility pop
