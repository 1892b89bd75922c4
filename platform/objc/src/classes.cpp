// The class table, interned selectors and signatures, method lists and the per-class caches.
#include "internal.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace objc::detail {
namespace {

// Bucket arrays come in aligned pairs of entries (see cacheProbe).
struct alignas(2 * sizeof(objc_cache_entry)) BucketPair
{
    objc_cache_entry entries[2];
};

// Shared by every class until its first lookup gives it a cache of its own; never written. Its
// mask is 0, so both of a selector's buckets are in its one pair.
BucketPair gEmptyPair = {};
objc_cache_entry* const gEmptyCache = gEmptyPair.entries;

constexpr uint32_t kFirstCacheSize = 8;
constexpr uint32_t kMaxCacheSize = 4096;
constexpr size_t kSelectorChunk = 256;

// Heap-held and never destroyed, so nothing dangles during process exit.
struct Tables
{
    std::mutex lock;
    std::unordered_map<std::string, ClassRecord*> classes;  // registered classes by name
    std::vector<ClassRecord*> all;                          // every class and metaclass made
    std::unordered_map<std::string, SEL> selectors;
    objc_selector* selectorChunk = nullptr;  // selectors sit side by side, so caches spread them
    size_t selectorChunkUsed = kSelectorChunk;
    std::vector<objc_selector*> selectorChunks;
    std::unordered_set<std::string> types;
};

Tables& tables()
{
    static Tables* t = new Tables;
    return *t;
}

uint32_t bucketOf(SEL op, uint32_t mask)
{
    return (reinterpret_cast<uintptr_t>(op) >> 2) & mask;
}

// Each selector has two buckets, its own and the other of its pair, both read by cacheProbe. Two
// selectors that share a bucket both stay cached; a third one grows the cache.
uint32_t alternateOf(uint32_t bucket)
{
    return bucket ^ 1;
}

// Places op in its own bucket or the alternate; false when both hold other selectors.
bool cachePlace(objc_cache_entry* buckets, uint32_t mask, SEL op, const objc_method* m,
                uint32_t& used)
{
    uint32_t home = bucketOf(op, mask);
    for (uint32_t b : {home, alternateOf(home)}) {
        objc_cache_entry& e = buckets[b];
        if (e.sel && e.sel != op) continue;
        if (!e.sel) ++used;
        e.method = m;
        e.sel = op;
        return true;
    }
    return false;
}

void growCache(ClassRecord* c, uint32_t newSize)
{
    auto* grown = (new BucketPair[newSize / 2]())->entries;
    uint32_t used = 0;
    // Entries that find no room in the new table are simply looked up again later.
    for (uint32_t i = 0; i <= c->cacheMask; ++i)
        if (c->cacheBuckets[i].sel)
            cachePlace(grown, newSize - 1, c->cacheBuckets[i].sel, c->cacheBuckets[i].method, used);
    if (c->cacheBuckets != gEmptyCache) c->retiredCaches.push_back(c->cacheBuckets);
    c->cacheBuckets = grown;
    c->cacheMask = newSize - 1;
    c->cacheUsed = used;
}

void cacheInsert(ClassRecord* c, SEL op, const objc_method* m)
{
    uint32_t size = c->cacheMask + 1;
    if (c->cacheBuckets == gEmptyCache)
        growCache(c, kFirstCacheSize);
    else if ((c->cacheUsed + 1) * 2 > size && size < kMaxCacheSize)
        growCache(c, size * 2);
    while (!cachePlace(c->cacheBuckets, c->cacheMask, op, m, c->cacheUsed)) {
        if (c->cacheMask + 1 < kMaxCacheSize) {
            growCache(c, (c->cacheMask + 1) * 2);
            continue;
        }
        // Full size: the newcomer takes its own bucket.
        objc_cache_entry& e = c->cacheBuckets[bucketOf(op, c->cacheMask)];
        e.method = m;
        e.sel = op;
        return;
    }
}

// Adding a method may shadow an inherited one in any subclass, so every cache starts over.
void flushCaches()
{
    for (ClassRecord* c : tables().all) {
        if (c->cacheUsed == 0) continue;
        std::memset(c->cacheBuckets, 0, sizeof(objc_cache_entry) * (c->cacheMask + 1));
        c->cacheUsed = 0;
    }
}

ClassRecord* makeRecord(const char* name, bool isMeta)
{
    auto* c = new ClassRecord;
    makeImmortal(c);
    c->name = name;
    c->isMeta = isMeta;
    c->cacheMask = 0;
    c->cacheBuckets = gEmptyCache;
    return c;
}

ClassRecord* gRoot = nullptr;

// Finds op for receivers of class c and caches the answer, a miss as well as a hit, so a
// selector that is not answered is found out as fast as one that is.
const objc_method* slowFind(ClassRecord* c, SEL op)
{
    Tables& t = tables();
    std::lock_guard g(t.lock);
    const objc_method* m = findMethod(c, op);
    if (op) cacheInsert(c, op, m);
    return m;
}

// Reads both of op's buckets, then falls back on the method lists.
const objc_method* cachedFind(ClassRecord* c, SEL op)
{
    if (const objc_cache_entry* e = cacheProbe(c, op)) return e->method;
    return slowFind(c, op);
}

}  // namespace

void ensureRuntime()
{
    static bool started = false;
    if (started) return;
    started = true;
    installRootClass();
}

Class rootClass()
{
    ensureRuntime();
    return gRoot;
}

const objc_method* findMethod(ClassRecord* cls, SEL op)
{
    for (ClassRecord* c = cls; c; c = c->superclass) {
        auto it = c->methods.find(op);
        if (it != c->methods.end()) return it->second;
    }
    return nullptr;
}

