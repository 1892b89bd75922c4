// Reading a program into its tree: statements and expressions by recursive descent over the
// tokens. Variables are bound as they are declared (scopes.h), constant operations folded as they
// are read (folding.h), and the other names bound by the binder once the whole program is read
// (binder.h).
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "binder.h"
#include "classes.h"
#include "folding.h"
#include "lexer.h"
#include "members.h"
#include "scopes.h"
#include "specialise.h"
#include "unsupported.h"

namespace hostlang {

const std::unordered_set<std::string>& keywords()
{
    static const std::unordered_set<std::string> k = {
        "and",      "as",       "byref",   "byval",  "case",     "catch",  "class",  "const",
        "continue", "dim",      "do",      "downto", "each",     "else",   "elseif", "end",
        "exit",     "false",    "finally", "for",    "function", "if",     "in",     "inherits",
        "is",       "isa",      "loop",    "mod",    "new",      "next",   "nil",    "not",
        "or",       "property", "raise",   "redim",  "return",   "select", "shared", "static",
        "step",     "sub",      "super",   "then",   "to",       "true",   "try",    "until",
        "var",      "wend",     "while",   "xor",
    };
    return k;
}

namespace {

using Binding = Scopes::Binding;

std::string lowered(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class Parser
{
  public:
    Parser(std::vector<Token> tokens, Program& program) : t_(std::move(tokens)), prog_(program) {}

    void parseProgram()
    {
        prog_.classes = std::make_unique<ProgramClasses>();
        declareClasses();
        skipNewlines();
        while (peek().kind != Tok::End) {
            if (isWord("sub") || isWord("function")) {
                parseFunction();
            } else if (isWord("class")) {
                parseClass();
            } else {
                parseStatement(prog_.main);
                endStatement();
            }
            skipNewlines();
        }
        // The shared properties take their initial values before the program runs.
        prog_.main.insert(prog_.main.begin(), std::make_move_iterator(sharedInits_.begin()),
                          std::make_move_iterator(sharedInits_.end()));
        prog_.globalCount = scopes_.globalCount();
        binder_.bindAll();
        prog_.scalarGlobals = scopes_.scalarGlobals();
        specialise(prog_);
    }

  private:
    std::vector<Token> t_;
    size_t p_ = 0;
    Program& prog_;
    Scopes scopes_;
    Binder binder_;
    int loopDepth_ = 0;
    Block sharedInits_;  // of the shared properties, run before the main program

    const Token& tokenAt(size_t i) const { return t_[std::min(i, t_.size() - 1)]; }

    // ---- classes

    // The classes are known before anything is read, so that a type may name one defined
    // further down: each "Class Name [Inherits Base]" at the start of a statement, and the
    // names of the members it defines, which hide the main program's variables in its methods.
    void declareClasses()
    {
        std::deque<ClassDef>& defs = prog_.classes->defs;
        std::vector<const Token*> bases;
        ClassDef* inside = nullptr;
        for (size_t i = 0; i < t_.size(); ++i) {
            if (i > 0 && t_[i - 1].kind != Tok::Newline) continue;
            const Token& t = t_[i];
            if (t.kind != Tok::Name) continue;
            if (!inside && t.lower == "class") {
                const Token& name = tokenAt(i + 1);
                if (name.kind != Tok::Name || keywords().count(name.lower)) continue;
                ClassDef& c = defs.emplace_back();
                c.info.name = name.text;
                c.key = name.lower;
                c.line = name.line;
                c.col = name.col;
                c.live = &prog_.classes->live;
                binder_.defineClass(name, &c);
                const Token& base = tokenAt(i + 3);
                bool inherits = tokenAt(i + 2).kind == Tok::Name &&
                                tokenAt(i + 2).lower == "inherits" && base.kind == Tok::Name;
                bases.push_back(inherits ? &base : nullptr);
                inside = &c;
            } else if (inside && t.lower == "end" && tokenAt(i + 1).lower == "class") {
                inside = nullptr;
            } else if (inside) {
                size_t j = t.lower == "shared" ? i + 1 : i;
                const std::string& what = tokenAt(j).lower;
                if ((what == "property" || what == "sub" || what == "function") &&
                    tokenAt(j + 1).kind == Tok::Name)
                    inside->memberNames.push_back(tokenAt(j + 1).lower);
            }
        }
        for (size_t k = 0; k < defs.size(); ++k) {
            const Token* base = bases[k];
            if (!base) continue;
            ClassDef& c = defs[k];
            c.baseName = base->text;
            if ((c.base = binder_.programClass(base->lower))) continue;
            c.hostBase = hostrt::findClass(base->text);
            if (!c.hostBase) fail(*base, "unknown class '" + base->text + "'");
        }
        for (ClassDef& c : defs) {
            size_t steps = 0;
            for (const ClassDef* b = c.base; b; b = b->base)
                if (++steps > defs.size() || b == &c)
                    throw SyntaxError(c.line, c.col,
                                      "the class '" + c.info.name + "' inherits from itself");
        }
        for (ClassDef& c : defs)
            prepareClass(c);
    }

    // The receiver is a variable of a host class that no class of the program's inherits:
    // none of its objects is the program's.
    bool hostOnly(const Expr* receiver) const
    {
        auto* v = dynamic_cast<const VarRef*>(receiver);
        if (!v || v->type.base != Type::Class || v->type.isArray || programClassOf(v->type.cls))
            return false;
        for (const ClassDef& c : prog_.classes->defs)
            if (hostrt::isSubclass(c.hostBase, v->type.cls)) return false;
        return true;
    }

    static std::string dimensionsMessage(const std::string& name, size_t dimensions, size_t given,
                                         const char* one, const char* many)
    {
        return "'" + name + "' has " + std::to_string(dimensions) + " dimension" +
               (dimensions == 1 ? "" : "s") + ", not " + std::to_string(given) + " " +
               (given == 1 ? one : many);
    }

    static Type typeOfClass(ClassDef& c)
    {
        Type t;
        t.base = Type::Class;
        t.cls = &c.info;
        t.name = c.info.name;
        return t;
    }

    void parseClass()
    {
        const Token& opener = next();
        const Token& name = expectName("a class name");
        ClassDef* c = binder_.programClass(name.lower);
        if (!c) fail(name, "a class is defined at the top level of the program");
        if (acceptWord("inherits")) expectName("a class name");
        endStatement();
        // In its methods the members' names, the base's and the host base's among them, hide
        // the main program's variables.
        std::unordered_set<std::string> names;
        for (const ClassDef* k = c; k; k = k->base)
            names.insert(k->memberNames.begin(), k->memberNames.end());
        for (const hostrt::ClassInfo* k = c->hostBase; k; k = k->superclass) {
            for (const hostrt::PropertyInfo& p : k->properties)
                names.insert(lowered(p.name));
            for (const hostrt::MethodInfo& m : k->methods)
                names.insert(lowered(m.decl.name));
        }
        scopes_.setMembers(&names);
        for (;;) {
            skipNewlines();
            if (peek().kind == Tok::End) fail(opener, "'Class' without 'End Class'");
            if (isWord("end") && isWord("class", 1)) break;
            bool shared = acceptWord("shared");
            if (acceptWord("property")) {
                parseProperty(*c, shared);
            } else if (isWord("sub") || isWord("function")) {
                parseFunction(c, shared);
            } else {
                fail(peek(),
                     "expected 'Property', 'Sub', 'Function' or 'End Class' in a class, "
                     "found " +
                         shown(peek()));
            }
        }
        scopes_.setMembers(nullptr);
        expectEnd("class", opener);
    }

    void parseProperty(ClassDef& c, bool shared)
    {
        const Token& name = expectName("a property name");
        for (const ClassDef::Property& p : c.properties)
            if (hostrt::sameName(p.name, name.text))
                fail(name, "'" + name.text + "' is already a property of " + c.info.name);
        ClassDef::Property p;
        p.name = name.text;
        p.shared = shared;
        p.line = name.line;
        p.col = name.col;
        bool array = false;
        if (acceptOp("(")) {
            expectOp(")");
            array = true;
        }
        expectWord("as");
        p.type = parseType();
        if (array) p.type = arrayOf(p.type);
        if (acceptOp("=")) {
            const Token& at = peek();
            if (p.type.isArray) fail(at, "an array property cannot be given a value");
            ExprPtr e = parseExpr();
            p.initial = convertedConstant(constantValue(*e, at), p.type, at, "the initial value");
            p.hasInitial = true;
        }
        if (shared) {
            auto init = node<Dim>(name);
            init->var = std::make_unique<VarRef>();
            p.slot = scopes_.hiddenGlobal();
            init->var->slot = p.slot;
            init->var->type = p.type;
            init->var->name = p.name;
            if (p.hasInitial) {
                auto lit = node<Literal>(name);
                lit->value = p.initial;
                init->init = std::move(lit);
            }
            sharedInits_.push_back(std::move(init));
        }
        c.properties.push_back(std::move(p));
        endStatement();
    }

    // ---- tokens

    const Token& peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    const Token& next() { return t_[p_ < t_.size() - 1 ? p_++ : p_]; }
    bool isWord(const char* w, size_t ahead = 0) const
    {
        return peek(ahead).kind == Tok::Name && peek(ahead).lower == w;
    }
    bool isOp(const char* op, size_t ahead = 0) const
    {
        return peek(ahead).kind == Tok::Op && peek(ahead).text == op;
    }
    bool acceptWord(const char* w)
    {
        if (!isWord(w)) return false;
        ++p_;
        return true;
    }
    bool acceptOp(const char* op)
    {
        if (!isOp(op)) return false;
        ++p_;
        return true;
    }
    [[noreturn]] void fail(const Token& at, const std::string& message) const
    {
        throw SyntaxError(at.line, at.col, message);
    }
    static std::string shown(const Token& t)
    {
        switch (t.kind) {
            case Tok::Newline:
                return "end of line";
            case Tok::End:
                return "end of file";
            case Tok::String:
                return "\"" + t.text + "\"";
            default:
                return "'" + t.text + "'";
        }
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w))
            fail(peek(), std::string("expected '") + w + "', found " + shown(peek()));
    }
    void expectOp(const char* op)
    {
        if (!acceptOp(op))
            fail(peek(), std::string("expected '") + op + "', found " + shown(peek()));
    }
    const Token& expectName(const char* what)
    {
        const Token& t = peek();
        if (const char* c = unsupportedModifier(t, peek(1))) fail(t, notSupported(c));
        if (t.kind != Tok::Name || keywords().count(t.lower))
            fail(t, std::string("expected ") + what + ", found " + shown(t));
        return next();
    }
    void skipNewlines()
    {
        while (peek().kind == Tok::Newline)
            ++p_;
    }
    void endStatement()
    {
        if (peek().kind == Tok::End) return;
        if (peek().kind != Tok::Newline)
            fail(peek(), "expected end of statement, found " + shown(peek()));
        skipNewlines();
    }
    template <class N>
    std::unique_ptr<N> node(const Token& at)
    {
        auto n = std::make_unique<N>();
        n->line = at.line;
        n->col = at.col;
        return n;
    }

