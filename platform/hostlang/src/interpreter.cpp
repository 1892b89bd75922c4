// Running the program tree: expressions, statements, Sub and Function calls, and exceptions.
#include <pthread.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>

#include "builtins.h"
#include "classes.h"
#include "interp.h"
#include "specialise.h"

namespace hostlang {

// Runs a parsed program by walking its tree: statements answer exec with a Flow that says how
// control left them, expressions answer eval or the typed evalInt, evalDouble and evalBool.
// runBlock passes the first Flow other than Normal up to the loop or call that handles it, while
// language exceptions travel as thrown Raised and stop requests as Interrupted. Interp holds the
// shared state: running frame, ByRef places, current line, depth, and the result and jump kind
// that accompany a Flow. Interp::call switches frames and restores them. elementRead, elementStore
// and appending build faster nodes out of existing ones.
void Expr::assign(Interp& in, Value)
{
    raise(exc::kUnsupported, "cannot assign to this expression", in.line);
}

// The fallback for expressions with no storage to point at. NameExpr::placeOf and
// MemberExpr::placeOf also come here for the forms they cannot point at, such as a call's result.
Place Expr::placeOf(Interp& in)
{
    raise(exc::kTypeMismatch, "only a variable, an array element or a property can be passed ByRef",
          in.line);
}

// A place takes one of three forms, tried in this order: a direct pointer to a variable, an array
// with an index, or an object with a field index. The array and object forms are resolved again at
// each call, so no pointer into an array's storage is kept.
Value& Place::get(Interp& in) const
{
    if (direct) return *direct;
    if (array) {
        // The index was inside the array when the place was taken, but the callee may have shrunk
        // the array since, by Remove, Pop or Redim for example, so it is checked at each use.
        if (index >= array->items.size())
            raise(exc::kOutOfBounds,
                  "the element passed ByRef (index " + std::to_string(index) +
                      ") is no longer in its array",
                  in.line);
        return array->items.box()[index];  // boxed already when the place was taken
    }
    return fieldsOf(object.object(), *programClassOf(object.object()))[index];
}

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

// Tests the variable where it is stored, which saves the copy that eval would make.
bool VarRef::evalBool(Interp& in)
{
    return truth(place(in), in.line);
}

// Makes the first state of nextRandom's generator. With a seed the sequence is repeatable; without
// one, two clocks are mixed. A seed of 0 is fine, because the constant is added before the mixing.
uint64_t Interp::seeded(std::optional<uint32_t> seed)
{
    // The seed is spread over the state's 64 bits (splitmix64), which are never all zero: a
    // xorshift generator would answer 0 forever from there.
    uint64_t z =
        seed ? *seed
             : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   static_cast<uint64_t>(
                       std::chrono::system_clock::now().time_since_epoch().count());
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z ? z : 0x9E3779B97F4A7C15ull;
}

// One xorshift step, then a multiplication whose top 53 bits become the fraction, so the answer is
// at least 0 and below 1. A product of 2^63, for example, gives 2^52 * 2^-53 = 0.5.
double Interp::nextRandom()
{
    random ^= random >> 12;
    random ^= random << 25;
    random ^= random >> 27;
    return static_cast<double>((random * 2685821657736338717ull) >> 11) * 0x1.0p-53;
}

// Shared by all interpreters of the process. runBlock reads it with relaxed order, which is enough
// as long as the flag itself is the whole message; nothing here sets it back to None.
std::atomic<StopReason> stopRequest{StopReason::None};

namespace {

// Stops the program at the line it is on (the block's first before the program has begun).
[[noreturn, gnu::cold]] void stop(Interp& in, const Block& block)
{
    int line = in.line || block.empty() ? in.line : block.front()->line;
    throw Interrupted{line, stopRequest.load()};
}

}  // namespace

namespace {

// run(), made part of the loops, calls and Ifs that run their blocks through it.
[[gnu::always_inline]] inline Flow runBlock(Interp& in, Block& block)
{
    // Every loop and call runs a block: a stop asked for is seen within one pass.
    if (stopRequest.load(std::memory_order_relaxed) != StopReason::None) [[unlikely]]
        stop(in, block);
    // An empty block has no statement to step for, so it steps once itself; otherwise a loop with
    // an empty body would spin without reaching step().
    if (block.empty()) in.step();
    for (StmtPtr& s : block) {
        // The line is set before step() and exec, so an error raised by either names this
        // statement.
        in.line = s->line;
        in.step();
        Flow f = s->exec(in);
        // Exit, Continue and Return leave the rest of the block unrun. The caller decides whether
        // the flow is its own to handle or goes further up.
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

}  // namespace

Flow run(Interp& in, Block& block)
{
    return runBlock(in, block);
}

// Turns a failed C++ allocation into the language's own exception. Try runs its blocks through
// this, so that a Catch sees running out of memory as a Raised like any other; length_error is
// what the standard containers throw for an impossible size.
Flow runGuarded(Interp& in, Block& block)
{
    try {
        return run(in, block);
    } catch (const std::bad_alloc&) {
        raise(exc::kOutOfMemory, "out of memory", in.line);
    } catch (const std::length_error&) {
        raise(exc::kOutOfMemory, "out of memory", in.line);
    }
}

// ---------------------------------------------------------------------------------------------
// Sub and Function calls.

namespace {

// AddressSanitizer's frames are larger, so its reserve below the floor is too.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The thread's stack less a quarter of it (half under AddressSanitizer), read once per thread.
const char* readStackFloor()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
    void* low = nullptr;
    size_t size = 0;
    int got = pthread_attr_getstack(&attr, &low, &size);
    // Destroyed before the results are looked at, so that the attributes are freed on the failing
    // path as well.
    pthread_attr_destroy(&attr);
    if (got != 0 || !low) return nullptr;
    // Addresses are counted up from the stack's lowest byte: with 8 MiB of stack the floor is 2
    // MiB above the low end, or 4 MiB when sanitized.
    return static_cast<const char*>(low) + size / (kSanitized ? 2 : 4);
}

}  // namespace

const char* stackFloor()
{
    // Initialised at the first call on each thread, so threads with stacks of different places and
    // sizes each get their own floor. It is null when the stack could not be read.
    thread_local const char* const floor = readStackFloor();
    return floor;
}

namespace {

bool integral(Kind k)
{
    return k == Kind::Integer || k == Kind::Int64;
}

// The value needs no conversion to the parameter's type.
bool holds(const Value& v, const Type& t)
{
    // An array answers false even when it would fit, which sends it through coerce, where its
    // element type can be dealt with.
    if (t.isArray) return false;
    if (t.base == Type::Variant) return true;
    const Kind k = kindOf(t);
    // A type for which kindOf gives Null has no single kind to compare with. Without the first
    // test, Nil would pass as already converted to such a type.
    return k != Kind::Null && v.kind == k;
}

}  // namespace

// Evaluates the arguments straight into the callee's slots, converts them, switches the frame and
// runs the body. `checked` means that the argument count and the ByRef arguments were settled
// earlier; `self` is read just when the function has a self slot, and must not be null then.
Value Interp::call(Function& f, Args& args, const Value* self, bool checked)
{
    if (!checked) {
        // A method found by the object's class at run time: its arguments are checked now.
        if (args.size() < static_cast<size_t>(f.requiredCount()) || args.size() > f.params.size())
            raise(exc::kTypeMismatch,
                  "'" + f.name + "' takes " + std::to_string(f.params.size()) +
                      " argument(s), not " + std::to_string(args.size()),
                  line);
        for (size_t i = 0; i < args.size(); ++i)
            if (f.params[i].byRef && !args[i]->assignable())
                raise(exc::kTypeMismatch,
                      "the argument of the ByRef parameter '" + f.params[i].name + "' of '" +
                          f.name + "' must be a variable, an array element or a property",
                      line);
    }
    // The callee's frame is carved first and the arguments evaluated into it, in the caller's
    // frame, which stays the running one until the body runs.
    const size_t count = static_cast<size_t>(f.frameSize);
    FrameStack<Value>::Mark mark;
    // Carving and evaluating are separate steps: an argument may itself be a call, which carves
    // above this frame and releases again before the next argument is evaluated.
    Value* const slots = frames.carve(count, mark);
    struct Frame
    {
        Interp& in;
        Value* slots;
        size_t count;
        FrameStack<Value>::Mark mark;
        Place* places = nullptr;  // of the ByRef parameters, when there are any
        size_t byRef = 0;
        FrameStack<Place>::Mark placesMark;
        // Runs on each way out, including an exception from an argument or a default value, so
        // both frame stacks go back to their marks.
        ~Frame()
        {
            if (places) in.placeFrames.release(places, byRef, placesMark);
            in.frames.release(slots, count, mark);
        }
    } callee{*this, slots, count, mark, nullptr, 0, {}};
    if (f.refCount) {
        callee.byRef = static_cast<size_t>(f.refCount);
        callee.places = placeFrames.carve(callee.byRef, callee.placesMark);
    }
    size_t placed = 0;
    // `given` may be less than the number of parameters; the ones left over are filled from their
    // defaults in the second pass.
    const size_t given = args.size();
    // Defaults to evaluate, or values that may need converting to their parameter's type.
    bool rest = given < f.params.size();
    for (size_t i = 0; i < given; ++i) {
        const Param& p = f.params[i];
        Expr& arg = *args[i];
        if (p.byRef) {
            // Places are packed in the order of the ByRef parameters, not by parameter index: with
            // parameters (a, ByRef b, c, ByRef d), b gets place 0 and d gets place 1.
            callee.places[placed++] = arg.placeOf(*this);
        } else if (p.kind == Kind::Integer && integral(arg.known)) {
            slots[p.slot] = Value::integer(arg.evalInt(*this));
        } else if (p.kind == Kind::Int64 && integral(arg.known)) {
            slots[p.slot] = Value::int64(arg.evalInt(*this));
        } else {
            slots[p.slot] = arg.eval(*this);
            rest = true;
        }
    }
    // Checked before Restore exists and before depth is raised, so a refused call leaves the
    // interpreter's state as it was. With 1000 calls running, the next one raises.
    if (depth >= 1000) raise(exc::kStackOverflow, "too many nested calls of " + f.name, line);
    if (static_cast<const char*>(__builtin_frame_address(0)) < stackFloor) [[unlikely]]
        raise(exc::kStackOverflow, "the stack is exhausted by nested calls of " + f.name, line);
    if (f.selfSlot >= 0) slots[f.selfSlot] = *self;
    // Skipped as a whole when each argument was stored in its final kind and none was left out.
    // Defaults are evaluated with the caller's frame still running, as the arguments were.
    for (size_t i = 0; rest && i < f.params.size(); ++i) {
        const Param& p = f.params[i];
        if (p.byRef) continue;
        Value& v = slots[p.slot];
        if (i >= given)
            v = p.defaultValue->eval(*this);
        else if (!holds(v, p.type))
            v = coerce(std::move(v), p.type, line);
    }
    // Puts the caller's frame, ByRef places and line back whether the body returns or throws. It
    // is declared after callee and so is destroyed first: the interpreter stops using the frame
    // before its slots are released.
    struct Restore
    {
        Interp& in;
        Value* frame;
        const Place* refs;
        int line;
        ~Restore()
        {
            in.frame = frame;
            in.refs = refs;
            in.line = line;
            --in.depth;
        }
    } restore{*this, frame, refs, line};
    frame = slots;
    refs = callee.places;
    ++depth;
    Flow flow = runBlock(*this, f.body);
    // A Sub's flow is dropped here. A Function that ends without Return answers the default value
    // of its result type.
    if (!f.returnsValue) return Value();
    if (flow != Flow::Return) return defaultValue(f.result);
    // The result is taken, which leaves it nil.
    return holds(result, f.result) ? std::move(result) : coerce(std::move(result), f.result, line);
}

// ---------------------------------------------------------------------------------------------
// Expressions.

Value VarRef::eval(Interp& in)
{
    return place(in);
}

void VarRef::assign(Interp& in, Value v)
{
    store(in, std::move(v), in.line);
}

// Keeps a variable's declared type: whatever is stored has been converted first. For, ForEach and
// plain assignment all rely on this when they read the variable's number directly afterwards.
void VarRef::store(Interp& in, Value v, int line)
{
    if (refIndex >= 0) [[unlikely]] {
        const Place& p = in.refs[refIndex];
        Value c = coerce(std::move(v), type, line);
        // A ByRef parameter may stand for something of another type than its own, so the value is
        // converted twice: to the parameter's type, then to the type of what it stands for, which
        // must keep its own rule.
        if (p.type) c = coerce(std::move(c), *p.type, line);
        p.get(in) = std::move(c);
        return;
    }
    Value& to = slot.of(in);
    // The common case, a value already of the right kind, is moved without a call to coerce.
    to = holds(v, type) ? std::move(v) : coerce(std::move(v), type, line);
}

Place VarRef::placeOf(Interp& in)
{
    // A ByRef parameter passed on ByRef hands over the place it was given, so the new callee
    // reaches the original variable and not a chain of references.
    if (refIndex >= 0) return in.refs[refIndex];
    Place p;
    p.direct = &slot.of(in);
    p.type = &type;
    return p;
}

namespace {

std::string kindName(const Value& v)
{
    // Indexed by the numeric value of Kind, so the order of the names must follow that
    // enumeration. Objects are named by their class instead.
    static const char* const names[] = {"Nil",     "Integer", "Int64",  "Single", "Double",
                                        "Boolean", "String",  "Object", "Array"};
    if (v.kind == Kind::Object) return hostrt::className(v.obj());
    return names[static_cast<int>(v.kind)];
}

const char* opText(Binary::Op op)
{
    // Indexed by the operator's value: a new operator needs its text at the same position as in
    // the enumeration.
    static const char* const text[] = {"+", "-", "*",  "/",  "\\",  "Mod", "^",   "=",  "<>",
                                       "<", ">", "<=", ">=", "And", "Or",  "Xor", "Is", "&"};
    return text[op];
}

[[noreturn]] void badOperands(Binary::Op op, const Value& a, const Value& b, int line)
{
    raise(exc::kTypeMismatch,
          std::string("cannot apply ") + opText(op) + " to " + kindName(a) + " and " + kindName(b),
          line);
}

int64_t asInteger(const Value& v)
{
    return v.isInteger() ? v.i : toInteger(v.d);
}

// Int64 wins over Integer: an Integer combined with an Int64 gives an Int64, and two Integers stay
// an Integer.
Value integerResult(int64_t n, const Value& a, const Value& b)
{
    return a.kind == Kind::Int64 || b.kind == Kind::Int64 ? Value::int64(n) : Value::integer(n);
}

// The general arithmetic for numbers, and + for two strings. There is no conversion between the
// two: a string plus a number is an error.
Value arithmetic(Binary::Op op, const Value& a, const Value& b, int line)
{
    if (op == Binary::Add && a.kind == Kind::String && b.kind == Kind::String)
        return joined(a, b, line);
    if (!a.isNumber() || !b.isNumber()) badOperands(op, a, b, line);
    bool integers = a.isInteger() && b.isInteger();
    switch (op) {
        case Binary::Div:
            return Value::dbl(a.number() / b.number());
        case Binary::Pow:
            return Value::dbl(std::pow(a.number(), b.number()));
        case Binary::IntDiv:
        case Binary::Mod:
            // Operands that are not integers are turned into integers first by asInteger, yet the
            // result's kind still follows the kinds the operands came in.
            return integerResult(divided(asInteger(a), asInteger(b), op == Binary::Mod, line), a,
                                 b);
        default:
            break;
    }
    if (integers) {
        // Wrapping, as the host's 32-bit and 64-bit integers do.
        uint64_t x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
        uint64_t r = op == Binary::Add ? x + y : op == Binary::Sub ? x - y : x * y;
        return integerResult(static_cast<int64_t>(r), a, b);
    }
    double x = a.number(), y = b.number();
    double r = op == Binary::Add ? x + y : op == Binary::Sub ? x - y : x * y;
    // One Double operand makes the result a Double. A Single with a Single or with an integer is
    // computed in double and then made a Single.
    if (a.kind == Kind::Double || b.kind == Kind::Double) return Value::dbl(r);
    return Value::single(r);
}

bool isReference(const Value& v)
{
    return v.kind == Kind::Null || v.kind == Kind::Object || v.kind == Kind::Array;
}

// Compares identity, not contents: two arrays with equal elements are different unless they are
// the same array. Nil equals Nil.
bool sameReference(const Value& a, const Value& b)
{
    if (a.kind == Kind::Array || b.kind == Kind::Array) return a.array() == b.array();
    return a.obj() == b.obj();
}

bool compared(Binary::Op op, int64_t a, int64_t b)
{
    switch (op) {
        case Binary::Eq:
            return a == b;
        case Binary::Ne:
            return a != b;
        case Binary::Lt:
            return a < b;
        case Binary::Gt:
            return a > b;
        case Binary::Le:
            return a <= b;
        // The default stands for Ge, so callers must pass one of the six comparison operators.
        default:
            return a >= b;
    }
}

}  // namespace

// Reduces each pair of operands to a sign c of -1, 0 or 1 and applies the operator to c and 0. For
// 2 < 5, c is -1 and -1 < 0 is true. Booleans and references have no order, so they take = and <>
// but raise for the rest.
Value compare(Binary::Op op, const Value& a, const Value& b, int line)
{
    int c = 0;
    if (a.isNumber() && b.isNumber()) {
        // Two integers are compared as integers, since going through a double would confuse Int64
        // values beyond 2^53 that differ by little.
        if (a.isInteger() && b.isInteger())
            c = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        else {
            double x = a.number(), y = b.number();
            // NaN fits none of the three signs: it is unequal to everything, itself included, so
            // only <> is true.
            if (std::isnan(x) || std::isnan(y)) return Value::boolean(op == Binary::Ne);
            c = x < y ? -1 : x > y ? 1 : 0;
        }
    } else if (a.kind == Kind::String && b.kind == Kind::String) {
        c = compareText(a.text(), b.text());
    } else if ((op == Binary::Eq || op == Binary::Ne) && a.kind == Kind::Boolean &&
               b.kind == Kind::Boolean) {
        c = a.i == b.i ? 0 : 1;
    } else if ((op == Binary::Eq || op == Binary::Ne) && isReference(a) && isReference(b)) {
        c = sameReference(a, b) ? 0 : 1;
    } else {
        badOperands(op, a, b, line);
    }
    return Value::boolean(compared(op, c, 0));
}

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
    // Not is logical on a Boolean and bitwise on an integer, so Not 5 is -6.
    if (v.kind == Kind::Boolean) return Value::boolean(!v.i);
    if (v.isInteger()) return integerResult(~v.i, v, v);
    raise(exc::kTypeMismatch, "cannot apply Not to " + kindName(v), in.line);
}

Value Binary::eval(Interp& in)
{
    Value a = left->eval(in);
    // Handled before the right operand is evaluated, because a Boolean left operand may make that
    // unnecessary. Integers have no such short cut: both sides are evaluated and combined bit by
    // bit.
    if (op == And || op == Or || op == Xor) {
        if (a.kind == Kind::Boolean) {
            // And and Or stop at the left operand when it decides.
            if (op == And && !a.i) return a;
            if (op == Or && a.i) return a;
            Value b = right->eval(in);
            if (b.kind != Kind::Boolean) badOperands(op, a, b, in.line);
            // For And the left side is true here and for Or it is false, so in both cases the
            // right side alone is the answer.
            return Value::boolean(op == Xor ? (a.i != b.i) : b.i != 0);
        }
        Value b = right->eval(in);
        if (!a.isInteger() || !b.isInteger()) badOperands(op, a, b, in.line);
        int64_t r = op == And ? (a.i & b.i) : op == Or ? (a.i | b.i) : (a.i ^ b.i);
        return integerResult(r, a, b);
    }
    Value b = right->eval(in);
    return applied(op, a, b, in.line);
}

// Applies an operator to two values already evaluated, with the commonest pair, two Integers,
// tried first. It does not short-circuit; And, Or and Xor are dealt with in Binary::eval.
Value applied(Binary::Op op, const Value& a, const Value& b, int line)
{
    using enum Binary::Op;
    if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
        // Two Integers, whose kinds the declared types did not fix (a Variant, an element).
        const uint32_t x = static_cast<uint32_t>(a.i), y = static_cast<uint32_t>(b.i);
        switch (op) {
            case Add:
                // Added in 32 unsigned bits and cast back, so the sum wraps: 2147483647 + 1 gives
                // -2147483648.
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
            default:
                break;
        }
    }
    // Relies on the arithmetic operators coming first in the enumeration, with Pow the last of
    // them.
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

Value IsAExpr::eval(Interp& in)
{
    Value v = operand->eval(in);
    // Nil and values that are not objects answer False here; they raise no error.
    return Value::boolean(v.kind == Kind::Object && hostrt::isa(v.obj(), type.cls));
}

namespace {

// Room for n values, on the stack for the few that most calls take.
class ValueBuffer
{
  public:
    explicit ValueBuffer(size_t n)
        : many_(n > kFew ? n : 0),
          values_(n > kFew ? std::span<Value>(many_) : std::span<Value>(few_.data(), n))
    {
    }
    // Copying is ruled out because the span points into the object itself; a copy's span would
    // still point at the original's values.
    ValueBuffer(const ValueBuffer&) = delete;
    ValueBuffer& operator=(const ValueBuffer&) = delete;
    std::span<Value> values() { return values_; }

