// Typed messages: the type encodings that make a signature, the inline send path, selector and
// class literals, and registering C++ functions as methods with the signature derived the same
// way. Part of the runtime's entry header, objc/runtime.h.
//
// objc::send<Result>(receiver, selector, args...) is the equivalent of casting objc_msgSend on
// the real platform. The result and argument types form the send's signature; it must equal the
// signature the method was registered with, so a double can never reach a method that takes a
// float. Methods are registered from C++ functions with objc::addMethod<&function>(cls,
// "selector:"), which derives the signature the same way.
#pragma once

#include <objc/runtime.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

extern "C" {
// Send path internals used by objc::send.
OBJC_EXPORT const char* objc_internTypes(const char* types);
OBJC_EXPORT const objc_method* objc_lookupSlow(id self, SEL op);
OBJC_EXPORT extern int objc_hooksActive;  // non-zero while tracing or a fault is armed
OBJC_EXPORT extern int objc_traceActive;
}

#include <objc/encoding.h>

namespace objc {

// The interned signature of a method taking A... and answering R: result, "@:", arguments.
// Each slot starts null (constant-initialised, so it is usable during static initialisation)
// and is filled on first use; the send path then pays one load and one test.
template <class R, class... A>
[[gnu::noinline]] const char* internSignature()
{
    std::string s = Encoding<R>::code;
    s += "@:";
    ((s += Encoding<std::decay_t<A>>::code), ...);
    return objc_internTypes(s.c_str());
}

template <class R, class... A>
inline std::atomic<const char*> signatureSlot{nullptr};

template <class R, class... A>
[[gnu::always_inline]] inline const char* signature()
{
    const char* sig = signatureSlot<R, A...>.load(std::memory_order_relaxed);
    if (__builtin_expect(sig == nullptr, 0)) {
        sig = internSignature<R, A...>();
        signatureSlot<R, A...>.store(sig, std::memory_order_relaxed);
    }
    return sig;
}

// ---------------------------------------------------------------------------------------------
// Message sending.

// Raised (as a C++ exception, never caught by Cocoa exception handlers) when a send's signature
// differs from the method's; the message names the selector and both signatures.
struct OBJC_EXPORT SignatureMismatch : std::exception
{
    std::string message;
    explicit SignatureMismatch(std::string m) : message(std::move(m)) {}
    ~SignatureMismatch() override;  // out of line: the type's identity lives in the runtime
    const char* what() const noexcept override { return message.c_str(); }
};

OBJC_EXPORT void beforeSend(id self, SEL op, std::vector<std::string> args);  // trace, faults
[[noreturn]] OBJC_EXPORT void signatureMismatch(id self, SEL op, const char* sent,
                                                const objc_method* method);
[[noreturn]] OBJC_EXPORT void unrecognizedSelector(id self, SEL op);

// The entry cls's cache holds for op, or null. Each selector has two buckets, its own and the
// other one of its pair, so two selectors that share a bucket both stay cached. Bucket arrays
// are aligned to a pair, so the partner's address is the bucket's with one bit flipped, which
// keeps the send path short of registers.
[[gnu::always_inline]] inline const objc_cache_entry* cacheProbe(Class cls, SEL op)
{
    const objc_cache_entry* e =
        &cls->cacheBuckets[(reinterpret_cast<uintptr_t>(op) >> 2) & cls->cacheMask];
    if (e->sel == op) return e;
    e = reinterpret_cast<const objc_cache_entry*>(reinterpret_cast<uintptr_t>(e) ^
                                                  sizeof(objc_cache_entry));
    return e->sel == op ? e : nullptr;
}

[[gnu::always_inline]] inline const objc_method* lookup(id self, SEL op)
{
    if (const objc_cache_entry* e = cacheProbe(self->isa, op)) return e->method;
    return objc_lookupSlow(self, op);
}

template <class R>
R zeroResult()
{
    if constexpr (std::is_void_v<R>)
        return;
    else
        return R{};
}

// The trace and fault step of a send, kept out of line so the send itself stays small.
template <class... A>
[[gnu::noinline, gnu::cold]] void hookedSend(id self, SEL op, A... args)
{
    std::vector<std::string> described;
    if (objc_traceActive) (described.push_back(Encoding<A>::describe(args)), ...);
    beforeSend(self, op, std::move(described));
}

// Runs the method found for op once it is known to exist and to take the send's signature.
template <class R, class... A>
[[gnu::always_inline]] inline R invoke(id self, SEL op, const objc_method* m, A... args)
{
    if (!m) unrecognizedSelector(self, op);
    const char* sig = signature<R, A...>();
    if (m->types != sig) signatureMismatch(self, op, sig, m);
    return reinterpret_cast<R (*)(id, SEL, A...)>(m->imp)(self, op, args...);
}

template <class R = id, class... A>
inline R send(id self, SEL op, A... args)
{
    if (__builtin_expect(objc_hooksActive != 0, 0)) hookedSend<A...>(self, op, args...);
    if (!self) return zeroResult<R>();
    return invoke<R, A...>(self, op, lookup(self, op), args...);
}

// Sends to the implementation found from `superclass` upwards ([super ...] in a method).
OBJC_EXPORT const objc_method* lookupFrom(Class superclass, SEL op);

template <class R = id, class... A>
R sendSuper(Class superclass, id self, SEL op, A... args)
{
    if (!self) return zeroResult<R>();
    return invoke<R, A...>(self, op, lookupFrom(superclass, op), args...);
}

}  // namespace objc

#include <objc/literals.h>

namespace objc {

// ---------------------------------------------------------------------------------------------
// Methods from C++ functions, with the signature a send of the same types derives.

namespace detail {
template <auto F, class Fn = decltype(F)>
struct Thunk;
template <auto F, class R, class Self, class... A>
struct Thunk<F, R (*)(Self*, SEL, A...)>
{
    static R call(id self, SEL op, A... args) { return F(static_cast<Self*>(self), op, args...); }
    static const char* types() { return signature<R, A...>(); }
};
}  // namespace detail

// Registers F, a function `R f(Self* self, SEL, A...)`, as the instance method `name` of cls.
template <auto F>
void addMethod(Class cls, const char* name)
{
    using T = detail::Thunk<F>;
    class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(&T::call), T::types());
}

// Registers F as a class method of cls (an instance method of its metaclass).
template <auto F>
void addClassMethod(Class cls, const char* name)
{
    addMethod<F>(object_getClass(reinterpret_cast<id>(cls)), name);
}

}  // namespace objc
