// Calling plugin methods by declaration. The host finds the methods of a name, keeps those the
// arguments fit, and picks the one they fit best (an exact class before a superclass before a
// variant; an exact number type before a conversion); missing arguments take their declared
// defaults. The function is then called through libffi with the C types of the declaration,
// inside an autorelease pool, and a host exception raised meanwhile is handed back with the
// result.
#include <hostrt/calls.h>

#include <ffi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace hostrt {

Value::Value(const Ref& r)
{
    if (String* s = r.string()) {
        kind_ = Kind::String;
        p_ = s;
    } else if (Object* o = r.object()) {
        kind_ = Kind::Object;
        p_ = o;
    }
}

Value Value::nilOf(std::string_view type)
{
    Value v;
    v.type_ = std::string(type);
    return v;
}

std::string Value::describe() const
{
    switch (kind_) {
        case Kind::None:
            return type_.empty() ? "nil" : "nil " + type_;
        case Kind::Integer:
            return "Integer " + std::to_string(i_);
        case Kind::Int64:
            return "Int64 " + std::to_string(i_);
        case Kind::Double:
            return "Double " + std::to_string(d_);
        case Kind::Single:
            return "Single " + std::to_string(d_);
        case Kind::Boolean:
            return i_ ? "Boolean true" : "Boolean false";
        case Kind::String:
            return "String";
        case Kind::Object:
            return isLive(p_) ? className(static_cast<Object*>(p_)) + " object" : "dead object";
    }
    return "?";
}