    // The Sub or Function being read, or null in the main program.
    Function* fn() const { return scopes_.function(); }
    // A block's statements in a scope of their own.
    Block scopedBlock(std::initializer_list<const char*> ends)
    {
        scopes_.open();
        Block b = parseBlock(ends);
        scopes_.close();
        return b;
    }

    // ---- types

    Type parseType()
    {
        const Token& at = peek();
        if (at.kind != Tok::Name) fail(at, "expected a type, found " + shown(at));
        next();
        Type t = binder_.typeNamed(at);
        if (isOp("(") && (isOp(")", 1) || isOp(",", 1))) {
            next();
            t = arrayOf(t, commas() + 1);
            expectOp(")");
        }
        return t;
    }

    static Type arrayOf(Type t, size_t dimensions = 1)
    {
        if (!t.isArray) t.name += "(" + std::string(dimensions - 1, ',') + ")";
        t.isArray = true;
        t.dimensions = static_cast<uint8_t>(dimensions);
        return t;
    }

    // The commas of "(,)": an array parameter's dimensions less one.
    size_t commas()
    {
        size_t n = 0;
        while (acceptOp(","))
            ++n;
        return n;
    }

    static constexpr size_t kMaxDimensions = 8;

    // The bounds of Dim a(b1, b2, ...) or Redim, after the "(".
    Args parseBounds(const Token& at)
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

