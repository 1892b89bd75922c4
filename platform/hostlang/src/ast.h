// The program tree. The parser resolves every variable to a slot of its frame (the globals for
// the main program, the call's frame for a Sub or Function) and every name to what it stands
// for, so running a node does no look-up by name. Each node runs itself (calls.cpp,
// expressions.cpp, arrays.cpp, statements.cpp).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host_calls.h"
#include "value.h"

namespace hostlang {

struct Interp;
struct Function;
struct Builtin;
struct ClassDef;
struct ClassMember;
struct Place;

struct Node
{
    int line = 0, col = 0;
    virtual ~Node() = default;
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr : Node
{
    // The longest path from the node to a leaf, along which evaluation (and destruction)
    // recurses; the parser refuses a tree beyond its limit.
    int height = 1;
    // The kind every evaluation answers, when the declared types fix it (Kind::Null when they
    // do not); set once the program is bound (specialise.h).
    Kind known = Kind::Null;
    virtual Value eval(Interp& in) = 0;
    // The value without a Value made, for an expression known to be of an integer kind
    // (Integer or Int64), of a floating kind (Single or Double), or as a condition: a Boolean,
    // or a TypeMismatchException for any other value.
    virtual int64_t evalInt(Interp& in) { return eval(in).i; }
    virtual double evalDouble(Interp& in) { return eval(in).d; }
    virtual bool evalBool(Interp& in);
    // The operands and arguments, for the pass that picks typed nodes once the program is bound.
    virtual void operands(const std::function<void(ExprPtr&)>&) {}
    // Storing into the expression; only variables, elements, properties and setters can.
    virtual bool assignable() const { return false; }
    virtual void assign(Interp& in, Value v);
    // Where an assignable expression stores, for a ByRef argument.
    virtual Place placeOf(Interp& in);
    virtual bool isConstant() const { return false; }
    // The value as an argument of a host call; `keep` holds what it needs until the call returns
    // (a new object made for the argument, a host string).
    virtual hostrt::Value hostValue(Interp& in, std::vector<hostrt::Ref>& keep)
    {
        Value v = eval(in);
        if (v.kind == Kind::Object) keep.push_back(v.ref());
        return toHost(v, keep);
    }
    // The host value when it is the same at every evaluation and needs nothing kept (a number
    // or boolean literal), made once; null otherwise.
    virtual const hostrt::Value* fixedHostValue() { return nullptr; }
};
using Args = std::vector<ExprPtr>;

struct Literal : Expr
{
    Value value;
    Value eval(Interp&) override { return value; }
    bool isConstant() const override { return true; }
    // Numbers and booleans are made into host values once.
    hostrt::Value hostValue(Interp& in, std::vector<hostrt::Ref>& keep) override
    {
        if (value.kind == Kind::String || value.kind == Kind::Object) return toHost(value, keep);
        if (!converted_) {
            host_ = toHost(value, keep);
            converted_ = true;
        }
        return host_;
    }
    const hostrt::Value* fixedHostValue() override
    {
        if (value.kind == Kind::String || value.kind == Kind::Object) return nullptr;
        if (!converted_) {
            std::vector<hostrt::Ref> none;  // numbers and booleans keep nothing
            host_ = toHost(value, none);
            converted_ = true;
        }
        return &host_;
    }
    int64_t evalInt(Interp&) override { return value.i; }
    double evalDouble(Interp&) override { return value.d; }

