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

// References of an object that is dying or due to die: further locks and unlocks are ignored.
constexpr int32_t kDying = INT32_MIN / 2;

// Objects whose references reached zero and that have not died yet; the last one dies next.
// They die one at a time in objectDies's loop, not inside the unlock that reached zero, so a
// chain of objects each holding the next, however long, takes no stack per link.
std::vector<Object*>& dueToDie()
{
    static auto* due = new std::vector<Object*>;
    return *due;
}
bool dyingNow = false;  // objectDies's loop is running further up the stack

// The destructor callbacks, subclass first, on the whole object; then its host state, which
// gives back what the object held, and its memory.
void die(Object* obj)
{
    for (ClassInfo* c = obj->cls; c; c = c->superclass)
        if (c->destructor) c->destructor(obj);
    delete obj->state;
    handleDied(obj);
    std::free(obj);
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
    std::vector<Object*>& due = dueToDie();
    due.push_back(obj);
    if (dyingNow) return;  // the loop below, further up, comes to it
    dyingNow = true;
    while (!due.empty()) {
        Object* next = due.back();
        due.pop_back();
        size_t released = due.size();
        die(next);
        // What it released dies next, in the order released, as a recursive release would
        // order it: each with what it releases in turn before the one after it.
        std::reverse(due.begin() + static_cast<std::ptrdiff_t>(released), due.end());
    }
    dyingNow = false;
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