namespace {

// ---------------------------------------------------------------------------------------------
// Host types and their C types.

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

bool isNumber(CType c)
{
    return c >= CType::Int8 && c <= CType::Double;
}
bool isInteger(CType c)
{
    return c >= CType::Int8 && c <= CType::UInt64;
}
bool isPointer(CType c)
{
    return c >= CType::String;
}

HostType hostType(std::string_view type)
{
    static const struct
    {
        const char* name;
        CType c;
    } scalars[] = {
        {"", CType::Void},         {"integer", CType::Int32},   {"int32", CType::Int32},
        {"uint32", CType::UInt32}, {"int64", CType::Int64},     {"uint64", CType::UInt64},
        {"int16", CType::Int16},   {"uint16", CType::UInt16},   {"int8", CType::Int8},
        {"uint8", CType::UInt8},   {"byte", CType::UInt8},      {"color", CType::UInt32},
        {"single", CType::Single}, {"double", CType::Double},   {"boolean", CType::Boolean},
        {"string", CType::String}, {"variant", CType::Variant}, {"object", CType::AnyObject},
        {"ptr", CType::AnyObject},
    };
    HostType t;
    t.name = std::string(type);
    for (const auto& s : scalars)
        if (sameName(type, s.name)) {
            t.c = s.c;
            return t;
        }
    if (type.size() >= 2 && type.substr(type.size() - 2) == "()") {
        t.c = CType::AnyObject;
        return t;
    }
    // "window" and "dictionary" are the built-in classes of those names.
    t.cls = findClass(type);
    t.c = t.cls ? CType::Class : CType::AnyObject;
    return t;
}

ffi_type* ffiType(CType c)
{
    switch (c) {
        case CType::Void:
            return &ffi_type_void;
        case CType::Int8:
            return &ffi_type_sint8;
        case CType::Boolean:
            return &ffi_type_sint8;
        case CType::UInt8:
            return &ffi_type_uint8;
        case CType::Int16:
            return &ffi_type_sint16;
        case CType::UInt16:
            return &ffi_type_uint16;
        case CType::Int32:
            return &ffi_type_sint32;
        case CType::UInt32:
            return &ffi_type_uint32;
        case CType::Int64:
            return &ffi_type_sint64;
        case CType::UInt64:
            return &ffi_type_uint64;
        case CType::Single:
            return &ffi_type_float;
        case CType::Double:
            return &ffi_type_double;
        default:
            return &ffi_type_pointer;
    }
}

// ---------------------------------------------------------------------------------------------
// How well a value fits a parameter: 0 not at all; 30 exactly; 20 a wider number; 20 less the
// distance for a superclass; 10 a number conversion or any object; 5 a variant or an untyped nil.

constexpr int kExact = 30, kNear = 20, kConversion = 10, kLoose = 5;

int classDistance(const ClassInfo* cls, const ClassInfo* ancestor)
{
    int d = 0;
    for (; cls; cls = cls->superclass, ++d)
        if (cls == ancestor) return d;
    return -1;
}

int classFit(const ClassInfo* cls, const ClassInfo* ancestor)
{
    int d = classDistance(cls, ancestor);
    return d < 0 ? 0 : d == 0 ? kExact : std::max(kNear - d, kConversion + 1);
}

int numberFit(CType exact, CType near, CType t)
{
    return t == exact ? kExact : t == near ? kNear : isNumber(t) ? kConversion : 0;
}

int fit(const Value& v, const HostType& t)
{
    using K = Value::Kind;
    if (t.c == CType::Variant) return kLoose;
    switch (v.kind()) {
        case K::None: {
            if (!isPointer(t.c)) return 0;
            bool isString = sameName(v.staticType(), "string");
            if (v.staticType().empty()) return kLoose;
            if (t.c == CType::String) return isString ? kExact : 0;
            if (t.c == CType::AnyObject) return isString ? 0 : kConversion;
            return classFit(findClass(v.staticType()), t.cls);
        }
        case K::Integer:
            return numberFit(CType::Int32, CType::Int64, t.c);
        case K::Int64:
            return numberFit(CType::Int64, CType::Int32, t.c);
        case K::Double:
            return numberFit(CType::Double, CType::Single, t.c);
        case K::Single:
            return numberFit(CType::Single, CType::Double, t.c);
        case K::Boolean:
            return t.c == CType::Boolean ? kExact : 0;
        case K::String:
            return t.c == CType::String ? kExact : 0;
        case K::Object:
            if (t.c == CType::AnyObject) return kConversion;
            return t.c == CType::Class ? classFit(v.object()->cls, t.cls) : 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Declared defaults: nil, true, false, numbers (decimal or &h hex) and quoted strings.

bool defaultValue(const std::string& text, Value& out, std::vector<Ref>& keep)
{
    std::string_view s = text;
    if (sameName(s, "nil")) return out = Value(), true;
    if (sameName(s, "true")) return out = Value(true), true;
    if (sameName(s, "false")) return out = Value(false), true;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        keep.push_back(makeString(s.substr(1, s.size() - 2)));
        out = Value(keep.back());
        return true;
    }
    std::string t(s);
    char* end = nullptr;
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'h' || t[1] == 'H')) {
        long long n = std::strtoll(t.c_str() + 2, &end, 16);
        if (*end) return false;
        out = Value(static_cast<int32_t>(n));
        return true;
    }
    if (t.find_first_of(".eE") == std::string::npos) {
        long long n = std::strtoll(t.c_str(), &end, 10);
        if (end == t.c_str() || *end) return false;
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            out = Value(static_cast<int32_t>(n));
        else
            out = Value(static_cast<int64_t>(n));
        return true;
    }
    double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end) return false;
    out = Value(d);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Arguments as C values.

union Slot {
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    void* p;
};

// A double as an integer of the parameter's type: truncated toward zero, clamped to the range.
int64_t toInteger(const Value& v)
{
    if (v.kind() != Value::Kind::Double && v.kind() != Value::Kind::Single) return v.int64();
    double d = v.number();
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// A scalar passed to a variant parameter travels in a new variant object.
Ref box(const Value& v)
{
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Integer:
            return makeVariantInt32(v.integer());
        case K::Int64:
            return makeVariantInt64(v.int64());
        case K::Double:
            return makeVariantDouble(v.number());
        case K::Single:
            return makeVariantSingle(static_cast<float>(v.number()));
        case K::Boolean:
            return makeVariantBoolean(v.boolean());
        case K::String:
            return makeVariantString(v.string());
        default:
            return Ref();
    }
}

