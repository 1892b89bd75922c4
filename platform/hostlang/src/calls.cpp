// Sub and Function calls: the frames they run in, the places of their ByRef parameters and
// the stack floor that ends a recursion too deep; and the random generator of the running
// program.
#include <pthread.h>

#include <chrono>

#include "classes.h"
#include "running.h"

namespace hostlang {

Value& Place::get(Interp& in) const
{
    if (direct) return *direct;
    if (array) {
        if (index >= array->items.size())
            raise(exc::kOutOfBounds,
                  "the element passed ByRef (index " + std::to_string(index) +
                      ") is no longer in its array",
                  in.line);
        return array->items.box()[index];  // boxed already when the place was taken
    }
    return fieldsOf(object.object(), *programClassOf(object.object()))[index];
}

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

double Interp::nextRandom()
{
    random ^= random >> 12;
    random ^= random << 25;
    random ^= random >> 27;
    return static_cast<double>((random * 2685821657736338717ull) >> 11) * 0x1.0p-53;
}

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
    pthread_attr_destroy(&attr);
    if (got != 0 || !low) return nullptr;
    return static_cast<const char*>(low) + size / (kSanitized ? 2 : 4);
}

}  // namespace

const char* stackFloor()
{
    thread_local const char* const floor = readStackFloor();
    return floor;
}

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
    const size_t given = args.size();
    // Defaults to evaluate, or values that may need converting to their parameter's type.
    bool rest = given < f.params.size();
    for (size_t i = 0; i < given; ++i) {
        const Param& p = f.params[i];
        Expr& arg = *args[i];
        if (p.byRef) {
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
    if (depth >= 1000) raise(exc::kStackOverflow, "too many nested calls of " + f.name, line);
    if (static_cast<const char*>(__builtin_frame_address(0)) < stackFloor) [[unlikely]]
        raise(exc::kStackOverflow, "the stack is exhausted by nested calls of " + f.name, line);
    if (f.selfSlot >= 0) slots[f.selfSlot] = *self;
    for (size_t i = 0; rest && i < f.params.size(); ++i) {
        const Param& p = f.params[i];
        if (p.byRef) continue;
        Value& v = slots[p.slot];
        if (i >= given)
            v = p.defaultValue->eval(*this);
        else if (!holds(v, p.type))
            v = coerce(std::move(v), p.type, line);
    }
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
    if (!f.returnsValue) return Value();
    if (flow != Flow::Return) return defaultValue(f.result);
    // The result is taken, which leaves it nil.
    return holds(result, f.result) ? std::move(result) : coerce(std::move(result), f.result, line);
}

}  // namespace hostlang