  private:
    hostrt::Value host_;
    bool converted_ = false;
};

// Where a variable is kept: a slot of the globals, or of the frame of the Sub or Function
// running. A slot stays where it is while its frame lives (interp.h reads it).
struct Slot
{
    bool global = false;
    int index = 0;
    Value& of(Interp& in) const;
};

struct VarRef : Expr
{
    Slot slot;
    Type type;
    std::string name;
    int refIndex = -1;  // a ByRef parameter: the index of the place it stands for in the call
    Value eval(Interp& in) override;
    bool assignable() const override { return true; }
    void assign(Interp& in, Value v) override;
    // Stores the value converted to the type (and to the argument's, for a ByRef parameter),
    // a conversion that fails raising at `line`.
    void store(Interp& in, Value v, int line);
    Place placeOf(Interp& in) override;
    Value& place(Interp& in);  // interp.h
    hostrt::Value hostValue(Interp& in, std::vector<hostrt::Ref>& keep) override
    {
        return toHost(place(in), keep);
    }
    int64_t evalInt(Interp& in) override { return place(in).i; }
    double evalDouble(Interp& in) override { return place(in).d; }
    bool evalBool(Interp& in) override;
};

struct Unary : Expr
{
    std::string op;  // "-", "not"
    ExprPtr operand;
    bool constant = false;  // the operand is constant, as the parser found when it made this
    Value eval(Interp& in) override;
    bool isConstant() const override { return constant; }
    void operands(const std::function<void(ExprPtr&)>& f) override { f(operand); }
};

struct Binary : Expr
{
    enum Op
    {
        Add,
        Sub,
        Mul,
        Div,
        IntDiv,
        Mod,
        Pow,
        Eq,
        Ne,
        Lt,
        Gt,
        Le,
        Ge,
        And,
        Or,
        Xor,
        Is,
        Concat,  // &
    } op;
    ExprPtr left, right;
    bool constant = false;  // both operands are constant and the operator is not Is
    Value eval(Interp& in) override;
    bool isConstant() const override { return constant; }
    void operands(const std::function<void(ExprPtr&)>& f) override
    {
        f(left);
        f(right);
    }
};

struct IsAExpr : Expr
{
    ExprPtr operand;
    Type type;
    Value eval(Interp& in) override;
    void operands(const std::function<void(ExprPtr&)>& f) override { f(operand); }
};

// New T(args): a host object made and constructed; an object of a class of the program's own
// when `program` is set.
struct NewExpr : Expr
{
    Type type;
    Args args;
    HostCaller host;
    ClassDef* program = nullptr;
    Value eval(Interp& in) override;
    void operands(const std::function<void(ExprPtr&)>& f) override
    {
        for (ExprPtr& a : args)
            f(a);
    }
};

struct MemberExpr;

// A name, with or without arguments, resolved after the whole program has been read: an array
// element, a call of a Sub or Function, a built-in, or a class (for shared members).
struct NameExpr : Expr
{
    enum Target
    {
        Unresolved,
        Element,   // variable(index)
        UserCall,  // a Sub or Function of the program
        BuiltinCall,
        ClassName,  // the receiver of a shared method or a class constant
        Member,     // a member of the class a method belongs to, through Self (`member`)
        Variable,   // a shared property of that class (`variable`)
        Cast,       // Class(value): the value as an object of the class, or IllegalCastException
    } target = Unresolved;
    std::string name;  // lower-cased
    std::string spelled;
    bool parens = false;
    Args args;
    std::unique_ptr<VarRef> variable;        // Element, Variable
    Function* function = nullptr;            // UserCall
    const Builtin* builtin = nullptr;        // BuiltinCall
    const hostrt::ClassInfo* cls = nullptr;  // ClassName, Cast
    Type cast;                               // Cast
    std::unique_ptr<MemberExpr> member;      // Member
    Function* within = nullptr;              // the method the name is read in, or null
    bool assigned = false;                   // the target of an assignment
    Value eval(Interp& in) override;
    // An element of an array of numbers is read where the array keeps it.
    int64_t evalInt(Interp& in) override;
    double evalDouble(Interp& in) override;
    // A name not bound yet may be a property of the method's class.
    bool assignable() const override
    {
        return target == Element || target == Member || target == Variable ||
               (target == Unresolved && within);
    }
    void assign(Interp& in, Value v) override;
    Place placeOf(Interp& in) override;
    void operands(const std::function<void(ExprPtr&)>& f) override;
};

// receiver.name or receiver.name(args): a property, an instance or shared method, a class
// constant, or a method of an array.
struct MemberExpr final : Expr
{
    // What every evaluation reads comes first, the host caller's own state among it.
    bool classConstant = false;  // Class.name: a constant of the class
    bool parens = false;
    const hostrt::ClassInfo* sharedClass = nullptr;  // Class.name(args): a shared method
    // The receiver may be an object of a class of the program's own: it is looked at first.
    bool programReceiver = false;
    const ClassMember* programShared = nullptr;  // Class.name of a program's class
    std::optional<Slot> receiverSlot;  // a variable receiver, read in place without a copy
    ExprPtr receiver;
    HostCaller host;
    Args args;
    std::string name;
    std::string key;  // lower-cased
    Value constant;
    // The member last found in a program's class, by the class it was found in.
    const ClassDef* seenClass = nullptr;
    const ClassMember* seenMember = nullptr;
    Value eval(Interp& in) override;
    Value callOn(Interp& in, const Value& receiver);
    bool assignable() const override { return !sharedClass && !classConstant; }
    void assign(Interp& in, Value v) override;
    Place placeOf(Interp& in) override;
    // The receiver stays as it is: a variable receiver is read through its slot.
    void operands(const std::function<void(ExprPtr&)>& f) override
    {
        for (ExprPtr& a : args)
            f(a);
    }
};

// Super.name(args) in a method: the base class's method, called on Self without looking at the
// object's class; Super.Constructor(args) constructs the base class's part of the object.
struct SuperCall : Expr
{
    std::string name;  // lower-cased
    std::string spelled;
    bool parens = false;
    Args args;
    Function* within = nullptr;
    HostCaller host;
    Function* function = nullptr;  // bound: the base's method; null for a host base's
    Value eval(Interp& in) override;
    void operands(const std::function<void(ExprPtr&)>& f) override
    {
        for (ExprPtr& a : args)
            f(a);
    }
};

// ---------------------------------------------------------------------------------------------
// Statements.

enum class Flow : uint8_t
{
    Normal,
    Exit,
    Continue,
    Return,
};

// What an Exit or Continue names.
enum class LoopKind : uint8_t
{
    Any,
    For,
    While,
    Do,
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

// What a statement holds, for the pass that picks typed nodes once the program is bound.
struct Parts
{
    std::function<void(ExprPtr&)> expr;
    std::function<void(Block&)> block;
};

struct Stmt : Node
{
    virtual Flow exec(Interp& in) = 0;
    virtual void parts(const Parts&) {}
};

struct ExprStmt : Stmt
{
    ExprPtr expr;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override { p.expr(expr); }
};

// receiver.name args as a statement: the member is called without a step of its own and makes
// no value of its result. Every frame between a loop and the plugin costs a mispredicted return
// per call once the drawing has run deep, so a host call is one frame below the statement.
struct MemberStmt : Stmt
{
    std::unique_ptr<MemberExpr> call;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override { call->operands(p.expr); }
};

struct Assign : Stmt
{
    ExprPtr target, value;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        target->operands(p.expr);
        p.expr(value);
    }
};

// v = v + a + b ... (or &), v a String variable: the pieces are appended to v's string in
// place when v is its only holder, so that a string built a piece at a time costs each piece's
// bytes. The result is what the assignment gives: v as it was before the pieces, then the
// pieces, each read in order.
struct Append : Stmt
{
    std::unique_ptr<VarRef> var;
    std::vector<std::pair<Binary::Op, ExprPtr>> pieces;  // the operators and right operands
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        for (auto& piece : pieces)
            p.expr(piece.second);
    }
};
// The assignment as an Append when it is one; null otherwise.
StmtPtr appending(Assign& s);
// Once the kinds are known: an element of an array of numbers, read or assigned a number, as an
// access where the array keeps the element; null when it is none. A read takes `e` over.
ExprPtr elementRead(ExprPtr& e);
StmtPtr elementStore(Assign& s);

// Static v As T [= init]: a variable kept across the calls of its method, set once.
struct StaticDim : Stmt
{
    std::unique_ptr<Stmt> dim;  // the Dim that sets it
    Slot done;                  // True once it has run
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override { dim->parts(p); }
};

struct Dim : Stmt
{
    std::unique_ptr<VarRef> var;
    ExprPtr init;  // or null
    Args bounds;   // Dim a(n) As T
    bool sizedArray = false;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        p.expr(init);
        for (ExprPtr& b : bounds)
            p.expr(b);
    }
};

