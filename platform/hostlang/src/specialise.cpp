// Typed nodes, and the pass that puts them in place once the program is bound.
#include "specialise.h"

#include <cmath>
#include <functional>

#include "builtins.h"
#include "interp.h"
#include "running.h"

namespace hostlang {

namespace {

// Replaces general operator and assignment nodes by typed ones that compute on raw integers,
// Booleans and doubles. specialise walks the main block and then the functions; specialiseBlock
// has the parts of a statement done before the statement, and specialiseExpr does the operands
// before the operator, because the choice of a typed node rests on the `known` kinds below it. A
// builder answers null where no typed node fits, and the general node then stays. Otherwise the
// new node takes over the operands of the old one. Parents read typed nodes through evalInt,
// evalBool or evalDouble, while eval wraps the same result in a Value.
bool numeric(Kind k)
{
    return k >= Kind::Integer && k <= Kind::Double;
}

// The integer as the kind holds it: an Integer wraps at 32 bits, an Int64 at 64.
template <Kind K>
int64_t wrapped(uint64_t r)
{
    // The arithmetic is done unsigned because signed overflow is undefined in C++. 2147483647 + 1
    // arrives as 2147483648, and its low 32 bits read as signed give -2147483648.
    if constexpr (K == Kind::Integer)
        return static_cast<int32_t>(static_cast<uint32_t>(r));
    else
        return static_cast<int64_t>(r);
}

template <Kind K>
Value integerValue(int64_t v)
{
    return K == Kind::Integer ? Value::integer(v) : Value::int64(v);
}

// ---------------------------------------------------------------------------------------------
// How a typed node reads an integer operand: through the operand's node, or in place when it is
// a variable of the frame or of the globals, or a literal.

struct ByNode
{
    // Not owned: the operator node built around this reader owns the same expression as its left
    // or right. Moving that pointer from the old node to the new one leaves the address unchanged.
    Expr* e;
    int64_t operator()(Interp& in) const { return e->evalInt(in); }
};

// Reads the payload without a look at the value's kind, so it may stand only for a variable of an
// integer type; inPlace sees to that.
struct InFrame
{
    int index;
    int64_t operator()(Interp& in) const { return in.frame[index].i; }
};

struct InGlobals
{
    int index;
    int64_t operator()(Interp& in) const { return in.globals[static_cast<size_t>(index)].i; }
};

// The number is copied out of the Literal when the node is built, so running it touches no operand
// node.
struct Constant
{
    int64_t value;
    int64_t operator()(Interp&) const { return value; }
};

// ---------------------------------------------------------------------------------------------
// The integer operators, of operands of integer kinds; the result is an Int64 when either is
// one, an Integer otherwise.

template <Kind K>
struct AddOp
{
    static int64_t apply(int64_t a, int64_t b, const Interp&)
    {
        return wrapped<K>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    }
};

template <Kind K>
struct SubOp
{
    static int64_t apply(int64_t a, int64_t b, const Interp&)
    {
        return wrapped<K>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    }
};

template <Kind K>
struct MulOp
{
    static int64_t apply(int64_t a, int64_t b, const Interp&)
    {
        return wrapped<K>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
    }
};

// \ and Mod.
template <Kind K, bool kMod>
struct DivOp
{
    // K is Integer only when both operands are Integers, so narrowing them to 32 bits loses
    // nothing.
    static int64_t apply(int64_t a, int64_t b, const Interp& in)
    {
        // Integers are 32 bits wide: their division is one instruction.
        if constexpr (K == Kind::Integer)
            return wrapped<K>(static_cast<uint64_t>(
                divided(static_cast<int32_t>(a), static_cast<int32_t>(b), kMod, in.line)));
        else
            return wrapped<K>(static_cast<uint64_t>(divided(a, b, kMod, in.line)));
    }
};

template <class F>
struct BitOp
{
    // No wrapping is needed: two Integers held sign-extended in 64 bits give a sign-extended
    // result. -1 Xor 5 is -6, which still fits 32 bits.
    static int64_t apply(int64_t a, int64_t b, const Interp&) { return F{}(a, b); }
};

// A binary node that reads its operands through L and R.
template <class L, class R>
struct Operands : Binary
{
    L l;
    R r;
    // The readers come on top of Binary's left and right, which still own the operands even when a
    // reader goes past them to the slot or the constant.
    Operands(L l, R r) : l(l), r(r) {}
};

template <class Operator, Kind K>
struct Arithmetic
{
    template <class L, class R>
    struct Node final : Operands<L, R>
    {
        using Operands<L, R>::Operands;
        int64_t evalInt(Interp& in) override
        {
            // The left operand is read into a local first, since C++ leaves the order of function
            // arguments open. In x + f(), f may change x, and the sum must use the value x had
            // before the call.
            const int64_t a = this->l(in);
            return Operator::apply(a, this->r(in), in);
        }
        // Naming the class makes this a direct call instead of a virtual one.
        Value eval(Interp& in) override { return integerValue<K>(Node::evalInt(in)); }
    };
};

// A comparison of two integers.
template <class Cmp>
struct Comparison
{
    template <class L, class R>
    struct Node final : Operands<L, R>
    {
        using Operands<L, R>::Operands;
        bool evalBool(Interp& in) override
        {
            const int64_t a = this->l(in);
            return Cmp{}(a, this->r(in));
        }
        Value eval(Interp& in) override { return Value::boolean(Node::evalBool(in)); }
    };
};

// Moves the operands out of the general node, which is an empty shell afterwards: the caller has
// to put the result in its place. Position, height, operator and constant are carried over, and
// `known` tells the parent which typed evaluation it may use.
template <class N>
ExprPtr made(Binary& b, std::unique_ptr<N> n, Kind known)
{
    n->line = b.line;
    n->col = b.col;
    n->height = b.height;
    n->known = known;
    n->op = b.op;
    n->constant = b.constant;
    n->left = std::move(b.left);
    n->right = std::move(b.right);
    return n;
}

// A variable read in place: one of a slot, not a ByRef parameter, of an integer type.
const VarRef* inPlace(const Expr& e)
{
    // `known` was set when the operand itself was specialised, before its operator. A ByRef
    // parameter is refused because its value is not in a slot of its own.
    auto* v = dynamic_cast<const VarRef*>(&e);
    return v && v->refIndex < 0 && integral(v->known) ? v : nullptr;
}

// A node of the operator for the shape of its operands.
template <template <class, class> class N, class L>
ExprPtr withRight(Binary& b, L l, Kind known)
{
    Expr& r = *b.right;
    // The right operand's kind is already known to be an integer one here, so the literal's number
    // is in `i`. For x + 1 with x in the frame this builds the node of InFrame and Constant{1}.
    if (auto* lit = dynamic_cast<Literal*>(&r))
        return made(b, std::make_unique<N<L, Constant>>(l, Constant{lit->value.i}), known);
    if (const VarRef* v = inPlace(r)) {
        if (v->slot.global)
            return made(b, std::make_unique<N<L, InGlobals>>(l, InGlobals{v->slot.index}), known);
        return made(b, std::make_unique<N<L, InFrame>>(l, InFrame{v->slot.index}), known);
    }
    // A call, a nested operator or an element goes through its own evalInt.
    return made(b, std::make_unique<N<L, ByNode>>(l, ByNode{&r}), known);
}

template <template <class, class> class N>
ExprPtr shaped(Binary& b, Kind known)
{
    // Three ways to read the left operand times four for the right give twelve node types per
    // operator and kind. A literal on the left gets no shape of its own and is read through its
    // node.
    if (const VarRef* v = inPlace(*b.left)) {
        if (v->slot.global) return withRight<N>(b, InGlobals{v->slot.index}, known);
        return withRight<N>(b, InFrame{v->slot.index}, known);
    }
    return withRight<N>(b, ByNode{b.left.get()}, known);
}

// The integer operators by operator: `Make` is called with the operator's family (Integers for
// arithmetic, Booleans for comparisons) and its function; null for an operator of neither.
template <Kind K>
using ModOp = DivOp<K, true>;
template <Kind K>
using QuotientOp = DivOp<K, false>;
// Gives a bit function the form of a template over Kind, which Integers expects of its operators.
// K goes unused, as the bits come out alike for both kinds.
template <class F>
struct Bits
{
    template <Kind K>
    using op = BitOp<F>;
};

// What the builders need to know of an arithmetic operator: the kind it answers, the node type for
// operands known beforehand, and `of`, which Mixed calls once it has found the kinds at run time.
template <template <Kind> class Op>
struct Integers
{
    template <Kind K>
    static constexpr Kind known = K;
    template <Kind K>
    using node = Arithmetic<Op<K>, K>;
    template <Kind K>
    static Value of(int64_t a, int64_t b, const Interp& in)
    {
        return integerValue<K>(Op<K>::apply(a, b, in));
    }
};

// The same three members for a comparison. Its result is a Boolean whichever integer kind K the
// operands have, and its node needs no K because both kinds are compared as 64-bit numbers.
template <class Cmp>
struct Booleans
{
    template <Kind K>
    static constexpr Kind known = Kind::Boolean;
    template <Kind K>
    using node = Comparison<Cmp>;
    template <Kind K>
    static Value of(int64_t a, int64_t b, const Interp&)
    {
        return Value::boolean(Cmp{}(a, b));
    }
};

template <class Make>
ExprPtr byOperator(Binary::Op op, Make make)
{
    // The family is passed as a template argument alone, so the lambda's call operator has to be
    // spelled out to name it.
    switch (op) {
        case Binary::Add:
            return make.template operator()<Integers<AddOp>>();
        case Binary::Sub:
            return make.template operator()<Integers<SubOp>>();
        case Binary::Mul:
            return make.template operator()<Integers<MulOp>>();
        case Binary::IntDiv:
            return make.template operator()<Integers<QuotientOp>>();
        case Binary::Mod:
            return make.template operator()<Integers<ModOp>>();
        case Binary::And:
            return make.template operator()<Integers<Bits<std::bit_and<int64_t>>::template op>>();
        case Binary::Or:
            return make.template operator()<Integers<Bits<std::bit_or<int64_t>>::template op>>();
        case Binary::Xor:
            return make.template operator()<Integers<Bits<std::bit_xor<int64_t>>::template op>>();
        case Binary::Eq:
            return make.template operator()<Booleans<std::equal_to<int64_t>>>();
        case Binary::Ne:
            return make.template operator()<Booleans<std::not_equal_to<int64_t>>>();
        case Binary::Lt:
            return make.template operator()<Booleans<std::less<int64_t>>>();
        case Binary::Gt:
            return make.template operator()<Booleans<std::greater<int64_t>>>();
        case Binary::Le:
            return make.template operator()<Booleans<std::less_equal<int64_t>>>();
        case Binary::Ge:
            return make.template operator()<Booleans<std::greater_equal<int64_t>>>();
        // Div and Pow come here too: on two integers they keep the general node, though knownKind
        // still gives their result as Double.
        default:
            return nullptr;
    }
}

template <Kind K>
ExprPtr integerOperator(Binary& b)
{
    // For x < 5 with x an Integer of the frame, F is Booleans<std::less<int64_t>>, the node built
    // is Comparison's Node<InFrame, Constant>, and its known kind is Boolean.
    return byOperator(b.op, [&]<class F>() {
        return shaped<F::template node<K>::template Node>(b, F::template known<K>);
    });
}

// ---------------------------------------------------------------------------------------------
// Boolean operators of Boolean operands. And and Or stop at the left operand when it decides.

template <Binary::Op kOp>
struct Logic final : Binary
{
    bool evalBool(Interp& in) override
    {
        const bool a = left->evalBool(in);
        // The right operand is not evaluated when the left one decides, so a call in it does not
        // happen either.
        if (kOp == And && !a) return false;
        if (kOp == Or && a) return true;
        const bool b = right->evalBool(in);
        // On two Booleans, Xor and <> are the same test.
        if constexpr (kOp == Xor || kOp == Ne) return a != b;
        if constexpr (kOp == Eq) return a == b;
        // Only And and Or get this far, with a left operand that did not decide: True And b and
        // False Or b are both b.
        return b;
    }
    Value eval(Interp& in) override { return Value::boolean(Logic::evalBool(in)); }
};

ExprPtr booleanOperator(Binary& b)
{
    switch (b.op) {
        case Binary::And:
            return made(b, std::make_unique<Logic<Binary::And>>(), Kind::Boolean);
        case Binary::Or:
            return made(b, std::make_unique<Logic<Binary::Or>>(), Kind::Boolean);
        case Binary::Xor:
            return made(b, std::make_unique<Logic<Binary::Xor>>(), Kind::Boolean);
        case Binary::Eq:
            return made(b, std::make_unique<Logic<Binary::Eq>>(), Kind::Boolean);
        case Binary::Ne:
            return made(b, std::make_unique<Logic<Binary::Ne>>(), Kind::Boolean);
        // Ordering comparisons and arithmetic on two Booleans are left to the general operator.
        default:
            return nullptr;
    }
}

// -x and Not x of an integer kind, and Not of a Boolean.
template <Kind K>
struct Negation final : Unary
{
    int64_t evalInt(Interp& in) override
    {
        // Subtracted unsigned so that the smallest number does not overflow: the negation of the
        // Integer -2147483648 is 2147483648, which wraps back to -2147483648.
        return wrapped<K>(0 - static_cast<uint64_t>(operand->evalInt(in)));
    }
    Value eval(Interp& in) override { return integerValue<K>(Negation::evalInt(in)); }
};

template <Kind K>
struct Complement final : Unary
{
    // Flipping a sign-extended number keeps it sign-extended, so the result needs no wrapping: Not
    // 5 is -6.
    int64_t evalInt(Interp& in) override { return ~operand->evalInt(in); }
    Value eval(Interp& in) override { return integerValue<K>(Complement::evalInt(in)); }
};

struct BooleanNot final : Unary
{
    bool evalBool(Interp& in) override { return !operand->evalBool(in); }
    Value eval(Interp& in) override { return Value::boolean(BooleanNot::evalBool(in)); }
};

template <class N>
ExprPtr madeUnary(Unary& u, Kind known)
{
    // As made does for two operands: the old node loses its operand and must be replaced by the
    // caller.
    auto n = std::make_unique<N>();
    n->line = u.line;
    n->col = u.col;
    n->height = u.height;
    n->known = known;
    n->op = u.op;
    n->constant = u.constant;
    n->operand = std::move(u.operand);
    return n;
}

ExprPtr typedUnary(Unary& u)
{
    const Kind k = u.operand->known;
    // Minus is the one operator tested for; a Unary with another operator is built as Not.
    const bool minus = u.op == "-";
    if (k == Kind::Integer)
        return minus ? madeUnary<Negation<Kind::Integer>>(u, k)
                     : madeUnary<Complement<Kind::Integer>>(u, k);
    if (k == Kind::Int64)
        return minus ? madeUnary<Negation<Kind::Int64>>(u, k)
                     : madeUnary<Complement<Kind::Int64>>(u, k);
    if (k == Kind::Boolean && !minus) return madeUnary<BooleanNot>(u, k);
    // Minus on a Boolean, both operators on floating numbers and operands of an open kind keep the
    // general node.
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// An operator with one operand of an integer kind and the other of a kind the types leave open
// (an element, a Variant): integers when the other is one at run time, the general operator on
// the two values otherwise.

template <class F, Kind KL, Kind KR>
struct Mixed final : Binary
{
    Value eval(Interp& in) override
    {
        Value a, b;
        int64_t x = 0, y = 0;
        Kind ka = KL, kb = KR;
        // One of KL and KR is Null and marks the operand of open kind. The other operand is read
        // as a raw integer, and both branches evaluate the left side first.
        if constexpr (KL != Kind::Null) {
            x = left->evalInt(in);
            b = right->eval(in);
            kb = b.kind;
            // Taken before the kind is tested; y counts as a number only if `ints` turns out true
            // below.
            y = b.i;
        } else {
            a = left->eval(in);
            y = right->evalInt(in);
            ka = a.kind;
            x = a.i;
        }
        const bool ints = (ka == Kind::Integer || ka == Kind::Int64) &&
                          (kb == Kind::Integer || kb == Kind::Int64);
        if (ints) [[likely]] {
            // One Int64 makes the whole operation 64 bits wide. 2147483647 plus a Variant holding
            // the Int64 1 is 2147483648, while with the Integer 1 it wraps to -2147483648.
            if (ka == Kind::Int64 || kb == Kind::Int64)
                return F::template of<Kind::Int64>(x, y, in);
            return F::template of<Kind::Integer>(x, y, in);
        }
        // The values already read are handed on, with the raw integer wrapped again in its kind,
        // because evaluating an operand a second time would repeat the calls in it.
        if constexpr (KL != Kind::Null)
            return applied(op, integerValue<KL>(x), b, in.line);
        else
            return applied(op, a, integerValue<KR>(y), in.line);
    }
};

template <class F>
ExprPtr mixed(Binary& b)
{
    // The result's kind is given as Null, even for comparisons, since the general operator may
    // take over at run time. A parent therefore has to read it through eval.
    const Kind l = b.left->known, r = b.right->known;
    if (l == Kind::Integer)
        return made(b, std::make_unique<Mixed<F, Kind::Integer, Kind::Null>>(), Kind::Null);
    if (l == Kind::Int64)
        return made(b, std::make_unique<Mixed<F, Kind::Int64, Kind::Null>>(), Kind::Null);
    if (r == Kind::Integer)
        return made(b, std::make_unique<Mixed<F, Kind::Null, Kind::Integer>>(), Kind::Null);
    // typedBinary sends only pairs with one integer side, so what is left is an Int64 on the
    // right.
    return made(b, std::make_unique<Mixed<F, Kind::Null, Kind::Int64>>(), Kind::Null);
}

ExprPtr mixedOperator(Binary& b)
{
    // And, Or and Xor may stop at a Boolean left operand: they stay general.
    if (b.op == Binary::And || b.op == Binary::Or || b.op == Binary::Xor) return nullptr;
    return byOperator(b.op, [&]<class F>() { return mixed<F>(b); });
}

// ---------------------------------------------------------------------------------------------
// Operators of numbers of which one at least is a Single or Double: computed in doubles, each
// result rounded to its kind as a stored value is (the x87 unit keeps more bits in between), so
// that a chain of them computes what the general operators do.

template <Kind K>
double rounded(double v)
{
    // The volatile store forces the value into its real width, where an optimiser could otherwise
    // keep the wider one. 16777217 as a Single becomes 16777216, the nearest number a float can
    // hold.
    if constexpr (K == Kind::Single) {
        volatile float r = static_cast<float>(v);
        return r;
    } else {
        volatile double r = v;
        return r;
    }
}

// A number operand read as a double.
double number(Expr& e, Interp& in)
{
    // An Int64 beyond 2^53 may lose its lowest bits here: 9007199254740993 becomes
    // 9007199254740992.
    return integral(e.known) ? static_cast<double>(e.evalInt(in)) : e.evalDouble(in);
}

// Makes std::pow a type that can be passed like std::plus.
struct Power
{
    double operator()(double a, double b) const { return std::pow(a, b); }
};

template <class F, Kind K>
struct FloatArithmetic final : Binary
{
    double evalDouble(Interp& in) override
    {
        // Left before right, as in the integer nodes: the right operand may call a Function that
        // changes the left one.
        const double a = number(*left, in);
        return rounded<K>(F{}(a, number(*right, in)));
    }
    Value eval(Interp& in) override
    {
        const double v = FloatArithmetic::evalDouble(in);
        return K == Kind::Single ? Value::single(v) : Value::dbl(v);
    }
};

template <class Cmp>
struct FloatComparison final : Binary
{
    // NaN is unordered: only <> holds, as the general comparison answers.
    bool evalBool(Interp& in) override
    {
        const double a = number(*left, in);
        return Cmp{}(a, number(*right, in));
    }
    Value eval(Interp& in) override { return Value::boolean(FloatComparison::evalBool(in)); }
};

template <Kind K>
ExprPtr floatArithmetic(Binary& b)
{
    switch (b.op) {
        case Binary::Add:
            return made(b, std::make_unique<FloatArithmetic<std::plus<double>, K>>(), K);
        case Binary::Sub:
            return made(b, std::make_unique<FloatArithmetic<std::minus<double>, K>>(), K);
        case Binary::Mul:
            return made(b, std::make_unique<FloatArithmetic<std::multiplies<double>, K>>(), K);
        // \, Mod and the bit operators on floating numbers stay general.
        default:
            return nullptr;
    }
}

ExprPtr floatOperator(Binary& b)
{
    const Kind l = b.left->known, r = b.right->known;
    // Two integers do not get here, so without a Double at least one side is a Single: Integer +
    // Single is computed as a Single.
    const Kind k = l == Kind::Double || r == Kind::Double ? Kind::Double : Kind::Single;
    switch (b.op) {
        // / and ^ answer a Double even for two Singles, in step with knownKind.
        case Binary::Div:
            return made(b, std::make_unique<FloatArithmetic<std::divides<double>, Kind::Double>>(),
                        Kind::Double);
        case Binary::Pow:
            return made(b, std::make_unique<FloatArithmetic<Power, Kind::Double>>(), Kind::Double);
        // Comparisons are made in doubles, with no rounding to the narrower side. A Single holding
        // 0.1 is about 0.10000000149, so it does not equal the Double 0.1.
        case Binary::Eq:
            return made(b, std::make_unique<FloatComparison<std::equal_to<double>>>(),
                        Kind::Boolean);
        case Binary::Ne:
            return made(b, std::make_unique<FloatComparison<std::not_equal_to<double>>>(),
                        Kind::Boolean);
        case Binary::Lt:
            return made(b, std::make_unique<FloatComparison<std::less<double>>>(), Kind::Boolean);
        case Binary::Gt:
            return made(b, std::make_unique<FloatComparison<std::greater<double>>>(),
                        Kind::Boolean);
        case Binary::Le:
            return made(b, std::make_unique<FloatComparison<std::less_equal<double>>>(),
                        Kind::Boolean);
        case Binary::Ge:
            return made(b, std::make_unique<FloatComparison<std::greater_equal<double>>>(),
                        Kind::Boolean);
        default:
            return k == Kind::Double ? floatArithmetic<Kind::Double>(b)
                                     : floatArithmetic<Kind::Single>(b);
    }
}

ExprPtr typedBinary(Binary& b)
{
    const Kind l = b.left->known, r = b.right->known;
    // This test must come before the numeric one, which also accepts two integers and would
    // compute them in doubles. The result is 64 bits wide as soon as one side is an Int64.
    if (integral(l) && integral(r))
        return l == Kind::Int64 || r == Kind::Int64 ? integerOperator<Kind::Int64>(b)
                                                    : integerOperator<Kind::Integer>(b);
    if (l == Kind::Boolean && r == Kind::Boolean) return booleanOperator(b);
    if (numeric(l) && numeric(r)) return floatOperator(b);
    if ((integral(l) && r == Kind::Null) || (l == Kind::Null && integral(r)))
        return mixedOperator(b);
    // Strings and two operands of open kind keep the general node, even where knownKind can name
    // the result's kind.
    return nullptr;
}

// The kind every evaluation of the expression answers, from its operands' (already known).
Kind knownKind(const Expr& e)
{
    // Null stands for a kind not known before the program runs. In doubt the answer has to be
    // Null: a parent trusts a known kind so far as to read the raw payload without a test.
    if (auto* lit = dynamic_cast<const Literal*>(&e)) {
        const Kind k = lit->value.kind;
        return k >= Kind::Integer && k <= Kind::String ? k : Kind::Null;
    }
    if (auto* v = dynamic_cast<const VarRef*>(&e))
        return v->refIndex < 0 ? kindOf(v->type) : Kind::Null;
    if (auto* n = dynamic_cast<const NameExpr*>(&e)) {
        // The declared result type decides, not the body, so it does not matter whether the
        // function has been specialised yet.
        if (n->target == NameExpr::UserCall && n->function->returnsValue)
            return kindOf(n->function->result);
        if (n->target == NameExpr::BuiltinCall) return n->builtin->result;
        // An array variable holds an array of its elements' type (a ByRef one may not).
        if (n->target == NameExpr::Element && n->variable->refIndex < 0 &&
            n->variable->type.isArray) {
            // The type is copied so that the array mark can be dropped: the element of an Integer
            // array is known as an Integer.
            Type element = n->variable->type;
            element.isArray = false;
            return kindOf(element);
        }
        return Kind::Null;
    }
    if (dynamic_cast<const IsAExpr*>(&e)) return Kind::Boolean;
    if (auto* u = dynamic_cast<const Unary*>(&e)) {
        const Kind k = u->operand->known;
        // Negation keeps the kind of its operand, floating kinds included, although typedUnary has
        // no node for those.
        if (u->op == "-") return numeric(k) ? k : Kind::Null;
        return integral(k) || k == Kind::Boolean ? k : Kind::Null;
    }
    auto* b = dynamic_cast<const Binary*>(&e);
    if (!b) return Kind::Null;
    const Kind l = b->left->known, r = b->right->known;
    // Used below only where both operands are integers.
    const Kind wide = l == Kind::Int64 || r == Kind::Int64 ? Kind::Int64 : Kind::Integer;
    switch (b->op) {
        case Binary::Add:
        case Binary::Sub:
        case Binary::Mul:
            if (integral(l) && integral(r)) return wide;
            if (numeric(l) && numeric(r))
                return l == Kind::Double || r == Kind::Double ? Kind::Double : Kind::Single;
            return Kind::Null;
        case Binary::Div:
        case Binary::Pow:
            return numeric(l) && numeric(r) ? Kind::Double : Kind::Null;
        case Binary::IntDiv:
        case Binary::Mod:
            // With a floating operand the kind is left open, and the general node answers.
            return integral(l) && integral(r) ? wide : Kind::Null;
        case Binary::And:
        case Binary::Or:
        case Binary::Xor:
            // A Boolean paired with an integer falls through to Null.
            if (l == Kind::Boolean && r == Kind::Boolean) return Kind::Boolean;
            return integral(l) && integral(r) ? wide : Kind::Null;
        case Binary::Eq:
        case Binary::Ne:
            // = and <> take two Booleans as well; for the ordering comparisons below, that pair
            // stays open.
            if (l == Kind::Boolean && r == Kind::Boolean) return Kind::Boolean;
            [[fallthrough]];
        case Binary::Lt:
        case Binary::Gt:
        case Binary::Le:
        case Binary::Ge:
            // A String against a number is left open.
            if ((numeric(l) && numeric(r)) || (l == Kind::String && r == Kind::String))
                return Kind::Boolean;
            return Kind::Null;
        case Binary::Is:
            return Kind::Boolean;
        default:
            return Kind::Null;
    }
}

void specialiseExpr(ExprPtr& e)
{
    // An optional expression may be absent, such as the default value of a parameter.
    if (!e) return;
    // Operands first: knownKind reads their kinds, and an operand may itself be replaced by a
    // typed node in this step.
    e->operands(specialiseExpr);
    e->known = knownKind(*e);
    ExprPtr typed;
    if (auto* b = dynamic_cast<Binary*>(e.get()))
        typed = typedBinary(*b);
    else if (auto* u = dynamic_cast<Unary*>(e.get()))
        typed = typedUnary(*u);
    else if (dynamic_cast<NameExpr*>(e.get()))
        typed = elementRead(e);
    // The old node is destroyed here, after made or madeUnary has moved its operands into the new
    // one. With null the general node stays and keeps the kind set above.
    if (typed) e = std::move(typed);
}

// An integer or Boolean stored into a variable of its type; an Integer keeps the low 32 bits
// of an Int64, as the conversion does.
template <Kind K>
struct StoreInteger final : Assign
{
    Slot slot;
    Flow exec(Interp& in) override
    {
        // The value is computed before the slot is looked up, so no reference to the slot is held
        // while a call in the expression runs. Storing the Int64 4294967297 into an Integer leaves
        // 1.
        const int64_t x = wrapped<K>(static_cast<uint64_t>(value->evalInt(in)));
        Value& v = slot.of(in);
        // A slot that already holds this kind needs just its number changed; otherwise the whole
        // Value is replaced, so that kind and payload agree.
        if (v.kind == K) [[likely]]
            v.i = x;
        else
            v = integerValue<K>(x);
        return Flow::Normal;
    }
};

struct StoreBoolean final : Assign
{
    Slot slot;
    Flow exec(Interp& in) override
    {
        const bool x = value->evalBool(in);
        Value& v = slot.of(in);
        // The kind is tested as in StoreInteger: the payload alone is written when the slot
        // already holds a Boolean.
        if (v.kind == Kind::Boolean) [[likely]]
            v.i = x;
        else
            v = Value::boolean(x);
        return Flow::Normal;
    }
};

template <class N>
StmtPtr madeStore(Assign& a, const VarRef& v)
{
    auto n = std::make_unique<N>();
    n->line = a.line;
    n->col = a.col;
    // v is the very node that a.target owns. Moving the pointer on the next line hands over
    // ownership without moving the node, so v stays valid for the caller too.
    n->slot = v.slot;
    n->target = std::move(a.target);
    n->value = std::move(a.value);
    return n;
}

// A number stored into a variable of a floating type, rounded to it.
template <Kind K>
struct StoreFloat final : Assign
{
    Slot slot;
    Flow exec(Interp& in) override
    {
        // Integers are accepted as well and go through number, so an Integer 3 stored into a
        // Double becomes 3.0.
        const double x = rounded<K>(number(*value, in));
        Value& v = slot.of(in);
        if (v.kind == K) [[likely]]
            v.d = x;
        else
            v = K == Kind::Single ? Value::single(x) : Value::dbl(x);
        return Flow::Normal;
    }
};

// A value of a kind the types leave open stored into a variable, converted to its type.
struct StoreValue final : Assign
{
    Slot slot;
    // Points into the target node this statement owns, so it lives as long as the statement does.
    const Type* type = nullptr;
    Flow exec(Interp& in) override
    {
        Value v = value->eval(in);
        Value& to = slot.of(in);
        // A value already of the variable's kind is moved in as it is; another goes through
        // coerce, which gets the running line.
        to = kindOf(*type) == v.kind ? std::move(v) : coerce(std::move(v), *type, in.line);
        return Flow::Normal;
    }
};

StmtPtr typedAssign(Assign& a)
{
    // Element targets are tried first, as the rest handles plain variables alone.
    if (StmtPtr element = elementStore(a)) return element;
    auto* v = dynamic_cast<const VarRef*>(a.target.get());
    // A ByRef parameter has no slot to write to, so its assignment stays general.
    if (!v || v->refIndex >= 0) return nullptr;
    const Kind to = kindOf(v->type), from = a.value->known;
    // An Int64 going into an Integer is accepted too: StoreInteger wraps it.
    if (to == Kind::Integer && integral(from)) return madeStore<StoreInteger<Kind::Integer>>(a, *v);
    if (to == Kind::Int64 && integral(from)) return madeStore<StoreInteger<Kind::Int64>>(a, *v);
    if (to == Kind::Boolean && from == Kind::Boolean) return madeStore<StoreBoolean>(a, *v);
    if (to == Kind::Double && numeric(from)) return madeStore<StoreFloat<Kind::Double>>(a, *v);
    if (to == Kind::Single && numeric(from)) return madeStore<StoreFloat<Kind::Single>>(a, *v);
    // The source's kind shows only at run time, so the store has to test it and perhaps convert.
    // Targets whose own kind is open, and Strings, stay general.
    if (to != Kind::Null && to != Kind::String && from == Kind::Null) {
        auto n = madeStore<StoreValue>(a, *v);
        // v is still alive here, because madeStore moved its owner into n's target.
        static_cast<StoreValue&>(*n).type = &v->type;
        return n;
    }
    // A known source kind that needs a real conversion, such as a Double into an Integer, stays
    // with the general assignment.
    return nullptr;
}

// Declared ahead because kParts names it while its body uses kParts.
void specialiseBlock(Block& block);

const Parts kParts{specialiseExpr, specialiseBlock};

void specialiseBlock(Block& block)
{
    for (StmtPtr& s : block) {
        // The parts go first, nested blocks among them: typedAssign relies on the known kind of
        // the value being set.
        s->parts(kParts);
        if (auto* a = dynamic_cast<Assign*>(s.get()))
            if (StmtPtr typed = typedAssign(*a)) s = std::move(typed);
    }
}

}  // namespace

// The program must be bound by now, since slots, call targets and declared types are read. The
// functions may come in any order, as a call depends only on the result type its callee declares.
void specialise(Program& program)
{
    specialiseBlock(program.main);
    for (auto& f : program.functions) {
        for (Param& p : f->params) {
            // Worked out once here from the declared type, so that it can be read from the
            // parameter later.
            p.kind = kindOf(p.type);
            specialiseExpr(p.defaultValue);
        }
        specialiseBlock(f->body);
    }
}

}  // namespace hostlang