bool isSubclass(Class cls, Class ancestor)
{
    for (ClassRecord* c = rec(cls); c; c = c->superclass)
        if (c == ancestor) return true;
    return false;
}

}  // namespace objc::detail

using namespace objc::detail;

extern "C" {

Class objc_getClass(const char* name)
{
    ensureRuntime();
    if (!name) return nullptr;
    Tables& t = tables();
    std::lock_guard g(t.lock);
    auto it = t.classes.find(name);
    return it == t.classes.end() ? nullptr : it->second;
}

Class objc_getMetaClass(const char* name)
{
    Class c = objc_getClass(name);
    return c ? rec(c)->partner : nullptr;
}

Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes)
{
    if (!name) return nullptr;
    if (objc_getClass(name)) return nullptr;
    ClassRecord* cls = makeRecord(name, false);
    ClassRecord* meta = makeRecord(name, true);
    cls->partner = meta;
    meta->partner = cls;
    cls->isa = meta;
    cls->extraBytes = extraBytes;
    cls->superclass = rec(superclass);
    if (superclass) {
        meta->superclass = rec(superclass)->partner;
        // Every metaclass is an instance of the root metaclass.
        ClassRecord* root = rec(superclass);
        while (root->superclass)
            root = root->superclass;
        meta->isa = root->partner;
    } else {
        // A new root: its metaclass inherits from the class itself, so class methods fall back
        // on the root's instance methods.
        meta->superclass = cls;
        meta->isa = meta;
    }
    Tables& t = tables();
    std::lock_guard g(t.lock);
    t.all.push_back(cls);
    t.all.push_back(meta);
    return cls;
}

void objc_registerClassPair(Class cls)
{
    if (!cls || rec(cls)->isMeta || rec(cls)->registered) return;
    Tables& t = tables();
    std::lock_guard g(t.lock);
    if (t.classes.count(rec(cls)->name)) return;
    rec(cls)->registered = true;
    t.classes.emplace(rec(cls)->name, rec(cls));
    if (!rec(cls)->superclass && !gRoot) gRoot = rec(cls);
}

Class object_getClass(id obj)
{
    return obj ? obj->isa : nullptr;
}

const char* object_getClassName(id obj)
{
    return obj ? rec(obj->isa)->name.c_str() : "nil";
}

const char* class_getName(Class cls)
{
    return cls ? rec(cls)->name.c_str() : "nil";
}

Class class_getSuperclass(Class cls)
{
    return cls ? rec(cls)->superclass : nullptr;
}

BOOL class_isMetaClass(Class cls)
{
    return cls && rec(cls)->isMeta ? YES : NO;
}

BOOL class_respondsToSelector(Class cls, SEL sel)
{
    return cls && sel && cachedFind(rec(cls), sel) ? YES : NO;
}

BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types)
{
    if (!cls || !name || !imp || !types) return NO;
    const char* interned = objc_internTypes(types);
    Tables& t = tables();
    std::lock_guard g(t.lock);
    ClassRecord* c = rec(cls);
    auto it = c->methods.find(name);
    if (it != c->methods.end()) {
        // Replaced in place: cached pointers to the method stay valid and see the new code.
        it->second->imp = imp;
        it->second->types = interned;
        return NO;
    }
    c->methods.emplace(name, new objc_method{name, imp, interned});
    flushCaches();
    return YES;
}

const objc_method* class_getInstanceMethod(Class cls, SEL sel)
{
    return cls && sel ? findMethod(rec(cls), sel) : nullptr;
}

SEL sel_registerName(const char* str)
{
    if (!str) return nullptr;
    Tables& t = tables();
    std::lock_guard g(t.lock);
    auto it = t.selectors.find(str);
    if (it != t.selectors.end()) return it->second;
    if (t.selectorChunkUsed == kSelectorChunk) {
        t.selectorChunk = new objc_selector[kSelectorChunk];
        t.selectorChunks.push_back(t.selectorChunk);
        t.selectorChunkUsed = 0;
    }
    objc_selector* s = &t.selectorChunk[t.selectorChunkUsed++];
    auto [slot, added] = t.selectors.emplace(str, s);
    s->name = slot->first.c_str();  // map nodes never move
    return s;
}

const char* sel_getName(SEL sel)
{
    return sel ? sel->name : "<null selector>";
}

const char* objc_internTypes(const char* types)
{
    Tables& t = tables();
    std::lock_guard g(t.lock);
    return t.types.emplace(types ? types : "").first->c_str();
}

const objc_method* objc_lookupSlow(id self, SEL op)
{
    return slowFind(rec(self->isa), op);
}

}  // extern "C"

namespace objc {

const objc_method* lookupFrom(Class superclass, SEL op)
{
    return superclass ? findMethod(rec(superclass), op) : nullptr;
}

void setInstanceFunctions(Class cls, Allocator make, Deleter destroy)
{
    if (!cls) return;
    rec(cls)->make = make;
    rec(cls)->destroy = destroy;
}

namespace {
ObjectDescriber gDescriber = nullptr;
}  // namespace

void setObjectDescriber(ObjectDescriber describer)
{
    gDescriber = describer;
}

std::string describe(id obj)
{
    if (!obj) return "nil";
    if (gDescriber) {
        std::string text = gDescriber(obj);
        if (!text.empty()) return text;
    }
    if (rec(obj->isa)->isMeta) return class_getName(static_cast<Class>(obj));
    char b[160];
    std::snprintf(b, sizeof b, "<%s %p>", object_getClassName(obj), static_cast<void*>(obj));
    return b;
}

std::string describeFloat(double v, int digits)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.*g", digits, v);
    return b;
}

}  // namespace objc
