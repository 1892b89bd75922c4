// Selector and class literals of the send path, shared by the two runtimes (the stand-in's
// <objc/message.h> and the GNUstep layer's <objc/runtime.h>), which include it once SEL, Class,
// sel_registerName and objc_getClass are declared.
#pragma once

#include <atomic>
#include <cstddef>

namespace objc {

// Selector and class literals, looked up once per call site: "stroke"_sel, "NSColor"_cls.

template <size_t N>
struct Name
{
    char text[N];
    constexpr Name(const char (&s)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

template <Name N>
inline std::atomic<SEL> selectorSlot{nullptr};  // filled on first use

template <Name N>
[[gnu::always_inline]] inline SEL cachedSel()
{
    SEL s = selectorSlot<N>.load(std::memory_order_relaxed);
    if (__builtin_expect(s == nullptr, 0)) {
        s = sel_registerName(N.text);
        selectorSlot<N>.store(s, std::memory_order_relaxed);
    }
    return s;
}

template <Name N>
Class cachedClass()
{
    static Class c = nullptr;  // classes never go away; a missing one is looked up again
    if (!c) c = objc_getClass(N.text);
    return c;
}

namespace literals {
template <Name N>
[[gnu::always_inline]] inline SEL operator""_sel()
{
    return cachedSel<N>();
}
template <Name N>
[[gnu::always_inline]] inline Class operator""_cls()
{
    return cachedClass<N>();
}
}  // namespace literals

}  // namespace objc
