// The state of a running program: the globals, the frame of the Sub or Function running, the
// line being run, the options, and the random generator.
#pragma once

#include <hostlang/hostlang.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "ast.h"

namespace hostlang {

// The lowest address of the calling thread's stack that a call of a Sub or Function may start
// from: the thread's stack less a reserve for what runs within one call (an expression, the host
// call into the plugin and its frameworks, the unwinding), a larger share under the sanitizers,
// whose frames are larger. Null when the thread's stack cannot be read.
const char* stackFloor();

// Where a ByRef parameter stores: a variable's slot (a frame that outlives the call, or the
// globals), an element of an array, or a field of an object of the program's classes. The array
// and the object are held, and the element's index checked at each use, so the place cannot
// outlive what it names.
struct Place
{
    Value* direct = nullptr;
    ArrayRef array;
    hostrt::Ref object;
    size_t index = 0;
    // The declared type of what it names, which a value stored through it is converted to
    // (after the parameter's own type): a variable of a type holds a value of that type.
    const Type* type = nullptr;
    Value& get(Interp& in) const;
};

// The slots of the frames of the running calls (their values, and the places of their ByRef
// parameters), carved from blocks that never move: a frame's slots stay where they are while it
// lives, and once the blocks are there a call allocates nothing. A frame's slots are empty (T())
// when carved.
template <class T>
class FrameStack
{
  public:
    struct Mark
    {
        size_t chunk = 0, used = 0;
    };
    // `count` slots above the frames carved so far; `mark` is where the stack stood.
    T* carve(size_t count, Mark& mark)
    {
        mark = {chunk_, used_};
        if (chunks_.empty() || used_ + count > chunks_[chunk_].size) [[unlikely]]
            nextChunk(count);
        T* slots = chunks_[chunk_].slots.get() + used_;
        used_ += count;
        return slots;
    }
    // Gives back the slots of the frame carved last, from `mark`, and empties them.
    void release(T* slots, size_t count, const Mark& mark)
    {
        for (size_t i = 0; i < count; ++i)
            slots[i] = T();
        chunk_ = mark.chunk;
        used_ = mark.used;
    }

  private:
    struct Chunk
    {
        std::unique_ptr<T[]> slots;
        size_t size = 0;
    };
    std::vector<Chunk> chunks_;
    size_t chunk_ = 0, used_ = 0;  // the chunk carved from, and its slots in use

    // The next chunk, made (or made larger) when it is missing or too small: the chunks above
    // the one in use hold no frame.
    [[gnu::cold, gnu::noinline]] void nextChunk(size_t count)
    {
        constexpr size_t kChunk = 4096;
        const size_t next = chunks_.empty() ? 0 : chunk_ + 1;
        if (next == chunks_.size()) chunks_.emplace_back();
        Chunk& c = chunks_[next];
        if (c.size < count) {
            const size_t size = std::max(count, kChunk);
            c.slots = std::make_unique<T[]>(size);
            c.size = size;
        }
        chunk_ = next;
        used_ = 0;
    }
};

// x \ y or x Mod y of the host's integers: DivisionByZeroException by 0; by -1 the quotient is
// the negation, which wraps. Where both fit in 32 bits the division is one instruction rather
// than a call of the 64-bit routine.
[[noreturn, gnu::cold]] void divisionByZero(int line);
inline int64_t divided(int32_t x, int32_t y, bool mod, int line)
{
    if (y == 0) [[unlikely]]
        divisionByZero(line);
    if (y == -1) [[unlikely]]
        return mod ? 0 : negated(x);
    return mod ? x % y : x / y;
}
inline int64_t divided(int64_t x, int64_t y, bool mod, int line)
{
    if (x == static_cast<int32_t>(x) && y == static_cast<int32_t>(y)) [[likely]]
        return divided(static_cast<int32_t>(x), static_cast<int32_t>(y), mod, line);
    if (y == 0) [[unlikely]]
        divisionByZero(line);
    if (y == -1) [[unlikely]]
        return mod ? 0 : negated(x);
    return mod ? x % y : x / y;
}

struct Interp
{
    Interp(const Program& program, const Options& options, std::ostream& out, std::ostream& err)
        : tracing(options.trace || options.traceCocoa),
          program(program),
          options(options),
          out(out),
          err(err),
          random(seeded(options.seed)),
          stepLimit(options.maxSteps ? options.maxSteps : UINT64_MAX)
    {
    }

    // What every statement and host call reads comes first.
    Value* frame = nullptr;       // the running Sub's slots; the globals in the main program
    const Place* refs = nullptr;  // the places of the running Sub's ByRef parameters
    std::vector<Value> globals;
    int line = 0;
    const bool tracing;  // a trace of either kind is written: host calls take the long way

    const Program& program;
    const Options& options;
    std::ostream& out;
    std::ostream& err;

    int depth = 0;  // nested calls of Subs and Functions
    // The stack's low-water mark for a call of a Sub or Function (stackFloor()).
    const char* const stackFloor = hostlang::stackFloor();

    // The target of the Exit or Continue that is unwinding, and the value of Return.
    LoopKind jump = LoopKind::Any;
    Value result;

    // Rnd: a 64-bit xorshift generator, the same sequence on every machine for a seed; seeded
    // from the clock when no seed is given.
    uint64_t random;
    double nextRandom();
    static uint64_t seeded(std::optional<uint32_t> seed);

    // Calls the Sub or Function, on `self` for a method, with the arguments as written: each
    // evaluated into the callee's frame, or its place taken for a ByRef parameter; their count
    // and places checked when the call was not bound before the run.
    Value call(Function& f, std::vector<std::unique_ptr<Expr>>& args, const Value* self,
               bool checked);
    FrameStack<Value> frames;
    FrameStack<Place> placeFrames;

    // Steps taken, and how many the run may take; without a limit they are not counted.
    uint64_t steps = 0;
    const uint64_t stepLimit;
    const bool limited = options.maxSteps != 0;
    void step()
    {
        if (limited && ++steps > stepLimit) [[unlikely]]
            throw StepLimit{line};
    }
};

// Quit: the program ends here with the status.
struct Quitting
{
    int status = 0;
};

// Why a program is being stopped from outside: set by an interrupt (SIGINT, SIGTERM) or when
// the time limit runs out, read by the statement loop, which then stops the program.
enum class StopReason : int
{
    None,
    Interrupt,
    TimeLimit,
};
extern std::atomic<StopReason> stopRequest;

// The program was stopped from outside at a line.
struct Interrupted
{
    int line = 0;
    StopReason reason = StopReason::Interrupt;
};

inline Value& Slot::of(Interp& in) const
{
    return global ? in.globals[static_cast<size_t>(index)] : in.frame[index];
}

inline Value& VarRef::place(Interp& in)
{
    if (refIndex >= 0) [[unlikely]]
        return in.refs[refIndex].get(in);
    return slot.of(in);
}

// The operator (any but And, Or and Xor, which may not read their right operand) applied to the
// values of its operands, as Binary computes it.
Value applied(Binary::Op op, const Value& a, const Value& b, int line);

// Runs a block; answers how it ended.
Flow run(Interp& in, Block& block);
// The same, where memory running out becomes the host's OutOfMemoryException in the program:
// the blocks of a Try and the main program, where the program can meet it.
Flow runGuarded(Interp& in, Block& block);
// A value as a condition: Boolean only.
bool truth(const Value& v, int line);

}  // namespace hostlang
