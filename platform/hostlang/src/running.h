// What the files that run the program tree share (calls.cpp, expressions.cpp, arrays.cpp,
// statements.cpp): the statement loop, the tests of values against kinds and types, and the
// arguments evaluated into values.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "interp.h"
#include "specialise.h"

namespace hostlang {

// Stops the program at the line it is on (the block's first before the program has begun).
[[noreturn, gnu::cold]] void stop(Interp& in, const Block& block);

// run(), made part of the loops, calls and Ifs that run their blocks through it.
[[gnu::always_inline]] inline Flow runBlock(Interp& in, Block& block)
{
    // Every loop and call runs a block: a stop asked for is seen within one pass.
    if (stopRequest.load(std::memory_order_relaxed) != StopReason::None) [[unlikely]]
        stop(in, block);
    if (block.empty()) in.step();
    for (StmtPtr& s : block) {
        in.line = s->line;
        in.step();
        Flow f = s->exec(in);
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

inline bool integral(Kind k)
{
    return k == Kind::Integer || k == Kind::Int64;
}

// The value needs no conversion to the parameter's type.
inline bool holds(const Value& v, const Type& t)
{
    if (t.isArray) return false;
    if (t.base == Type::Variant) return true;
    const Kind k = kindOf(t);
    return k != Kind::Null && v.kind == k;
}

inline bool compared(Binary::Op op, int64_t a, int64_t b)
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
        default:
            return a >= b;
    }
}

// The comparison (=, <>, <, >, <=, >=) of two values, as Binary makes it.
Value compare(Binary::Op op, const Value& a, const Value& b, int line);

// The operator cannot be applied to the values: TypeMismatchException.
[[noreturn]] void badOperands(Binary::Op op, const Value& a, const Value& b, int line);

// Room for n values, on the stack for the few that most calls take.
class ValueBuffer
{
  public:
    explicit ValueBuffer(size_t n)
        : many_(n > kFew ? n : 0),
          values_(n > kFew ? std::span<Value>(many_) : std::span<Value>(few_.data(), n))
    {
    }
    ValueBuffer(const ValueBuffer&) = delete;
    ValueBuffer& operator=(const ValueBuffer&) = delete;
    std::span<Value> values() { return values_; }

  private:
    static constexpr size_t kFew = 4;
    std::array<Value, kFew> few_;
    std::vector<Value> many_;
    std::span<Value> values_;
};

inline std::vector<Value> evalArgs(Interp& in, Args& args)
{
    std::vector<Value> out;
    out.reserve(args.size());
    for (ExprPtr& a : args)
        out.push_back(a->eval(in));
    return out;
}

}  // namespace hostlang