Slot toSlot(const Value& v, CType c, std::vector<Ref>& keep)
{
    Slot s{};
    s.u64 = 0;
    int64_t n = isInteger(c) ? toInteger(v) : 0;
    switch (c) {
        case CType::Int8:
            s.i8 = static_cast<int8_t>(n);
            break;
        case CType::UInt8:
            s.u8 = static_cast<uint8_t>(n);
            break;
        case CType::Int16:
            s.i16 = static_cast<int16_t>(n);
            break;
        case CType::UInt16:
            s.u16 = static_cast<uint16_t>(n);
            break;
        case CType::Int32:
            s.i32 = static_cast<int32_t>(n);
            break;
        case CType::UInt32:
            s.u32 = static_cast<uint32_t>(n);
            break;
        case CType::Int64:
            s.i64 = n;
            break;
        case CType::UInt64:
            s.u64 = static_cast<uint64_t>(n);
            break;
        case CType::Single:
            s.f = static_cast<float>(v.number());
            break;
        case CType::Double:
            s.d = v.number();
            break;
        case CType::Boolean:
            s.i8 = v.boolean() ? 1 : 0;
            break;
        case CType::String:
            s.p = v.string();
            break;
        case CType::Variant:
            if (v.kind() == Value::Kind::Object || v.isNil()) {
                s.p = v.object();
            } else {
                keep.push_back(box(v));
                s.p = keep.back().get();
            }
            break;
        default:
            s.p = v.object();
            break;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Choosing the overload.

struct Choice
{
    const MethodInfo* method = nullptr;
    std::vector<Value> args;  // one per declared parameter, defaults filled in
    std::string error;
};

std::string describeArgs(const std::vector<Value>& args)
{
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + args[i].describe();
    return s + ")";
}

// Fills in the defaults and scores the fit; -1 when the arguments do not fit.
int score(const MethodInfo& m, const std::vector<Value>& given, std::vector<Value>& args,
          std::vector<Ref>& keep, std::string& error)
{
    const auto& params = m.decl.params;
    if (given.size() > params.size()) return -1;
    args = given;
    int total = 0;
    for (size_t i = 0; i < params.size(); ++i) {
        if (i >= given.size()) {
            Value def;
            if (!params[i].hasDefault) return -1;
            if (!defaultValue(params[i].defaultText, def, keep)) {
                error = "cannot use the default \"" + params[i].defaultText + "\" of \"" + m.text +
                        "\"";
                return -1;
            }
            args.push_back(def);
        }
        int f = fit(args[i], hostType(params[i].type));
        if (f == 0) return -1;
        total += i < given.size() ? f : 0;
    }
    return total;
}

Choice choose(const std::vector<const MethodInfo*>& candidates, std::string_view name,
              const std::vector<Value>& given, std::vector<Ref>& keep)
{
    Choice c;
    if (candidates.empty()) {
        c.error = "no method \"" + std::string(name) + "\"";
        return c;
    }
    for (size_t i = 0; i < given.size(); ++i)
        if ((given[i].object() && !isLive(given[i].object())) ||
            (given[i].string() && !isLiveString(given[i].string()))) {
            c.error = "argument " + std::to_string(i + 1) + " is not a living host value";
            return c;
        }
    int best = -1;
    std::vector<const MethodInfo*> tied;
    for (const MethodInfo* m : candidates) {
        std::vector<Value> args;
        std::string why;
        int s = score(*m, given, args, keep, why);
        if (!why.empty()) c.error = why;
        if (s < 0 || s < best) continue;
        if (s > best) {
            best = s;
            tied.clear();
            c.method = m;
            c.args = std::move(args);
        }
        tied.push_back(m);
    }
    if (tied.size() > 1) {
        c.error = "ambiguous call " + std::string(name) + describeArgs(given) + ":";
        for (const MethodInfo* m : tied)
            c.error += " \"" + m->text + "\"";
        c.method = nullptr;
        return c;
    }
    if (!c.method && c.error.empty()) {
        c.error = "no overload of \"" + std::string(name) + "\" fits " + describeArgs(given) + ":";
        for (const MethodInfo* m : candidates)
            c.error += " \"" + m->text + "\"";
    }
    return c;
}

// The methods a name or a whole declaration names.
std::vector<const MethodInfo*> candidates(const ClassInfo* cls, std::string_view name, bool shared,
                                          std::string& error)
{
    std::vector<const MethodInfo*> out;
    std::optional<Declaration> exact;
    if (name.find('(') != std::string_view::npos || name.find(' ') != std::string_view::npos) {
        ParsedDeclaration p = parseDeclaration(name);
        if (!p) {
            error = p.error;
            return out;
        }
        exact = *p;
    }
    for (; cls; cls = cls->superclass)
        for (const MethodInfo& m : shared ? cls->sharedMethods : cls->methods)
            if (exact ? sameSignature(m.decl, *exact) : sameName(m.decl.name, name))
                out.push_back(&m);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The call.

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

// The result's reference passes from the plugin to the caller.
void takeResult(CallResult& r, CType c, const Slot& ret, ffi_arg small)
{
    switch (c) {
        case CType::Void:
            break;
        case CType::Int8:
            r.value = Value(int32_t(int8_t(small)));
            break;
        case CType::UInt8:
            r.value = Value(int32_t(uint8_t(small)));
            break;
        case CType::Int16:
            r.value = Value(int32_t(int16_t(small)));
            break;
        case CType::UInt16:
            r.value = Value(int32_t(uint16_t(small)));
            break;
        case CType::Int32:
            r.value = Value(int32_t(small));
            break;
        case CType::UInt32:
            r.value = Value(int64_t(uint32_t(small)));
            break;
        case CType::Int64:
            r.value = Value(ret.i64);
            break;
        case CType::UInt64:
            r.value = Value(static_cast<int64_t>(ret.u64));
            break;
        case CType::Single:
            r.value = Value(ret.f);
            break;
        case CType::Double:
            r.value = Value(ret.d);
            break;
        case CType::Boolean:
            r.value = Value(int8_t(small) != 0);
            break;
        case CType::String: {
            auto* s = static_cast<String*>(reinterpret_cast<void*>(small));
            if (!s) break;
            handedToHost(s);
            r.owned = Ref::adopt(s);
            r.value = Value(s);
            break;
        }
        default: {
            auto* o = static_cast<Object*>(reinterpret_cast<void*>(small));
            if (!o) break;
            handedToHost(o);
            r.owned = Ref::adopt(o);
            r.value = Value(o);
            break;
        }
    }
}

// Calls fn(self?, args...) with the declared parameter types and result type.
void invoke(CallResult& r, void* fn, Object* self, const std::vector<std::string>& paramTypes,
            const std::vector<Value>& args, const std::string& resultType)
{
    std::vector<Ref> keep;
    std::vector<ffi_type*> types;
    std::vector<Slot> slots;
    slots.reserve(args.size() + 1);
    if (self) {
        types.push_back(&ffi_type_pointer);
        Slot s{};
        s.p = self;
        slots.push_back(s);
    }
    for (size_t i = 0; i < args.size(); ++i) {
        CType c = hostType(paramTypes[i]).c;
        types.push_back(ffiType(c));
        slots.push_back(toSlot(args[i], c, keep));
    }
    std::vector<void*> values;
    for (Slot& s : slots)
        values.push_back(&s);
    CType rc = hostType(resultType).c;
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), ffiType(rc),
                     types.data()) != FFI_OK) {
        r.error = "libffi cannot describe the call";
        return;
    }
    if (!fn) {
        r.error = "the method has no function";
        return;
    }
    r.called = true;
    Slot ret{};
    ffi_arg small = 0;
    bool wide =
        rc == CType::Int64 || rc == CType::UInt64 || rc == CType::Single || rc == CType::Double;
    envelope(r, [&] {
        ffi_call(&cif, FFI_FN(fn), wide ? static_cast<void*>(&ret) : static_cast<void*>(&small),
                 values.data());
    });
    if (!r.cocoaException) takeResult(r, rc, ret, small);
}

