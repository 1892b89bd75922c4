// Running the expressions: variables, operators, making objects, names (calls of Subs,
// Functions and built-ins, elements, casts), and the members of objects and classes.
#include <cmath>

#include "arrays.h"
#include "builtins.h"
#include "classes.h"
#include "running.h"

namespace hostlang {

// The fallback for kinds of expression that do not override it: the assignment raises kUnsupported
// at the line being run.
void Expr::assign(Interp& in, Value)
{
    raise(exc::kUnsupported, "cannot assign to this expression", in.line);
}

// NameExpr::placeOf and MemberExpr::placeOf also call this by name for the forms they cannot turn
// into a place, so those raise the same kTypeMismatch as a literal would.
Place Expr::placeOf(Interp& in)
{
    raise(exc::kTypeMismatch, "only a variable, an array element or a property can be passed ByRef",
          in.line);
}

// Only a Boolean is accepted. An Integer 1 or a Nil is not converted but raises, so a condition
// has to be a comparison or a Boolean value.
bool truth(const Value& v, int line)
{
    if (v.kind != Kind::Boolean) raise(exc::kTypeMismatch, describe(v) + " is not a Boolean", line);
    return v.i != 0;
}

void divisionByZero(int line)
{
    raise(exc::kDivisionByZero, "integer division by zero", line);
}

bool Expr::evalBool(Interp& in)
{
    return truth(eval(in), in.line);
}

bool VarRef::evalBool(Interp& in)
{
    return truth(place(in), in.line);
}

Value VarRef::eval(Interp& in)
{
    return place(in);
}

void VarRef::assign(Interp& in, Value v)
{
    store(in, std::move(v), in.line);
}

// Writes the variable and keeps the rule that a slot holds a value of its declared type. A ByRef
// parameter has no value of its own, so the write goes to the caller's place.
void VarRef::store(Interp& in, Value v, int line)
{
    if (refIndex >= 0) [[unlikely]] {
        const Place& p = in.refs[refIndex];
        // The value must suit the parameter's type first and then the type of the place behind it,
        // which can differ. Both conversions come before the write, so one that raises leaves the
        // caller's value as it was.
        Value c = coerce(std::move(v), type, line);
        if (p.type) c = coerce(std::move(c), *p.type, line);
        p.get(in) = std::move(c);
        return;
    }
    Value& to = slot.of(in);
    // A value that already fits the declared type is moved in without the cost of a conversion.
    to = holds(v, type) ? std::move(v) : coerce(std::move(v), type, line);
}

// Passing on a ByRef parameter hands over the place it already stands for, so a chain of such
// calls still writes straight to the first variable. For an ordinary variable the place points at
// its slot and at this node's type, and both must outlive the place.
Place VarRef::placeOf(Interp& in)
{
    if (refIndex >= 0) return in.refs[refIndex];
    Place p;
    p.direct = &slot.of(in);
    p.type = &type;
    return p;
}

namespace {

std::string kindName(const Value& v)
{
    // Indexed by the number of the Kind, so the order must follow that enum. An object is answered
    // before the lookup with the name of its class, which says more in an error message.
    static const char* const names[] = {"Nil",     "Integer", "Int64",  "Single", "Double",
                                        "Boolean", "String",  "Object", "Array"};
    if (v.kind == Kind::Object) return hostrt::className(v.obj());
    return names[static_cast<int>(v.kind)];
}

const char* opText(Binary::Op op)
{
    // Indexed by the operator's number: the entries must stay in the order of Binary::Op, or
    // messages name the wrong operator.
    static const char* const text[] = {"+", "-", "*",  "/",  "\\",  "Mod", "^",   "=",  "<>",
                                       "<", ">", "<=", ">=", "And", "Or",  "Xor", "Is", "&"};
    return text[op];
}

}  // namespace

[[noreturn]] void badOperands(Binary::Op op, const Value& a, const Value& b, int line)
{
    raise(exc::kTypeMismatch,
          std::string("cannot apply ") + opText(op) + " to " + kindName(a) + " and " + kindName(b),
          line);
}

namespace {

int64_t asInteger(const Value& v)
{
    return v.isInteger() ? v.i : toInteger(v.d);
}

// The result is an Int64 as soon as one operand is, and an Integer otherwise.
Value integerResult(int64_t n, const Value& a, const Value& b)
{
    return a.kind == Kind::Int64 || b.kind == Kind::Int64 ? Value::int64(n) : Value::integer(n);
}

Value arithmetic(Binary::Op op, const Value& a, const Value& b, int line)
{
    // Two strings are the one pair of operands that are not numbers which is accepted here, and
    // only for Add; the next check refuses the rest.
    if (op == Binary::Add && a.kind == Kind::String && b.kind == Kind::String)
        return joined(a, b, line);
    if (!a.isNumber() || !b.isNumber()) badOperands(op, a, b, line);
    bool integers = a.isInteger() && b.isInteger();
    switch (op) {
        // / and ^ give a Double even for two Integers: 7 / 2 is 3.5.
        case Binary::Div:
            return Value::dbl(a.number() / b.number());
        case Binary::Pow:
            return Value::dbl(std::pow(a.number(), b.number()));
        case Binary::IntDiv:
        case Binary::Mod:
            return integerResult(divided(asInteger(a), asInteger(b), op == Binary::Mod, line), a,
                                 b);
        default:
            break;
    }
    if (integers) {
        // Wrapping, as the host's 32-bit and 64-bit integers do.
        uint64_t x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
        // The sum is made on unsigned numbers because overflow of signed ones is undefined in C++.
        uint64_t r = op == Binary::Add ? x + y : op == Binary::Sub ? x - y : x * y;
        return integerResult(static_cast<int64_t>(r), a, b);
    }
    double x = a.number(), y = b.number();
    double r = op == Binary::Add ? x + y : op == Binary::Sub ? x - y : x * y;
    // A Double on either side makes the result a Double. Otherwise at least one side is a Single,
    // and an Int64 plus a Single gives a Single.
    if (a.kind == Kind::Double || b.kind == Kind::Double) return Value::dbl(r);
    return Value::single(r);
}

// Nil counts as a reference, so that an object or an array can be compared with it.
bool isReference(const Value& v)
{
    return v.kind == Kind::Null || v.kind == Kind::Object || v.kind == Kind::Array;
}

// Compares identity, not contents: two separate arrays with equal elements are different.
bool sameReference(const Value& a, const Value& b)
{
    if (a.kind == Kind::Array || b.kind == Kind::Array) return a.array() == b.array();
    return a.obj() == b.obj();
}

}  // namespace

// Reduces each allowed pair to c, which is negative, zero or positive, and then applies the
// operator to c and 0. For 3 < 5, c is -1 and -1 < 0 is true. Pairs of different sorts, such as a
// string and a number, raise.
Value compare(Binary::Op op, const Value& a, const Value& b, int line)
{
    int c = 0;
    if (a.isNumber() && b.isNumber()) {
        // Integers are compared without going through double, which cannot tell apart large
        // neighbours such as 9007199254740992 and 9007199254740993.
        if (a.isInteger() && b.isInteger())
            c = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        else {
            double x = a.number(), y = b.number();
            // NaN is neither below nor above a number, so c would come out as 0 and mean equal. It
            // is answered here instead: only <> is true, even for NaN against itself.
            if (std::isnan(x) || std::isnan(y)) return Value::boolean(op == Binary::Ne);
            c = x < y ? -1 : x > y ? 1 : 0;
        }
    } else if (a.kind == Kind::String && b.kind == Kind::String) {
        c = compareText(a.text(), b.text());
    } else if ((op == Binary::Eq || op == Binary::Ne) && a.kind == Kind::Boolean &&
               b.kind == Kind::Boolean) {
        // Booleans and references have no order, so c only tells equal from different. The
        // conditions let just = and <> come here; < on two Booleans ends in badOperands.
        c = a.i == b.i ? 0 : 1;
    } else if ((op == Binary::Eq || op == Binary::Ne) && isReference(a) && isReference(b)) {
        c = sameReference(a, b) ? 0 : 1;
    } else {
        badOperands(op, a, b, line);
    }
    return Value::boolean(compared(op, c, 0));
}

// Whatever is not "-" is treated as Not, which inverts a Boolean and flips the bits of an integer.
Value Unary::eval(Interp& in)
{
    Value v = operand->eval(in);
    if (op == "-") {
        if (v.kind == Kind::Integer || v.kind == Kind::Int64)
            return v.kind == Kind::Integer ? Value::integer(negated(v.i))
                                           : Value::int64(negated(v.i));
        if (v.kind == Kind::Double) return Value::dbl(-v.d);
        if (v.kind == Kind::Single) return Value::single(-v.d);
        raise(exc::kTypeMismatch, "cannot negate " + kindName(v), in.line);
    }
    if (v.kind == Kind::Boolean) return Value::boolean(!v.i);
    // The operand is passed twice so that the result keeps its kind. Not 5 is -6.
    if (v.isInteger()) return integerResult(~v.i, v, v);
    raise(exc::kTypeMismatch, "cannot apply Not to " + kindName(v), in.line);
}

// And, Or and Xor are settled here because they may have to leave the right operand unevaluated;
// the other operators evaluate both sides, left first, and go to applied.
Value Binary::eval(Interp& in)
{
    Value a = left->eval(in);
    if (op == And || op == Or || op == Xor) {
        if (a.kind == Kind::Boolean) {
            // And and Or stop at the left operand when it decides.
            if (op == And && !a.i) return a;
            if (op == Or && a.i) return a;
            Value b = right->eval(in);
            // The right operand is checked only when it is evaluated: False And 5 is False, while
            // True And 5 raises.
            if (b.kind != Kind::Boolean) badOperands(op, a, b, in.line);
            // Here the left operand has not decided, so for And and Or the result is simply the
            // right one.
            return Value::boolean(op == Xor ? (a.i != b.i) : b.i != 0);
        }
        Value b = right->eval(in);
        if (!a.isInteger() || !b.isInteger()) badOperands(op, a, b, in.line);
        // Integers are combined bit by bit, with both sides always evaluated: 6 And 3 is 2, 6 Or 3
        // is 7, 6 Xor 3 is 5.
        int64_t r = op == And ? (a.i & b.i) : op == Or ? (a.i | b.i) : (a.i ^ b.i);
        return integerResult(r, a, b);
    }
    Value b = right->eval(in);
    return applied(op, a, b, in.line);
}

// Applies an operator to two values already computed. And, Or and Xor must not be passed in, as no
// branch here treats them.
Value applied(Binary::Op op, const Value& a, const Value& b, int line)
{
    using enum Binary::Op;
    if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
        // Two Integers, whose kinds the declared types did not fix (a Variant, an element).
        const uint32_t x = static_cast<uint32_t>(a.i), y = static_cast<uint32_t>(b.i);
        switch (op) {
            case Add:
                // The sum wraps at 32 bits: 2147483647 + 1 becomes -2147483648.
                return Value::integer(static_cast<int32_t>(x + y));
            case Sub:
                return Value::integer(static_cast<int32_t>(x - y));
            case Mul:
                return Value::integer(static_cast<int32_t>(x * y));
            case Eq:
            case Ne:
            case Lt:
            case Gt:
            case Le:
            case Ge:
                return Value::boolean(compared(op, a.i, b.i));
            // /, \, Mod, ^, & and Is leave the switch and take the general path below, which also
            // reports operands that do not fit.
            default:
                break;
        }
    }
    // Relies on the enum listing the arithmetic operators first, with Pow as the last of them.
    if (op <= Pow) return arithmetic(op, a, b, line);
    if (op == Concat) {
        // & joins strings, as + does.
        if (a.kind != Kind::String || b.kind != Kind::String) badOperands(op, a, b, line);
        return arithmetic(Add, a, b, line);
    }
    if (op == Is) {
        if (!isReference(a) || !isReference(b)) badOperands(op, a, b, line);
        return Value::boolean(sameReference(a, b));
    }
    return compare(op, a, b, line);
}

