// The values the call layer passes to plugin methods and answers with: made from numbers,
// booleans, host strings and objects, or a nil of a declared type, and described for messages.
// A value is a few plain words, copied without allocating.
#include <hostrt/calls.h>

#include <set>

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
    // One copy of each type name for the life of the process, so values copy as plain words and
    // two nils of one type hold the same name.
    static auto* names = new std::set<std::string, std::less<>>;
    if (type.empty()) return Value();
    auto it = names->find(type);
    if (it == names->end()) it = names->emplace(type).first;
    Value v;
    v.type_ = &*it;
    return v;
}

const std::string& Value::staticType() const
{
    static const std::string none;
    return type_ ? *type_ : none;
}

std::string Value::describe() const
{
    switch (kind_) {
        case Kind::None:
            return staticType().empty() ? "nil" : "nil " + staticType();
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