  private:
    static constexpr size_t kFew = 4;
    std::array<Value, kFew> few_;
    std::vector<Value> many_;
    std::span<Value> values_;
};

// The arguments evaluated in order into the buffer's values.
std::span<Value> evalInto(Interp& in, Args& args, ValueBuffer& buffer)
{
    std::span<Value> out = buffer.values();
    for (size_t k = 0; k < args.size(); ++k)
        out[k] = args[k]->eval(in);
    return out;
}

std::vector<Value> evalArgs(Interp& in, Args& args)
{
    std::vector<Value> out;
    out.reserve(args.size());
    for (ExprPtr& a : args)
        out.push_back(a->eval(in));
    return out;
}

[[noreturn, gnu::cold]] void notAnArray(const Value& v, int line)
{
    raise(exc::kTypeMismatch, describe(v) + " is not an array", line);
}

inline ArrayValue& arrayOf(const Value& v, int line)
{
    if (!v.array()) [[unlikely]]
        notAnArray(v, line);
    return *v.array();
}

[[noreturn, gnu::cold]] void outside(int64_t index, int64_t limit, int line)
{
    raise(exc::kOutOfBounds,
          "index " + std::to_string(index) + " is outside 0 to " + std::to_string(limit), line);
}

inline size_t checkedIndex(const ArrayValue& a, int64_t index, int line, bool end = false)
{
    // With `end`, the position just after the last element counts too, which Insert and the start
    // of IndexOf need. For 3 elements the limit is 2, or 3 with `end`; an empty array has limit
    // -1, so each index is refused.
    int64_t limit = static_cast<int64_t>(a.items.size()) - (end ? 0 : 1);
    if (index < 0 || index > limit) [[unlikely]]
        outside(index, limit, line);
    return static_cast<size_t>(index);
}

size_t checkedIndex(const ArrayValue& a, const Value& index, int line, bool end = false)
{
    if (!index.isInteger()) raise(exc::kTypeMismatch, "an index must be an integer", line);
    return checkedIndex(a, index.i, line, end);
}

[[noreturn, gnu::cold]] void notOneDimension(const ArrayValue& a, int line)
{
    raise(exc::kTypeMismatch,
          "the array has " + std::to_string(a.dims.size()) + " dimensions, not 1 index", line);
}

// The array of one dimension that `holder` holds, of which k is an index; the error otherwise.
[[noreturn, gnu::cold]] void noElement(const Value& holder, int64_t k, int line)
{
    // Finds out which of oneElement's conditions failed and raises the matching error: not an
    // array, more than one dimension, or, when both of those are fine, the index itself.
    ArrayValue& a = arrayOf(holder, line);
    if (!a.dims.empty()) notOneDimension(a, line);
    outside(k, static_cast<int64_t>(a.items.size()) - 1, line);
}

inline ArrayValue& oneElement(const Value& holder, int64_t k, int line)
{
    ArrayValue* a = holder.array();
    // All conditions are tested at once, so the usual path has a single branch. The sign is tested
    // before the cast, which would turn a negative k into a huge number.
    if (!a || !a->dims.empty() || k < 0 || static_cast<uint64_t>(k) >= a->items.size()) [[unlikely]]
        noElement(holder, k, line);
    return *a;
}

template <class Holder>
size_t anyElementIndex(Interp& in, Args& indexes, Holder holder, ArrayValue*& array);

// The position in the items of the element that the indexes name, one per dimension; the
// indexes are evaluated before the array is looked at, which `holder` answers. One index of an
// integer type is read without a value made, the common case, here.
template <class Holder>
inline size_t elementIndex(Interp& in, Args& indexes, Holder holder, ArrayValue*& array)
{
    if (indexes.size() == 1) {
        Expr& e = *indexes[0];
        if (e.known == Kind::Integer || e.known == Kind::Int64) [[likely]] {
            // The index is evaluated before holder() is called, because evaluating it may run
            // program code that replaces or resizes the array.
            const int64_t k = e.evalInt(in);
            array = &oneElement(holder(), k, in.line);
            return static_cast<size_t>(k);
        }
    }
    return anyElementIndex(in, indexes, holder, array);
}

// The slower path: an index whose kind is not known beforehand, or several indexes. It is kept out
// of line so that elementIndex stays small where it is inlined.
template <class Holder>
[[gnu::noinline]] size_t anyElementIndex(Interp& in, Args& indexes, Holder holder,
                                         ArrayValue*& array)
{
    if (indexes.size() == 1) {
        Value index = indexes[0]->eval(in);
        ArrayValue& a = arrayOf(holder(), in.line);
        if (!a.dims.empty()) notOneDimension(a, in.line);
        array = &a;
        return checkedIndex(a, index, in.line);
    }
    std::vector<Value> at = evalArgs(in, indexes);
    ArrayValue& a = arrayOf(holder(), in.line);
    if (a.dimensions() != at.size())
        raise(exc::kTypeMismatch,
              "the array has " + std::to_string(a.dimensions()) + " dimension(s), not " +
                  std::to_string(at.size()) + " indexes",
              in.line);
    // Elements lie in row order, the last index moving fastest. In an array with lengths 3 and 4,
    // the indexes (2, 1) give 0 * 3 + 2 = 2, then 2 * 4 + 1 = 9.
    size_t flat = 0;
    for (size_t k = 0; k < at.size(); ++k) {
        if (!at[k].isInteger()) raise(exc::kTypeMismatch, "an index must be an integer", in.line);
        int64_t limit = static_cast<int64_t>(a.dims[k]) - 1;
        // Each index is checked against its own dimension. Without that, (0, 5) in a 3 by 4 array
        // would quietly name the element (1, 1).
        if (at[k].i < 0 || at[k].i > limit)
            raise(exc::kOutOfBounds,
                  "index " + std::to_string(at[k].i) + " of dimension " + std::to_string(k + 1) +
                      " is outside 0 to " + std::to_string(limit),
                  in.line);
        flat = flat * a.dims[k] + static_cast<size_t>(at[k].i);
    }
    array = &a;
    return flat;
}

// The element of the array that the indexes name, read; and stored, converted to the array's
// element type.
template <class Holder>
Value elementAt(Interp& in, Args& indexes, Holder holder)
{
    ArrayValue* a;
    size_t i = elementIndex(in, indexes, holder, a);
    return a->items.get(i);
}

template <class Holder>
void storeAt(Interp& in, Args& indexes, Holder holder, Value v)
{
    ArrayValue* a;
    size_t i = elementIndex(in, indexes, holder, a);
    // Converted after the index has been checked, so a bad index is reported before a value of the
    // wrong type.
    a->items.set(i, coerce(std::move(v), a->element, in.line));
}

// Append, Insert, Remove and the like are for arrays of one dimension.
void checkOneDimension(const ArrayValue& a, const std::string& name, int line)
{
    if (!a.dims.empty())
        raise(exc::kTypeMismatch,
              name + " needs an array of one dimension, not of " + std::to_string(a.dims.size()),
              line);
}

// An element more fits in the array.
void checkRoom(const ArrayValue& a, int line)
{
    if (a.items.size() >= kMaxElements)
        raise(exc::kOutOfBounds,
              "an array holds at most " + std::to_string(kMaxElements) + " elements", line);
}

// Joins several lambdas into one callable, whose overloads std::visit chooses among by the storage
// type of the array.
template <class... F>
struct Overloaded : F...
{
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Sorts numbers, or strings without regard to case, in place; equal elements keep their order
// and NaN goes last.
void sortElements(Interp& in, ArrayValue& a)
{
    auto byNumber = [](auto x, auto y) {
        // NaN would break the ordering std::stable_sort requires, since it compares false with
        // everything. Here it counts as greater than each number and equal to another NaN.
        // Integers take the plain comparison.
        if constexpr (std::is_floating_point_v<decltype(x)>)
            return !std::isnan(x) && (std::isnan(y) || x < y);
        else
            return x < y;
    };
    auto refuse = [&] {
        raise(exc::kTypeMismatch,
              "Sort needs an array of numbers or strings, not " + a.element.name + "()", in.line);
    };
    std::visit(
        Overloaded{
            [&](std::vector<Value>& items) {
                auto all = [&](bool (*test)(const Value&)) {
                    return std::all_of(items.begin(), items.end(), test);
                };
                // Boxed storage may hold mixed values, so the elements are looked at before
                // sorting: all strings, or all numbers, or an error with the array left as it was.
                if (all([](const Value& v) { return v.kind == Kind::String; })) {
                    std::stable_sort(items.begin(), items.end(),
                                     [](const Value& x, const Value& y) {
                                         return compareText(x.text(), y.text()) < 0;
                                     });
                    return;
                }
                if (!all([](const Value& v) { return v.isNumber(); })) refuse();
                std::stable_sort(items.begin(), items.end(), [&](const Value& x, const Value& y) {
                    if (x.isInteger() && y.isInteger()) return x.i < y.i;
                    return byNumber(x.number(), y.number());
                });
            },
            [](std::vector<SharedString>& items) {
                std::stable_sort(items.begin(), items.end(),
                                 [](const SharedString& x, const SharedString& y) {
                                     return compareText(viewOf(x.get()), viewOf(y.get())) < 0;
                                 });
            },
            [&](std::vector<uint8_t>& items) {
                // This storage has no order to sort by and is refused, but an empty array passes,
                // as there is nothing to sort.
                if (!items.empty()) refuse();
            },
            [&](auto& numbers) { std::stable_sort(numbers.begin(), numbers.end(), byNumber); },
        },
        a.items.store());
}

// Methods of an array: Ubound, Count, Append (Add), Insert, Remove, IndexOf, Pop, Sort.
Value arrayMember(Interp& in, Value& target, const std::string& name, std::span<Value> args)
{
    ArrayValue& a = arrayOf(target, in.line);
    // Matches a name and, once it matches, raises if the argument count is wrong. `most` gives an
    // upper count for methods with an optional argument; left at 0, the count must be exact.
    auto is = [&](const char* n, size_t count, size_t most = 0) {
        if (!hostrt::sameName(name, n)) return false;
        if (args.size() < count || args.size() > std::max(count, most))
            raise(exc::kTypeMismatch,
                  std::string(n) + " takes " + std::to_string(count) +
                      (most > count ? " or " + std::to_string(most) : "") + " argument(s)",
                  in.line);
        return true;
    };
    if (is("Ubound", 0) || is("LastIndex", 0))
        return Value::integer(static_cast<int64_t>(a.dims.empty() ? a.items.size() : a.dims[0]) -
                              1);
    if (is("Count", 0)) return Value::integer(static_cast<int64_t>(a.items.size()));
    if (!a.dims.empty() && !is("IndexOf", 1)) checkOneDimension(a, name, in.line);
    if (is("Append", 1) || is("Add", 1)) {
        checkRoom(a, in.line);
        a.items.push(coerce(std::move(args[0]), a.element, in.line));
        return Value();
    }
    if (is("Insert", 2)) {
        // The position may equal the count, which puts the element at the end. Position and room
        // are both checked before the value is moved out of the arguments.
        size_t i = checkedIndex(a, args[0], in.line, true);
        checkRoom(a, in.line);
        a.items.insert(i, coerce(std::move(args[1]), a.element, in.line));
        return Value();
    }
    if (is("Remove", 1) || is("RemoveAt", 1)) {
        size_t i = checkedIndex(a, args[0], in.line);
        a.items.erase(i);
        return Value();
    }
    if (is("IndexOf", 1, 2)) {
        // IndexOf(value [, start]): the first index from start of an equal element, or -1.
        size_t from = args.size() > 1 ? checkedIndex(a, args[1], in.line, true) : 0;
        for (size_t i = from; i < a.items.size(); ++i) {
            const Value e = a.items.get(i);
            // Elements that cannot be compared with the value are passed over. Without this test,
            // searching an array of Variants for a string would raise at the first number.
            bool comparable = (e.isNumber() && args[0].isNumber()) ||
                              (e.kind == args[0].kind && e.kind != Kind::Array);
            if (comparable && compare(Binary::Eq, e, args[0], in.line).i)
                return Value::integer(static_cast<int64_t>(i));
        }
        return Value::integer(-1);
    }
    if (is("Pop", 0)) {
        if (a.items.empty()) raise(exc::kOutOfBounds, "Pop of an empty array", in.line);
        return a.items.pop();
    }
    if (is("Sort", 0)) {
        sortElements(in, a);
        return Value();
    }
    raise(exc::kUnsupported, "an array has no member \"" + name + "\"", in.line);
}

}  // namespace

// For a class of the program, the object is made first and its constructor then runs on it.
// Without a constructor of its own, the arguments go to the host base if there is one; otherwise
// giving any is an error.
Value NewExpr::eval(Interp& in)
{
    if (program) {
        Value obj = newProgramObject(in, *program);
        if (program->constructor) {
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

// Runs a method of a base class on the current object, taken from the self slot of the running
// method's frame. A resolved `function` is called directly; a constructor without one falls to the
// host base or does nothing, and other names go to the host.
Value SuperCall::eval(Interp& in)
{
    Value self = in.frame[within->selfSlot];
    if (function) return in.call(*function, args, &self, true);
    if (name == "constructor") {
        if (within->owner->hostBase)
            host.construct(in, self, within->owner->hostBase, evalArgs(in, args));
        return Value();
    }
    return host.instance(in, self, spelled, args, !parens);
}

// One node serves each meaning a name with arguments can have, and `target` says which. The
// array's variable is handed over as a lambda, so that it is read after the indexes.
Value NameExpr::eval(Interp& in)
{
    switch (target) {
        case Element:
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

int64_t NameExpr::evalInt(Interp& in)
{
    // Reads the integer field without looking at the kind, so callers must have established from
    // `known` that this expression gives an integer. The same holds for evalDouble and floating
    // kinds.
    if (target == UserCall) return in.call(*function, args, nullptr, true).i;
    if (target != Element) return eval(in).i;
    ArrayValue* a;
    size_t i = elementIndex(
        in, args, [&]() -> Value& { return variable->place(in); }, a);
    // Reads from the typed storage without making a Value, which is the gain over eval.
    return a->items.integerAt(i);
}

double NameExpr::evalDouble(Interp& in)
{
    if (target != Element) return eval(in).d;
    ArrayValue* a;
    size_t i = elementIndex(
        in, args, [&]() -> Value& { return variable->place(in); }, a);
    return a->items.numberAt(i);
}

void NameExpr::assign(Interp& in, Value v)
{
    if (target == Member) return member->assign(in, std::move(v));
    if (target == Variable) return variable->assign(in, std::move(v));
    // The value was evaluated by the caller, and the indexes are evaluated in here, so x comes
    // before i in a(i) = x.
    storeAt(
        in, args, [&]() -> Value& { return variable->place(in); }, std::move(v));
}

namespace {

// How a typed element access reads its one index, of an integer kind: from the slot of the
// variable it is, or through its node.
struct IndexInSlot
{
    Slot slot;
    int64_t operator()(Interp& in) const { return slot.of(in).i; }
};

struct IndexByNode
{
    // Not owned: the index node belongs to the element expression that the typed node keeps, which
    // is why both must stay alive together.
    Expr* e;
    int64_t operator()(Interp& in) const { return e->evalInt(in); }
};

// a(i) read as a number where the array keeps it, a an array variable of numbers and i one
// index of an integer kind; anything else asked of it goes to the element as written.
template <class Index>
struct ReadElement final : Expr
{
    std::unique_ptr<NameExpr> element;
    Index index;
    Slot array;
    // Only evalInt and evalDouble have the short path. The original expression is kept for eval,
    // assign and placeOf, so their behaviour and errors are those of NameExpr.
    Value eval(Interp& in) override { return element->eval(in); }
    int64_t evalInt(Interp& in) override
    {
        const int64_t k = index(in);
        return oneElement(array.of(in), k, in.line).items.integerAt(static_cast<size_t>(k));
    }
    double evalDouble(Interp& in) override
    {
        const int64_t k = index(in);
        return oneElement(array.of(in), k, in.line).items.numberAt(static_cast<size_t>(k));
    }
    bool assignable() const override { return element->assignable(); }
    void assign(Interp& in, Value v) override { element->assign(in, std::move(v)); }
    Place placeOf(Interp& in) override { return element->placeOf(in); }
};

// a(i) = x, the same a and i, and x a number of the kind the elements are kept as (an integer
// for Integer and Int64, a floating number for Single and Double): x goes straight where the
// array keeps the element. The order is an assignment's: x first, then the index, then a.
template <class T, class Index>
struct StoreElement final : Assign
{
    Index index;
    Slot array;
    Flow exec(Interp& in) override
    {
        T x;
        if constexpr (std::is_integral_v<T>)
            x = static_cast<T>(value->evalInt(in));
        else
            x = static_cast<T>(value->evalDouble(in));
        const int64_t k = index(in);
        Elements& items = oneElement(array.of(in), k, in.line).items;
        // The storage may have changed to boxed values since this node was made, as
        // NameExpr::placeOf does for ByRef, so the storage type is tested at each store.
        if (auto* kept = std::get_if<std::vector<T>>(&items.store())) [[likely]]
            (*kept)[static_cast<size_t>(k)] = x;
        else
            items.set(static_cast<size_t>(k), boxed(x));  // its elements were passed ByRef
        return Flow::Normal;
    }
};

// The element as one a typed access reads or stores: a(i) with a non-ByRef array variable of
// numbers and one index of an integer kind. Its elements' storage type is `base`.
bool typedElement(const Expr* e, Type::Base& base)
{
    auto* n = dynamic_cast<const NameExpr*>(e);
    if (!n || n->target != NameExpr::Element || n->args.size() != 1) return false;
    const VarRef& v = *n->variable;
    const Kind k = n->args[0]->known;
    base = v.type.base;
    // A ByRef array is left out because the typed nodes read the array from a slot, and a ByRef
    // parameter has to be reached through its place.
    return v.refIndex < 0 && v.type.isArray && (k == Kind::Integer || k == Kind::Int64) &&
           (base == Type::Integer || base == Type::Int64 || base == Type::Single ||
            base == Type::Double);
}

// Calls make(index) with the index's reader: in the slot of a non-ByRef variable, or by node.
template <class Make>
auto withIndex(Expr& index, Make make)
{
    // The kind of reader becomes a template argument of the node, so a(i) with a plain variable i
    // reads the slot directly and makes no virtual call. A ByRef index variable goes by its node.
    if (auto* v = dynamic_cast<VarRef*>(&index); v && v->refIndex < 0)
        return make(IndexInSlot{v->slot});
    return make(IndexByNode{&index});
}

template <class T>
StmtPtr madeElementStore(Assign& s)
{
    auto& n = static_cast<NameExpr&>(*s.target);
    return withIndex(*n.args[0], [&](auto index) -> StmtPtr {
        auto store = std::make_unique<StoreElement<T, decltype(index)>>();
        store->line = s.line;
        store->col = s.col;
        // Slots and the index reader are copied before target is moved. Moving the pointer leaves
        // the node at the same address, so `n` and an IndexByNode stay valid.
        store->index = index;
        store->array = n.variable->slot;
        store->target = std::move(s.target);
        store->value = std::move(s.value);
        return store;
    });
}

}  // namespace

// Wraps a numeric element read in a typed node. On success `e` has been released into the new node
// and is empty; on null it is untouched and the caller keeps using it.
ExprPtr elementRead(ExprPtr& e)
{
    Type::Base base;
    if (!typedElement(e.get(), base)) return nullptr;
    auto& n = static_cast<NameExpr&>(*e);
    return withIndex(*n.args[0], [&](auto index) -> ExprPtr {
        auto read = std::make_unique<ReadElement<decltype(index)>>();
        read->line = n.line;
        read->col = n.col;
        read->height = n.height;
        read->known = n.known;
        read->index = index;
        read->array = n.variable->slot;
        // The cast was shown to hold by typedElement. The new node now owns the element, and with
        // it the index node that the reader may point to.
        read->element.reset(static_cast<NameExpr*>(e.release()));
        return read;
    });
}

// Makes a typed store when the value's kind is of the same family as the elements: integers into
// Integer or Int64, floating numbers into Single or Double. Mixed pairs answer null and keep the
// general assignment with its conversion. On success the parts of `s` have been moved out.
StmtPtr elementStore(Assign& s)
{
    Type::Base base;
    if (!typedElement(s.target.get(), base)) return nullptr;
    const Kind from = s.value->known;
    const bool integer = from == Kind::Integer || from == Kind::Int64;
    const bool floating = from == Kind::Single || from == Kind::Double;
    switch (base) {
        case Type::Integer:
            return integer ? madeElementStore<int32_t>(s) : nullptr;
        case Type::Int64:
            return integer ? madeElementStore<int64_t>(s) : nullptr;
        case Type::Single:
            return floating ? madeElementStore<float>(s) : nullptr;
        default:
            return floating ? madeElementStore<double>(s) : nullptr;
    }
}

// Gives the place behind a name used as a ByRef argument. Member accesses and variables have their
// own rules; an element becomes an array with an index, and calls or casts raise through
// Expr::placeOf.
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
    // Holding a reference keeps the array alive for the whole call, even if the callee gives the
    // variable another array. The type points into that array, so it depends on the same
    // reference.
    p.array = ArrayRef::retain(a);
    p.type = &p.array->element;
    return p;
}

// Hands each child slot to f by reference, so f may replace a child. The member form has its own
// operands, which are visited too.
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
    // Remembers one class, the last one met. A loop over objects of the same class looks the name
    // up once; alternating classes look it up each time. A missing name is remembered as null as
    // well.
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
            if (!m.args.empty()) return elementAt(in, m.args, [&]() -> Value& { return field; });
            return field;
        }
        case ClassMember::SharedField: {
            Value& field = member.slot.of(in);
            if (!m.args.empty()) return elementAt(in, m.args, [&]() -> Value& { return field; });
            return field;
        }
        case ClassMember::Method: {
            Value self = receiver;  // the arguments may change what held it
            return in.call(*member.function, m.args, &self, false);
        }
        case ClassMember::SharedMethod:
            // A shared method has no object, so it is called without a self. As for other methods,
            // `checked` is false and the call checks its arguments itself.
            return in.call(*member.function, m.args, nullptr, false);
    }
    return Value();
}

// Stores into a member of a program's class (an element of the array it holds: obj.Items(i)).
void storeInto(Interp& in, MemberExpr& m, const ClassMember& member, const Value& receiver, Value v)
{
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
    // Null here means that the member is not one of the program's, and callers then turn to the
    // host or raise. Nil, strings and numbers take that way too, because only an object has a
    // program class.
    if (!m.programReceiver || r.kind != Kind::Object) return nullptr;
    const ClassDef* c = programClassOf(r.obj());
    return c ? memberOf(m, *c) : nullptr;
}

}  // namespace

// Tries the forms that need no receiver first: a constant, a host class's shared member, then a
// shared member of the program. Only after those is the receiver looked at.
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
        // The copy keeps the array itself alive while the arguments are evaluated, as they may
        // assign something else to the variable it came from.
        Value target = r;
        ValueBuffer a(args.size());
        return arrayMember(in, target, name, evalInto(in, args, a));
    }
    if (const ClassMember* m = programMember(*this, r)) [[unlikely]]
        return useMember(in, *this, *m, r);
    return host.instance(in, r, name, args, !parens);
}

