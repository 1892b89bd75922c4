// Calling plugin methods by name, as the host does: instance methods, shared methods,
// constructors and assignment through a setter. The overload is chosen from the argument types,
// then called through libffi with the C types of the declaration, inside an autorelease pool,
// and a host exception raised meanwhile is handed back with the result.
#include "calling.h"

namespace hostrt {
namespace {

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

}  // namespace hostrt
