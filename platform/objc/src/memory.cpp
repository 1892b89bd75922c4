// Live-object accounting, reference counts and autorelease pools.
#include "internal.h"

#include <mutex>

namespace {

// The live list is doubly linked through objc_object; links are stored complemented so that
// the list itself does not make a leaked object look referenced.
std::mutex gLiveLock;
uintptr_t gLiveHead = ~uintptr_t(0);  // complement of a null pointer

uintptr_t mask(objc_object* o)
{
    return ~reinterpret_cast<uintptr_t>(o);
}
objc_object* unmask(uintptr_t v)
{
    return reinterpret_cast<objc_object*>(~v);
}

struct PoolStack
{
    std::vector<id> objects;
    std::vector<size_t> starts;  // index in objects where each open pool begins
};

PoolStack& pools()
{
    thread_local PoolStack stack;
    return stack;
}

using objc::detail::internalSend;

SEL selRetain()
{
    return objc::cachedSel<"retain">();
}
SEL selRelease()
{
    return objc::cachedSel<"release">();
}
SEL selAutorelease()
{
    return objc::cachedSel<"autorelease">();
}
SEL selDealloc()
{
    return objc::cachedSel<"dealloc">();
}

}  // namespace

objc_object::objc_object()
{
    std::lock_guard g(gLiveLock);
    liveNext_ = gLiveHead;
    livePrev_ = mask(nullptr);
    if (objc_object* next = unmask(gLiveHead)) next->livePrev_ = mask(this);
    gLiveHead = mask(this);
}

objc_object::~objc_object()
{
    std::lock_guard g(gLiveLock);
    objc_object* next = unmask(liveNext_);
    objc_object* prev = unmask(livePrev_);
    if (next) next->livePrev_ = livePrev_;
    if (prev)
        prev->liveNext_ = liveNext_;
    else
        gLiveHead = liveNext_;
}

namespace objc {

long liveObjectCount()
{
    std::lock_guard g(gLiveLock);
    long n = 0;
    for (objc_object* o = unmask(gLiveHead); o; o = unmask(o->liveNext_))
        if (o->retainCount_ != objc_object::kImmortal) ++n;
    return n;
}

id createInstance(Class cls)
{
    if (!cls) return nullptr;
    for (detail::ClassRecord* c = detail::rec(cls); c; c = c->superclass) {
        if (!c->make) continue;
        id obj = c->make();
        obj->isa = cls;
        obj->retainCount_ = 1;
        return obj;
    }
    return nullptr;
}

namespace detail {

// The deleter matching the allocator createInstance used for this object's class.
void destroyInstance(id obj)
{
    for (ClassRecord* c = rec(obj->isa); c; c = c->superclass) {
        if (!c->make) continue;
        c->destroy(obj);
        return;
    }
}

void rawRetain(id obj)
{
    if (obj && obj->retainCount_ != objc_object::kImmortal) ++obj->retainCount_;
}

void rawRelease(id obj)
{
    if (!obj || obj->retainCount_ == objc_object::kImmortal) return;
    if (--obj->retainCount_ == 0) internalSend<void>(obj, selDealloc());
}

void autoreleaseInPool(id obj)
{
    PoolStack& p = pools();
    if (p.starts.empty()) {
        std::fprintf(stderr, "objc: %s %p autoreleased with no pool in place - just leaking\n",
                     object_getClassName(obj), static_cast<void*>(obj));
        return;
    }
    p.objects.push_back(obj);
}

}  // namespace detail
}  // namespace objc

extern "C" {

id objc_retain(id obj)
{
    return objc::send<id>(obj, selRetain());
}

void objc_release(id obj)
{
    objc::send<void>(obj, selRelease());
}

id objc_autorelease(id obj)
{
    return objc::send<id>(obj, selAutorelease());
}

void* objc_autoreleasePoolPush(void)
{
    PoolStack& p = pools();
    p.starts.push_back(p.objects.size());
    return reinterpret_cast<void*>(p.starts.size());
}

// Pops the pool the token names and every pool pushed after it, newest object first. Objects
// autoreleased while draining go into the pool being drained and are released with it.
void objc_autoreleasePoolPop(void* token)
{
    PoolStack& p = pools();
    size_t level = reinterpret_cast<size_t>(token);
    if (level == 0 || level > p.starts.size()) {
        std::fprintf(stderr, "objc: pop of an autorelease pool that is not open (%p)\n", token);
        return;
    }
    while (p.starts.size() >= level) {
        while (p.objects.size() > p.starts.back()) {
            id obj = p.objects.back();
            p.objects.pop_back();
            internalSend<void>(obj, selRelease());
        }
        p.starts.pop_back();
    }
}

}  // extern "C"