    // ---- statements

    Block parseBlock(std::initializer_list<const char*> ends)
    {
        Nesting guard(*this);
        Block b;
        skipNewlines();
        for (;;) {
            if (peek().kind == Tok::End) return b;
            for (const char* e : ends)
                if (isWord(e)) return b;
            if (isWord("sub") || isWord("function") || isWord("class"))
                fail(peek(), "a " + peek().lower + " cannot be defined inside a block");
            parseStatement(b);
            endStatement();
        }
    }

    void expectEnd(const char* what, const Token& opener)
    {
        if (peek().kind == Tok::End)
            fail(opener, std::string("'") + opener.text + "' without 'End " + what + "'");
        expectWord("end");
        expectWord(what);
    }

    void parseStatement(Block& out)
    {
        const Token& at = peek();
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

    // An assignment or a call.
    StmtPtr parseSimple()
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
            if (StmtPtr append = appending(*s)) return append;
            return s;
        }
        auto* name = dynamic_cast<NameExpr*>(target.get());
        auto* member = dynamic_cast<MemberExpr*>(target.get());
        auto* super = dynamic_cast<SuperCall*>(target.get());
        if (!name && !member && !super) fail(at, "expected a statement");
        bool& parens = name ? name->parens : member ? member->parens : super->parens;
        if (!parens && peek().kind != Tok::Newline && peek().kind != Tok::End && !isWord("else")) {
            Args& args = name ? name->args : member ? member->args : super->args;
            do {
                args.push_back(parseExpr());
            } while (acceptOp(","));
            parens = true;
            measure(*target, at, {member ? member->receiver.get() : nullptr}, args);
        }
        if (member) {
            auto s = node<MemberStmt>(at);
            s->call.reset(static_cast<MemberExpr*>(target.release()));
            return s;
        }
        auto s = node<ExprStmt>(at);
        s->expr = std::move(target);
        return s;
    }