void MemberExpr::assign(Interp& in, Value v)
{
    if (programShared) return storeInto(in, *this, *programShared, Value(), std::move(v));
    // The receiver is evaluated after the assigned value, which the caller passes in, and before
    // the arguments. `r` owns what it holds, so an object stays alive until the store is done.
    Value r = receiver->eval(in);
    if (const ClassMember* m = programMember(*this, r))
        return storeInto(in, *this, *m, r, std::move(v));
    std::vector<Value> a = evalArgs(in, args);
    host.store(in, r, name, a, v);
}

// Only fields of the program's classes can be pointed at. Members of host objects, methods, and
// accesses with arguments such as obj.Items(i) are refused.
Place MemberExpr::placeOf(Interp& in)
{
    Place p;
    if (programShared) {
        if (programShared->kind != ClassMember::SharedField || !args.empty())
            return Expr::placeOf(in);
        p.direct = &programShared->slot.of(in);
        p.type = &programShared->type;
        return p;
    }
    Value r = receiver->eval(in);
    const ClassMember* m = programMember(*this, r);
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
        // The object is held with the field's index, not the field's address, so a receiver that
        // was a temporary object lives as long as the place does.
        p.object = r.ref();
        p.index = static_cast<size_t>(m->index);
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Statements.

namespace {

// How a loop treats the flow its body ended with: true when the loop goes on.
bool keepLooping(Flow f, LoopKind mine, Interp& in, Flow& out)
{
    out = Flow::Normal;
    if (f == Flow::Normal) return true;
    bool ours = in.jump == LoopKind::Any || in.jump == mine;
    if ((f == Flow::Exit || f == Flow::Continue) && ours) {
        // The jump has been used up, so it goes back to Any before the loop carries on or ends.
        // Callers return `out`, which is still Normal here.
        in.jump = LoopKind::Any;
        return f == Flow::Continue;
    }
    out = f;
    return false;
}

}  // namespace

namespace {

void checkBound(const Value& n, int line)
{
    // The bound is one less than the length, so the largest bound is the element limit less 1.
    // Testing it before adding 1 also keeps the addition from overflowing.
    constexpr int64_t kMaxBound = static_cast<int64_t>(kMaxElements) - 1;
    if (n.i > kMaxBound)
        raise(exc::kOutOfBounds,
              "an array bound of " + std::to_string(n.i) + " is above " + std::to_string(kMaxBound),
              line);
}

}  // namespace

Flow ExprStmt::exec(Interp& in)
{
    expr->eval(in);
    return Flow::Normal;
}

Flow MemberStmt::exec(Interp& in)
{
    // A method called on a variable (never a class) makes no value of its result.
    MemberExpr& m = *call;
    if (m.receiverSlot && !m.programReceiver) [[likely]] {
        // The receiver is read in place and the host performs the call directly. Arrays and
        // receivers that may be of a program's class go through eval below, whose result is
        // dropped.
        const Value& r = m.receiverSlot->of(in);
        if (r.kind != Kind::Array) [[likely]] {
            m.host.perform(in, r, m.name, m.args, !m.parens);
            return Flow::Normal;
        }
    }
    m.eval(in);
    return Flow::Normal;
}

Flow Assign::exec(Interp& in)
{
    // The right side is evaluated before anything on the left, so an error in it leaves the
    // target's indexes and receiver unevaluated.
    Value v = value->eval(in);
    target->assign(in, std::move(v));
    return Flow::Normal;
}

// Recognises s = s + a + b, also with &, for a String variable and makes an Append of it, which
// can extend the string in place instead of building each partial result. Null leaves the
// statement as it is; on success its parts have been moved out.
StmtPtr appending(Assign& s)
{
    auto* var = dynamic_cast<VarRef*>(s.target.get());
    if (!var || var->type.isArray || var->type.base != Type::String) return nullptr;
    std::vector<Binary*> spine;  // from the outermost operator in
    Expr* e = s.value.get();
    // Operators group to the left, so s + a + b is (s + a) + b. The walk goes down the left
    // operands until it reaches the innermost one, which must be the target variable itself.
    for (auto* b = dynamic_cast<Binary*>(e); b; b = dynamic_cast<Binary*>(e)) {
        if (b->op != Binary::Add && b->op != Binary::Concat) return nullptr;
        spine.push_back(b);
        e = b->left.get();
    }
    auto* first = dynamic_cast<VarRef*>(e);
    if (spine.empty() || !first || first->refIndex != var->refIndex ||
        first->slot.global != var->slot.global || first->slot.index != var->slot.index)
        return nullptr;
    auto a = std::make_unique<Append>();
    a->line = s.line;
    a->col = s.col;
    a->var.reset(static_cast<VarRef*>(s.target.release()));
    // The spine was collected from the outside in, so it is walked backwards: the pieces become a,
    // then b, in the order they are written and evaluated.
    for (auto b = spine.rbegin(); b != spine.rend(); ++b)
        a->pieces.emplace_back((*b)->op, std::move((*b)->right));
    return a;
}

Flow Append::exec(Interp& in)
{
    // The variable is read first, then the pieces, as `value` reads them; they may change it.
    Value before = var->eval(in);
    ValueBuffer buffer(pieces.size());
    std::span<Value> parts = buffer.values();
    size_t total = before.text().size();
    for (size_t k = 0; k < pieces.size(); ++k) {
        parts[k] = pieces[k].second->eval(in);
        // Each piece must be a string, as the replaced operators require; the piece's own operator
        // is named in the error.
        if (parts[k].kind != Kind::String) badOperands(pieces[k].first, before, parts[k], in.line);
        total += parts[k].text().size();
        // The size is checked as it grows, before any text is joined, so a result that is too long
        // raises with the variable not yet appended to.
        checkStringSize(total, in.line);
    }
    Value& v = var->place(in);
    // Still the same string as at the start, so no piece assigned another to the variable and it
    // can be extended where it is.
    if (v.kind == Kind::String && v.stringRep() == before.stringRep()) {
        before = Value();  // the variable may now be the string's only holder
        appendTo(v, parts, in.line);
    } else {
        // A piece changed the variable. The result is still built on the value read at the start,
        // and then replaces what the piece stored.
        appendTo(before, parts, in.line);
        var->assign(in, std::move(before));
    }
    return Flow::Normal;
}

Flow StaticDim::exec(Interp& in)
{
    Value& ran = done.of(in);
    // `done` holds a Boolean once the declaration has run, so later passes keep the variable's
    // value. It is set after dim->exec: if an initial value raises, the next pass tries again.
    if (ran.kind == Kind::Boolean) return Flow::Normal;
    dim->exec(in);
    ran = Value::boolean(true);
    return Flow::Normal;
}

namespace {

// The length of each dimension that the upper bounds give (a bound of -1 is an empty
// dimension), and their product in `total`, which is at most kMaxElements.
std::vector<size_t> lengthsOf(Interp& in, Args& bounds, size_t& total)
{
    std::vector<size_t> lengths;
    for (ExprPtr& b : bounds) {
        Value n = b->eval(in);
        if (!n.isInteger()) raise(exc::kTypeMismatch, "an array bound must be an integer", in.line);
        if (n.i < -1) raise(exc::kOutOfBounds, "an array bound cannot be below -1", in.line);
        checkBound(n, in.line);
        // An upper bound counts from 0, so a bound of 9 is a length of 10 and a bound of -1 is a
        // length of 0.
        lengths.push_back(static_cast<size_t>(n.i + 1));
    }
    uint64_t product = 1;  // at most 2^24 times a length of at most 2^24
    for (size_t n : lengths) {
        product *= n;
        // Tested after each factor, so the product cannot overflow 64 bits: before each
        // multiplication it is within the limit.
        if (product > kMaxElements)
            raise(exc::kOutOfBounds,
                  "an array holds at most " + std::to_string(kMaxElements) + " elements", in.line);
    }
    total = static_cast<size_t>(product);
    return lengths;
}

}  // namespace

Flow Dim::exec(Interp& in)
{
    if (sizedArray) {
        size_t total;
        std::vector<size_t> lengths = lengthsOf(in, bounds, total);
        Value a = defaultValue(var->type);
        ArrayValue& array = *a.array();
        array.items.resize(total, defaultValue(array.element));
        // Lengths are kept for more than one dimension only. Empty dims is how the rest of the
        // code knows an array of one dimension.
        if (lengths.size() > 1) array.dims = std::move(lengths);
        // The new array replaces the old one, so each time the Dim runs the variable starts
        // afresh.
        var->place(in) = std::move(a);
        return Flow::Normal;
    }
    var->place(in) = init ? coerce(init->eval(in), var->type, in.line) : defaultValue(var->type);
    return Flow::Normal;
}

// Resizes the array in place, so others that hold the same array see the change. The number of
// dimensions must stay the same; new elements get the default of the element type.
Flow Redim::exec(Interp& in)
{
    size_t total;
    std::vector<size_t> lengths = lengthsOf(in, bounds, total);
    ArrayValue& a = arrayOf(static_cast<VarRef&>(*target).place(in), in.line);
    if (lengths.size() != a.dimensions())
        raise(exc::kTypeMismatch,
              "the array has " + std::to_string(a.dimensions()) + " dimension(s), not " +
                  std::to_string(lengths.size()),
              in.line);
    Value fill = defaultValue(a.element);
    if (lengths.size() == 1) {
        a.items.resize(total, fill);
        return Flow::Normal;
    }
    // Each element whose indexes are inside the new bounds keeps its place.
    std::visit(
        [&](auto& items) {
            std::remove_reference_t<decltype(items)> before;
            // The old elements are taken out first and the storage is refilled with defaults,
            // since an element's flat position depends on the lengths and may move either way.
            before.swap(items);
            a.items.resize(total, fill);
            for (size_t flat = 0; flat < total; ++flat) {
                // Turns a new flat position into indexes, last dimension first, and those into the
                // old flat position. From 2 by 3 to 3 by 2, position 3 is (1, 1), and the old
                // position is 1 + 1 * 3 = 4. A length of 0 makes total 0, so the % cannot divide
                // by zero.
                size_t rest = flat, old = 0, oldStride = 1;
                bool inside = true;
                for (size_t k = lengths.size(); k-- > 0;) {
                    size_t i = rest % lengths[k];
                    rest /= lengths[k];
                    inside = inside && i < a.dims[k];
                    old += i * oldStride;
                    oldStride *= a.dims[k];
                }
                if (inside) items[flat] = std::move(before[old]);
            }
        },
        a.items.store());
    a.dims = std::move(lengths);
    return Flow::Normal;
}

Flow If::exec(Interp& in)
{
    for (size_t i = 0; i < conditions.size(); ++i) {
        // An ElseIf stands on a later line than the If, so errors in its condition must name that
        // line.
        in.line = conditions[i]->line;
        if (conditions[i]->evalBool(in)) return runBlock(in, blocks[i]);
    }
    // One block more than there are conditions means that the last is the Else.
    if (blocks.size() > conditions.size()) return runBlock(in, blocks.back());
    return Flow::Normal;
}

Flow For::exec(Interp& in)
{
    // Start, end and step are evaluated once, before the variable is set, so the body cannot move
    // the end, and bounds that read the loop variable see its old value.
    Value first = coerce(from->eval(in), var->type, line);
    Value last = to->eval(in);
    Value by = step ? step->eval(in) : Value::integer(down ? -1 : 1);
    if (!last.isNumber() || !by.isNumber())
        raise(exc::kTypeMismatch, "the bounds and step of For must be numbers", line);
    // With DownTo-style counting the step's size is what matters: Step 2 and Step -2 both become
    // -2. A step left out was already made -1 above.
    if (down && step)
        by = by.isInteger() ? Value::int64(by.i < 0 ? by.i : negated(by.i))
                            : Value::dbl(-std::abs(by.number()));
    // A zero step would neither reach the end nor pass it.
    if (by.number() == 0) raise(exc::kRuntime, "the step of For is 0", line);
    var->store(in, first, line);
    // A variable's slot stays where it is while the loop runs; the element a ByRef parameter
    // stands for may move (its array grows) or go, so its place is taken again after each pass.
    Value* v = &var->place(in);
    const bool byRef = var->refIndex >= 0;
    const Type::Base base = var->type.base;
    Flow out;
    if (base == Type::Integer && last.isInteger() && by.isInteger() &&
        by.i == static_cast<int32_t>(by.i)) {
        // An Integer counts in 32 bits; a bound beyond them is the end of the type's range.
        const int32_t end = static_cast<int32_t>(std::clamp<int64_t>(last.i, INT32_MIN, INT32_MAX));
        const int32_t s = static_cast<int32_t>(by.i);
        // The end lies outside the 32-bit range on the side the loop moves away from, so not even
        // the first value is inside. Clamping alone would allow a pass when the variable starts at
        // that limit.
        if (s > 0 ? last.i < INT32_MIN : last.i > INT32_MAX) return Flow::Normal;
        for (;;) {
            const int32_t now = static_cast<int32_t>(v->i);
            if (s > 0 ? now > end : now < end) break;
            Flow f = runBlock(in, body);
            if (f != Flow::Normal && !keepLooping(f, LoopKind::For, in, out)) return out;
            if (byRef) [[unlikely]]
                v = &var->place(in);
            int32_t next = 0;
            // Counting up to 2147483647 must stop after the pass with that value: adding 1 would
            // overflow, so the loop ends and the variable keeps 2147483647. In ordinary loops it
            // ends one step past the bound.
            if (__builtin_add_overflow(static_cast<int32_t>(v->i), s, &next)) break;
            v->i = next;  // the variable holds an Integer: assignments convert to it
        }
        return Flow::Normal;
    }
    // Takes Int64 variables, and Integer ones whose step does not fit in 32 bits. The sum is
    // formed in 64 bits, then checked against the range of the variable's type.
    if ((base == Type::Integer || base == Type::Int64) && last.isInteger() && by.isInteger()) {
        const int64_t end = last.i, s = by.i;
        // The loop ends, rather than wraps, when the next value is beyond the type.
        const int64_t lowest = base == Type::Integer ? INT32_MIN : INT64_MIN;
        const int64_t highest = base == Type::Integer ? INT32_MAX : INT64_MAX;
        while (s > 0 ? v->i <= end : v->i >= end) {
            if (!keepLooping(runBlock(in, body), LoopKind::For, in, out)) return out;
            if (byRef) [[unlikely]]
                v = &var->place(in);
            int64_t next = 0;
            if (__builtin_add_overflow(v->i, s, &next) || next < lowest || next > highest) break;
            v->i = next;  // the variable holds its type's kind: assignments convert to it
        }
        return Flow::Normal;
    }
    const double end = last.number(), s = by.number();
    for (;;) {
        if (s > 0 ? v->number() > end : v->number() < end) break;
        if (!keepLooping(runBlock(in, body), LoopKind::For, in, out)) return out;
        if (byRef) [[unlikely]]
            v = &var->place(in);
        // The sum is stored through the variable's type and read back on the next pass, so a
        // Single variable counts with the rounding of a Single.
        var->store(in, Value::dbl(v->number() + s), line);
    }
    return Flow::Normal;
}

Flow ForEach::exec(Interp& in)
{
    // Keeps the array alive while the loop runs, even when the body gives the variable another
    // array; the loop goes on over this one.
    Value c = collection->eval(in);
    ArrayValue& a = arrayOf(c, line);
    Flow out;
    // The loop walks the elements there are at each step, so Append in the body is seen.
    for (size_t i = 0; i < a.items.size(); ++i) {
        var->store(in, a.items.get(i), line);
        if (!keepLooping(runBlock(in, body), LoopKind::For, in, out)) return out;
    }
    return Flow::Normal;
}

Flow While::exec(Interp& in)
{
    Flow out;
    for (;;) {
        // The body leaves in.line at its last statement, so it is set back for errors in the
        // condition.
        in.line = line;
        if (!condition->evalBool(in)) return Flow::Normal;
        if (!keepLooping(runBlock(in, body), LoopKind::While, in, out)) return out;
    }
}

Flow Do::exec(Interp& in)
{
    Flow out;
    for (;;) {
        in.line = line;
        // One comparison serves both words: Until ends the loop when the condition is true, While
        // when it is false. A Do without either test runs until its body leaves it.
        if (before && before->evalBool(in) == beforeUntil) return Flow::Normal;
        if (!keepLooping(runBlock(in, body), LoopKind::Do, in, out)) return out;
        if (after) {
            in.line = after->line;
            if (after->evalBool(in) == afterUntil) return Flow::Normal;
        }
    }
}

// Runs the first case that matches and no other. The subject is evaluated once; the items are
// evaluated in order until one matches, so later ones may not be evaluated at all.
Flow Select::exec(Interp& in)
{
    Value v = subject->eval(in);
    const bool integer = integral(subject->known);
    for (Case& c : cases) {
        // A case without items is the Else and matches at once, which means that cases after it
        // would not be reached.
        bool match = c.items.empty();
        for (Item& item : c.items) {
            in.line = item.value->line;
            if (integer && integral(item.value->known) && (!item.to || integral(item.to->known))) {
                // Integers on both sides: compared without a value made.
                const int64_t x = item.value->evalInt(in);
                if (item.to) {
                    const int64_t y = item.to->evalInt(in);
                    // A range includes both ends: for Case 1 To 5 the subject 5 matches.
                    match = v.i >= x && v.i <= y;
                } else {
                    match = compared(item.op, v.i, x);
                }
                if (match) break;
                continue;
            }
            Value x = item.value->eval(in);
            if (item.to) {
                Value y = item.to->eval(in);
                match =
                    compare(Binary::Ge, v, x, in.line).i && compare(Binary::Le, v, y, in.line).i;
            } else {
                match = compare(item.op, v, x, in.line).i != 0;
            }
            if (match) break;
        }
        if (match) return run(in, c.body);
    }
    return Flow::Normal;
}

Flow Jump::exec(Interp& in)
{
    // The kind of loop is left in the interpreter for keepLooping, since Flow alone says only Exit
    // or Continue.
    in.jump = kind;
    return flow;
}

Flow Return::exec(Interp& in)
{
    // The value waits in the interpreter while the flow travels up to Interp::call, which takes it
    // and converts it to the Function's type.
    in.result = value ? value->eval(in) : Value();
    return Flow::Return;
}

// Body, handler and Finally run through runGuarded, so running out of memory can be caught too.
// Interrupted is not a Raised and passes through without meeting a handler.
Flow Try::exec(Interp& in)
{
    // Finally runs whichever way the Try is left, except when the program stops; a Return or
    // Exit it makes itself replaces the one that was under way.
    auto runFinally = [&] {
        if (!hasFinally) return Flow::Normal;
        // Statements in Finally may call Functions, whose own results and jumps go through the
        // same two fields. The pending ones are saved and put back when Finally ends normally.
        Value result = std::move(in.result);
        LoopKind jump = in.jump;
        Flow f = runGuarded(in, finally);
        if (f == Flow::Normal) {
            in.result = std::move(result);
            in.jump = jump;
        }
        return f;
    };
    Flow flow;
    try {
        flow = runGuarded(in, body);
    } catch (Raised& r) {
        Catch* handler = nullptr;
        for (Catch& c : catches)
            if (!c.cls || hostrt::isa(r.exception.object(), c.cls)) {
                handler = &c;
                break;
            }
        if (!handler) {
            // Moved out of the caught object so it can be thrown again after Finally has run.
            Raised pending = std::move(r);
            Flow f = runFinally();
            if (f != Flow::Normal) return f;
            throw pending;
        }
        Raised caught = std::move(r);
        try {
            // The variable gets the exception object itself; `caught` also keeps it alive while
            // the handler runs.
            if (handler->var) handler->var->place(in) = Value::object(caught.exception);
            flow = runGuarded(in, handler->body);
        } catch (Raised&) {
            runFinally();
            throw;
        }
    }
    Flow f = runFinally();
    return f != Flow::Normal ? f : flow;
}

Flow RaiseStmt::exec(Interp& in)
{
    Value v = value->eval(in);
    // Looked up once, at the first Raise, and used for each one after that.
    static const hostrt::ClassInfo* base = hostrt::findClass(exc::kRuntime);
    // Nil has its own error here, ahead of the general test, which would report it as something
    // that is not an exception.
    if (v.kind == Kind::Null) raise(exc::kNilObject, "Raise was given Nil", in.line);
    if (v.kind != Kind::Object || !hostrt::isa(v.obj(), base))
        raise(exc::kTypeMismatch, describe(v) + " is not an exception", in.line);
    throw Raised{v.ref(), in.line};
}

}  // namespace hostlang
