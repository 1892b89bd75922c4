// Live-object accounting, the small-object heap, reference counts and autorelease pools.
#include <cstdlib>
#include <mutex>

#include "internal.h"

#if defined(__SANITIZE_ADDRESS__)
#define OBJC_BLOCK_PER_OBJECT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OBJC_BLOCK_PER_OBJECT 1
#endif
#endif

namespace objc::detail {
namespace {

// The small-object heap: sizes rounded up to the alignment operator new guarantees, one free
// list per size; larger objects go to the general heap. Blocks are cut from chunks that are
// never given back, so memory freed by one burst of objects serves the next.
constexpr size_t kGrain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr size_t kLargestSmall = 256;
constexpr size_t kSizeClasses = kLargestSmall / kGrain;

struct FreeBlock
{
    FreeBlock* next;
};

// What the runtime keeps for each thread: its autorelease pools and its share of the live-object
// count. Making or destroying an object touches only the calling thread's state, so it takes no
// lock. States are never freed: a thread that ends gives its state back for the next new thread,
// balance included, so the sum of all balances stays the number of objects alive.
struct ThreadState
{
    std::vector<id> objects;       // what the open pools hold, oldest first
    std::vector<size_t> starts;    // index in objects where each open pool begins
    std::atomic<long> balance{0};  // made minus destroyed on this thread; written by it only
    FreeBlock* freeBlocks[kSizeClasses] = {};
    char* chunkNext = nullptr;  // the part of the newest chunk not yet cut into blocks
    char* chunkEnd = nullptr;
    ThreadState* next = nullptr;  // in the registry's list of every state
    ThreadState* nextFree = nullptr;
};

struct Registry
{
    std::mutex lock;
    ThreadState* all = nullptr;
    ThreadState* free = nullptr;  // states of threads that have ended
    long immortal = 0;            // objects made immortal, which the balances still count
};

Registry& registry()
{
    static auto* r = new Registry;  // never destroyed: objects may die during process exit
    return *r;
}

// The calling thread's state, null until the thread first needs one. Initial-exec, so reaching
// it is a load from the thread pointer rather than a call.
[[gnu::tls_model("initial-exec")]] thread_local ThreadState* tState = nullptr;

// Gives the thread's state back when the thread ends. Objects still in its pools stay alive, as
// an ending thread's pools are not drained.
struct StateReturn
{
    ~StateReturn()
    {
        ThreadState* s = tState;
        if (!s) return;
        tState = nullptr;
        std::vector<id>().swap(s->objects);
        std::vector<size_t>().swap(s->starts);
        Registry& r = registry();
        std::lock_guard g(r.lock);
        s->nextFree = r.free;
        r.free = s;
    }
};

[[gnu::noinline]] ThreadState* attachThread()
{
    static thread_local StateReturn giveBack;  // constructed here, destroyed as the thread ends
    (void)giveBack;
    Registry& r = registry();
    std::lock_guard g(r.lock);
    ThreadState* s = r.free;
    if (s) {
        r.free = s->nextFree;
    } else {
        s = new ThreadState;
        s->next = r.all;
        r.all = s;
    }
    tState = s;
    return s;
}

[[gnu::always_inline]] inline ThreadState& thread()
{
    ThreadState* s = tState;
    return __builtin_expect(s != nullptr, 1) ? *s : *attachThread();
}

// Only the owning thread writes its balance, so a plain load and store do; the atomic type lets
// liveObjectCount read it from another thread.
[[gnu::always_inline]] inline void addToBalance(long n)
{
    std::atomic<long>& b = thread().balance;
    b.store(b.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

#ifndef OBJC_BLOCK_PER_OBJECT
constexpr size_t kChunkSize = 64 * 1024;

size_t sizeClassOf(size_t size)
{
    return (size - 1) / kGrain;
}

// A new block of size (a multiple of kGrain) cut from the thread's chunk.
[[gnu::noinline]] void* cutBlock(ThreadState& s, size_t size)
{
    if (size_t(s.chunkEnd - s.chunkNext) < size) {
        // What is left of the old chunk, less than one block, is given up.
        auto* chunk = static_cast<char*>(std::malloc(kChunkSize));
        if (!chunk) throw std::bad_alloc();
        s.chunkNext = chunk;
        s.chunkEnd = chunk + kChunkSize;
    }
    void* block = s.chunkNext;
    s.chunkNext += size;
    return block;
}
#endif

[[gnu::noinline, gnu::cold]] void autoreleaseWithNoPool(id obj)
{
    std::fprintf(stderr, "objc: %s %p autoreleased with no pool in place - just leaking\n",
                 object_getClassName(obj), static_cast<void*>(obj));
}

// Whether obj's class answers op with the root class's implementation imp, whose work the
// runtime may then do in place instead of sending.
[[gnu::always_inline]] inline bool answersWithRoot(id obj, SEL op, IMP imp)
{
    const objc_method* m = lookup(obj, op);
    return m && m->imp == imp;
}

// Releases an object leaving a pool: a send, traced when tracing but never faulted.
[[gnu::always_inline]] inline void releaseFromPool(id obj)
{
    if (__builtin_expect(!objc_traceActive, 1) &&
        answersWithRoot(obj, selRelease(), gRootMethods.release))
        rawRelease(obj);
    else
        internalSend<void>(obj, selRelease());
}

// The sends behind the fast paths, out of line so that the fast paths need few registers.
template <class R>
[[gnu::noinline]] R sendOutOfLine(id obj, SEL op)
{
    return send<R>(obj, op);
}

}  // namespace

RootMethods gRootMethods;

// The deleter matching the allocator createInstance used for this object's class.
void destroyInstance(id obj)
{
    for (ClassRecord* c = rec(obj->isa); c; c = c->superclass) {
        if (!c->make) continue;
        c->destroy(obj);
        return;
    }
}

void autoreleaseInPool(id obj)
{
    ThreadState& s = thread();
    if (__builtin_expect(s.starts.empty(), 0)) return autoreleaseWithNoPool(obj);
    s.objects.push_back(obj);
}

}  // namespace objc::detail

using namespace objc::detail;

#ifdef OBJC_BLOCK_PER_OBJECT
void* objc_object::operator new(std::size_t size)
{
    return ::operator new(size);
}

void objc_object::operator delete(void* p, std::size_t size) noexcept
{
    ::operator delete(p);
}
#else
void* objc_object::operator new(std::size_t size)
{
    if (size > kLargestSmall) return ::operator new(size);
    ThreadState& s = thread();
    FreeBlock*& head = s.freeBlocks[sizeClassOf(size)];
    if (FreeBlock* b = head) {
        head = b->next;
        return b;
    }
    return cutBlock(s, (sizeClassOf(size) + 1) * kGrain);
}

// A block freed on another thread than the one that made it joins this thread's list.
void objc_object::operator delete(void* p, std::size_t size) noexcept
{
    if (!p) return;
    if (size > kLargestSmall) return ::operator delete(p);
    FreeBlock*& head = thread().freeBlocks[sizeClassOf(size)];
    auto* b = static_cast<FreeBlock*>(p);
    b->next = head;
    head = b;
}
#endif

objc_object::objc_object()
{
    addToBalance(1);
}

objc_object::~objc_object()
{
    addToBalance(-1);
}

namespace objc {

long liveObjectCount()
{
    Registry& r = registry();
    std::lock_guard g(r.lock);
    long n = -r.immortal;
    for (ThreadState* s = r.all; s; s = s->next)
        n += s->balance.load(std::memory_order_relaxed);
    return n;
}

id makeImmortal(id obj)
{
    if (!obj || obj->retainCount_ == objc_object::kImmortal) return obj;
    obj->retainCount_ = objc_object::kImmortal;
    Registry& r = registry();
    std::lock_guard g(r.lock);
    ++r.immortal;
    return obj;
}

id createInstance(Class cls)
{
    if (!cls) return nullptr;
    for (ClassRecord* c = rec(cls); c; c = c->superclass) {
        if (!c->make) continue;
        id obj = c->make();
        obj->isa = cls;
        obj->retainCount_ = 1;
        return obj;
    }
    return nullptr;
}

}  // namespace objc

extern "C" {

// The three entry points do the root's work in place when the receiver's class keeps the root's
// method and neither the trace nor a fault needs to see the message; otherwise they send it.
id objc_retain(id obj)
{
    if (__builtin_expect(!objc_hooksActive && obj, 1) &&
        answersWithRoot(obj, selRetain(), gRootMethods.retain)) {
        rawRetain(obj);
        return obj;
    }
    return sendOutOfLine<id>(obj, selRetain());
}

void objc_release(id obj)
{
    if (__builtin_expect(!objc_hooksActive && obj, 1) &&
        answersWithRoot(obj, selRelease(), gRootMethods.release))
        return rawRelease(obj);
    sendOutOfLine<void>(obj, selRelease());
}

id objc_autorelease(id obj)
{
    if (__builtin_expect(!objc_hooksActive && obj, 1) &&
        answersWithRoot(obj, selAutorelease(), gRootMethods.autorelease)) {
        if (obj->retainCount_ != objc_object::kImmortal) autoreleaseInPool(obj);
        return obj;
    }
    return sendOutOfLine<id>(obj, selAutorelease());
}

void* objc_autoreleasePoolPush(void)
{
    ThreadState& s = thread();
    s.starts.push_back(s.objects.size());
    return reinterpret_cast<void*>(s.starts.size());
}

// Pops the pool the token names and every pool pushed after it, newest object first. Objects
// autoreleased while draining go into the pool being drained and are released with it.
void objc_autoreleasePoolPop(void* token)
{
    ThreadState& s = thread();
    size_t level = reinterpret_cast<size_t>(token);
    if (level == 0 || level > s.starts.size()) {
        std::fprintf(stderr, "objc: pop of an autorelease pool that is not open (%p)\n", token);
        return;
    }
    while (s.starts.size() >= level) {
        while (s.objects.size() > s.starts.back()) {
            id obj = s.objects.back();
            s.objects.pop_back();
            releaseFromPool(obj);
        }
        s.starts.pop_back();
    }
}

}  // extern "C"