    // Dim, or Static: a variable of a method kept across its calls and set the first time.
    void parseDim(Block& out, bool kept)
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
            std::vector<Declarator> names;
            do {
                Declarator d{&expectName("a variable name"), {}, false, 1};
                if (acceptOp("(")) {
                    d.array = true;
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
            if ((isNew || init) && names.size() > 1)
                fail(typeTok, "only one variable can be declared with a value");
            for (Declarator& d : names) {
                auto s = node<Dim>(*d.name);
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
                s->var = scopes_.declareKept(*d.name, declared);
                auto once = node<StaticDim>(*d.name);
                once->done = scopes_.hiddenGlobal();
                once->dim = std::move(s);
                out.push_back(std::move(once));
            }
            if (!acceptOp(",")) break;
        }
    }

    void parseConst()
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

    StmtPtr parseRedim()
    {
        auto s = node<Redim>(next());
        const Token& name = expectName("an array");
        s->target = scopes_.variable(name);
        const Type& t = static_cast<VarRef&>(*s->target).type;
        if (!t.isArray) fail(name, "'" + name.text + "' is not an array");
        expectOp("(");
        s->bounds = parseBounds(name);
        if (s->bounds.size() != t.dimensions)
            fail(name,
                 dimensionsMessage(name.text, t.dimensions, s->bounds.size(), "bound", "bounds"));
        return s;
    }