// Nil, and a value that is no object, answers False instead of raising.
Value IsAExpr::eval(Interp& in)
{
    Value v = operand->eval(in);
    return Value::boolean(v.kind == Kind::Object && hostrt::isa(v.obj(), type.cls));
}

namespace {

// The arguments evaluated in order into the buffer's values.
std::span<Value> evalInto(Interp& in, Args& args, ValueBuffer& buffer)
{
    // The span looks into the caller's buffer, which must have room for every argument and must
    // outlive the use of the span.
    std::span<Value> out = buffer.values();
    for (size_t k = 0; k < args.size(); ++k)
        out[k] = args[k]->eval(in);
    return out;
}

}  // namespace

// For a class of the program the object is made first, and the arguments are evaluated afterwards.
// They go to its Constructor if there is one, else to the host base; with neither, passing
// arguments is an error.
Value NewExpr::eval(Interp& in)
{
    if (program) {
        Value obj = newProgramObject(in, *program);
        if (program->constructor) {
            // The host base is not constructed on this path. That happens in SuperCall::eval, when
            // the constructor calls its super constructor.
            in.call(*program->constructor, args, &obj, false);
        } else if (program->hostBase) {
            host.construct(in, obj, program->hostBase, evalArgs(in, args));
        } else if (!args.empty()) {
            raise(exc::kTypeMismatch,
                  program->info.name + " has no Constructor that takes arguments", in.line);
        }
        return obj;
    }
    std::vector<Value> a = evalArgs(in, args);
    return host.make(in, type.cls, a);
}

