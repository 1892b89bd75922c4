// Variables and constants in their scopes while a program is read.
#include "scopes.h"

#include "specialise.h"

namespace hostlang {

// Binds names to variable slots and constants as declarations are read, on two stacks of scopes:
// one for the main program, one for the Sub or Function between enterFunction and leaveFunction. A
// declaration goes into the top scope of the stack in use, and lookup walks that stack from the
// top down. Slots are counted per frame or over the globals, and are not handed back when a scope
// closes. The main stack starts with the top-level scope, which lookup also searches from inside a
// function.
Scopes::Scopes()
{
    mainScopes_.emplace_back();
}

void Scopes::open()
{
    current().emplace_back();
}

void Scopes::close()
{
    current().pop_back();
}

void Scopes::enterFunction(Function* f)
{
    fn_ = f;
    funcScopes_.clear();
    funcScopes_.emplace_back();
}

void Scopes::leaveFunction()
{
    fn_ = nullptr;
}

const Scopes::Binding* Scopes::lookup(const std::string& name) const
{
    const std::vector<Scope>& s = current();
    // Innermost first, so an inner declaration hides an outer one of the same name.
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (auto f = it->find(name); f != it->end()) return &f->second;
    // A Sub or Function sees the main program's top-level names, unless a member of its class
    // has the name.
    if (members_ && members_->count(name)) return nullptr;
    // Just the outermost main scope is searched: variables of nested main-program blocks stay out
    // of a function's reach.
    if (fn_)
        if (auto f = mainScopes_.front().find(name); f != mainScopes_.front().end())
            return &f->second;
    return nullptr;
}

Scopes::Scope& Scopes::innermostFor(const Token& name)
{
    Scope& scope = current().back();
    // The innermost scope alone is checked, so a block may redeclare a name of an enclosing one.
    if (scope.count(name.lower))
        throw SyntaxError(name.line, name.col, "'" + name.text + "' is already declared");
    return scope;
}

std::unique_ptr<VarRef> Scopes::bind(const Token& name, Binding b)
{
    innermostFor(name)[name.lower] = b;
    return reference(name, b);
}

std::unique_ptr<VarRef> Scopes::declare(const Token& name, const Type& type)
{
    Binding b;
    b.type = type;
    b.global = fn_ == nullptr;
    // Checked before a slot is taken, so a duplicate name throws without using one up.
    innermostFor(name);
    b.slot = fn_ ? fn_->frameSize++ : globalCount_++;
    if (b.global) noteGlobal(b.slot, type);
    return bind(name, b);
}

void Scopes::noteGlobal(int slot, const Type& type)
{
    const Kind k = kindOf(type);
    if (k != Kind::Null && k != Kind::String) scalarGlobals_.emplace_back(slot, type);
}

std::unique_ptr<VarRef> Scopes::declareByRef(const Token& name, const Type& type, int refIndex)
{
    Binding b;
    b.type = type;
    // No slot is taken: a refIndex of 0 or more marks the variable, and slot keeps its default 0
    // without meaning.
    b.refIndex = refIndex;
    return bind(name, b);
}

std::unique_ptr<VarRef> Scopes::declareKept(const Token& name, const Type& type)
{
    Binding b;
    b.type = type;
    b.global = true;
    innermostFor(name);
    b.slot = globalCount_++;
    noteGlobal(b.slot, type);
    return bind(name, b);
}

int Scopes::declareSelf(const Type& type)
{
    Binding b;
    b.type = type;
    // The slot comes from the function's frame, so enterFunction must have been called.
    b.slot = fn_->frameSize++;
    Scope& scope = current().back();
    scope["self"] = b;
    scope["me"] = b;
    return b.slot;
}

void Scopes::declareConstant(const Token& name, Value value)
{
    Scope& scope = innermostFor(name);
    Binding b;
    b.isConst = true;
    b.constant = std::move(value);
    scope[name.lower] = std::move(b);
}

std::unique_ptr<VarRef> Scopes::reference(const Token& at, const Binding& b)
{
    auto v = std::make_unique<VarRef>();
    v->line = at.line;
    v->col = at.col;
    v->slot = {b.global, b.slot};
    v->type = b.type;
    v->name = at.text;
    v->refIndex = b.refIndex;
    return v;
}

std::unique_ptr<VarRef> Scopes::variable(const Token& at) const
{
    const Binding* b = lookup(at.lower);
    if (!b || b->isConst)
        throw SyntaxError(at.line, at.col, "'" + at.text + "' is not a declared variable");
    return reference(at, *b);
}

}  // namespace hostlang
