// The binder: type names, and the names that are not variables.
#include "binder.h"

#include <hostrt/hostrt.h>

#include <unordered_set>

#include "builtins.h"
#include "members.h"

namespace hostlang {

namespace {

[[noreturn]] void fail(const Node& at, const std::string& message)
{
    throw SyntaxError(at.line, at.col, message);
}

// A class constant as the host declared it: a quoted string, a Boolean, a number, or any other
// text as a string.
Value constantOf(const hostrt::ConstantInfo& k)
{
    const std::string& v = k.value;
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return Value::string(v.substr(1, v.size() - 2));
    if (hostrt::sameName(v, "true") || hostrt::sameName(v, "false"))
        return Value::boolean(hostrt::sameName(v, "true"));
    try {
        std::vector<Token> t = tokenize(v);
        bool negative = t.size() > 1 && t[0].kind == Tok::Op && t[0].text == "-";
        const Token& n = t[negative ? 1 : 0];
        if (n.kind == Tok::Integer) return Value::integer(negative ? -n.integer : n.integer);
        if (n.kind == Tok::Double) return Value::dbl(negative ? -n.number : n.number);
    } catch (const SyntaxError&) {
    }
    return Value::string(v);
}

// Class.name: a constant of the class or a superclass (without arguments), or a shared method.
bool bindClassMember(MemberExpr& m, const hostrt::ClassInfo* cls)
{
    for (const hostrt::ClassInfo* c = cls; c; c = c->superclass) {
        for (const hostrt::ConstantInfo& k : c->constants)
            if (hostrt::sameName(k.name, m.name)) {
                if (m.parens) return false;
                m.constant = constantOf(k);
                m.classConstant = true;
                return true;
            }
        for (const hostrt::MethodInfo& s : c->sharedMethods)
            if (hostrt::sameName(s.decl.name, m.name)) {
                m.sharedClass = cls;
                return true;
            }
    }
    return false;
}

std::string argumentCount(int min, int max)
{
    return min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace

Type Binder::typeNamed(const Token& at)
{
    static const std::unordered_map<std::string, Type::Base> scalars = {
        {"integer", Type::Integer}, {"int32", Type::Integer},   {"int64", Type::Int64},
        {"single", Type::Single},   {"double", Type::Double},   {"boolean", Type::Boolean},
        {"string", Type::String},   {"variant", Type::Variant}, {"object", Type::AnyObject},
    };
    Type t;
    t.name = at.text;
    if (auto s = scalars.find(at.lower); s != scalars.end()) {
        t.base = s->second;
        return t;
    }
    t.cls = hostrt::findClass(at.text);
    if (!t.cls) throw SyntaxError(at.line, at.col, "unknown type '" + at.text + "'");
    t.base = Type::Class;
    t.name = t.cls->name;
    return t;
}

const hostrt::ClassInfo* Binder::exceptionBase()
{
    return hostrt::findClass(exc::kRuntime);
}

void Binder::define(const Token& name, Function* f)
{
    if (functions_.count(name.lower))
        throw SyntaxError(name.line, name.col, "'" + name.text + "' is already defined");
    if (findBuiltin(name.lower) || hostrt::findClass(name.text))
        throw SyntaxError(name.line, name.col,
                          "'" + name.text + "' is the name of a built-in function or class");
    functions_[name.lower] = f;
}

void Binder::bindAll()
{
    std::unordered_set<const NameExpr*> receivers;
    for (MemberExpr* m : classMembers_)
        receivers.insert(static_cast<NameExpr*>(m->receiver.get()));
    for (NameExpr* n : unresolved_) {
        int count = static_cast<int>(n->args.size());
        if (auto f = functions_.find(n->name); f != functions_.end()) {
            Function& fn = *f->second;
            int required = 0;
            for (const Param& p : fn.params)
                required += p.defaultValue ? 0 : 1;
            if (count < required || count > static_cast<int>(fn.params.size()))
                fail(*n, "'" + fn.name + "' takes " + std::to_string(fn.params.size()) +
                             " argument(s), not " + std::to_string(count));
            n->target = NameExpr::UserCall;
            n->function = &fn;
        } else if (const Builtin* b = findBuiltin(n->name)) {
            if (count < b->minArgs || count > b->maxArgs)
                fail(*n, "'" + n->spelled + "' takes " + argumentCount(b->minArgs, b->maxArgs) +
                             " argument(s), not " + std::to_string(count));
            n->target = NameExpr::BuiltinCall;
            n->builtin = b;
        } else if (const hostrt::ClassInfo* cls = hostrt::findClass(n->spelled)) {
            if (!receivers.count(n) || n->parens)
                fail(*n,
                     "the class '" + cls->name + "' is not a value (use New " + cls->name + ")");
            n->target = NameExpr::ClassName;
            n->cls = cls;
        } else {
            fail(*n, "unknown name '" + n->spelled + "'");
        }
    }
    for (MemberExpr* m : classMembers_) {
        auto* n = static_cast<NameExpr*>(m->receiver.get());
        if (n->target != NameExpr::ClassName) continue;
        if (!bindClassMember(*m, n->cls))
            fail(*m, n->cls->name + " has no shared method or constant '" + m->name + "'" +
                         didYouMean(m->name, sharedMemberNames(n->cls)));
    }
}

}  // namespace hostlang