// Runs a super call on the object of the method it stands in, taken from that method's frame. A
// function found in a superclass of the program is called directly; other names go to the host.
Value SuperCall::eval(Interp& in)
{
    Value self = in.frame[within->selfSlot];
    if (function) return in.call(*function, args, &self, true);
    if (name == "constructor") {
        // Without a host base there is nothing to construct: the call does nothing, and its
        // arguments are not evaluated.
        if (within->owner->hostBase)
            host.construct(in, self, within->owner->hostBase, evalArgs(in, args));
        return Value();
    }
    return host.instance(in, self, spelled, args, !parens);
}

// What the name stands for was settled in target before the run, so this only dispatches.
Value NameExpr::eval(Interp& in)
{
    switch (target) {
        case Element:
            // The variable is passed as a function, so elementAt decides when it is looked up; an
            // index expression can itself assign to that variable.
            return elementAt(in, args, [&]() -> Value& { return variable->place(in); });
        case UserCall:
            return in.call(*function, args, nullptr, true);
        case BuiltinCall: {
            ValueBuffer a(args.size());
            return builtin->fn(in, evalInto(in, args, a));
        }
        case Member:
            return member->eval(in);
        case Variable:
            return variable->eval(in);
        case Cast:
            return coerce(args[0]->eval(in), cast, in.line);
        default:
            raise(exc::kUnsupported, "'" + spelled + "' is not a value", in.line);
    }
}