CallResult callChosen(Object* self, const std::vector<const MethodInfo*>& found,
                      std::string_view name, std::vector<Value>&& given)
{
    CallResult r;
    std::vector<Ref> keep;  // strings made for defaults
    Choice c = choose(found, name, given, keep);
    if (!c.method) {
        r.error = c.error;
        return r;
    }
    r.method = c.method;
    std::vector<std::string> types;
    for (const Param& p : c.method->decl.params) {
        // Values are passed by value only; a variable's address is not something a call has.
        if (sameName(p.modifier, "ByRef") || sameName(p.modifier, "ParamArray")) {
            r.error = p.modifier + " parameters are not supported: \"" + c.method->text + "\"";
            return r;
        }
        types.push_back(p.type);
    }
    invoke(r, c.method->function, self, types, c.args, c.method->decl.resultType);
    return r;
}

}  // namespace

CallResult call(Object* obj, std::string_view name, std::vector<Value> args)
{
    CallResult r;
    if (!obj || !isLive(obj)) {
        r.error = "method \"" + std::string(name) + "\" called on " +
                  (obj ? "an object that is gone" : "nil");
        return r;
    }
    auto found = candidates(obj->cls, name, false, r.error);
    if (!r.error.empty()) return r;
    return callChosen(obj, found, name, std::move(args));
}

