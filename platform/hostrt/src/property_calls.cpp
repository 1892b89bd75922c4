// Reading and writing properties by name for tests and the runner, through the host's one
// implementation of property access (properties.cpp), with the call's envelope around it. A
// call site remembers the property it found for the receiver's class.
#include "calling.h"

namespace hostrt {
namespace {

Value fromProp(const PropValue& p, CallResult& r)
{
    // For strings and objects the result is split in two: the returned Value carries the pointer,
    // and r.owned holds the reference behind it. A null string or object becomes an empty Value
    // and leaves r.owned untouched.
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
            // An owned result already carries a reference, so adopt takes it over without locking,
            // while retain locks first. Either way r.owned ends up with exactly one reference to
            // drop.
            r.owned = p.owned ? Ref::adopt(p.s) : Ref::retain(p.s);
            return Value(p.s);
        case PropValue::Kind::Object:
            if (!p.o) return Value();
            r.owned = p.owned ? Ref::adopt(p.o) : Ref::retain(p.o);
            return Value(p.o);
    }
    return Value();
}

// Fills p in the form the declared type t asks for, or answers false when fit refuses the value.
// Boxes made on the way are owned by keep, which must outlive p because p.o is a bare pointer.
bool toProp(const Value& v, const HostType& t, PropValue& p, std::vector<Ref>& keep)
{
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
            // A value that is neither nil nor an object, such as the integer 5 given to a Variant
            // property, has to be boxed first. Nil skips this and leaves p.o null.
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

// The receiver's property of the plan's name, looked up once per class; an error when there is
// none.
const PropertyInfo* propertyOf(CallPlan& p, Object* o, CallResult& r)
{
    if (!o || !isLive(o)) {
        r.error = "property \"" + p.name + "\" of " + notLiving(o);
        return nullptr;
    }
    // A failed lookup is remembered as well: looked stays true with a null property, so the same
    // class is not searched again. A receiver of another class starts a new search.
    if (!p.looked || p.cls != o->cls) {
        p.cls = o->cls;
        p.looked = true;
        p.property = findProperty(o->cls, p.name);
        if (p.property) p.propertyType = hostType(p.property->type);
    }
    if (!p.property) r.error = className(o) + " has no property \"" + p.name + "\"";
    return p.property;
}

}  // namespace

// Errors found before the getter is tried return before called and the read counter are touched,
// so only real attempts count.
CallResult CallPlan::readProperty(Object* o, std::span<const Value> args)
{
    CallResult r;
    const PropertyInfo* prop = propertyOf(*this, o, r);
    if (!prop) return r;
    if (!args.empty()) {
        r.error = "property \"" + name + "\" takes no arguments";
        return r;
    }
    PropValue p;
    bool read = false;
    r.called = true;
    ++*reads;
    envelope(r, [&] { read = getPropertyValue(o, *prop, p); });
    if (!read) {
        r.error = "property \"" + name + "\" cannot be read";
        return r;
    }
    // The conversion must come after the envelope, since p is filled inside it. fromProp also
    // stores the reference in r.owned.
    r.value = fromProp(p, r);
    return r;
}

CallResult CallPlan::writeProperty(Object* o, std::span<const Value> args)
{
    CallResult r;
    const PropertyInfo* prop = propertyOf(*this, o, r);
    if (!prop) return r;
    if (args.size() != 1) {
        r.error = "property \"" + name + "\" takes one value";
        return r;
    }
    const Value& value = args[0];
    PropValue p;
    // Declared outside the envelope so that a boxed value stays alive until setPropertyValue has
    // returned.
    std::vector<Ref> keep;
    // Comes before toProp, which tests the value against propertyType.
    refresh(propertyType);
    if (!toProp(value, propertyType, p, keep)) {
        r.error = "cannot assign " + value.describe() + " to property \"" + prop->name + "\" as " +
                  prop->type;
        return r;
    }
    bool written = false;
    r.called = true;
    envelope(r, [&] { written = setPropertyValue(o, *prop, p); });
    if (!written) r.error = "property \"" + name + "\" cannot be written";
    return r;
}

CallResult readProperty(const Ref& obj, std::string_view name)
{
    return CallSite::propertyRead(name)(obj);
}

CallResult writeProperty(const Ref& obj, std::string_view name, const Value& value)
{
    // The span views the caller's value in place, giving the single argument a property write
    // insists on.
    return CallSite::propertyWrite(name)(obj, std::span<const Value>(&value, 1));
}

}  // namespace hostrt