    StmtPtr parseIf()
    {
        const Token& opener = next();
        auto s = node<If>(opener);
        s->conditions.push_back(parseExpr());
        expectWord("then");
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

    void parseInline(Block& b)
    {
        const Token& at = peek();
        if (at.kind == Tok::Name &&
            (at.lower == "if" || at.lower == "for" || at.lower == "while" || at.lower == "do" ||
             at.lower == "select" || at.lower == "try" || at.lower == "dim" || at.lower == "var"))
            fail(at, "'" + at.text + "' cannot follow 'Then' on the same line");
        parseStatement(b);
    }

    StmtPtr parseFor()
    {
        const Token& opener = next();
        if (acceptWord("each")) return parseForEach(opener);
        auto s = node<For>(opener);
        scopes_.open();
        const Token& name = expectName("a loop variable");
        if (acceptWord("as")) {
            const Token& typeTok = peek();
            Type t = parseType();
            if (t.isArray || !(t.base <= Type::Double))
                fail(typeTok, "a loop variable must be a number, not " + t.name);
            s->var = scopes_.declare(name, t);
        } else {
            s->var = scopes_.variable(name);
            if (s->var->type.isArray || s->var->type.base > Type::Double)
                fail(name, "a loop variable must be a number");
        }
        expectOp("=");
        s->from = parseExpr();
        if (acceptWord("downto"))
            s->down = true;
        else
            expectWord("to");
        s->to = parseExpr();
        if (acceptWord("step")) s->step = parseExpr();
        ++loopDepth_;
        s->body = parseBlock({"next"});
        --loopDepth_;
        scopes_.close();
        if (peek().kind == Tok::End) fail(opener, "'For' without 'Next'");
        expectWord("next");
        if (peek().kind == Tok::Name && peek().lower == name.lower) ++p_;
        return s;
    }

    StmtPtr parseForEach(const Token& opener)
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
        ++loopDepth_;
        s->body = parseBlock({"next"});
        --loopDepth_;
        scopes_.close();
        if (peek().kind == Tok::End) fail(opener, "'For Each' without 'Next'");
        expectWord("next");
        if (peek().kind == Tok::Name && peek().lower == name.lower) ++p_;
        return s;
    }

    StmtPtr parseWhile()
    {
        const Token& opener = next();
        auto s = node<While>(opener);
        s->condition = parseExpr();
        ++loopDepth_;
        s->body = scopedBlock({"wend"});
        --loopDepth_;
        if (peek().kind == Tok::End) fail(opener, "'While' without 'Wend'");
        expectWord("wend");
        return s;
    }

    StmtPtr parseDo()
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

    StmtPtr parseSelect()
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

    StmtPtr parseTry()
    {
        const Token& opener = next();
        auto s = node<Try>(opener);
        s->body = scopedBlock({"catch", "finally", "end"});
        while (isWord("catch")) {
            const Token& at = next();
            Try::Catch c;
            scopes_.open();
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
            s->finally = scopedBlock({"end"});
        }
        if (s->catches.empty() && !s->hasFinally)
            fail(opener, "'Try' without 'Catch' or 'Finally'");
        expectEnd("try", opener);
        return s;
    }

    StmtPtr parseReturn()
    {
        const Token& at = next();
        auto s = node<Return>(at);
        bool hasValue = peek().kind != Tok::Newline && peek().kind != Tok::End && !isWord("else");
        if (fn() && fn()->returnsValue && !hasValue)
            fail(peek(), "'Return' needs a value in a Function");
        if ((!fn() || !fn()->returnsValue) && hasValue)
            fail(peek(), fn() ? "a Sub returns no value" : "the main program returns no value");
        if (hasValue) s->value = parseExpr();
        return s;
    }

    StmtPtr parseJump()
    {
        const Token& at = next();
        bool isExit = at.lower == "exit";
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
        if (loopDepth_ == 0) fail(at, "'" + at.text + "' outside a loop");
        return s;
    }