CallResult call(const Ref& obj, std::string_view name, std::vector<Value> args)
{
    return call(obj.object(), name, std::move(args));
}

CallResult callShared(std::string_view className, std::string_view name, std::vector<Value> args)
{
    CallResult r;
    const ClassInfo* cls = findClass(className);
    if (!cls) {
        r.error = "no class \"" + std::string(className) + "\"";
        return r;
    }
    auto found = candidates(cls, name, true, r.error);
    if (!r.error.empty()) return r;
    return callChosen(nullptr, found, name, std::move(args));
}

Ref makeObject(std::string_view className)
{
    objc::AutoreleasePool pool;
    return newInstance(className);
}

CallResult construct(const Ref& obj, std::vector<Value> args)
{
    CallResult r;
    if (!obj.object()) {
        r.error = "Constructor called on nil";
        return r;
    }
    auto found = candidates(obj.object()->cls, "Constructor", false, r.error);
    // A class that declares no Constructor is made by "New" alone.
    if (found.empty() && args.empty()) {
        r.called = true;
        return r;
    }
    return callChosen(obj.object(), found, "Constructor", std::move(args));
}

CallResult newObject(std::string_view className, std::vector<Value> args)
{
    Ref obj = makeObject(className);
    if (!obj) {
        CallResult r;
        r.error = "cannot make an object of class \"" + std::string(className) + "\"";
        return r;
    }
    CallResult r = construct(obj, std::move(args));
    r.value = Value(obj);
    r.owned = std::move(obj);
    return r;
}

CallResult assign(const Ref& obj, std::string_view name, const Value& value)
{
    CallResult r;
    if (!obj.object()) {
        r.error = "assignment to \"" + std::string(name) + "\" of nil";
        return r;
    }
    const MethodInfo* target = nullptr;
    for (const MethodInfo* m : findMethods(obj.object()->cls, name))
        if (m->setter && m->decl.params.empty()) {
            target = m;
            break;
        }
    if (!target) {
        r.error = "\"" + std::string(name) + "\" cannot be assigned";
        return r;
    }
    if (!fit(value, hostType(target->decl.resultType))) {
        r.error = "cannot assign " + value.describe() + " to \"" + target->text + "\"";
        return r;
    }
    r.method = target;
    invoke(r, target->setter, obj.object(), {target->decl.resultType}, {value}, "");
    return r;
}