struct Redim : Stmt
{
    ExprPtr target;
    Args bounds;  // one per dimension
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        for (ExprPtr& b : bounds)
            p.expr(b);
    }
};

struct If : Stmt
{
    std::vector<ExprPtr> conditions;
    std::vector<Block> blocks;  // one per condition, then the Else block if there is one
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        for (ExprPtr& c : conditions)
            p.expr(c);
        for (Block& b : blocks)
            p.block(b);
    }
};

struct For : Stmt
{
    std::unique_ptr<VarRef> var;
    ExprPtr from, to, step;
    bool down = false;  // DownTo
    Block body;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        p.expr(from);
        p.expr(to);
        p.expr(step);
        p.block(body);
    }
};

struct ForEach : Stmt
{
    std::unique_ptr<VarRef> var;
    ExprPtr collection;
    Block body;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        p.expr(collection);
        p.block(body);
    }
};

struct While : Stmt
{
    ExprPtr condition;
    Block body;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        p.expr(condition);
        p.block(body);
    }
};

struct Do : Stmt
{
    ExprPtr before, after;  // either may be null
    bool beforeUntil = false, afterUntil = false;
    Block body;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        p.expr(before);
        p.expr(after);
        p.block(body);
    }
};

struct Select : Stmt
{
    struct Item
    {
        Binary::Op op = Binary::Eq;  // Case Is < 3 compares with op
        ExprPtr value, to;           // Case a To b when `to` is set
    };
    struct Case
    {
        std::vector<Item> items;  // empty: Case Else
        Block body;
    };
    ExprPtr subject;
    std::vector<Case> cases;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        p.expr(subject);
        for (Case& c : cases) {
            for (Item& item : c.items) {
                p.expr(item.value);
                p.expr(item.to);
            }
            p.block(c.body);
        }
    }
};