    // A Sub or Function of the program, or a method of a class (`owner`).
    void parseFunction(ClassDef* owner = nullptr, bool shared = false)
    {
        const Token& opener = next();
        auto f = std::make_unique<Function>();
        f->returnsValue = opener.lower == "function";
        f->line = opener.line;
        const Token& name = expectName("a name");
        f->name = name.text;
        f->owner = owner;
        f->shared = shared;
        if (owner) {
            for (const Function* m : owner->methods)
                if (hostrt::sameName(m->name, name.text))
                    fail(name, "'" + name.text + "' is already defined in " + owner->info.name);
            if (name.lower == "constructor" && (shared || f->returnsValue))
                fail(name, "a Constructor is a Sub of each object, not shared");
            owner->methods.push_back(f.get());
        } else {
            binder_.define(name, f.get());
        }
        scopes_.enterFunction(f.get());
        if (owner && !shared) f->selfSlot = scopes_.declareSelf(typeOfClass(*owner));
        if (acceptOp("(") && !acceptOp(")")) {
            do {
                bool byRef = acceptWord("byref");
                if (!byRef) acceptWord("byval");
                const Token& pname = expectName("a parameter name");
                size_t dimensions = 0;
                if (acceptOp("(")) {
                    dimensions = commas() + 1;
                    expectOp(")");
                }
                expectWord("as");
                Param p;
                p.name = pname.text;
                p.type = parseType();
                if (dimensions) p.type = arrayOf(p.type, dimensions);
                if (byRef && isOp("=")) fail(peek(), "a ByRef parameter cannot have a default");
                if (acceptOp("=")) {
                    const Token& at = peek();
                    auto lit = node<Literal>(at);
                    ExprPtr e = parseExpr();
                    lit->value =
                        convertedConstant(constantValue(*e, at), p.type, at, "the default value");
                    p.defaultValue = std::move(lit);
                } else if (!f->params.empty() && f->params.back().defaultValue) {
                    fail(pname, "a parameter without a default cannot follow one with a default");
                }
                p.byRef = byRef;
                if (byRef)
                    scopes_.declareByRef(pname, p.type, f->refCount++);
                else
                    p.slot = scopes_.declare(pname, p.type)->slot.index;
                f->params.push_back(std::move(p));
            } while (acceptOp(","));
            expectOp(")");
        }
        if (f->returnsValue) {
            expectWord("as");
            f->result = parseType();
        }
        f->body = parseBlock({"end"});
        expectEnd(f->returnsValue ? "function" : "sub", opener);
        endStatement();
        scopes_.leaveFunction();
        prog_.functions.push_back(std::move(f));
    }

    // ---- expressions, from the loosest binding to the tightest

    ExprPtr parseExpr()
    {
        Nesting guard(*this);
        bool head = std::exchange(head_, false);
        ExprPtr e = parseLevel(kOr);
        head_ = head;
        return e;
    }

    // The head of a call statement is being read (parseSimple): there a parenthesis after the
    // callee opens its argument list only when nothing but the end of the statement, '=' or '.'
    // follows its closing one; otherwise it opens the first argument (g.fillRect (n - 1) * 30, 0).
    bool head_ = false;

    // Takes the "(" of an argument list or index.
    bool acceptCallParen()
    {
        if (!isOp("(")) return false;
        if (head_) {
            size_t i = p_;
            for (int depth = 0; i < t_.size() && t_[i].kind != Tok::Newline; ++i) {
                if (t_[i].kind == Tok::Op && t_[i].text == "(") ++depth;
                if (t_[i].kind == Tok::Op && t_[i].text == ")" && --depth == 0) break;
            }
            const Token& after = i + 1 < t_.size() ? t_[i + 1] : t_.back();
            bool ends = i >= t_.size() || t_[i].kind == Tok::Newline ||
                        after.kind == Tok::Newline || after.kind == Tok::End ||
                        (after.kind == Tok::Name && after.lower == "else") ||
                        (after.kind == Tok::Op &&
                         (after.text == "=" || after.text == "." || after.text == "("));
            if (!ends) return false;
        }
        ++p_;
        return true;
    }

