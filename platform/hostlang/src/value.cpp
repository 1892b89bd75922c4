// Values: their defaults, their text, conversions to declared types, and their passage to and
// from the host's call layer.
#include "value.h"

#include <objc/runtime.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hostlang {

namespace {

// The name a nil of the class is declared with for the host: the nearest class the host knows
// by name, since a class of the program's own is not in its registry; "" (untyped) when none.
std::string hostTypeName(const hostrt::ClassInfo* cls)
{
    while (cls && hostrt::findClass(cls->name) != cls)
        cls = cls->superclass;
    return cls ? cls->name : std::string();
}

}  // namespace

Value defaultValue(const Type& t)
{
    if (t.isArray) {
        Value v;
        v.kind = Kind::Array;
        v.array = std::make_shared<ArrayValue>();
        v.array->element = t;
        v.array->element.isArray = false;
        return v;
    }
    switch (t.base) {
        case Type::Integer:
            return Value::integer(0);
        case Type::Int64:
            return Value::int64(0);
        case Type::Single:
            return Value::single(0);
        case Type::Double:
            return Value::dbl(0);
        case Type::Boolean:
            return Value::boolean(false);
        case Type::String:
            return Value::string("");
        case Type::Class:
            return Value::nilOf(t.cls ? hostTypeName(t.cls) : t.name);
        default:
            return Value();
    }
}

ArrayValue::~ArrayValue()
{
    std::vector<std::shared_ptr<ArrayValue>> dying;
    auto takeLastHeld = [&](std::vector<Value>& from) {
        for (Value& v : from)
            if (v.array && v.array.use_count() == 1) dying.push_back(std::move(v.array));
    };
    takeLastHeld(items);
    while (!dying.empty()) {
        std::shared_ptr<ArrayValue> a = std::move(dying.back());
        dying.pop_back();
        takeLastHeld(a->items);
    }  // each dies here with no array of its own left to release
}

void checkStringSize(size_t bytes, int line)
{
    if (bytes > kMaxStringBytes)
        raise(exc::kOutOfMemory,
              "out of memory: a String of " + std::to_string(bytes) + " bytes is beyond the " +
                  std::to_string(kMaxStringBytes) + " a String can hold",
              line);
}

void raise(const char* className, const std::string& message, int line)
{
    hostrt::Ref e = hostrt::newInstance(className);
    if (!e) e = hostrt::newInstance(exc::kRuntime);
    hostrt::Ref text = hostrt::makeString(message);
    hostrt::PropValue p;
    p.kind = hostrt::PropValue::Kind::String;
    p.s = text.string();
    hostrt::setProperty(e.object(), "Message", p);
    throw Raised{std::move(e), line};
}

namespace {

std::string number(double d)
{
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

}  // namespace

std::string toText(const Value& v)
{
    switch (v.kind) {
        case Kind::Null:
            return "Nil";
        case Kind::Integer:
        case Kind::Int64:
            return std::to_string(v.i);
        case Kind::Single: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.7g", v.d);
            return buf;
        }
        case Kind::Double:
            return number(v.d);
        case Kind::Boolean:
            return v.i ? "True" : "False";
        case Kind::String:
            return v.s;
        case Kind::Object:
            return hostrt::className(v.obj());
        case Kind::Array:
            return v.array->element.name + "(" + std::to_string(v.array->items.size()) + ")";
    }
    return "";
}

std::string describe(const Value& v)
{
    if (v.kind == Kind::String) return objc::quoted(v.s);
    if (v.kind == Kind::Object) return hostrt::className(v.obj()) + " object";
    return toText(v);
}

namespace {

[[noreturn]] void mismatch(const Value& v, const Type& t, int line)
{
    std::string what = v.kind == Kind::Null ? std::string("Nil") : describe(v);
    if (v.kind == Kind::Array) what = "an array";
    raise(exc::kTypeMismatch, "cannot use " + what + " as " + t.name, line);
}

}  // namespace

