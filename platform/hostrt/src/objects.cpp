// Host objects: making them (header filled, instance data zero-filled, constructor callbacks
// run), references and death at zero, liveness, and the entries through which the plugin makes,
// locks and unlocks them ("PluginNewInstance", "REALLockObject", "REALUnlockObject").
#include "internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace hostrt {

namespace {

uint32_t nextSerial = 1;

// References of an object whose destructors are running: further locks and unlocks are ignored.
constexpr int32_t kDying = INT32_MIN / 2;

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
    handleMade(obj, kLivingObject);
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
    checkLiving(obj, kLivingObject, "lock");
    addReference(obj);
}

void unlock(Object* obj)
{
    if (!obj) return;
    checkLiving(obj, kLivingObject, "unlock");
    dropReference(obj);
}

void objectDies(Object* obj)
{
    obj->references = kDying;
    for (ClassInfo* c = obj->cls; c; c = c->superclass)
        if (c->destructor) c->destructor(obj);
    delete obj->state;
    handleDied(obj);
    std::free(obj);
}

int32_t references(const Object* obj)
{
    if (!obj || !livingObject(obj)) return 0;
    return obj->references < 0 ? 0 : obj->references;
}

bool isLive(const void* obj)
{
    return obj && livingObject(obj);
}

size_t liveObjectCount()
{
    return livingCount(kLivingObject);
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
    if (obj) handOut(obj, "REALLockObject");
}

void unlockObjectEntry(Object* obj)
{
    if (obj) takeBack(obj);
}

const EntryGroup objectEntries{{
    entry<&pluginNewInstance>("PluginNewInstance"),
    entry<&lockObjectEntry>("REALLockObject"),
    entry<&unlockObjectEntry>("REALUnlockObject"),
}};

}  // namespace
}  // namespace hostrt