    // Blocks and expressions nest by recursion: a program nested beyond any sensible depth is
    // refused rather than allowed to exhaust the stack.
    struct Nesting
    {
        explicit Nesting(Parser& p) : p(p)
        {
            if (++p.nesting_ > kMaxNesting) p.fail(p.peek(), "nested too deeply");
        }
        ~Nesting() { --p.nesting_; }
        Parser& p;
    };
    static constexpr int kMaxNesting = 200;
    int nesting_ = 0;

    // Evaluation recurses along the longest path of an expression's tree, and so does its
    // destruction; operator chains (a + b + c ..., a.b.c ...) grow it without nesting, so a tree
    // deeper than this is refused too.
    static constexpr int kMaxHeight = 1000;

    // Sets the node's height over its operands and arguments; "nested too deeply" at `at` when
    // it is beyond kMaxHeight.
    void measure(Expr& e, const Token& at, std::initializer_list<const Expr*> operands,
                 const Args& args = Args())
    {
        int below = 0;
        for (const Expr* o : operands)
            if (o) below = std::max(below, o->height);
        for (const ExprPtr& a : args)
            below = std::max(below, a->height);
        e.height = below + 1;
        if (e.height > kMaxHeight) fail(at, "nested too deeply");
    }

    ExprPtr binary(const Token& at, Binary::Op op, ExprPtr l, ExprPtr r)
    {
        auto b = node<Binary>(at);
        b->op = op;
        b->left = std::move(l);
        b->right = std::move(r);
        b->constant = op != Binary::Is && b->left->isConstant() && b->right->isConstant();
        measure(*b, at, {b->left.get(), b->right.get()});
        return fold(std::move(b));
    }

    // The binary operators by precedence, loosest first. Not and the comparisons sit between
    // And and &; the unary minus and ^ bind tighter than *.
    enum Level
    {
        kOr,
        kAnd,
        kConcat,
        kAdd,
        kMod,
        kIntDiv,
        kMul,
    };

