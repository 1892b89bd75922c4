// Host objects: making them (header filled, instance data zero-filled, constructor callbacks
// run), references and death at zero, liveness, and the entries through which the plugin makes,
// locks and unlocks them ("PluginNewInstance", "REALLockObject", "REALUnlockObject").
#include "internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace hostrt {

constinit AddressSet liveObjectSet;

namespace {

uint32_t nextSerial = 1;

// References of an object whose destructors are running: further locks and unlocks are ignored.
constexpr int32_t kDying = INT32_MIN / 2;

[[noreturn, gnu::cold, gnu::noinline]] void notLiving(const void* obj, const char* what)
{
    std::fprintf(stderr, "hostrt: %s on %p, which is not a living host object\n", what, obj);
    std::abort();
}

inline void checkLive(const Object* obj, const char* what)
{
    if (!liveObjectSet.count(obj)) notLiving(obj, what);
}

}  // namespace

// Instance data is shared along the class chain: it always begins at byte 24 and is as large as
// the largest dataSize of the chain.
static uint32_t chainDataSize(const ClassInfo& cls)
{
    uint32_t size = 0;
    for (const ClassInfo* c = &cls; c; c = c->superclass)
        size = std::max(size, c->dataSize);
    return size;
}

Object* newInstance(ClassInfo& cls)
{
    auto* obj = static_cast<Object*>(std::calloc(1, kInstanceDataOffset + chainDataSize(cls)));
    if (!obj) return nullptr;
    obj->cls = &cls;
    obj->references = 1;
    obj->serial = nextSerial++;
    liveObjectSet.insert(obj);
    std::vector<ClassInfo*> chain;
    for (ClassInfo* c = &cls; c; c = c->superclass)
        chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->constructor) (*it)->constructor(obj);
    return obj;
}

void lock(Object* obj)
{
    if (!obj) return;
    checkLive(obj, "lock");
    if (obj->references <= 0) return;  // dying
    ++obj->references;
}

void unlock(Object* obj)
{
    if (!obj) return;
    checkLive(obj, "unlock");
    if (obj->references <= 0) return;  // dying
    if (--obj->references > 0) return;
    obj->references = kDying;
    for (ClassInfo* c = obj->cls; c; c = c->superclass)
        if (c->destructor) c->destructor(obj);
    delete obj->state;
    liveObjectSet.erase(obj);
    std::free(obj);
}

int32_t references(const Object* obj)
{
    if (!obj || !liveObjectSet.count(obj)) return 0;
    return obj->references < 0 ? 0 : obj->references;
}

bool isLive(const void* obj)
{
    return obj && liveObjectSet.count(obj);
}

size_t liveObjectCount()
{
    return liveObjectSet.size();
}

std::string className(const Object* obj)
{
    return obj && isLive(obj) ? obj->cls->name : std::string();
}

Ref newInstance(std::string_view name)
{
    ClassInfo* cls = findClass(name);
    return cls ? Ref::adopt(newInstance(*cls)) : Ref();
}

namespace {

Object* pluginNewInstance(const char* name)
{
    ClassInfo* cls = name ? findClass(name) : nullptr;
    if (!cls) return nullptr;
    Object* obj = newInstance(*cls);
    pluginTookLiving(obj, false, "PluginNewInstance");
    return obj;
}

void lockObjectEntry(Object* obj)
{
    if (!obj) return;
    lock(obj);
    pluginTookLiving(obj, false, "REALLockObject");
}

void unlockObjectEntry(Object* obj)
{
    if (!obj) return;
    pluginGave(obj, false, "REALUnlockObject");
    unlock(obj);
}

const EntryGroup objectEntries{{
    entry<&pluginNewInstance>("PluginNewInstance"),
    entry<&lockObjectEntry>("REALLockObject"),
    entry<&unlockObjectEntry>("REALUnlockObject"),
}};

}  // namespace
}  // namespace hostrt
