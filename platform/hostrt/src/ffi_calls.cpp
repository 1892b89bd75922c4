// The libffi call through a prepared interface: arguments as C values of the declared types,
// the call inside the host's envelope, and the result taken back with its reference.
#include "calling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hostrt {
namespace {

// Turns host values into C arguments, calls a function pointer and turns its result back into a
// host value. Each argument gets one eight-byte slot, and libffi is handed an array of pointers to
// those slots. Methods that take only Doubles and return nothing skip libffi and are called
// through a cast function pointer. Variants and strings made just for the call are held in a list
// that lasts until invoke returns, so the pointers in the slots stay good throughout.
union Slot {
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    void* p;
};

}  // namespace

// Truncates toward zero, so 3.9 gives 3. The integer cases of toSlot then keep only the low bits:
// 300 passed as UInt8 arrives as 44.
int64_t toInteger(const Value& v)
{
    if (v.kind() != Value::Kind::Double && v.kind() != Value::Kind::Single) return v.int64();
    double d = v.number();
    if (std::isnan(d)) return 0;
    // Casting a double outside the int64 range is undefined in C++, so large values are clamped
    // first. The bounds lie just inside 2^63, about 9.223e18.
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

Ref box(const Value& v)
{
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Integer:
            return makeVariantInt32(v.integer());
        case K::Int64:
            return makeVariantInt64(v.int64());
        case K::Double:
            return makeVariantDouble(v.number());
        case K::Single:
            return makeVariantSingle(static_cast<float>(v.number()));
        case K::Boolean:
            return makeVariantBoolean(v.boolean());
        case K::String:
            return makeVariantString(v.string());
        default:
            // Nil and objects end here with an empty Ref; toSlot passes those through itself and
            // never asks for them to be boxed.
            return Ref();
    }
}

namespace {

// The value as the C type, in the slot libffi reads it from.
[[gnu::always_inline]] inline void toSlot(Slot& s, const Value& v, CType c, std::vector<Ref>& keep)
{
    // Clears all eight bytes, since the narrower members below write only some of them.
    s.u64 = 0;
    switch (c) {
        case CType::Int8:
            s.i8 = static_cast<int8_t>(toInteger(v));
            break;
        case CType::UInt8:
            s.u8 = static_cast<uint8_t>(toInteger(v));
            break;
        case CType::Int16:
            s.i16 = static_cast<int16_t>(toInteger(v));
            break;
        case CType::UInt16:
            s.u16 = static_cast<uint16_t>(toInteger(v));
            break;
        case CType::Int32:
            s.i32 = static_cast<int32_t>(toInteger(v));
            break;
        case CType::UInt32:
            s.u32 = static_cast<uint32_t>(toInteger(v));
            break;
        case CType::Int64:
            s.i64 = toInteger(v);
            break;
        case CType::UInt64:
            s.u64 = static_cast<uint64_t>(toInteger(v));
            break;
        case CType::Single:
            s.f = static_cast<float>(v.number());
            break;
        case CType::Double:
            s.d = v.number();
            break;
        case CType::Boolean:
            s.i8 = v.boolean() ? 1 : 0;
            break;
        case CType::String:
            s.p = v.string();
            break;
        case CType::Variant:
            if (v.kind() == Value::Kind::Object || v.isNil()) {
                s.p = v.object();
            } else {
                // The new variant's only owner is this list. The slot holds the variant's own
                // pointer, not the address of the Ref, so the list may grow for later arguments.
                keep.push_back(box(v));
                s.p = keep.back().get();
            }
            break;
        default:
            s.p = v.object();
            break;
    }
}

// A method of no result on the object with `doubles` Doubles (at most four), called as compiled
// code calls it.
inline void callDirect(void* fn, Object* self, uint8_t doubles, const double* d)
{
    // Each count needs its own exact function type, because the calling convention places the
    // doubles by the signature. The last case stands for four.
    switch (doubles) {
        case 0:
            return reinterpret_cast<void (*)(Object*)>(fn)(self);
        case 1:
            return reinterpret_cast<void (*)(Object*, double)>(fn)(self, d[0]);
        case 2:
            return reinterpret_cast<void (*)(Object*, double, double)>(fn)(self, d[0], d[1]);
        case 3:
            return reinterpret_cast<void (*)(Object*, double, double, double)>(fn)(self, d[0], d[1],
                                                                                   d[2]);
        default:
            return reinterpret_cast<void (*)(Object*, double, double, double, double)>(fn)(
                self, d[0], d[1], d[2], d[3]);
    }
}

// The declared defaults of the parameters from `first` on, which the call left out.
[[gnu::noinline]] void toDefaultSlots(Slot* slots, const CallInterface& ci, size_t first,
                                      const PreparedMethod& defaults, std::vector<Ref>& keep)
{
    // The slot pointer already stands at the slot for `first`, while i counts from the first
    // parameter, so the two advance together.
    for (size_t i = first; i < ci.params.size(); ++i, ++slots)
        toSlot(*slots, defaultArgument(defaults.params[i].def, keep), ci.params[i], keep);
}

// The result's reference passes from the plugin to the caller.
void takeResult(CallResult& r, CType c, const Slot& ret, ffi_arg small)
{
    // Integers narrower than a register come back from libffi widened to a whole ffi_arg, so they
    // are read from `small` and cut down to their declared width. Pointers and Booleans arrive
    // there too.
    switch (c) {
        case CType::Void:
            break;
        case CType::Int8:
            r.value = Value(int32_t(int8_t(small)));
            break;
        case CType::UInt8:
            r.value = Value(int32_t(uint8_t(small)));
            break;
        case CType::Int16:
            r.value = Value(int32_t(int16_t(small)));
            break;
        case CType::UInt16:
            r.value = Value(int32_t(uint16_t(small)));
            break;
        case CType::Int32:
            r.value = Value(int32_t(small));
            break;
        case CType::UInt32:
            // Widened to 64 bits so that 4294967295 stays positive instead of becoming -1.
            r.value = Value(int64_t(uint32_t(small)));
            break;
        case CType::Int64:
            r.value = Value(ret.i64);
            break;
        case CType::UInt64:
            r.value = Value(static_cast<int64_t>(ret.u64));
            break;
        case CType::Single:
            r.value = Value(ret.f);
            break;
        case CType::Double:
            r.value = Value(ret.d);
            break;
        case CType::Boolean:
            r.value = Value(int8_t(small) != 0);
            break;
        case CType::String: {
            auto* s = static_cast<String*>(reinterpret_cast<void*>(small));
            // A null result carries no reference to adopt, so r.value and r.owned stay as they
            // were.
            if (!s) break;
            handedToHost(s);
            r.owned = Ref::adopt(s);
            r.value = Value(s);
            break;
        }
        default: {
            auto* o = static_cast<Object*>(reinterpret_cast<void*>(small));
            if (!o) break;
            handedToHost(o);
            r.owned = Ref::adopt(o);
            r.value = Value(o);
            break;
        }
    }
}

}  // namespace