    const Binary::Op* operatorAt(Level level) const
    {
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

    ExprPtr operand(Level level)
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

    ExprPtr parseLevel(Level level)
    {
        ExprPtr l = operand(level);
        while (const Binary::Op* op = operatorAt(level)) {
            const Token& at = next();
            l = binary(at, *op, std::move(l), operand(level));
        }
        return l;
    }

    // A prefix operator applied to what `operand` reads.
    ExprPtr prefix(const char* op, ExprPtr (Parser::*operand)())
    {
        const Token& at = next();
        auto u = node<Unary>(at);
        u->op = op;
        u->operand = (this->*operand)();
        u->constant = u->operand->isConstant();
        measure(*u, at, {u->operand.get()});
        return fold(std::move(u));
    }

    ExprPtr parseNot()
    {
        Nesting guard(*this);
        if (isWord("not")) return prefix("not", &Parser::parseNot);
        return parseCompare();
    }

    ExprPtr parseCompare()
    {
        ExprPtr l = parseLevel(kConcat);
        static const std::pair<const char*, Binary::Op> ops[] = {
            {"=", Binary::Eq},  {"<>", Binary::Ne}, {"<=", Binary::Le},
            {">=", Binary::Ge}, {"<", Binary::Lt},  {">", Binary::Gt}};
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

    ExprPtr parseUnary()
    {
        Nesting guard(*this);
        if (isOp("-")) return prefix("-", &Parser::parseUnary);
        if (acceptOp("+")) return parseUnary();
        return parsePow();
    }

    ExprPtr parsePow()
    {
        ExprPtr l = parsePostfix();
        while (isOp("^")) {
            const Token& at = next();
            ExprPtr r = isOp("-") ? parseUnary() : parsePostfix();
            l = binary(at, Binary::Pow, std::move(l), std::move(r));
        }
        return l;
    }

    Args parseArgs()  // after "(", up to and including ")"
    {
        Args args;
        if (acceptOp(")")) return args;
        do {
            args.push_back(parseExpr());
        } while (acceptOp(","));
        expectOp(")");
        return args;
    }

    // The program's text of the tokens from `from` up to `to`, for messages: as written when
    // they are on one line, joined by spaces otherwise.
    std::string textBetween(size_t from, size_t to) const
    {
        const Token& first = t_[from];
        const Token& end = t_[to];
        const size_t line = static_cast<size_t>(first.line - 1);
        if (first.line == end.line && line < prog_.lines.size() &&
            static_cast<size_t>(first.col - 1) <= prog_.lines[line].size()) {
            std::string text = prog_.lines[line].substr(static_cast<size_t>(first.col - 1),
                                                        static_cast<size_t>(end.col - first.col));
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.pop_back();
            return text;
        }
        std::string text;
        for (size_t i = from; i < to; ++i) {
            if (t_[i].kind == Tok::Newline) continue;
            if (!text.empty()) text += ' ';
            text += t_[i].kind == Tok::String ? "\"" + t_[i].text + "\"" : t_[i].text;
        }
        return text;
    }

    // A member named on a variable of a plugin's class is one the class has: the program is
    // refused before it runs otherwise, as the host's compiler refuses it.
    void checkMember(const Type& type, const Token& name) const
    {
        if (type.base != Type::Class || type.isArray || !type.cls) return;
        if (!hostrt::registeredClass(type.cls->name) || hasMember(type.cls, name.text)) return;
        fail(name, noMemberMessage(type.cls, name.text));
    }

    ExprPtr parsePostfix()
    {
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
            if (auto* n = dynamic_cast<NameExpr*>(e.get()); n && !n->parens)
                binder_.bindLater(m.get());
            if (auto* v = dynamic_cast<VarRef*>(e.get())) {
                if (v->refIndex < 0) m->receiverSlot = v->slot;
                checkMember(v->type, name);
            }
            measure(*m, name, {e.get()}, m->args);
            m->receiver = std::move(e);
            e = std::move(m);
        }
        return e;
    }

    // The name after a ".".
    const Token& memberName()
    {
        const Token& name = peek();
        if (name.kind != Tok::Name)
            fail(name, "expected a member name after '.', found " + shown(name));
        return next();
    }

    // Super.name [(args)] in a method of a class.
    ExprPtr parseSuper()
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
        if (acceptCallParen()) {
            s->parens = true;
            s->args = parseArgs();
        }
        measure(*s, at, {}, s->args);
        binder_.bindLater(s.get());
        return s;
    }

    ExprPtr parsePrimary()
    {
        const Token& at = peek();
        switch (at.kind) {
            case Tok::Integer: {
                next();
                auto l = node<Literal>(at);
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
                if (keywords().count(at.lower)) break;
                if (const char* c = unsupportedExpression(at); c && !scopes_.lookup(at.lower))
                    fail(at, notSupported(c));
                next();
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
                        fail(at, dimensionsMessage(at.text, b->type.dimensions, n->args.size(),
                                                   "index", "indexes"));
                    measure(*n, at, {}, n->args);
                    return n;
                }
                auto n = node<NameExpr>(at);
                n->name = at.lower;
                n->spelled = at.text;
                if (fn() && fn()->owner) n->within = fn();
                if (acceptCallParen()) {
                    n->parens = true;
                    n->args = parseArgs();
                }
                measure(*n, at, {}, n->args);
                binder_.bindLater(n.get());
                return n;
            }
            default:
                break;
        }
        fail(at, "expected an expression, found " + shown(at));
    }
};

}  // namespace

std::unique_ptr<Program> parse(std::string_view source, const std::string& file)
{
    auto program = std::make_unique<Program>();
    program->file = file;
    source = withoutByteOrderMark(source);
    std::string line;
    for (char c : source) {
        if (c == '\n') {
            program->lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    program->lines.push_back(line);
    Parser parser(tokenize(source), *program);
    parser.parseProgram();
    return program;
}

std::optional<SyntaxError> checkSyntax(std::string_view source)
{
    try {
        parse(source, "");
    } catch (const SyntaxError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace hostlang