// ---------------------------------------------------------------------------------------------
// Properties, through the host's one implementation of property access.

namespace {

Value fromProp(const PropValue& p, CallResult& r)
{
    switch (p.kind) {
        case PropValue::Kind::Int32:
            return Value(static_cast<int32_t>(p.i));
        case PropValue::Kind::Int64:
            return Value(p.i);
        case PropValue::Kind::Single:
            return Value(static_cast<float>(p.d));
        case PropValue::Kind::Double:
            return Value(p.d);
        case PropValue::Kind::Boolean:
            return Value(p.i != 0);
        case PropValue::Kind::String:
            if (!p.s) return Value();
            r.owned = p.owned ? Ref::adopt(p.s) : Ref::retain(p.s);
            return Value(p.s);
        case PropValue::Kind::Object:
            if (!p.o) return Value();
            r.owned = p.owned ? Ref::adopt(p.o) : Ref::retain(p.o);
            return Value(p.o);
    }
    return Value();
}

bool toProp(const Value& v, const std::string& type, PropValue& p, std::vector<Ref>& keep)
{
    HostType t = hostType(type);
    if (!fit(v, t)) return false;
    switch (t.c) {
        case CType::Int64:
        case CType::UInt64:
            p.kind = PropValue::Kind::Int64;
            p.i = toInteger(v);
            break;
        case CType::Single:
            p.kind = PropValue::Kind::Single;
            p.d = v.number();
            break;
        case CType::Double:
            p.kind = PropValue::Kind::Double;
            p.d = v.number();
            break;
        case CType::Boolean:
            p.kind = PropValue::Kind::Boolean;
            p.i = v.boolean();
            break;
        case CType::String:
            p.kind = PropValue::Kind::String;
            p.s = v.string();
            break;
        case CType::Variant:
        case CType::AnyObject:
        case CType::Class:
            p.kind = PropValue::Kind::Object;
            p.o = v.object();
            if (!v.isNil() && !v.object()) {
                keep.push_back(box(v));
                p.o = keep.back().object();
            }
            break;
        default:
            p.kind = PropValue::Kind::Int32;
            p.i = static_cast<int32_t>(toInteger(v));
            break;
    }
    return true;
}

}  // namespace

CallResult readProperty(const Ref& obj, std::string_view name)
{
    CallResult r;
    Object* o = obj.object();
    if (!o || !findProperty(o->cls, name)) {
        r.error = o ? className(o) + " has no property \"" + std::string(name) + "\""
                    : "property \"" + std::string(name) + "\" of nil";
        return r;
    }
    PropValue p;
    bool read = false;
    r.called = true;
    envelope(r, [&] { read = getProperty(o, name, p); });
    if (!read) {
        r.error = "property \"" + std::string(name) + "\" cannot be read";
        return r;
    }
    r.value = fromProp(p, r);
    return r;
}

CallResult writeProperty(const Ref& obj, std::string_view name, const Value& value)
{
    CallResult r;
    Object* o = obj.object();
    const PropertyInfo* prop = o ? findProperty(o->cls, name) : nullptr;
    if (!prop) {
        r.error = o ? className(o) + " has no property \"" + std::string(name) + "\""
                    : "property \"" + std::string(name) + "\" of nil";
        return r;
    }
    PropValue p;
    std::vector<Ref> keep;
    if (!toProp(value, prop->type, p, keep)) {
        r.error = "cannot assign " + value.describe() + " to property \"" + prop->name + "\" as " +
                  prop->type;
        return r;
    }
    bool written = false;
    r.called = true;
    envelope(r, [&] { written = setProperty(o, name, p); });
    if (!written) r.error = "property \"" + std::string(name) + "\" cannot be written";
    return r;
}

}  // namespace hostrt
