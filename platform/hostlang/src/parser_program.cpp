// Reading the program: its main statements, its classes with their properties, and its Subs and
// Functions; and the entry that reads a program's text.
#include <hostrt/hostrt.h>

#include <unordered_set>

#include "classes.h"
#include "folding.h"
#include "parser.h"
#include "specialise.h"

namespace hostlang {

namespace {

std::string lowered(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The work is done in a fixed order. declareClasses scans the tokens first, so a statement can
// name a class defined further down. The loop then reads the text once, and the names are bound
// after the last Sub, Function and class is known. specialise comes last because it takes the
// finished program.
void Parser::parseProgram()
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
    // Taken after the whole text is read, since Static variables and shared properties are given
    // hidden global slots along the way. The runner sizes its globals from this number, so a slot
    // handed out later would lie beyond them.
    prog_.globalCount = scopes_.globalCount();
    binder_.bindAll();
    prog_.scalarGlobals = scopes_.scalarGlobals();
    specialise(prog_);
}

// Works by index on the token list and leaves the parser's own position alone, so the main loop
// still starts at the first token. It notes names, bases and member names; bodies are left to
// parseClass.
void Parser::declareClasses()
{
    // Pointers to these elements go to the binder and into inside while more classes are appended.
    // A deque keeps them valid on emplace_back, which a vector would not.
    std::deque<ClassDef>& defs = prog_.classes->defs;
    std::vector<const Token*> bases;
    ClassDef* inside = nullptr;
    for (size_t i = 0; i < t_.size(); ++i) {
        // A word counts here when it is the first token or follows a line end. This keeps the
        // 'Class' of 'End Class' from opening another class.
        if (i > 0 && t_[i - 1].kind != Tok::Newline) continue;
        const Token& t = t_[i];
        if (t.kind != Tok::Name) continue;
        if (!inside && t.lower == "class") {
            const Token& name = tokenAt(i + 1);
            // A 'Class' line without a usable name registers nothing here; parseClass meets the
            // same line again and reports it.
            if (name.kind != Tok::Name || keywords().count(name.lower)) continue;
            ClassDef& c = defs.emplace_back();
            c.info.name = name.text;
            c.key = name.lower;
            c.line = name.line;
            c.col = name.col;
            c.live = &prog_.classes->live;
            binder_.defineClass(name, &c);
            // In 'Class Circle Inherits Shape' the tokens i to i + 3 are 'Class', 'Circle',
            // 'Inherits' and 'Shape', so the base is three tokens on.
            const Token& base = tokenAt(i + 3);
            bool inherits = tokenAt(i + 2).kind == Tok::Name &&
                            tokenAt(i + 2).lower == "inherits" && base.kind == Tok::Name;
            // bases runs parallel to defs, with a null for a class without a base, so that
            // bases[k] belongs to defs[k] below.
            bases.push_back(inherits ? &base : nullptr);
            inside = &c;
        } else if (inside && t.lower == "end" && tokenAt(i + 1).lower == "class") {
            inside = nullptr;
        } else if (inside) {
            // In 'Shared Property Count' the kind is one token later than in 'Property Count'; the
            // member's name follows the kind in both.
            size_t j = t.lower == "shared" ? i + 1 : i;
            const std::string& what = tokenAt(j).lower;
            if ((what == "property" || what == "sub" || what == "function") &&
                tokenAt(j + 1).kind == Tok::Name)
                inside->memberNames.push_back(tokenAt(j + 1).lower);
        }
    }
    // Bases are looked up once the scan is over, so a class may inherit from one defined below it.
    // A class of the program is preferred to a host class of the same name.
    for (size_t k = 0; k < defs.size(); ++k) {
        const Token* base = bases[k];
        if (!base) continue;
        ClassDef& c = defs[k];
        c.baseName = base->text;
        if ((c.base = binder_.programClass(base->lower))) continue;
        c.hostBase = hostrt::findClass(base->text);
        if (!c.hostBase) fail(*base, "unknown class '" + base->text + "'");
    }
    // Meeting c again means that c is part of a circle. The step count ends the walk when c merely
    // leads into one: with A inheriting B, B inheriting C and C inheriting B, the walk from A goes
    // B, C, B, C, and the fourth step exceeds the three classes.
    for (ClassDef& c : defs) {
        size_t steps = 0;
        for (const ClassDef* b = c.base; b; b = b->base)
            if (++steps > defs.size() || b == &c)
                throw SyntaxError(c.line, c.col,
                                  "the class '" + c.info.name + "' inherits from itself");
    }
    // Left until here because the bases are now resolved and the chains are known to end.
    for (ClassDef& c : defs)
        prepareClass(c);
}

// The type points at the info inside c, so c has to outlive it; the definitions belong to the
// program's classes.
Type Parser::typeOfClass(ClassDef& c)
{
    Type t;
    t.base = Type::Class;
    t.cls = &c.info;
    t.name = c.info.name;
    return t;
}

// Reads the body of a class that declareClasses has already registered, and adds its properties
// and methods to that definition.
void Parser::parseClass()
{
    const Token& opener = next();
    const Token& name = expectName("a class name");
    ClassDef* c = binder_.programClass(name.lower);
    if (!c) fail(name, "a class is defined at the top level of the program");
    // The base was resolved in the first scan, so its name is just stepped over.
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
    // The scopes are given the address of a local set, hence the reset to null after the loop,
    // before the set goes away.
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

void Parser::parseProperty(ClassDef& c, bool shared)
{
    const Token& name = expectName("a property name");
    // Compares with the properties of this class alone; one of the same name in a base class is
    // not refused here.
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
        // The value is worked out while reading and converted to the property's type, so an
        // expression that is not constant, or does not convert, is refused here and not at run
        // time.
        p.initial = convertedConstant(constantValue(*e, at), p.type, at, "the initial value");
        p.hasInitial = true;
    }
    // A shared property lives in a hidden global slot, not in the objects. Its Dim is queued even
    // without an initial value, and parseProgram moves the queue to the front of main: 'Shared
    // Property Count As Integer = 3' becomes a Dim with the literal 3 that runs before the first
    // main statement.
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

// owner is null for a Sub or Function outside a class. The Function is registered before its body
// is read, and the owner or the binder keeps a plain pointer to it. Moving the unique_ptr into
// prog_.functions at the end leaves the object where it is, so those pointers stay good.
void Parser::parseFunction(ClassDef* owner, bool shared)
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
    // The object itself takes a slot ahead of the parameters. Shared methods and functions outside
    // a class have no object and get none.
    if (owner && !shared) f->selfSlot = scopes_.declareSelf(typeOfClass(*owner));
    // 'Sub Go' and 'Sub Go()' both skip the loop: without '(' the first test fails, and with '()'
    // the second one consumes the ')'.
    if (acceptOp("(") && !acceptOp(")")) {
        do {
            bool byRef = acceptWord("byref");
            if (!byRef) acceptWord("byval");
            const Token& pname = expectName("a parameter name");
            size_t dimensions = 0;
            if (acceptOp("(")) {
                // Zero stands for a plain parameter. 'a()' has no comma and gives 1 dimension,
                // 'a(,)' gives 2.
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
            // ByRef parameters are numbered in a series of their own and take no ordinary slot.
            // With ByRef a, b and ByRef c, a is reference 0, c is reference 1, and b gets a slot
            // from declare.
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
    // The block stops at the word 'End' whatever follows it; expectEnd then checks that it closes
    // this kind of routine.
    f->body = parseBlock({"end"});
    expectEnd(f->returnsValue ? "function" : "sub", opener);
    endStatement();
    scopes_.leaveFunction();
    prog_.functions.push_back(std::move(f));
}

// The program keeps its text by line beside the parsed statements. Carriage returns are dropped,
// so 'a\r\nb' gives 'a' and 'b'. The last line is added after the loop because no line end need
// follow it; line n is thus found at index n - 1.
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

// Reads the program and throws the result away; nothing is run. Reading stops at the first error,
// so at most one is returned.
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
