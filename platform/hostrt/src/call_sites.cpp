// Call sites: a call by name that remembers what it chose. The members of the name are looked
// up once per receiver class (for a member named in a program, whether it is a property or a
// method too), the overload is chosen once per set of argument kinds, and a call that matches
// what the site remembers goes straight to the marshalling and the libffi call. The by-name
// functions of calls.cpp are each a call site used once, so both paths choose, call and fail
// alike.
#include "calling.h"

namespace hostrt {
namespace {

using Target = CallPlan::Target;

// True when every argument is of the kind (and class, and declared type) the plan chose for.
// Objects and strings must be living to match: a dead one goes to the choice, which reports it.
bool sameKindsChecked(const CallPlan& p, std::span<const Value> args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const Value& v = args[i];
        const CallPlan::ArgKind& k = p.kinds[i];
        if (v.kind() != k.kind) return false;
        switch (v.kind()) {
            case Value::Kind::Object:
                if (!isLive(v.object()) || v.object()->cls != k.cls) return false;
                break;
            case Value::Kind::String:
                if (!isLiveString(v.string())) return false;
                break;
            case Value::Kind::None:
                if (&v.staticType() != k.type) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

// The same, where numbers and booleans match by their kind alone.
inline bool sameKinds(const CallPlan& p, std::span<const Value> args)
{
    if (p.kinds.size() != args.size()) return false;
    if (!p.scalarKinds) return sameKindsChecked(p, args);
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].kind() != p.kinds[i].kind) return false;
    return true;
}

// Looks the members of the name up in the class.
void lookUpMembers(CallPlan& p, ClassInfo* cls)
{
    p.cls = cls;
    p.looked = true;
    p.candidates = candidates(cls, p.name, p.exact, p.target == Target::Shared);
    p.method = nullptr;
    p.interface = nullptr;
}

// Looks the members up, unless the plan did so last in that class.
inline void lookUp(CallPlan& p, ClassInfo* cls)
{
    if (!p.looked || p.cls != cls) lookUpMembers(p, cls);
}

// Chooses the overload for the arguments anew, and remembers it with their kinds.
const MethodInfo* chooseOverload(CallPlan& p, std::span<const Value> args, CallResult& r)
{
    p.method = nullptr;
    p.interface = nullptr;
    ++p.choices;
    Choice c = choose(p.candidates, p.name, args);
    if (!c.method) {
        r.error = std::move(c.error);
        return nullptr;
    }
    p.method = c.method;
    p.kinds.clear();
    p.scalarKinds = true;
    for (const Value& v : args) {
        p.kinds.push_back({v.kind(), v.object() ? v.object()->cls : nullptr, &v.staticType()});
        Value::Kind k = v.kind();
        if (k == Value::Kind::Object || k == Value::Kind::String || k == Value::Kind::None)
            p.scalarKinds = false;
    }
    return p.method;
}

// The overload for the arguments: the one remembered, or a new choice.
inline const MethodInfo* overloadFor(CallPlan& p, std::span<const Value> args, CallResult& r)
{
    if (p.method && sameKinds(p, args)) return p.method;
    return chooseOverload(p, args, r);
}

// Prepares the chosen method's interface and keeps it in the plan for the calls that follow;
// false, with the reason in the result, when the host cannot pass its parameters.
bool prepareCall(CallResult& r, CallPlan& p, bool withSelf)
{
    PreparedMethod& pm = prepared(*p.method);
    if (!pm.unsupported.empty()) {
        r.error = pm.unsupported;
        return false;
    }
    p.prepared = &pm;
    p.interface = &functionInterface(*p.method, withSelf);
    return true;
}

// Calls the chosen method with the arguments given and the defaults of those left out.
inline void callMethod(CallResult& r, CallPlan& p, Object* self, std::span<const Value> given)
{
    r.method = p.method;
    if (!p.interface && !prepareCall(r, p, self != nullptr)) return;
    invoke(r, p.method->function, *p.interface, self, given, p.prepared);
}

CallResult callInstance(CallPlan& p, Object* obj, std::span<const Value> args, bool held)
{
    CallResult r;
    if (!obj || (!held && !isLive(obj))) {
        r.error = "method \"" + p.name + "\" called on " + notLiving(obj);
        return r;
    }
    if (!p.parseError.empty()) {
        r.error = p.parseError;
        return r;
    }
    lookUp(p, obj->cls);
    r.noMember = p.candidates.empty();
    if (overloadFor(p, args, r)) callMethod(r, p, obj, args);
    return r;
}

CallResult callShared(CallPlan& p, std::span<const Value> args)
{
    CallResult r;
    ClassInfo* cls = p.looked ? p.cls : findClass(p.className);
    if (!cls) {
        r.error = "no class \"" + p.className + "\"";
        return r;
    }
    if (!p.parseError.empty()) {
        r.error = p.parseError;
        return r;
    }
    lookUp(p, cls);
    r.noMember = p.candidates.empty();
    if (overloadFor(p, args, r)) callMethod(r, p, nullptr, args);
    return r;
}

CallResult construct(CallPlan& p, Object* obj, std::span<const Value> args)
{
    CallResult r;
    if (!obj || !isLive(obj)) {
        r.error = "Constructor called on " + notLiving(obj);
        return r;
    }
    lookUp(p, obj->cls);
    // A class that declares no Constructor is made by "New" alone.
    if (p.candidates.empty() && args.empty()) {
        r.called = true;
        return r;
    }
    if (overloadFor(p, args, r)) callMethod(r, p, obj, args);
    return r;
}

CallResult newObject(CallPlan& p, std::span<const Value> args)
{
    // The class is looked up until it exists, then kept with the Constructor's candidates.
    ClassInfo* cls = p.looked ? p.cls : findClass(p.className);
    Ref obj;
    if (cls) {
        objc::AutoreleasePool pool;
        obj = Ref::adopt(newInstance(*cls));
    }
    if (!obj) {
        CallResult r;
        r.error = "cannot make an object of class \"" + p.className + "\"";
        return r;
    }
    CallResult r = construct(p, obj.object(), args);
    r.value = Value(obj);
    r.owned = std::move(obj);
    return r;
}

CallResult assign(CallPlan& p, Object* obj, std::span<const Value> args)
{
    CallResult r;
    if (!obj || !isLive(obj)) {
        r.error = "assignment to \"" + p.name + "\" of " + notLiving(obj);
        return r;
    }
    if (args.size() != 1) {
        r.error = "assignment to \"" + p.name + "\" takes one value";
        return r;
    }
    if (!p.looked || p.cls != obj->cls) {
        p.cls = obj->cls;
        p.looked = true;
        p.method = nullptr;
        for (const MethodInfo* m : findMethods(obj->cls, p.name))
            if (m->setter && m->decl.params.empty()) {
                p.method = m;
                break;
            }
    }
    const MethodInfo* target = p.method;
    if (!target) {
        r.error = "\"" + p.name + "\" cannot be assigned";
        r.noMember = true;
        return r;
    }
    const Value& value = args[0];
    PreparedMethod& pm = prepared(*target);
    refresh(pm.result);
    if (!fit(value, pm.result)) {
        r.error = "cannot assign " + value.describe() + " to \"" + target->text + "\"";
        return r;
    }
    r.method = target;
    invoke(r, target->setter, setterInterface(*target), obj, args);
    return r;
}

// A property call, with the property it found for a living receiver, or that it found none.
CallResult propertyCall(CallPlan& p, Object* obj, std::span<const Value> args, bool held,
                        CallResult (CallPlan::*access)(Object*, std::span<const Value>))
{
    CallResult r = (p.*access)(obj, args);
    if (obj && (held || isLive(obj)) && p.looked && p.cls == obj->cls) {
        r.property = p.property;
        r.noMember = !p.property;
    }
    return r;
}

// What a member named in a program is in the class: a property of the name, or else the
// methods of the name (a read) or the method whose setter takes a value (a write).
void lookUpMember(CallPlan& p, ClassInfo* cls, bool write)
{
    lookUpMembers(p, cls);
    p.property = findProperty(cls, p.name);
    if (p.property) {
        p.propertyType = hostType(p.property->type);
        return;
    }
    if (!write) return;
    for (const MethodInfo* m : findMethods(cls, p.name))
        if (m->setter && m->decl.params.empty()) {
            p.method = m;
            break;
        }
}

// The call a member named in a program makes for the receiver: of its property, or else of the
// method (a read) or the method's setter (a write). A receiver that is not living goes the
// method's way, which reports it.
Target memberTarget(CallPlan& p, Object* obj, bool held, bool write)
{
    if (obj && (held || isLive(obj))) {
        if (!p.looked || p.cls != obj->cls) lookUpMember(p, obj->cls, write);
        if (p.property) return write ? Target::PropertyWrite : Target::PropertyRead;
    }
    return write ? Target::Assignment : Target::Method;
}

}  // namespace

CallResult CallPlan::call(Object* receiver, std::span<const Value> args, bool held)
{
    Target t = target;
    if (t == Target::MemberRead || t == Target::MemberWrite)
        t = memberTarget(*this, receiver, held, t == Target::MemberWrite);
    switch (t) {
        case Target::Method:
            return callInstance(*this, receiver, args, held);
        case Target::Shared:
            return callShared(*this, args);
        case Target::Constructor:
            return construct(*this, receiver, args);
        case Target::NewObject:
            return newObject(*this, args);
        case Target::Assignment:
            return assign(*this, receiver, args);
        case Target::PropertyRead:
            return propertyCall(*this, receiver, args, held, &CallPlan::readProperty);
        case Target::PropertyWrite:
            return propertyCall(*this, receiver, args, held, &CallPlan::writeProperty);
        case Target::MemberRead:
        case Target::MemberWrite:
            break;
    }
    return CallResult();
}

namespace {

std::unique_ptr<CallPlan> plan(Target target, std::string_view name,
                               std::string_view className = {})
{
    auto p = std::make_unique<CallPlan>();
    p->target = target;
    p->name = std::string(name);
    p->className = std::string(className);
    // A method named by its whole declaration calls exactly that overload.
    bool byName = target == Target::Method || target == Target::Shared;
    if (byName && name.find_first_of("( ") != std::string_view::npos) {
        ParsedDeclaration parsed = parseDeclaration(name);
        if (parsed)
            p->exact = *parsed;
        else
            p->parseError = parsed.error;
    }
    if (target == Target::PropertyRead || target == Target::MemberRead)
        p->reads = &propertyReadCounter(name);
    return p;
}

}  // namespace

CallSite CallSite::method(std::string_view name)
{
    return CallSite(plan(Target::Method, name));
}

CallSite CallSite::shared(std::string_view className, std::string_view name)
{
    return CallSite(plan(Target::Shared, name, className));
}

CallSite CallSite::constructor()
{
    return CallSite(plan(Target::Constructor, "Constructor"));
}

CallSite CallSite::newObject(std::string_view className)
{
    return CallSite(plan(Target::NewObject, "Constructor", className));
}

CallSite CallSite::assignment(std::string_view name)
{
    return CallSite(plan(Target::Assignment, name));
}

CallSite CallSite::propertyRead(std::string_view name)
{
    return CallSite(plan(Target::PropertyRead, name));
}

CallSite CallSite::propertyWrite(std::string_view name)
{
    return CallSite(plan(Target::PropertyWrite, name));
}

CallSite CallSite::memberRead(std::string_view name)
{
    return CallSite(plan(Target::MemberRead, name));
}

CallSite CallSite::memberWrite(std::string_view name)
{
    return CallSite(plan(Target::MemberWrite, name));
}

CallSite::CallSite(std::unique_ptr<CallPlan> plan) : plan_(std::move(plan)) {}
CallSite::CallSite(CallSite&&) noexcept = default;
CallSite& CallSite::operator=(CallSite&&) noexcept = default;
CallSite::~CallSite() = default;

CallResult CallSite::operator()(Object* receiver, std::span<const Value> args)
{
    return plan_->call(receiver, args);
}

CallResult CallSite::operator()(const Ref& receiver, std::span<const Value> args)
{
    return plan_->call(receiver.object(), args, receiver.object() != nullptr);
}

const MethodInfo* CallSite::chosen() const
{
    return plan_->method;
}

long CallSite::choiceCount() const
{
    return plan_->choices;
}

}  // namespace hostrt
