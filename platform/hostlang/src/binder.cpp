// The binder: type names, and the names that are not variables.
#include "binder.h"

#include <hostrt/hostrt.h>

#include <unordered_set>

#include "builtins.h"
#include "classes.h"
#include "members.h"

namespace hostlang {

namespace {

// Node positions are taken from the syntax tree, so the error points at the use of the name that
// could not be bound, not at its definition.
[[noreturn]] void fail(const Node& at, const std::string& message)
{
    throw SyntaxError(at.line, at.col, message);
}

// A class constant as the host declared it: a quoted string, a Boolean, a number, or any other
// text as a string.
Value constantOf(const hostrt::ConstantInfo& k)
{
    const std::string& v = k.value;
    // The size test keeps a lone quote, which is both the first and the last character, from
    // passing as a quoted string. Only the outer quotes are removed.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return Value::string(v.substr(1, v.size() - 2));
    if (hostrt::sameName(v, "true") || hostrt::sameName(v, "false"))
        return Value::boolean(hostrt::sameName(v, "true"));
    try {
        std::vector<Token> t = tokenize(v);
        // The tokenizer gives a minus sign as an operator of its own, so -5 arrives as "-" and 5:
        // the number is then read from t[1] and negated.
        bool negative = t.size() > 1 && t[0].kind == Tok::Op && t[0].text == "-";
        const Token& n = t[negative ? 1 : 0];
        if (n.kind == Tok::Integer) return Value::integer(negative ? -n.integer : n.integer);
        if (n.kind == Tok::Double) return Value::dbl(negative ? -n.number : n.number);
    } catch (const SyntaxError&) {
    }
    // Reached when the text does not tokenize, or its token is neither an integer nor a double; it
    // is kept whole as a string.
    return Value::string(v);
}

// Class.name: a constant of the class or a superclass (without arguments), or a shared method.
bool bindClassMember(MemberExpr& m, const hostrt::ClassInfo* cls)
{
    // Walks from the named class up its superclasses, so the nearest declaration wins; within one
    // class the constants are tried before the shared methods.
    for (const hostrt::ClassInfo* c = cls; c; c = c->superclass) {
        for (const hostrt::ConstantInfo& k : c->constants)
            if (hostrt::sameName(k.name, m.name)) {
                // A constant takes no parentheses. Returning false ends the whole search, and
                // bindAll reports the name as not found.
                if (m.parens) return false;
                m.constant = constantOf(k);
                m.classConstant = true;
                return true;
            }
        for (const hostrt::MethodInfo& s : c->sharedMethods)
            if (hostrt::sameName(s.decl.name, m.name)) {
                // The class that was named is recorded, not the superclass where the method was
                // found.
                m.sharedClass = cls;
                return true;
            }
    }
    return false;
}

// Gives "2" when both limits are 2, and "0 to 1" for limits of 0 and 1.
std::string argumentCount(int min, int max)
{
    return min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
}

std::string lowered(std::string s)
{
    // The cast to unsigned char matters: std::tolower is undefined for a negative char, which a
    // byte above 127 may be.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The names are left out on purpose of the comparison: a scalar's Type keeps the program's
// spelling, so variables declared as int32 and Integer have different names but the same base.
// Classes are compared by the address of their ClassInfo.
bool sameType(const Type& a, const Type& b)
{
    return a.base == b.base && a.cls == b.cls && a.isArray == b.isArray;
}

// The declared type of an argument when it is a variable or an array's element; null otherwise.
const Type* staticType(const Expr& e, Type& element)
{
    // The result points into the syntax tree, or to the caller's element, which must therefore
    // live as long as the pointer is used. A NameExpr has a usable target only after bindAll's
    // main loop has bound it.
    if (auto* v = dynamic_cast<const VarRef*>(&e)) return &v->type;
    if (auto* n = dynamic_cast<const NameExpr*>(&e)) {
        if (n->target == NameExpr::Variable) return &n->variable->type;
        if (n->target == NameExpr::Element) {
            element = n->variable->type;
            // An array's variable has the array type; one element of it has the same type without
            // the array flag.
            element.isArray = false;
            return &element;
        }
    }
    return nullptr;
}

// Accepts any count from the required parameters up to all of them, so trailing optional ones may
// be left out.
void checkArgumentCount(const Node& at, const Function& fn, int count)
{
    if (count < fn.requiredCount() || count > static_cast<int>(fn.params.size()))
        fail(at, "'" + fn.name + "' takes " + std::to_string(fn.params.size()) +
                     " argument(s), not " + std::to_string(count));
}

// A reference to the variable of the slot, at the name.
std::unique_ptr<VarRef> variableAt(const NameExpr& n, Slot slot, const Type& type,
                                   const std::string& name)
{
    auto v = std::make_unique<VarRef>();
    v->line = n.line;
    v->col = n.col;
    v->slot = slot;
    v->type = type;
    v->name = name;
    return v;
}

// Self.name, for a name of the class's members read in one of its methods.
std::unique_ptr<MemberExpr> throughSelf(NameExpr& n)
{
    // Needs n.within to be a method with an owner; bindMember has also refused shared methods by
    // now, as they have no Self.
    Function& f = *n.within;
    Type cls;
    cls.base = Type::Class;
    cls.cls = &f.owner->info;
    cls.name = f.owner->info.name;
    std::unique_ptr<VarRef> self = variableAt(n, {false, f.selfSlot}, cls, "Self");
    auto m = std::make_unique<MemberExpr>();
    m->line = n.line;
    m->col = n.col;
    m->name = n.spelled;
    m->key = n.name;
    m->parens = n.parens;
    // The arguments move to the new member, which leaves n.args empty. Nothing may keep using the
    // name's own list after this.
    m->args = std::move(n.args);
    m->programReceiver = true;
    // The slot is copied before self is moved on the next line; in the other order self would be
    // null here.
    m->receiverSlot = self->slot;
    m->receiver = std::move(self);
    return m;
}

}  // namespace

Type Binder::typeNamed(const Token& at) const
{
    static const std::unordered_map<std::string, Type::Base> scalars = {
        {"integer", Type::Integer}, {"int32", Type::Integer},   {"int64", Type::Int64},
        {"single", Type::Single},   {"double", Type::Double},   {"boolean", Type::Boolean},
        {"string", Type::String},   {"variant", Type::Variant}, {"object", Type::AnyObject},
    };
    Type t;
    t.name = at.text;
    // Scalars are looked up first, by the lower-case name, so no class can take the place of one.
    // The type keeps the spelling of the program in its name, as only the base is set from the
    // table.
    if (auto s = scalars.find(at.lower); s != scalars.end()) {
        t.base = s->second;
        return t;
    }
    // A class of the program comes before the host's registry. The type then takes the declared
    // name of the class, whatever case the program wrote it in.
    ClassDef* own = programClass(at.lower);
    t.cls = own ? &own->info : hostrt::findClass(at.text);
    if (!t.cls) throw SyntaxError(at.line, at.col, "unknown type '" + at.text + "'");
    t.base = Type::Class;
    t.name = t.cls->name;
    return t;
}

const hostrt::ClassInfo* Binder::exceptionBase()
{
    return hostrt::findClass(exc::kRuntime);
}

// The binder keeps the bare pointer and never frees it, so the Function must outlive bindAll. The
// key is the lower-case name, which makes names independent of case.
void Binder::define(const Token& name, Function* f)
{
    if (functions_.count(name.lower))
        throw SyntaxError(name.line, name.col, "'" + name.text + "' is already defined");
    if (findBuiltin(name.lower) || hostrt::findClass(name.text) || classes_.count(name.lower))
        throw SyntaxError(name.line, name.col,
                          "'" + name.text + "' is the name of a built-in function or class");
    functions_[name.lower] = f;
}

void Binder::defineClass(const Token& name, ClassDef* c)
{
    if (classes_.count(name.lower))
        throw SyntaxError(name.line, name.col, "the class '" + name.text + "' is already defined");
    if (findBuiltin(name.lower) || hostrt::findClass(name.text))
        throw SyntaxError(name.line, name.col,
                          "'" + name.text + "' is the name of a built-in function or class");
    classes_[name.lower] = c;
}

// Null means that the program has no such class; typeNamed and bindAll then turn to the host's.
ClassDef* Binder::programClass(const std::string& lowerName) const
{
    auto c = classes_.find(lowerName);
    return c == classes_.end() ? nullptr : c->second;
}

// Every member of the class by name, those of its base first: properties are fields of the
// object after the base's, a method of the base's name replaces it (the object's class decides
// which runs), and the constructor is the nearest one.
void Binder::bindClass(ClassDef& c)
{
    if (c.bound) return;
    // The bases first, from the root down, without recursion.
    std::vector<ClassDef*> chain;
    // Stops at the first base already bound, since the bases above it were bound before it. For C
    // on B on A the chain is C, B, A, and the reverse walk below binds A, B, C.
    for (ClassDef* k = &c; k && !k->bound; k = k->base)
        chain.push_back(k);
    for (auto k = chain.rbegin(); k != chain.rend(); ++k)
        bindOneClass(**k);
}

void Binder::bindOneClass(ClassDef& c)
{
    c.bound = true;
    if (c.base) {
        // These are copies, so additions below leave the base as it is, while inherited fields
        // keep their index. A field thus has the same place in objects of the base and of every
        // derived class.
        c.members = c.base->members;
        c.fields = c.base->fields;
        c.constructor = c.base->constructor;
    }
    for (const ClassDef::Property& p : c.properties) {
        // The map already holds the inherited members, so a property can neither repeat nor hide
        // one, not even a method.
        std::string key = lowered(p.name);
        if (c.members.count(key))
            throw SyntaxError(p.line, p.col,
                              "'" + p.name + "' is already a member of " +
                                  (c.base ? c.base->info.name : c.info.name));
        ClassMember m;
        m.type = p.type;
        if (p.shared) {
            m.kind = ClassMember::SharedField;
            m.slot = p.slot;
        } else {
            m.kind = ClassMember::Field;
            // The index is the count of fields so far: after a base with two fields (0 and 1), the
            // first new one gets 2. It must be read before the push.
            m.index = static_cast<int>(c.fields.size());
            // Points at the entry in c.properties, so that container must not move its elements
            // once the class is bound.
            c.fields.push_back(&p);
        }
        c.members[key] = m;
    }
    for (Function* f : c.methods) {
        std::string key = lowered(f->name);
        // The constructor is kept apart from the members, so it can't be reached as an ordinary
        // name. Without one here, the copy from the base stays.
        if (key == "constructor") {
            c.constructor = f;
            continue;
        }
        auto it = c.members.find(key);
        // A method may replace an inherited method but not a property, whose users expect a field.
        if (it != c.members.end() && it->second.kind != ClassMember::Method &&
            it->second.kind != ClassMember::SharedMethod)
            throw SyntaxError(f->line, 1,
                              "'" + f->name + "' is already a property of " + c.info.name);
        ClassMember m;
        m.kind = f->shared ? ClassMember::SharedMethod : ClassMember::Method;
        m.function = f;
        c.members[key] = m;
    }
}

// A name read in a method of a class, when it names a member of the class (or of its host
// base): Self's member, or the shared one.
bool Binder::bindMember(NameExpr& n)
{
    // The caller has checked that the name is inside a method with an owner, and bindClass has
    // filled the members. A false result leaves n untouched, so that bindAll can try functions,
    // built-ins and classes.
    ClassDef& c = *n.within->owner;
    auto it = c.members.find(n.name);
    bool instance = false;
    if (it != c.members.end()) {
        const ClassMember& m = it->second;
        switch (m.kind) {
            case ClassMember::SharedField: {
                n.variable = variableAt(n, m.slot, m.type, n.spelled);
                n.target = n.parens ? NameExpr::Element : NameExpr::Variable;
                // With parentheses the shared property must be an array with exactly one index;
                // without them the name is the whole variable.
                if (n.parens && (!m.type.isArray || n.args.size() != 1))
                    fail(n, "'" + n.spelled + "' is not an array");
                return true;
            }
            case ClassMember::SharedMethod:
                checkArgumentCount(n, *m.function, static_cast<int>(n.args.size()));
                n.target = NameExpr::UserCall;
                n.function = m.function;
                // The address of the argument list is kept until the end of bindAll, so the node
                // must stay alive and its arguments in place.
                calls_.emplace_back(m.function, &n.args);
                return true;
            default:
                // A field or an instance method: both are reached through Self below.
                instance = true;
        }
    } else if (c.hostBase) {
        // The host base is asked only when the program's classes have no member of that name, so
        // their members come first.
        instance = hostrt::findProperty(c.hostBase, n.spelled) ||
                   !hostrt::findMethods(c.hostBase, n.spelled).empty();
    }
    if (!instance) return false;
    if (n.within->shared)
        fail(n, "'" + n.spelled + "' is a member of each " + c.info.name +
                    ": a shared method has no Self");
    n.member = throughSelf(n);
    n.target = NameExpr::Member;
    return true;
}

// The arguments of ByRef parameters must be places, of the parameter's type where the argument
// declares one.
void Binder::checkCall(const Function& f, const Args& args)
{
    // Both limits are needed: a call may leave out optional parameters, which then have no
    // argument to check.
    for (size_t i = 0; i < args.size() && i < f.params.size(); ++i) {
        const Param& p = f.params[i];
        if (!p.byRef) continue;
        const Expr& a = *args[i];
        if (!a.assignable())
            fail(a, "the argument of the ByRef parameter '" + p.name + "' of '" + f.name +
                        "' must be a variable, an array element or a property");
        Type element;
        const Type* t = staticType(a, element);
        // No conversion is made for ByRef: an Integer variable is refused for a Double parameter.
        // A Variant parameter takes any type, and a place whose type staticType cannot tell is let
        // through.
        if (t && !sameType(*t, p.type) && p.type.base != Type::Variant)
            fail(a, "the ByRef parameter '" + p.name + "' of '" + f.name + "' is of type " +
                        p.type.name + ": its argument must be too, not of type " + t->name);
    }
}

void Binder::bindAll()
{
    // Classes go first, since bindMember and the shared members below read their member tables.
    for (auto& [name, c] : classes_)
        bindClass(*c);
    // Names that stand before a dot. A bare class name is allowed only there, so the main loop
    // must know them in advance.
    std::unordered_set<const NameExpr*> receivers;
    for (MemberExpr* m : classMembers_)
        receivers.insert(static_cast<NameExpr*>(m->receiver.get()));
    for (NameExpr* n : unresolved_) {
        int count = static_cast<int>(n->args.size());
        // The order of these branches is the order of precedence: a member of the method's class
        // hides a function of the program, which comes before built-ins and classes.
        if (n->within && n->within->owner && bindMember(*n)) {
            // a member of the method's class
        } else if (auto f = functions_.find(n->name); f != functions_.end()) {
            Function& fn = *f->second;
            checkArgumentCount(*n, fn, count);
            n->target = NameExpr::UserCall;
            n->function = &fn;
            calls_.emplace_back(&fn, &n->args);
        } else if (const Builtin* b = findBuiltin(n->name)) {
            if (count < b->minArgs || count > b->maxArgs)
                fail(*n, "'" + n->spelled + "' takes " + argumentCount(b->minArgs, b->maxArgs) +
                             " argument(s), not " + std::to_string(count));
            n->target = NameExpr::BuiltinCall;
            n->builtin = b;
        } else if (const hostrt::ClassInfo* cls = programClass(n->name)
                                                      ? &programClass(n->name)->info
                                                      : hostrt::findClass(n->spelled)) {
            // A class name with one argument, as in Name(x), is a cast, unless it is the receiver
            // of a deferred member.
            if (n->parens && n->args.size() == 1 && !receivers.count(n)) {
                n->target = NameExpr::Cast;
                n->cls = cls;
                n->cast.base = Type::Class;
                n->cast.cls = cls;
                n->cast.name = cls->name;
                continue;
            }
            if (!receivers.count(n) || n->parens)
                fail(*n,
                     "the class '" + cls->name + "' is not a value (use New " + cls->name + ")");
            n->target = NameExpr::ClassName;
            n->cls = cls;
        } else {
            fail(*n, "unknown name '" + n->spelled + "'");
        }
    }
    // Waits for the loop above, because whether a name can be assigned depends on its target. A
    // name bound through Self must also have an assignable member.
    for (NameExpr* n : unresolved_)
        if (n->assigned &&
            (!n->assignable() || (n->target == NameExpr::Member && !n->member->assignable())))
            fail(*n, "cannot assign to '" + n->spelled + "'");
    for (MemberExpr* m : classMembers_) {
        auto* n = static_cast<NameExpr*>(m->receiver.get());
        // The receiver turned out to be a variable, a call or another value, so the member is not
        // one of a class name and is left as it is.
        if (n->target != NameExpr::ClassName) continue;
        if (ClassDef* c = programClassOf(n->cls)) {
            auto it = c->members.find(m->key);
            if (it != c->members.end()) {
                if (it->second.kind == ClassMember::Field || it->second.kind == ClassMember::Method)
                    fail(*m, "'" + m->name + "' is a member of each " + c->info.name +
                                 ", not a shared one");
                // Points into the class's member table, which must not change after bindClass.
                m->programShared = &it->second;
                continue;
            }
        }
        if (!bindClassMember(*m, n->cls))
            fail(*m, n->cls->name + " has no shared method or constant '" + m->name + "'" +
                         didYouMean(m->name, sharedMemberNames(n->cls)));
    }
    // A super call starts at the base, not at the object's class, so the function is fixed here.
    // Only instance methods count, and the constructor is the nearest one the base has or
    // inherited.
    for (SuperCall* s : superCalls_) {
        ClassDef& c = *s->within->owner;
        if (c.base) {
            if (s->name == "constructor") {
                s->function = c.base->constructor;
            } else if (auto it = c.base->members.find(s->name);
                       it != c.base->members.end() && it->second.kind == ClassMember::Method) {
                s->function = it->second.function;
            }
        }
        if (s->function) {
            checkArgumentCount(*s, *s->function, static_cast<int>(s->args.size()));
            // Without a function the call is still accepted when the class has a host base, or
            // when it is a constructor call with no arguments, which then has nothing to run.
            calls_.emplace_back(s->function, &s->args);
        } else if (!c.hostBase && !(s->name == "constructor" && s->args.empty())) {
            fail(*s, c.info.name +
                         (c.base ? "'s base class has no method '" : " has no base class with '") +
                         s->spelled + "'");
        }
    }
    // Comes last because an argument may itself be a name: in f(x), the type of x is known only
    // once x is bound, and x may come after f in the list.
    for (auto& [f, args] : calls_)
        if (f->refCount) checkCall(*f, *args);
}

}  // namespace hostlang