// Returns the integer payload without looking at the kind, so the caller must already know that
// the expression is of an integer type. An element is read straight from the array's storage,
// without making a Value.
int64_t NameExpr::evalInt(Interp& in)
{
    if (target == UserCall) return in.call(*function, args, nullptr, true).i;
    if (target != Element) return eval(in).i;
    ArrayValue* a;
    size_t i = elementIndex(
        in, args, [&]() -> Value& { return variable->place(in); }, a);
    return a->items.integerAt(i);
}

// The counterpart of evalInt for floating types: the payload read is d, so an integer expression
// must not be evaluated through it.
double NameExpr::evalDouble(Interp& in)
{
    if (target != Element) return eval(in).d;
    ArrayValue* a;
    size_t i = elementIndex(
        in, args, [&]() -> Value& { return variable->place(in); }, a);
    return a->items.numberAt(i);
}

// Whatever is neither a member nor a variable is stored as an array element, which needs variable
// to be set.
void NameExpr::assign(Interp& in, Value v)
{
    if (target == Member) return member->assign(in, std::move(v));
    if (target == Variable) return variable->assign(in, std::move(v));
    storeAt(
        in, args, [&]() -> Value& { return variable->place(in); }, std::move(v));
}

Place NameExpr::placeOf(Interp& in)
{
    if (target == Member) return member->placeOf(in);
    if (target == Variable) return variable->placeOf(in);
    if (target != Element) return Expr::placeOf(in);
    ArrayValue* a;
    Place p;
    p.index = elementIndex(
        in, args, [&]() -> Value& { return variable->place(in); }, a);
    // A ByRef parameter stands for a value, so the array keeps its elements as values from now.
    a->items.box();
    // The place holds its own reference to the array, so the element stays valid if the call gives
    // the variable another array. The type pointer set next points into that same array.
    p.array = ArrayRef::retain(a);
    p.type = &p.array->element;
    return p;
}

// Each operand is handed over as its owning pointer, so the visitor can replace it as well as look
// at it.
void NameExpr::operands(const std::function<void(ExprPtr&)>& f)
{
    for (ExprPtr& a : args)
        f(a);
    if (member) member->operands(f);
}