int64_t toInteger(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

Value coerce(Value v, const Type& t, int line)
{
    if (t.isArray) {
        if (v.kind == Kind::Array && v.array->dimensions() == t.dimensions) return v;
        mismatch(v, t, line);
    }
    switch (t.base) {
        case Type::Integer:
        case Type::Int64: {
            if (!v.isNumber()) mismatch(v, t, line);
            if (v.isInteger())
                return t.base == Type::Integer ? Value::integer(v.i) : Value::int64(v.i);
            // A double beyond the type's range stops at its end, rather than wrapping.
            int64_t n = toInteger(v.d);
            if (t.base == Type::Integer)
                return Value::integer(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
            return Value::int64(n);
        }
        case Type::Single:
            if (!v.isNumber()) mismatch(v, t, line);
            return Value::single(v.number());
        case Type::Double:
            if (!v.isNumber()) mismatch(v, t, line);
            return Value::dbl(v.number());
        case Type::Boolean:
            if (v.kind != Kind::Boolean) mismatch(v, t, line);
            return v;
        case Type::String:
            if (v.kind != Kind::String) mismatch(v, t, line);
            return v;
        case Type::Variant:
            return v;
        case Type::AnyObject:
            if (v.kind != Kind::Object && v.kind != Kind::Null) mismatch(v, t, line);
            return v;
        case Type::Class:
            if (v.kind == Kind::Null) return Value::nilOf(hostTypeName(t.cls));
            if (v.kind != Kind::Object) mismatch(v, t, line);
            if (!hostrt::isa(v.obj(), t.cls))
                raise(exc::kIllegalCast,
                      "a " + hostrt::className(v.obj()) + " is not a " + t.cls->name, line);
            return v;
    }
    return v;
}

hostrt::ElementKind elementKind(const Type& t)
{
    using EK = hostrt::ElementKind;
    static const EK kinds[] = {EK::Int32,  EK::Int64,  EK::Single, EK::Double, EK::Boolean,
                               EK::String, EK::Object, EK::Object, EK::Object};
    return kinds[t.base];
}

hostrt::Value toHostOther(const Value& v, std::vector<hostrt::Ref>& keep)
{
    switch (v.kind) {
        case Kind::Null:
            return v.s.empty() ? hostrt::Value() : hostrt::Value::nilOf(v.s);
        case Kind::String:
            keep.push_back(hostrt::makeString(v.s));
            return hostrt::Value(keep.back());
        case Kind::Object:
            return hostrt::Value(v.ref);
        case Kind::Array: {
            using EK = hostrt::ElementKind;
            EK kind = elementKind(v.array->element);
            std::vector<hostrt::Element> elements;
            for (const Value& e : v.array->items) {
                hostrt::Value h = toHost(e, keep);
                switch (kind) {
                    case EK::Int32:
                        elements.emplace_back(h.integer());
                        break;
                    case EK::Int64:
                        elements.emplace_back(h.int64());
                        break;
                    case EK::Single:
                        elements.emplace_back(static_cast<float>(h.number()));
                        break;
                    case EK::Double:
                        elements.emplace_back(h.number());
                        break;
                    case EK::Boolean:
                        elements.emplace_back(h.boolean());
                        break;
                    case EK::String:
                        elements.emplace_back(h.string());
                        break;
                    default:
                        elements.emplace_back(h.object());
                        break;
                }
            }
            keep.push_back(hostrt::makeArray(kind, elements));
            return hostrt::Value(keep.back());
        }
        default:  // numbers and booleans, which toHost makes itself
            return toHost(v, keep);
    }
}

namespace {

// A host variant object of a scalar type, read as that scalar.
bool unboxVariant(hostrt::Object* o, Value& out)
{
    static const hostrt::ClassInfo* variant = hostrt::findClass("Variant");
    if (!variant || o->cls != variant) return false;
    std::optional<int32_t> type = hostrt::getInt32(o, "Type");
    if (!type) return false;
    hostrt::PropValue p;
    auto read = [&](const char* name) { return hostrt::getProperty(o, name, p); };
    switch (*type) {
        case hostrt::kTypeNil:
            out = Value();
            return true;
        case hostrt::kTypeInteger:
            if (!read("Int32Value")) return false;
            out = Value::integer(p.i);
            return true;
        case hostrt::kTypeInt64:
            if (!read("Int64Value")) return false;
            out = Value::int64(p.i);
            return true;
        case hostrt::kTypeSingle:
            if (!read("SingleValue")) return false;
            out = Value::single(p.d);
            return true;
        case hostrt::kTypeDouble:
        case hostrt::kTypeCurrency:
            if (!read("DoubleValue")) return false;
            out = Value::dbl(p.d);
            return true;
        case hostrt::kTypeBoolean:
            if (!read("BooleanValue")) return false;
            out = Value::boolean(p.i != 0);
            return true;
        case hostrt::kTypeString: {
            std::optional<std::string> s = hostrt::getStringBytes(o, "StringValue");
            if (!s) return false;
            out = Value::string(*s);
            return true;
        }
        default:
            return false;
    }
}

// A host array, read as an array of the program's own with the elements copied: numbers,
// Booleans and strings of their kind, objects as Variant elements.
bool unboxArray(hostrt::Object* o, Value& out)
{
    std::optional<std::vector<hostrt::Element>> elements = hostrt::arrayElements(o);
    if (!elements) return false;
    using EK = hostrt::ElementKind;
    static const std::pair<Type::Base, const char*> types[] = {
        {Type::Integer, "Integer"}, {Type::Int64, "Int64"},     {Type::Single, "Single"},
        {Type::Double, "Double"},   {Type::Boolean, "Boolean"}, {Type::String, "String"},
        {Type::Variant, "Variant"}, {Type::Variant, "Variant"}};
    EK kind = elements->empty() ? EK::Object : elements->front().kind;
    Type t;
    t.base = types[static_cast<int>(kind)].first;
    t.name = types[static_cast<int>(kind)].second;
    t.isArray = true;
    out = defaultValue(t);
    for (const hostrt::Element& e : *elements) {
        switch (e.kind) {
            case EK::Int32:
                out.array->items.push_back(Value::integer(e.i));
                break;
            case EK::Int64:
                out.array->items.push_back(Value::int64(e.i));
                break;
            case EK::Single:
                out.array->items.push_back(Value::single(e.d));
                break;
            case EK::Double:
                out.array->items.push_back(Value::dbl(e.d));
                break;
            case EK::Boolean:
                out.array->items.push_back(Value::boolean(e.i != 0));
                break;
            case EK::String:
                out.array->items.push_back(
                    Value::string(hostrt::stringBytes(static_cast<hostrt::String*>(e.p))));
                break;
            case EK::Date:
            case EK::Object: {
                auto* element = static_cast<hostrt::Object*>(e.p);
                out.array->items.push_back(
                    element ? fromHost(hostrt::Value(element), hostrt::Ref::retain(element))
                            : Value());
                break;
            }
        }
    }
    return true;
}

}  // namespace

Value fromHost(const hostrt::Value& v, const hostrt::Ref& owned)
{
    using K = hostrt::Value::Kind;
    switch (v.kind()) {
        case K::None:
            return Value::nilOf(v.staticType());
        case K::Integer:
            return Value::integer(v.integer());
        case K::Int64:
            return Value::int64(v.int64());
        case K::Single:
            return Value::single(v.number());
        case K::Double:
            return Value::dbl(v.number());
        case K::Boolean:
            return Value::boolean(v.boolean());
        case K::String:
            return Value::string(hostrt::stringBytes(v.string()));
        case K::Object: {
            Value out;
            if (unboxVariant(v.object(), out) || unboxArray(v.object(), out)) return out;
            return Value::object(owned.object() == v.object() ? owned
                                                              : hostrt::Ref::retain(v.object()));
        }
    }
    return Value();
}

}  // namespace hostlang
