// Running the statements: the blocks, the loops, the assignments and declarations, the
// exceptions raised and caught; and the stop asked for from outside, which the blocks test.
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "arrays.h"
#include "running.h"

namespace hostlang {

std::atomic<StopReason> stopRequest{StopReason::None};

[[noreturn, gnu::cold]] void stop(Interp& in, const Block& block)
{
    int line = in.line || block.empty() ? in.line : block.front()->line;
    throw Interrupted{line, stopRequest.load()};
}

Flow run(Interp& in, Block& block)
{
    return runBlock(in, block);
}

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

namespace {

// How a loop treats the flow its body ended with: true when the loop goes on.
bool keepLooping(Flow f, LoopKind mine, Interp& in, Flow& out)
{
    out = Flow::Normal;
    if (f == Flow::Normal) return true;
    bool ours = in.jump == LoopKind::Any || in.jump == mine;
    if ((f == Flow::Exit || f == Flow::Continue) && ours) {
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
    Value v = value->eval(in);
    target->assign(in, std::move(v));
    return Flow::Normal;
}

StmtPtr appending(Assign& s)
{
    auto* var = dynamic_cast<VarRef*>(s.target.get());
    if (!var || var->type.isArray || var->type.base != Type::String) return nullptr;
    std::vector<Binary*> spine;  // from the outermost operator in
    Expr* e = s.value.get();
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
        if (parts[k].kind != Kind::String) badOperands(pieces[k].first, before, parts[k], in.line);
        total += parts[k].text().size();
        checkStringSize(total, in.line);
    }
    Value& v = var->place(in);
    if (v.kind == Kind::String && v.stringRep() == before.stringRep()) {
        before = Value();  // the variable may now be the string's only holder
        appendTo(v, parts, in.line);
    } else {
        appendTo(before, parts, in.line);
        var->assign(in, std::move(before));
    }
    return Flow::Normal;
}

Flow StaticDim::exec(Interp& in)
{
    Value& ran = done.of(in);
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
        lengths.push_back(static_cast<size_t>(n.i + 1));
    }
    uint64_t product = 1;  // at most 2^24 times a length of at most 2^24
    for (size_t n : lengths) {
        product *= n;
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
        if (lengths.size() > 1) array.dims = std::move(lengths);
        var->place(in) = std::move(a);
        return Flow::Normal;
    }
    var->place(in) = init ? coerce(init->eval(in), var->type, in.line) : defaultValue(var->type);
    return Flow::Normal;
}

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
            before.swap(items);
            a.items.resize(total, fill);
            for (size_t flat = 0; flat < total; ++flat) {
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
        in.line = conditions[i]->line;
        if (conditions[i]->evalBool(in)) return runBlock(in, blocks[i]);
    }
    if (blocks.size() > conditions.size()) return runBlock(in, blocks.back());
    return Flow::Normal;
}

Flow For::exec(Interp& in)
{
    Value first = coerce(from->eval(in), var->type, line);
    Value last = to->eval(in);
    Value by = step ? step->eval(in) : Value::integer(down ? -1 : 1);
    if (!last.isNumber() || !by.isNumber())
        raise(exc::kTypeMismatch, "the bounds and step of For must be numbers", line);
    if (down && step)
        by = by.isInteger() ? Value::int64(by.i < 0 ? by.i : negated(by.i))
                            : Value::dbl(-std::abs(by.number()));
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
        if (s > 0 ? last.i < INT32_MIN : last.i > INT32_MAX) return Flow::Normal;
        for (;;) {
            const int32_t now = static_cast<int32_t>(v->i);
            if (s > 0 ? now > end : now < end) break;
            Flow f = runBlock(in, body);
            if (f != Flow::Normal && !keepLooping(f, LoopKind::For, in, out)) return out;
            if (byRef) [[unlikely]]
                v = &var->place(in);
            int32_t next = 0;
            if (__builtin_add_overflow(static_cast<int32_t>(v->i), s, &next)) break;
            v->i = next;  // the variable holds an Integer: assignments convert to it
        }
        return Flow::Normal;
    }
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
        var->store(in, Value::dbl(v->number() + s), line);
    }
    return Flow::Normal;
}

Flow ForEach::exec(Interp& in)
{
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
        if (before && before->evalBool(in) == beforeUntil) return Flow::Normal;
        if (!keepLooping(runBlock(in, body), LoopKind::Do, in, out)) return out;
        if (after) {
            in.line = after->line;
            if (after->evalBool(in) == afterUntil) return Flow::Normal;
        }
    }
}

Flow Select::exec(Interp& in)
{
    Value v = subject->eval(in);
    const bool integer = integral(subject->known);
    for (Case& c : cases) {
        bool match = c.items.empty();
        for (Item& item : c.items) {
            in.line = item.value->line;
            if (integer && integral(item.value->known) && (!item.to || integral(item.to->known))) {
                // Integers on both sides: compared without a value made.
                const int64_t x = item.value->evalInt(in);
                if (item.to) {
                    const int64_t y = item.to->evalInt(in);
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
    in.jump = kind;
    return flow;
}

Flow Return::exec(Interp& in)
{
    in.result = value ? value->eval(in) : Value();
    return Flow::Return;
}

Flow Try::exec(Interp& in)
{
    // Finally runs whichever way the Try is left, except when the program stops; a Return or
    // Exit it makes itself replaces the one that was under way.
    auto runFinally = [&] {
        if (!hasFinally) return Flow::Normal;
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
        // An exception leaving the Try, or raised in its Catch, goes on after the Finally,
        // unless the Finally's own Return or Exit replaces it.
        auto leaveWith = [&](Raised& pending) -> Flow {
            Raised leaving = std::move(pending);
            Flow f = runFinally();
            if (f != Flow::Normal) return f;
            throw leaving;
        };
        if (!handler) return leaveWith(r);
        Raised caught = std::move(r);
        try {
            if (handler->var) handler->var->place(in) = Value::object(caught.exception);
            flow = runGuarded(in, handler->body);
        } catch (Raised& again) {
            return leaveWith(again);
        }
    }
    Flow f = runFinally();
    return f != Flow::Normal ? f : flow;
}

Flow RaiseStmt::exec(Interp& in)
{
    Value v = value->eval(in);
    static const hostrt::ClassInfo* base = hostrt::findClass(exc::kRuntime);
    if (v.kind == Kind::Null) raise(exc::kNilObject, "Raise was given Nil", in.line);
    if (v.kind != Kind::Object || !hostrt::isa(v.obj(), base))
        raise(exc::kTypeMismatch, describe(v) + " is not an exception", in.line);
    throw Raised{v.ref(), in.line};
}

}  // namespace hostlang
