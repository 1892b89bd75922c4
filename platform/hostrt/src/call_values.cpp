// The values the call layer passes to plugin methods and answers with: made from numbers,
// booleans, host strings and objects, or a nil of a declared type, and described for messages.
#include <hostrt/calls.h>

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

}  // namespace hostrt
