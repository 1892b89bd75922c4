// The class registry, object creation and references.
#include "internal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace hostrt {
namespace {

struct Registry
{
    // Classes are only ever appended, and push_back on a deque leaves existing elements where they
    // are, so the pointers in byName, in superclass and in each object's cls stay valid. A vector
    // would move them.
    std::deque<ClassInfo> classes;                       // stable addresses
    std::unordered_map<std::string, ClassInfo*> byName;  // lower-cased name -> class
};

Registry& registry()
{
    // Built on the first call, so static initialisers in other files can register classes whatever
    // order they run in.
    static Registry r;
    return r;
}

std::unordered_set<const void*>& liveObjects()
{
    static std::unordered_set<const void*> live;
    return live;
}

uint32_t nextSerial = 1;

// References of an object whose destructors are running: further locks and unlocks are ignored.
constexpr int32_t kDying = INT32_MIN / 2;

void checkLive(const Object* obj, const char* what)
{
    // Only the address is looked up and obj is not read, so a pointer to freed memory is caught
    // before it is followed.
    if (!liveObjects().count(obj)) {
        std::fprintf(stderr, "hostrt: %s on %p, which is not a living host object\n", what,
                     static_cast<const void*>(obj));
        std::abort();
    }
}

}  // namespace

std::string lowerName(std::string_view name)
{
    std::string out(name);
    // tolower is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Names are unique regardless of case: when "Date" is registered, "DATE" gets nullptr and the
// registry is unchanged.
ClassInfo* registerClass(ClassInfo info)
{
    if (findClass(info.name)) return nullptr;
    info.dataOffset = kInstanceDataOffset;
    Registry& r = registry();
    r.classes.push_back(std::move(info));
    // info has been moved from by now, so both the key and the pointer come from the stored
    // element.
    r.byName.emplace(lowerName(r.classes.back().name), &r.classes.back());
    return &r.classes.back();
}

ClassInfo* findClass(std::string_view name)
{
    Registry& r = registry();
    auto it = r.byName.find(lowerName(name));
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<ClassInfo*> allClasses()
{
    std::vector<ClassInfo*> out;
    for (ClassInfo& c : registry().classes)
        out.push_back(&c);
    return out;
}

// A class counts as its own subclass, and a null cls gives false.
bool isSubclass(const ClassInfo* cls, const ClassInfo* ancestor)
{
    for (; cls; cls = cls->superclass)
        if (cls == ancestor) return true;
    return false;
}

bool isa(const Object* obj, const ClassInfo* ancestor)
{
    return obj && ancestor && isSubclass(obj->cls, ancestor);
}

// The search starts at the class itself, so its own property hides an inherited one of the same
// name.
const PropertyInfo* findProperty(const ClassInfo* cls, std::string_view name)
{
    for (; cls; cls = cls->superclass)
        for (const PropertyInfo& p : cls->properties)
            if (sameName(p.name, name)) return &p;
    return nullptr;
}

const MethodInfo* findMethod(const ClassInfo* cls, const Declaration& decl)
{
    for (; cls; cls = cls->superclass)
        for (const MethodInfo& m : cls->methods)
            if (sameSignature(m.decl, decl)) return &m;
    return nullptr;
}

// Unlike findMethod this does not stop at the first match: overridden methods are listed too,
// those of the nearest class first.
std::vector<const MethodInfo*> findMethods(const ClassInfo* cls, std::string_view name)
{
    std::vector<const MethodInfo*> out;
    for (; cls; cls = cls->superclass)
        for (const MethodInfo& m : cls->methods)
            if (sameName(m.decl.name, name)) out.push_back(&m);
    return out;
}

// Instance data is shared along the class chain: it always begins at byte 24 and is as large as
// the largest dataSize of the chain.
static uint32_t chainDataSize(const ClassInfo& cls)
{
    // The sizes are not added up: a chain with dataSize 8, 16 and 4 needs 16 bytes, not 28.
    uint32_t size = 0;
    for (const ClassInfo* c = &cls; c; c = c->superclass)
        size = std::max(size, c->dataSize);
    return size;
}

// The caller owns the single reference of the new object. A failed allocation gives nullptr before
// a serial is used or a constructor runs.
Object* newInstance(ClassInfo& cls)
{
    auto* obj = static_cast<Object*>(std::calloc(1, kInstanceDataOffset + chainDataSize(cls)));
    if (!obj) return nullptr;
    obj->cls = &cls;
    obj->references = 1;
    obj->serial = nextSerial++;
    // This must come before the constructors: one that locks its own object would otherwise abort
    // in checkLive.
    liveObjects().insert(obj);
    std::vector<ClassInfo*> chain;
    for (ClassInfo* c = &cls; c; c = c->superclass)
        chain.push_back(c);
    // The chain was collected from the class upwards, so walking it backwards constructs the
    // topmost superclass first.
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
    // The object is still in the live set while its destructors run, so their locks and unlocks
    // pass checkLive and then stop at the count test, and destruction cannot start twice.
    obj->references = kDying;
    for (ClassInfo* c = obj->cls; c; c = c->superclass)
        if (c->destructor) c->destructor(obj);
    // The state goes after the destructors, which may still use it, and the address leaves the
    // live set before its memory is freed.
    delete obj->state;
    liveObjects().erase(obj);
    std::free(obj);
}

int32_t references(const Object* obj)
{
    if (!obj || !liveObjects().count(obj)) return 0;
    return obj->references < 0 ? 0 : obj->references;
}

// An object whose destructors are running is still live here, although references() already
// answers 0 for it.
bool isLive(const void* obj)
{
    return obj && liveObjects().count(obj);
}

size_t liveObjectCount()
{
    return liveObjects().size();
}

}  // namespace hostrt
