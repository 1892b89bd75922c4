// Reading blocks and statements.
#include <hostrt/hostrt.h>

#include "classes.h"
#include "folding.h"
#include "parser.h"
#include "unsupported.h"

namespace hostlang {

// The word that ended the block is left unread, so the caller can tell which of its ends was met.
Block Parser::scopedBlock(std::initializer_list<const char*> ends)
{
    scopes_.open();
    Block b = parseBlock(ends);
    scopes_.close();
    return b;
}

// The caller has already taken the '('; this takes the bounds and the ')'. At least one bound is
// required, since the loop reads before it tests.
Args Parser::parseBounds(const Token& at)
{
    Args bounds;
    do {
        bounds.push_back(parseExpr());
    } while (acceptOp(","));
    if (bounds.size() > kMaxDimensions)
        fail(at, "an array has at most " + std::to_string(kMaxDimensions) + " dimensions");
    expectOp(")");
    return bounds;
}

// Returns in front of the ending word without consuming it. It also returns at the end of the
// text, where the caller reports the missing end and can point at the line that opened the block.
Block Parser::parseBlock(std::initializer_list<const char*> ends)
{
    Nesting guard(*this);
    Block b;
    skipNewlines();
    for (;;) {
        if (peek().kind == Tok::End) return b;
        // These words have to be tested before parseStatement sees them, as it refuses a stray
        // one. A 'Wend' inside an If block is not among that block's ends and so fails there.
        for (const char* e : ends)
            if (isWord(e)) return b;
        if (isWord("sub") || isWord("function") || isWord("class"))
            fail(peek(), "a " + peek().lower + " cannot be defined inside a block");
        parseStatement(b);
        endStatement();
    }
}

// Appends to out instead of returning a statement because the number varies: a Dim adds one for
// each variable, a Const adds none. The line end is left to the caller, which lets parseInline use
// this for a one-line If.
void Parser::parseStatement(Block& out)
{
    const Token& at = peek();
    // A word that would start an unsupported statement is let through when the program has
    // declared it as a name of its own.
    if (const char* c = unsupportedStatement(at, peek(1)); c && !scopes_.lookup(at.lower))
        fail(at, notSupported(c));
    if (at.kind == Tok::Name) {
        const std::string& w = at.lower;
        if (w == "dim" || w == "var") return parseDim(out, false);
        if (w == "static") return parseDim(out, true);
        if (w == "const") return parseConst();
        if (w == "redim") return out.push_back(parseRedim());
        if (w == "if") return out.push_back(parseIf());
        if (w == "for") return out.push_back(parseFor());
        if (w == "while") return out.push_back(parseWhile());
        if (w == "do") return out.push_back(parseDo());
        if (w == "select") return out.push_back(parseSelect());
        if (w == "try") return out.push_back(parseTry());
        if (w == "raise") {
            auto s = node<RaiseStmt>(next());
            s->value = parseExpr();
            return out.push_back(std::move(s));
        }
        if (w == "return") return out.push_back(parseReturn());
        if (w == "exit" || w == "continue") return out.push_back(parseJump());
        if (w == "end" || w == "next" || w == "wend" || w == "loop" || w == "else" ||
            w == "elseif" || w == "case" || w == "catch" || w == "finally")
            fail(at, "'" + at.text + "' without a matching block");
    }
    out.push_back(parseSimple());
}

// Reads a statement that starts with an expression: an assignment or a call. parsePostfix stops in
// front of '=', so the sign found here is the assignment and not a comparison.
StmtPtr Parser::parseSimple()
{
    const Token& at = peek();
    head_ = true;
    ExprPtr target = parsePostfix();
    head_ = false;
    if (isOp("=")) {
        if (!target->assignable()) fail(peek(), "cannot assign to this expression");
        if (auto* n = dynamic_cast<NameExpr*>(target.get())) n->assigned = true;
        auto s = node<Assign>(at);
        ++p_;
        s->target = std::move(target);
        s->value = parseExpr();
        // appending may supply another statement to stand for this assignment; when it gives null,
        // the plain Assign is used.
        if (StmtPtr append = appending(*s)) return append;
        return s;
    }
    auto* name = dynamic_cast<NameExpr*>(target.get());
    auto* member = dynamic_cast<MemberExpr*>(target.get());
    auto* super = dynamic_cast<SuperCall*>(target.get());
    if (!name && !member && !super) fail(at, "expected a statement");
    // The three forms keep their arguments in fields of their own types, so a reference to the
    // matching field lets the code below treat them alike.
    bool& parens = name ? name->parens : member ? member->parens : super->parens;
    // A call may leave out its parentheses: 'Foo 1, 2' takes arguments up to the last
    // comma-separated one. The test for Else serves the one-line If, where 'If ok Then Foo Else
    // Bar' must not read Else as an argument of Foo.
    if (!parens && peek().kind != Tok::Newline && peek().kind != Tok::End && !isWord("else")) {
        Args& args = name ? name->args : member ? member->args : super->args;
        do {
            args.push_back(parseExpr());
        } while (acceptOp(","));
        // From here on the call counts as written with parentheses, the arguments having been
        // added after parsePostfix was done with it.
        parens = true;
        measure(*target, at, {member ? member->receiver.get() : nullptr}, args);
    }
    if (member) {
        auto s = node<MemberStmt>(at);
        // The cast is sound because member came from a dynamic_cast of the same pointer. release
        // hands the node over, so target must not be used afterwards.
        s->call.reset(static_cast<MemberExpr*>(target.release()));
        return s;
    }
    auto s = node<ExprStmt>(at);
    s->expr = std::move(target);
    return s;
}

// Each turn of the outer loop reads one group of names with its type, and the inner loop the names
// that share it: 'Dim a, b(3) As Integer, c As String' has two groups. kept is true for Static.
void Parser::parseDim(Block& out, bool kept)
{
    next();
    for (;;) {
        struct Declarator
        {
            const Token* name;
            Args bounds;
            bool array;
            size_t dimensions;
        };
        // The names are collected first because their type comes after them, and nothing can be
        // declared without it.
        std::vector<Declarator> names;
        do {
            Declarator d{&expectName("a variable name"), {}, false, 1};
            if (acceptOp("(")) {
                d.array = true;
                // Empty brackets or bare commas give just the number of dimensions: 'a(,)' has 2
                // and no bounds. 'a(2, 3)' has 2 as well, and also the two bounds that set its
                // size.
                if (isOp(")") || isOp(",")) {
                    d.dimensions = commas() + 1;
                    expectOp(")");
                } else {
                    d.bounds = parseBounds(*d.name);
                    d.dimensions = d.bounds.size();
                }
            }
            names.push_back(std::move(d));
        } while (acceptOp(","));
        expectWord("as");
        bool isNew = acceptWord("new");
        const Token& typeTok = peek();
        Type type = parseType();
        Args newArgs;
        if (isNew) {
            if (type.base != Type::Class || type.isArray)
                fail(typeTok, "'New' needs a class, not " + type.name);
            if (acceptOp("(")) newArgs = parseArgs();
        }
        ExprPtr init;
        if (!isNew && acceptOp("=")) init = parseExpr();
        // This also keeps the moves below sound: with a value present the loop over names runs
        // once, so init and newArgs are not moved from a second time.
        if ((isNew || init) && names.size() > 1)
            fail(typeTok, "only one variable can be declared with a value");
        for (Declarator& d : names) {
            auto s = node<Dim>(*d.name);
            // An array without a size may take its value from an expression. With bounds there
            // would be two sources for its contents, and New makes an object, not an array.
            if (d.array && (isNew || (init && !d.bounds.empty())))
                fail(*d.name, "an array with a size cannot be given a value");
            if (isNew) {
                auto n = node<NewExpr>(typeTok);
                n->type = type;
                n->program = programClassOf(type.cls);
                n->args = std::move(newArgs);
                measure(*n, typeTok, {}, n->args);
                init = std::move(n);
            }
            s->init = std::move(init);
            s->bounds = std::move(d.bounds);
            s->sizedArray = !s->bounds.empty();
            Type declared = d.array ? arrayOf(type, d.dimensions) : type;
            if (!kept) {
                s->var = scopes_.declare(*d.name, declared);
                out.push_back(std::move(s));
                continue;
            }
            // A Static variable is declared through declareKept, and its Dim is wrapped with a
            // hidden global slot of its own. Being global, the slot does not belong to a single
            // call, so it can record across calls that the Dim has been done.
            s->var = scopes_.declareKept(*d.name, declared);
            auto once = node<StaticDim>(*d.name);
            once->done = scopes_.hiddenGlobal();
            once->dim = std::move(s);
            out.push_back(std::move(once));
        }
        if (!acceptOp(",")) break;
    }
}

// A constant leaves no statement behind: its value is worked out now and handed to the scopes.
// Without 'As' it keeps the type the expression gave it; with 'As' it is converted first, and a
// failure points at the value.
void Parser::parseConst()
{
    next();
    const Token& name = expectName("a constant name");
    Type type;
    bool typed = false;
    if (acceptWord("as")) {
        type = parseType();
        typed = true;
    }
    expectOp("=");
    const Token& at = peek();
    ExprPtr e = parseExpr();
    Value v = constantValue(*e, at);
    if (typed) v = convertedConstant(std::move(v), type, at, "the constant's value");
    scopes_.declareConstant(name, std::move(v));
}

StmtPtr Parser::parseRedim()
{
    auto s = node<Redim>(next());
    const Token& name = expectName("an array");
    s->target = scopes_.variable(name);
    const Type& t = static_cast<VarRef&>(*s->target).type;
    if (!t.isArray) fail(name, "'" + name.text + "' is not an array");
    expectOp("(");
    // The number of dimensions is part of the array's type, so ReDim may change the sizes but not
    // their count: an array declared as a(2, 3) refuses 'ReDim a(5)', with 1 bound for 2
    // dimensions.
    s->bounds = parseBounds(name);
    if (s->bounds.size() != t.dimensions)
        fail(name, dimensionsMessage(name.text, t.dimensions, s->bounds.size(), "bound", "bounds"));
    return s;
}

// blocks[i] belongs to conditions[i], and one block more than there are conditions means an Else.
// If, ElseIf and Else together give 2 conditions and 3 blocks.
StmtPtr Parser::parseIf()
{
    const Token& opener = next();
    auto s = node<If>(opener);
    s->conditions.push_back(parseExpr());
    expectWord("then");
    // What follows Then decides the form: a line end opens the block form with its 'End If', and
    // anything else is the one-line form, which has no end to look for.
    if (peek().kind != Tok::Newline) {
        // One-line If: If c Then statement [Else statement]
        s->blocks.emplace_back();
        parseInline(s->blocks.back());
        if (acceptWord("else")) {
            s->blocks.emplace_back();
            parseInline(s->blocks.back());
        }
        return s;
    }
    // Each turn reads the block of the condition pushed last. After an Else the block may end at
    // 'End' alone, so a further ElseIf or Else is refused as a stray word.
    for (;;) {
        s->blocks.push_back(scopedBlock({"elseif", "else", "end"}));
        if (acceptWord("elseif")) {
            s->conditions.push_back(parseExpr());
            expectWord("then");
            continue;
        }
        if (acceptWord("else")) {
            if (isWord("if")) fail(peek(), "write 'ElseIf' as one word");
            s->blocks.push_back(scopedBlock({"end"}));
        }
        break;
    }
    expectEnd("if", opener);
    return s;
}

// Statements that need lines of their own, and declarations by Dim or Var, are refused by their
// first word before parseStatement can start on them. No scope is opened for the single statement.
void Parser::parseInline(Block& b)
{
    const Token& at = peek();
    if (at.kind == Tok::Name &&
        (at.lower == "if" || at.lower == "for" || at.lower == "while" || at.lower == "do" ||
         at.lower == "select" || at.lower == "try" || at.lower == "dim" || at.lower == "var"))
        fail(at, "'" + at.text + "' cannot follow 'Then' on the same line");
    parseStatement(b);
}

StmtPtr Parser::parseFor()
{
    const Token& opener = next();
    if (acceptWord("each")) return parseForEach(opener);
    auto s = node<For>(opener);
    // Opened before the variable is read, so that one declared with 'As' belongs to the loop.
    // parseLoopBody closes it.
    scopes_.open();
    const Token& name = expectName("a loop variable");
    if (acceptWord("as")) {
        const Token& typeTok = peek();
        Type t = parseType();
        // Relies on the order of the base types: the numeric ones must come first, with Double the
        // last of them. A type that is not a number, placed before Double, would be let through
        // here and below.
        if (t.isArray || !(t.base <= Type::Double))
            fail(typeTok, "a loop variable must be a number, not " + t.name);
        s->var = scopes_.declare(name, t);
    } else {
        // Without 'As' the loop uses a variable that already exists, and it is still there after
        // the loop.
        s->var = scopes_.variable(name);
        if (s->var->type.isArray || s->var->type.base > Type::Double)
            fail(name, "a loop variable must be a number");
    }
    expectOp("=");
    s->from = parseExpr();
    // The direction comes from the word, not from the step. A missing Step leaves step null.
    if (acceptWord("downto"))
        s->down = true;
    else
        expectWord("to");
    s->to = parseExpr();
    if (acceptWord("step")) s->step = parseExpr();
    s->body = parseLoopBody(opener, name, "'For' without 'Next'");
    return s;
}

StmtPtr Parser::parseForEach(const Token& opener)
{
    auto s = node<ForEach>(opener);
    scopes_.open();
    const Token& name = expectName("a loop variable");
    if (acceptWord("as"))
        s->var = scopes_.declare(name, parseType());
    else
        s->var = scopes_.variable(name);
    expectWord("in");
    s->collection = parseExpr();
    s->body = parseLoopBody(opener, name, "'For Each' without 'Next'");
    return s;
}

// Shared by both kinds of For, and closes the scope they opened. It uses parseBlock and not
// scopedBlock, so the loop variable and the names declared in the body share one scope.
Block Parser::parseLoopBody(const Token& opener, const Token& name, const char* what)
{
    ++loopDepth_;
    Block body = parseBlock({"next"});
    --loopDepth_;
    scopes_.close();
    if (peek().kind == Tok::End) fail(opener, what);
    expectWord("next");
    // The variable may be repeated after Next. 'Next i' is taken for a loop over i, while in 'Next
    // j' the j stays unread and the caller expects the statement to end there.
    if (peek().kind == Tok::Name && peek().lower == name.lower) ++p_;
    return body;
}

StmtPtr Parser::parseWhile()
{
    const Token& opener = next();
    auto s = node<While>(opener);
    s->condition = parseExpr();
    // parseJump tests this depth to refuse Exit and Continue outside a loop, so it has to be
    // lowered again on leaving the body.
    ++loopDepth_;
    s->body = scopedBlock({"wend"});
    --loopDepth_;
    if (peek().kind == Tok::End) fail(opener, "'While' without 'Wend'");
    expectWord("wend");
    return s;
}

// The condition may stand after Do or after Loop, but not at both; with neither, before and after
// stay null. 'Do Until x' stores x in before and sets beforeUntil, so the condition is kept as
// written and not negated.
StmtPtr Parser::parseDo()
{
    const Token& opener = next();
    auto s = node<Do>(opener);
    if (isWord("while") || isWord("until")) {
        s->beforeUntil = next().lower == "until";
        s->before = parseExpr();
    }
    ++loopDepth_;
    s->body = scopedBlock({"loop"});
    --loopDepth_;
    if (peek().kind == Tok::End) fail(opener, "'Do' without 'Loop'");
    expectWord("loop");
    if (isWord("while") || isWord("until")) {
        if (s->before) fail(peek(), "a Do loop has its condition at one end only");
        s->afterUntil = next().lower == "until";
        s->after = parseExpr();
    }
    return s;
}

// 'Case Else' is stored as a case without items. Other cases have at least one, because their loop
// reads an item before it looks for a comma.
StmtPtr Parser::parseSelect()
{
    const Token& opener = next();
    expectWord("case");
    auto s = node<Select>(opener);
    s->subject = parseExpr();
    endStatement();
    while (acceptWord("case")) {
        Select::Case c;
        if (!acceptWord("else")) {
            do {
                // 'Case 1 To 5, Is > 9' gives two items: the value 1 with to set to 5, and the
                // value 9 with the operator Gt.
                Select::Item item;
                if (acceptWord("is")) {
                    static const std::pair<const char*, Binary::Op> ops[] = {
                        {"=", Binary::Eq}, {"<>", Binary::Ne}, {"<", Binary::Lt},
                        {">", Binary::Gt}, {"<=", Binary::Le}, {">=", Binary::Ge}};
                    bool found = false;
                    for (auto& [text, op] : ops)
                        if (acceptOp(text)) {
                            item.op = op;
                            found = true;
                            break;
                        }
                    if (!found) fail(peek(), "expected a comparison after 'Case Is'");
                }
                item.value = parseExpr();
                // A range goes with equality alone; after 'Is > 3' a 'To' is left unread.
                if (item.op == Binary::Eq && acceptWord("to")) item.to = parseExpr();
                c.items.push_back(std::move(item));
            } while (acceptOp(","));
        } else if (!s->cases.empty() && s->cases.back().items.empty()) {
            fail(peek(), "a second 'Case Else'");
        }
        c.body = scopedBlock({"case", "end"});
        s->cases.push_back(std::move(c));
    }
    expectEnd("select", opener);
    return s;
}

StmtPtr Parser::parseTry()
{
    const Token& opener = next();
    auto s = node<Try>(opener);
    s->body = scopedBlock({"catch", "finally", "end"});
    while (isWord("catch")) {
        const Token& at = next();
        Try::Catch c;
        // Opened ahead of the exception variable and closed after the block, so each Catch has its
        // variable to itself.
        scopes_.open();
        // Three forms are read: a bare Catch with no variable, a name alone, and a name with a
        // class. A name alone is typed as the base of the exceptions and leaves cls unset; 'Catch
        // As' without a name is refused below.
        if (peek().kind == Tok::Name && !isWord("as")) {
            const Token& name = expectName("an exception variable");
            Type t;
            if (acceptWord("as")) {
                const Token& typeTok = peek();
                t = parseType();
                if (t.base != Type::Class || t.isArray ||
                    !hostrt::isSubclass(t.cls, Binder::exceptionBase()))
                    fail(typeTok, "'" + t.name + "' is not an exception class");
                c.cls = t.cls;
            } else {
                t.base = Type::Class;
                t.cls = Binder::exceptionBase();
                t.name = t.cls->name;
            }
            c.var = scopes_.declare(name, t);
        } else if (peek().kind != Tok::Newline) {
            fail(at, "expected an exception variable after 'Catch'");
        }
        c.body = parseBlock({"catch", "finally", "end"});
        scopes_.close();
        s->catches.push_back(std::move(c));
    }
    if (acceptWord("finally")) {
        s->hasFinally = true;
        // Finally has to come last. Its block ends at 'End' alone, so a Catch after it is refused
        // as a stray word.
        s->finally = scopedBlock({"end"});
    }
    if (s->catches.empty() && !s->hasFinally) fail(opener, "'Try' without 'Catch' or 'Finally'");
    expectEnd("try", opener);
    return s;
}

StmtPtr Parser::parseReturn()
{
    const Token& at = next();
    auto s = node<Return>(at);
    // A Return has no value when the line ends after it or, in a one-line If, when Else follows.
    bool hasValue = peek().kind != Tok::Newline && peek().kind != Tok::End && !isWord("else");
    // fn() is null in the main program. There and in a Sub a bare Return is allowed, and a value
    // is refused; in a Function the value is required.
    if (fn() && fn()->returnsValue && !hasValue)
        fail(peek(), "'Return' needs a value in a Function");
    if ((!fn() || !fn()->returnsValue) && hasValue)
        fail(peek(), fn() ? "a Sub returns no value" : "the main program returns no value");
    if (hasValue) s->value = parseExpr();
    return s;
}

StmtPtr Parser::parseJump()
{
    const Token& at = next();
    bool isExit = at.lower == "exit";
    // 'Exit Sub' is just another spelling of a bare Return and gives the same node. 'Exit
    // Function' is refused even inside a Function, since it would leave without the value.
    if (isExit && (isWord("sub") || isWord("function"))) {
        const Token& what = next();
        if (!fn() || fn()->returnsValue != (what.lower == "function"))
            fail(what, "'Exit " + what.text + "' outside a " + what.lower);
        if (fn()->returnsValue) fail(what, "use 'Return' with a value to leave a Function");
        return node<Return>(at);
    }
    auto s = node<Jump>(at);
    s->flow = isExit ? Flow::Exit : Flow::Continue;
    if (acceptWord("for"))
        s->kind = LoopKind::For;
    else if (acceptWord("while"))
        s->kind = LoopKind::While;
    else if (acceptWord("do"))
        s->kind = LoopKind::Do;
    // Checked after the optional loop word is read, so 'Exit For' outside a loop is reported at
    // 'Exit' and not at 'For'.
    if (loopDepth_ == 0) fail(at, "'" + at.text + "' outside a loop");
    return s;
}

}  // namespace hostlang
