// Reading expressions, from the loosest binding to the tightest: the operators by precedence, the
// members, calls and indexes after an operand, Super, and the literals and names.
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>

#include "classes.h"
#include "folding.h"
#include "members.h"
#include "parser.h"
#include "unsupported.h"

namespace hostlang {

namespace {

using Binding = Scopes::Binding;

}  // namespace

// False is the cautious answer: anything but a plain variable of a host class gives it. So does a
// program class whose host base is that class or derives from it, since the variable could then
// hold one of the program's objects.
bool Parser::hostOnly(const Expr* receiver) const
{
    auto* v = dynamic_cast<const VarRef*>(receiver);
    if (!v || v->type.base != Type::Class || v->type.isArray || programClassOf(v->type.cls))
        return false;
    for (const ClassDef& c : prog_.classes->defs)
        if (hostrt::isSubclass(c.hostBase, v->type.cls)) return false;
    return true;
}

ExprPtr Parser::parseExpr()
{
    Nesting guard(*this);
    // Inside a nested expression a parenthesis after a callee opens its arguments as usual, so the
    // call-head rule is switched off here and put back for the rest of the head.
    bool head = std::exchange(head_, false);
    ExprPtr e = parseLevel(kOr);
    head_ = head;
    return e;
}

bool Parser::acceptCallParen()
{
    if (!isOp("(")) return false;
    if (head_) {
        // Finds the matching ")" without consuming anything, then judges by the token after it. In
        // a call head, f (1), 2 has a comma there, so "(" starts the first argument; f (1, 2) at
        // the end of a line is an argument list. "else" counts as an end for an If written on one
        // line. With no matching ")" on the line the list is opened too, so that parseArgs reports
        // the error.
        size_t i = p_;
        for (int depth = 0; i < t_.size() && t_[i].kind != Tok::Newline; ++i) {
            if (t_[i].kind == Tok::Op && t_[i].text == "(") ++depth;
            if (t_[i].kind == Tok::Op && t_[i].text == ")" && --depth == 0) break;
        }
        const Token& after = i + 1 < t_.size() ? t_[i + 1] : t_.back();
        bool ends = i >= t_.size() || t_[i].kind == Tok::Newline || after.kind == Tok::Newline ||
                    after.kind == Tok::End || (after.kind == Tok::Name && after.lower == "else") ||
                    (after.kind == Tok::Op &&
                     (after.text == "=" || after.text == "." || after.text == "("));
        if (!ends) return false;
    }
    ++p_;
    return true;
}

// The heights of the operands and arguments must be final by now, as they are read and not
// recomputed. Null operands are skipped, and a node with nothing below it gets height 1.
void Parser::measure(Expr& e, const Token& at, std::initializer_list<const Expr*> operands,
                     const Args& args)
{
    int below = 0;
    for (const Expr* o : operands)
        if (o) below = std::max(below, o->height);
    for (const ExprPtr& a : args)
        below = std::max(below, a->height);
    e.height = below + 1;
    if (e.height > kMaxHeight) fail(at, "nested too deeply");
}

ExprPtr Parser::binary(const Token& at, Binary::Op op, ExprPtr l, ExprPtr r)
{
    auto b = node<Binary>(at);
    b->op = op;
    b->left = std::move(l);
    b->right = std::move(r);
    // Is never counts as constant, even between two literals.
    b->constant = op != Binary::Is && b->left->isConstant() && b->right->isConstant();
    measure(*b, at, {b->left.get(), b->right.get()});
    return fold(std::move(b));
}

const Binary::Op* Parser::operatorAt(Level level) const
{
    // Indexed by Level, so the rows must stay in the order of that enum. The table is static,
    // which keeps the returned pointer valid after the call.
    static const std::vector<std::pair<const char*, Binary::Op>> ops[] = {
        {{"or", Binary::Or}, {"xor", Binary::Xor}},
        {{"and", Binary::And}},
        {{"&", Binary::Concat}},
        {{"+", Binary::Add}, {"-", Binary::Sub}},
        {{"mod", Binary::Mod}},
        {{"\\", Binary::IntDiv}},
        {{"*", Binary::Mul}, {"/", Binary::Div}},
    };
    const Token& t = peek();
    for (const auto& [text, op] : ops[level])
        if ((t.kind == Tok::Op && t.text == text) || (t.kind == Tok::Name && t.lower == text))
            return &op;
    return nullptr;
}

// Reads what stands on either side of an operator of this level. Most levels go to the next one,
// but And goes through parseNot and parseCompare, which come back in at kConcat, and the tightest
// level goes on to the unary operators.
ExprPtr Parser::operand(Level level)
{
    switch (level) {
        case kOr:
            return parseLevel(kAnd);
        case kAnd:
            return parseNot();
        case kMul:
            return parseUnary();
        default:
            return parseLevel(static_cast<Level>(level + 1));
    }
}

// The loop makes operators of one level group to the left: 10 - 4 - 3 becomes (10 - 4) - 3, which
// is 3. A recursive call for the right side at the same level would give 9.
ExprPtr Parser::parseLevel(Level level)
{
    ExprPtr l = operand(level);
    while (const Binary::Op* op = operatorAt(level)) {
        const Token& at = next();
        l = binary(at, *op, std::move(l), operand(level));
    }
    return l;
}

// The operand reader decides how far the operator reaches. With parseUnary, -2 ^ 2 reads the whole
// power first and gives -4.
ExprPtr Parser::prefix(const char* op, ExprPtr (Parser::*operand)())
{
    const Token& at = next();
    auto u = node<Unary>(at);
    u->op = op;
    u->operand = (this->*operand)();
    u->constant = u->operand->isConstant();
    measure(*u, at, {u->operand.get()});
    return fold(std::move(u));
}

// Not takes in a whole comparison, so Not a = b means Not (a = b).
ExprPtr Parser::parseNot()
{
    Nesting guard(*this);
    if (isWord("not")) return prefix("not", &Parser::parseNot);
    return parseCompare();
}

// Comparisons, Is and IsA share one level and group to the left: a = b = c compares the result of
// a = b with c. Their operands are read from kConcat down, so a & b = c compares the joined text
// with c.
ExprPtr Parser::parseCompare()
{
    ExprPtr l = parseLevel(kConcat);
    static const std::pair<const char*, Binary::Op> ops[] = {{"=", Binary::Eq},  {"<>", Binary::Ne},
                                                             {"<=", Binary::Le}, {">=", Binary::Ge},
                                                             {"<", Binary::Lt},  {">", Binary::Gt}};
    for (;;) {
        const Token& at = peek();
        bool matched = false;
        for (auto& [text, op] : ops)
            if (acceptOp(text)) {
                l = binary(at, op, std::move(l), parseLevel(kConcat));
                matched = true;
                break;
            }
        if (matched) continue;
        if (acceptWord("is")) {
            l = binary(at, Binary::Is, std::move(l), parseLevel(kConcat));
        } else if (acceptWord("isa")) {
            auto e = node<IsAExpr>(at);
            e->operand = std::move(l);
            // Kept from before parseType moves on, so that the error points at the type and not at
            // what follows it.
            const Token& typeTok = peek();
            e->type = parseType();
            if (e->type.base != Type::Class || e->type.isArray)
                fail(typeTok, "'IsA' needs a class, not " + e->type.name);
            measure(*e, at, {e->operand.get()});
            l = std::move(e);
        } else {
            return l;
        }
    }
}

ExprPtr Parser::parseUnary()
{
    Nesting guard(*this);
    if (isOp("-")) return prefix("-", &Parser::parseUnary);
    // A unary plus leaves no node in the tree, but each one still counts towards the nesting limit
    // through the guard above.
    if (acceptOp("+")) return parseUnary();
    return parsePow();
}

ExprPtr Parser::parsePow()
{
    ExprPtr l = parsePostfix();
    while (isOp("^")) {
        const Token& at = next();
        // A minus is allowed after ^ and takes in any further powers: 2 ^ -3 ^ 2 is 2 ^ -(3 ^ 2).
        // Without it powers group to the left, so 2 ^ 3 ^ 2 is 64.
        ExprPtr r = isOp("-") ? parseUnary() : parsePostfix();
        l = binary(at, Binary::Pow, std::move(l), std::move(r));
    }
    return l;
}

// Only "()" may be empty: after a comma an expression is required, so "(1,)" fails at the ")".
Args Parser::parseArgs()
{
    Args args;
    if (acceptOp(")")) return args;
    do {
        args.push_back(parseExpr());
    } while (acceptOp(","));
    expectOp(")");
    return args;
}

std::string Parser::textBetween(size_t from, size_t to) const
{
    const Token& first = t_[from];
    const Token& end = t_[to];
    const size_t line = static_cast<size_t>(first.line - 1);
    // Columns count from 1: tokens at columns 5 and 8 give the 3 characters from offset 4. The
    // test against the line's length keeps substr from throwing.
    if (first.line == end.line && line < prog_.lines.size() &&
        static_cast<size_t>(first.col - 1) <= prog_.lines[line].size()) {
        std::string text = prog_.lines[line].substr(static_cast<size_t>(first.col - 1),
                                                    static_cast<size_t>(end.col - first.col));
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        return text;
    }
    // The range spans lines, as with a joined line, so the text is rebuilt from the tokens, with
    // the quotes of strings put back.
    std::string text;
    for (size_t i = from; i < to; ++i) {
        if (t_[i].kind == Tok::Newline) continue;
        if (!text.empty()) text += ' ';
        text += t_[i].kind == Tok::String ? "\"" + t_[i].text + "\"" : t_[i].text;
    }
    return text;
}

// Arrays, types without a class and classes that are not registered pass unchecked here.
void Parser::checkMember(const Type& type, const Token& name) const
{
    if (type.base != Type::Class || type.isArray || !type.cls) return;
    if (!hostrt::registeredClass(type.cls->name) || hasMember(type.cls, name.text)) return;
    fail(name, noMemberMessage(type.cls, name.text));
}

ExprPtr Parser::parsePostfix()
{
    // Stays at the head of the chain, so for a.b.c the receiver text of c is "a.b".
    const size_t start = p_;
    ExprPtr e = parsePrimary();
    while (isOp(".")) {
        const size_t dot = p_;
        next();
        const Token& name = memberName();
        auto m = node<MemberExpr>(name);
        m->name = name.text;
        m->key = name.lower;
        m->host.receiverText = textBetween(start, dot);
        m->programReceiver = !prog_.classes->defs.empty() && !hostOnly(e.get());
        if (acceptCallParen()) {
            m->parens = true;
            m->args = parseArgs();
        }
        // A bare name before the dot is not resolved yet, so the member has to wait for the binder
        // as well. The name was queued by finishCall when it was read, and so stands ahead of its
        // member.
        if (auto* n = dynamic_cast<NameExpr*>(e.get()); n && !n->parens) binder_.bindLater(m.get());
        if (auto* v = dynamic_cast<VarRef*>(e.get())) {
            if (v->refIndex < 0) m->receiverSlot = v->slot;
            checkMember(v->type, name);
        }
        // Has to come before the receiver is moved into the node, since e is null afterwards.
        measure(*m, name, {e.get()}, m->args);
        m->receiver = std::move(e);
        e = std::move(m);
    }
    return e;
}

const Token& Parser::memberName()
{
    const Token& name = peek();
    if (name.kind != Tok::Name)
        fail(name, "expected a member name after '.', found " + shown(name));
    return next();
}

// Refused in the main program, in plain Subs and Functions and in shared methods. The node takes
// the position of the member's name and records the method it stands in.
ExprPtr Parser::parseSuper()
{
    const Token& at = next();
    if (!fn() || !fn()->owner || fn()->shared)
        fail(at, "'Super' is used in a method of a class's objects");
    expectOp(".");
    const Token& name = memberName();
    auto s = node<SuperCall>(name);
    s->name = name.lower;
    s->spelled = name.text;
    s->within = fn();
    finishCall(*s, at);
    return s;
}

ExprPtr Parser::parsePrimary()
{
    const Token& at = peek();
    switch (at.kind) {
        case Tok::Integer: {
            next();
            auto l = node<Literal>(at);
            // A literal beyond 32 bits becomes an int64. The minus sign is read apart from the
            // digits, so -2147483648 starts from the int64 literal 2147483648.
            l->value = at.integer >= INT32_MIN && at.integer <= INT32_MAX
                           ? Value::integer(at.integer)
                           : Value::int64(at.integer);
            return l;
        }
        case Tok::Double: {
            next();
            auto l = node<Literal>(at);
            l->value = Value::dbl(at.number);
            return l;
        }
        case Tok::String: {
            next();
            auto l = node<Literal>(at);
            l->value = Value::string(at.text);
            return l;
        }
        case Tok::Op:
            // Parentheses leave no node: the grouping is already in the shape of the tree.
            if (acceptOp("(")) {
                ExprPtr e = parseExpr();
                expectOp(")");
                return e;
            }
            break;
        case Tok::Name: {
            if (at.lower == "true" || at.lower == "false" || at.lower == "nil") {
                next();
                auto l = node<Literal>(at);
                // For nil the literal keeps the value it was created with.
                if (at.lower != "nil") l->value = Value::boolean(at.lower == "true");
                return l;
            }
            if (at.lower == "new") {
                next();
                auto n = node<NewExpr>(at);
                const Token& typeTok = peek();
                n->type = parseType();
                if (n->type.base != Type::Class || n->type.isArray)
                    fail(typeTok, "'New' needs a class, not " + n->type.name);
                n->program = programClassOf(n->type.cls);
                if (acceptOp("(")) n->args = parseArgs();
                measure(*n, at, {}, n->args);
                return n;
            }
            if (at.lower == "super") return parseSuper();
            // The keywords that can start an expression are dealt with above; any other falls
            // through to the error at the end.
            if (keywords().count(at.lower)) break;
            // A variable or constant of the program may carry such a name, and then it wins.
            if (const char* c = unsupportedExpression(at); c && !scopes_.lookup(at.lower))
                fail(at, notSupported(c));
            next();
            // Names in scope are settled at once: a constant becomes a literal, a variable a
            // reference, and a variable with a parenthesis an array element whose number of
            // indexes must match its dimensions.
            if (const Binding* b = scopes_.lookup(at.lower)) {
                if (b->isConst) {
                    auto l = node<Literal>(at);
                    l->value = b->constant;
                    return l;
                }
                if (!acceptCallParen()) return Scopes::reference(at, *b);
                auto n = node<NameExpr>(at);
                n->name = at.lower;
                n->spelled = at.text;
                n->parens = true;
                n->target = NameExpr::Element;
                n->variable = Scopes::reference(at, *b);
                n->args = parseArgs();
                if (!b->type.isArray) fail(at, "'" + at.text + "' is not an array");
                if (n->args.size() != b->type.dimensions)
                    fail(at, dimensionsMessage(at.text, b->type.dimensions, n->args.size(), "index",
                                               "indexes"));
                measure(*n, at, {}, n->args);
                return n;
            }
            // A name not in scope may be defined further down, so it is left to the binder. Inside
            // a class's method the node also records that method.
            auto n = node<NameExpr>(at);
            n->name = at.lower;
            n->spelled = at.text;
            if (fn() && fn()->owner) n->within = fn();
            finishCall(*n, at);
            return n;
        }
        default:
            break;
    }
    fail(at, "expected an expression, found " + shown(at));
}

}  // namespace hostlang