// `defaults` may be null only when every parameter is given, as it is dereferenced for the ones
// left out. Values beyond the declared parameters are ignored. The two early errors return before
// r.called is set.
void invoke(CallResult& r, void* fn, const CallInterface& ci, Object* self,
            std::span<const Value> given, const PreparedMethod* defaults)
{
    if (!ci.described) {
        r.error = "libffi cannot describe the call";
        return;
    }
    if (!fn) {
        r.error = "the method has no function";
        return;
    }
    if (ci.directDoubles != CallInterface::kNotDirect && given.size() >= ci.params.size()) {
        // Every Double given: the values go straight to the call, with no slot and nothing kept.
        double d[4];
        for (size_t i = 0; i < ci.directDoubles; ++i)
            d[i] = given[i].number();
        r.called = true;
        envelope(r, [&] { callDirect(fn, self, ci.directDoubles, d); });
        return;
    }
    const size_t count = ci.types.size();
    SmallArray<Slot> slots(count);
    SmallArray<void*> values(count);
    // Slots and pointers are matched by position. With self and two parameters, self is slot 0 and
    // the parameters are slots 1 and 2.
    for (size_t i = 0; i < count; ++i)
        values[i] = &slots[i];
    std::vector<Ref> keep;  // variants made for scalars, strings made for defaults
    Slot* at = slots.data();
    if (ci.withSelf) (at++)->p = self;
    const size_t passed = std::min(given.size(), ci.params.size());
    for (size_t i = 0; i < passed; ++i)
        toSlot(*at++, given[i], ci.params[i], keep);
    if (passed < ci.params.size()) toDefaultSlots(at, ci, passed, *defaults, keep);
    // Set before the envelope is entered, so it also holds when the call ends in an exception.
    r.called = true;
    if (ci.directDoubles != CallInterface::kNotDirect) {
        // Some Doubles left to their defaults.
        double d[4];
        // Slot 0 holds self, so Double i sits in slot i + 1.
        for (size_t i = 0; i < ci.directDoubles; ++i)
            d[i] = slots[i + 1].d;
        envelope(r, [&] { callDirect(fn, self, ci.directDoubles, d); });
        return;
    }
    // Two result buffers: 64-bit integers and floating-point results are written to `ret`,
    // everything else to `small`, which has the ffi_arg size libffi requires for narrow integers.
    Slot ret{};
    ffi_arg small = 0;
    CType rc = ci.result;
    bool wide =
        rc == CType::Int64 || rc == CType::UInt64 || rc == CType::Single || rc == CType::Double;
    envelope(r, [&] {
        ffi_call(const_cast<ffi_cif*>(&ci.cif), FFI_FN(fn),
                 wide ? static_cast<void*>(&ret) : static_cast<void*>(&small), values.data());
    });
    // After an exception the buffers hold no result, so nothing is adopted from them.
    if (!r.cocoaException) takeResult(r, rc, ret, small);
}

}  // namespace hostrt