namespace {

// The member of the program's class that `m` names, found once per class it meets; null when
// the class has none of the name (a member of its host base, or none).
const ClassMember* memberOf(MemberExpr& m, const ClassDef& c)
{
    // The cache has one entry. A place that meets objects of two classes in turn looks the name up
    // each time, and a missing name is remembered too. The pointer leads into the class's member
    // table, which must not change once a lookup was made.
    if (m.seenClass == &c) return m.seenMember;
    auto it = c.members.find(m.key);
    m.seenClass = &c;
    m.seenMember = it == c.members.end() ? nullptr : &it->second;
    return m.seenMember;
}

// Reads or calls a member of an object of a program's class (or a shared one).
Value useMember(Interp& in, MemberExpr& m, const ClassMember& member, const Value& receiver)
{
    switch (member.kind) {
        case ClassMember::Field: {
            Value& field = fieldsOf(receiver.obj(), *programClassOf(receiver.obj()))[member.index];
            // Arguments after a field are indexes into the array it holds: obj.Items(2) reads
            // element 2 of Items.
            if (!m.args.empty()) return elementAt(in, m.args, [&]() -> Value& { return field; });
            return field;
        }
        case ClassMember::SharedField: {
            // The receiver is not touched for shared members, so callers without an object pass an
            // empty Value.
            Value& field = member.slot.of(in);
            if (!m.args.empty()) return elementAt(in, m.args, [&]() -> Value& { return field; });
            return field;
        }
        case ClassMember::Method: {
            Value self = receiver;  // the arguments may change what held it
            return in.call(*member.function, m.args, &self, false);
        }
        case ClassMember::SharedMethod:
            return in.call(*member.function, m.args, nullptr, false);
    }
    return Value();
}

// Stores into a member of a program's class (an element of the array it holds: obj.Items(i)).
void storeInto(Interp& in, MemberExpr& m, const ClassMember& member, const Value& receiver, Value v)
{
    // Finds the storage first and then writes either an element of it or the whole field. A whole
    // field is converted to its declared type.
    Value* field = nullptr;
    if (member.kind == ClassMember::Field)
        field = &fieldsOf(receiver.obj(), *programClassOf(receiver.obj()))[member.index];
    else if (member.kind == ClassMember::SharedField)
        field = &member.slot.of(in);
    else
        raise(exc::kUnsupported, "cannot assign to the method \"" + m.name + "\"", in.line);
    if (!m.args.empty())
        return storeAt(
            in, m.args, [&]() -> Value& { return *field; }, std::move(v));
    *field = coerce(std::move(v), member.type, in.line);
}

// The member of the program's class the receiver's object has under the name, or null.
const ClassMember* programMember(MemberExpr& m, const Value& r)
{
    // Null sends the caller on to the host, which also covers Nil: its kind is not Object, and the
    // host layer raises the exception for it.
    if (!m.programReceiver || r.kind != Kind::Object) return nullptr;
    const ClassDef* c = programClassOf(r.obj());
    return c ? memberOf(m, *c) : nullptr;
}

}  // namespace

// The forms that need no receiver are tried first, since receiver is only evaluated on the last
// line.
Value MemberExpr::eval(Interp& in)
{
    if (classConstant) return constant;
    if (sharedClass) return host.shared(in, sharedClass, name, evalArgs(in, args));
    if (programShared) [[unlikely]]
        return useMember(in, *this, *programShared, Value());
    // A variable receiver is read in place: it is looked at once the arguments are made.
    if (receiverSlot) return callOn(in, receiverSlot->of(in));
    return callOn(in, receiver->eval(in));
}

Value MemberExpr::callOn(Interp& in, const Value& r)
{
    if (r.kind == Kind::Array) {
        // r may be the variable's own slot, and evaluating the arguments may assign to it; the
        // copy keeps the array the call began with.
        Value target = r;
        ValueBuffer a(args.size());
        return arrayMember(in, target, name, evalInto(in, args, a));
    }
    if (const ClassMember* m = programMember(*this, r)) [[unlikely]]
        return useMember(in, *this, *m, r);
    return host.instance(in, r, name, args, !parens);
}

// The new value is already computed on entry; the receiver follows, then the arguments.
void MemberExpr::assign(Interp& in, Value v)
{
    if (programShared) return storeInto(in, *this, *programShared, Value(), std::move(v));
    Value r = receiver->eval(in);
    if (const ClassMember* m = programMember(*this, r))
        return storeInto(in, *this, *m, r, std::move(v));
    std::vector<Value> a = evalArgs(in, args);
    host.store(in, r, name, a, v);
}

Place MemberExpr::placeOf(Interp& in)
{
    Place p;
    if (programShared) {
        // A shared method, or an indexed shared field, has no place here and gets the general
        // ByRef error.
        if (programShared->kind != ClassMember::SharedField || !args.empty())
            return Expr::placeOf(in);
        p.direct = &programShared->slot.of(in);
        p.type = &programShared->type;
        return p;
    }
    Value r = receiver->eval(in);
    const ClassMember* m = programMember(*this, r);
    // A member of the host gives no ClassMember, so host properties are refused here together with
    // methods and indexed fields.
    if (!m || !args.empty() ||
        (m->kind != ClassMember::Field && m->kind != ClassMember::SharedField))
        raise(exc::kTypeMismatch,
              "\"" + name + "\" of " + describe(r) +
                  " cannot be passed ByRef: only a property of the program's classes can",
              in.line);
    p.type = &m->type;
    if (m->kind == ClassMember::SharedField) {
        p.direct = &m->slot.of(in);
    } else {
        // The field is named by object and index instead of by address, and the place refers to
        // the object for as long as it is in use.
        p.object = r.ref();
        p.index = static_cast<size_t>(m->index);
    }
    return p;
}

}  // namespace hostlang