struct Jump : Stmt
{
    Flow flow = Flow::Exit;
    LoopKind kind = LoopKind::Any;
    Flow exec(Interp& in) override;
};

struct Return : Stmt
{
    ExprPtr value;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override { p.expr(value); }
};

struct Try : Stmt
{
    struct Catch
    {
        const hostrt::ClassInfo* cls = nullptr;  // null: any exception
        std::unique_ptr<VarRef> var;             // or null
        Block body;
    };
    Block body;
    std::vector<Catch> catches;
    Block finally;
    bool hasFinally = false;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override
    {
        p.block(body);
        for (Catch& c : catches)
            p.block(c.body);
        p.block(finally);
    }
};

struct RaiseStmt : Stmt
{
    ExprPtr value;
    Flow exec(Interp& in) override;
    void parts(const Parts& p) override { p.expr(value); }
};

// ---------------------------------------------------------------------------------------------

struct Param
{
    std::string name;
    Type type;
    int slot = 0;
    bool byRef = false;      // the argument's place is passed; `slot` is then unused
    Kind kind = Kind::Null;  // the kind the type fixes (specialise.h)
    ExprPtr defaultValue;
};

struct Function
{
    std::string name;
    bool returnsValue = false;
    Type result;
    std::vector<Param> params;
    Block body;
    int frameSize = 0;
    int line = 0;
    int refCount = 0;           // ByRef parameters
    ClassDef* owner = nullptr;  // a method of a program's class
    bool shared = false;
    int selfSlot = -1;  // an instance method: the slot of Self

    // The parameters without a default, which every call gives.
    int requiredCount() const
    {
        int n = 0;
        for (const Param& p : params)
            n += p.defaultValue ? 0 : 1;
        return n;
    }
};

// A member of a program's class, with those it inherits: a property (a field of the object), a
// method, or a shared property (a global slot) or method.
struct ClassMember
{
    enum Kind
    {
        Field,
        Method,
        SharedField,
        SharedMethod,
    } kind = Field;
    int index = 0;  // Field
    Type type;      // Field, SharedField
    Slot slot;      // SharedField
    Function* function = nullptr;
};

// A class of the program's own. Its objects are host objects of a class made for it, whose
// superclass is its base (a class of the program's, a host class, or none), so the host's class
// tests, Dictionary and exceptions take them as they take any; the properties are kept in a
// block of fields the object's instance data points to (classes.cpp).
struct ClassDef
{
    hostrt::ClassInfo info;
    std::string key;  // lower-cased name
    ClassDef* base = nullptr;
    std::string baseName;
    const hostrt::ClassInfo* hostBase = nullptr;  // the nearest host class above, or null
    uint32_t fieldsOffset = 0;                    // of the fields block's address
    int line = 0, col = 0;
    std::vector<std::string> memberNames;  // lower-cased, as written in the class
    struct Property
    {
        std::string name;
        Type type;
        Value initial;
        bool hasInitial = false;
        bool shared = false;
        Slot slot;  // shared
        int line = 0, col = 0;
    };
    std::vector<Property> properties;
    std::vector<Function*> methods;
    // Bound once the program is read: every member by lower-cased name, inherited ones too.
    std::unordered_map<std::string, ClassMember> members;
    std::vector<const Property*> fields;  // of an object, the base's first
    Function* constructor = nullptr;      // its own or the nearest base's
    bool bound = false;
    long* live = nullptr;  // objects of the program's classes alive
};

// The program's classes, kept while objects of them live (classes.cpp).
struct ProgramClasses
{
    std::deque<ClassDef> defs;
    long live = 0;
};

struct Program
{
    std::string file;
    std::vector<std::string> lines;  // the source, for messages
    Block main;
    int globalCount = 0;
    // The global slots of variables of number types and Boolean: they hold their type's zero
    // from the start, before their Dim runs (a Sub may read one declared further down).
    std::vector<std::pair<int, Type>> scalarGlobals;
    std::vector<std::unique_ptr<Function>> functions;
    std::unique_ptr<ProgramClasses> classes;
    Program();
    ~Program();  // classes whose objects outlive the program are kept until those die
};

// Reads the program; throws SyntaxError. The plugins must be loaded: class names are resolved.
std::unique_ptr<Program> parse(std::string_view source, const std::string& file);

}  // namespace hostlang
