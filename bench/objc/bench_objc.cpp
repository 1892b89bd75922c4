// Costs of the runtime's hot paths: cached sends, tracing, reference counting and pools.
#include <objc/runtime.h>
#include <objc/testing.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace objc::literals;

// Counts heap allocations, so the send benchmarks can report how many each send makes.
static long gAllocations = 0;

void* operator new(std::size_t size)
{
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The replaced pair matches: what this new takes from malloc, this delete gives to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

struct Counter : objc_object
{
    int value = 0;
};

int bump(Counter* c, SEL, int by)
{
    return c->value += by;
}

Class counterClass()
{
    static Class c = [] {
        Class cls = objc::defineClass<Counter>("BenchCounter", objc_getClass("NSObject"));
        objc::addMethod<&bump>(cls, "bump:");
        return cls;
    }();
    return c;
}

void reportAllocations(benchmark::State& state, long before)
{
    state.counters["allocs/op"] = double(gAllocations - before) / double(state.iterations());
}

void CachedSend(benchmark::State& state)
{
    id c = objc::createInstance(counterClass());
    long before = gAllocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(objc::send<int>(c, "bump:"_sel, 1));
    reportAllocations(state, before);
    objc_release(c);
}
BENCHMARK(CachedSend);

// The same method called straight through a function pointer, the floor a send is held to.
void DirectCall(benchmark::State& state)
{
    auto* c = static_cast<Counter*>(objc::createInstance(counterClass()));
    int (*fn)(Counter*, SEL, int) = &bump;
    SEL op = "bump:"_sel;
    benchmark::DoNotOptimize(fn);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fn);  // an opaque pointer each time, so the call is not inlined
        benchmark::DoNotOptimize(fn(c, op, 1));
    }
    objc_release(c);
}
BENCHMARK(DirectCall);

// respondsToSelector: for a method two classes up, and for one no class has: both come from
// the receiver's class cache, the miss as well as the hit.
Class leafClass()
{
    static Class c = [] {
        Class middle = objc_allocateClassPair(counterClass(), "BenchMiddle", 0);
        objc_registerClassPair(middle);
        Class leaf = objc_allocateClassPair(middle, "BenchLeaf", 0);
        objc_registerClassPair(leaf);
        return leaf;
    }();
    return c;
}

void respondsTo(benchmark::State& state, SEL asked, BOOL expected)
{
    id leaf = objc::createInstance(leafClass());
    for (auto _ : state) {
        BOOL answer = objc::send<BOOL>(leaf, "respondsToSelector:"_sel, asked);
        if (answer != expected) state.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(answer);
    }
    objc_release(leaf);
}

void RespondsToSelectorHit(benchmark::State& state)
{
    respondsTo(state, "bump:"_sel, YES);
}
BENCHMARK(RespondsToSelectorHit);

void RespondsToSelectorMiss(benchmark::State& state)
{
    respondsTo(state, "noSuchMethod:"_sel, NO);
}
BENCHMARK(RespondsToSelectorMiss);

// Two selectors that share a bucket of a small class's cache, sent in turn.
struct CollidingPair
{
    Class cls = nullptr;
    SEL first = nullptr, second = nullptr;
};

const CollidingPair& collidingPair()
{
    static CollidingPair p = [] {
        CollidingPair made;
        std::vector<SEL> fresh;
        for (int i = 0; i < 16; ++i)
            fresh.push_back(sel_registerName(("pairMethod" + std::to_string(i) + ":").c_str()));
        auto bucket = [](SEL s) { return (reinterpret_cast<uintptr_t>(s) >> 2) & 7; };
        made.first = fresh[0];
        for (SEL s : fresh)
            if (s != made.first && bucket(s) == bucket(made.first)) made.second = s;
        made.cls = objc::defineClass<Counter>("BenchPair", objc_getClass("NSObject"));
        objc::addMethod<&bump>(made.cls, sel_getName(made.first));
        if (made.second) objc::addMethod<&bump>(made.cls, sel_getName(made.second));
        return made;
    }();
    return p;
}

void CollidingSelectors(benchmark::State& state)
{
    const CollidingPair& p = collidingPair();
    if (!p.second) return state.SkipWithError("no colliding pair");
    id c = objc::createInstance(p.cls);
    for (auto _ : state) {
        benchmark::DoNotOptimize(objc::send<int>(c, p.first, 1));
        benchmark::DoNotOptimize(objc::send<int>(c, p.second, 1));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    objc_release(c);
}
BENCHMARK(CollidingSelectors);

void SendToNil(benchmark::State& state)
{
    id none = nullptr;
    benchmark::DoNotOptimize(none);
    for (auto _ : state)
        benchmark::DoNotOptimize(objc::send<int>(none, "bump:"_sel, 1));
}
BENCHMARK(SendToNil);

// Trace on: each send is recorded with its described arguments; the record is cleared now and
// then so memory stays bounded.
void SendWithTrace(benchmark::State& state)
{
    id c = objc::createInstance(counterClass());
    objc::trace::start();
    int n = 0;
    long before = gAllocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(objc::send<int>(c, "bump:"_sel, 1));
        if (++n == 4096) {
            state.PauseTiming();
            objc::trace::start();
            n = 0;
            state.ResumeTiming();
        }
    }
    reportAllocations(state, before);
    objc::trace::stop();
    objc_release(c);
}
BENCHMARK(SendWithTrace);

// A fault armed for another selector: every send goes through the hook check but runs.
void SendWithFaultArmedElsewhere(benchmark::State& state)
{
    id c = objc::createInstance(counterClass());
    id boom = objc::createInstance(counterClass());
    objc::faults::inject("unrelated", boom, 1);
    long before = gAllocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(objc::send<int>(c, "bump:"_sel, 1));
    reportAllocations(state, before);
    objc::faults::clear();
    objc_release(boom);
    objc_release(c);
}
BENCHMARK(SendWithFaultArmedElsewhere);

void RetainReleasePair(benchmark::State& state)
{
    id c = objc::createInstance(counterClass());
    long before = gAllocations;
    for (auto _ : state) {
        objc_retain(c);
        objc_release(c);
    }
    reportAllocations(state, before);
    objc_release(c);
}
BENCHMARK(RetainReleasePair);

void AllocAndRelease(benchmark::State& state)
{
    Class cls = counterClass();
    for (auto _ : state)
        objc_release(objc::send<id>(objc::send<id>(cls, "alloc"_sel), "init"_sel));
}
BENCHMARK(AllocAndRelease);

// Autoreleases N objects into a pool and drains it; each object is made before the clock runs.
void AutoreleaseAndDrain(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<id> objects(n);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& o : objects)
            o = objc::createInstance(counterClass());
        state.ResumeTiming();
        void* pool = objc_autoreleasePoolPush();
        for (id o : objects)
            objc_autorelease(o);
        objc_autoreleasePoolPop(pool);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(AutoreleaseAndDrain)->Arg(100)->Arg(10000);

}  // namespace
