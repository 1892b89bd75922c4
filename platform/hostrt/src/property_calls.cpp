// Reading and writing properties by name for tests and the runner, through the host's one
// implementation of property access (properties.cpp), with the call's envelope around it.
#include "calling.h"

namespace hostrt {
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
