// Runtime-private structures shared by the runtime's source files.
#pragma once

#include <objc/runtime.h>
#include <objc/testing.h>

#include <string>
#include <unordered_map>
#include <vector>

struct objc_selector
{
    const char* name;
};

namespace objc::detail {

// The full class record behind a Class.
struct ClassRecord : objc_class
{
    ClassRecord* superclass = nullptr;
    ClassRecord* partner = nullptr;  // a class's metaclass, or a metaclass's class
    std::string name;
    bool isMeta = false;
    bool registered = false;
    std::unordered_map<SEL, objc_method*> methods;
    Allocator make = nullptr;
    Deleter destroy = nullptr;
    size_t extraBytes = 0;
    uint32_t cacheUsed = 0;
    std::vector<objc_cache_entry*> retiredCaches;  // kept, never freed, so a reader never dangles
};

inline ClassRecord* rec(Class c)
{
    return static_cast<ClassRecord*>(c);
}

// Runs the classes' setup once; every entry point that reads the class table calls it.
void ensureRuntime();
void installRootClass();

const objc_method* findMethod(ClassRecord* cls, SEL op);
bool isSubclass(Class cls, Class ancestor);  // cls is ancestor or inherits from it
Class rootClass();

// Records a send in the trace when tracing; never raises an injected fault.
void traceSend(id self, SEL op, std::vector<std::string> args);

void destroyInstance(id obj);    // deletes with the class's deleter
void autoreleaseInPool(id obj);  // adds to the innermost pool of this thread

// The root class's implementations of the reference-counting messages. objc_retain and its kin
// do the root's work in place for a receiver whose class answers with these.
struct RootMethods
{
    IMP retain = nullptr;
    IMP release = nullptr;
    IMP autorelease = nullptr;
};
extern RootMethods gRootMethods;

// A send for the runtime's own use: traced when tracing is on, never faulted.
template <class R = id, class... A>
R internalSend(id self, SEL op, A... args)
{
    if (objc_traceActive) {
        std::vector<std::string> described;
        (described.push_back(Encoding<A>::describe(args)), ...);
        traceSend(self, op, std::move(described));
    }
    if (!self) return zeroResult<R>();
    return invoke<R, A...>(self, op, lookup(self, op), args...);
}

[[gnu::always_inline]] inline SEL selRetain()
{
    return cachedSel<"retain">();
}
[[gnu::always_inline]] inline SEL selRelease()
{
    return cachedSel<"release">();
}
[[gnu::always_inline]] inline SEL selAutorelease()
{
    return cachedSel<"autorelease">();
}

// Retain and release that bypass trace and faults, for the runtime's own bookkeeping. The
// release that reaches zero sends dealloc, traced when tracing.
[[gnu::always_inline]] inline void rawRetain(id obj)
{
    if (obj && obj->retainCount_ != objc_object::kImmortal) ++obj->retainCount_;
}

[[gnu::always_inline]] inline void rawRelease(id obj)
{
    if (!obj || obj->retainCount_ == objc_object::kImmortal) return;
    if (--obj->retainCount_ == 0) internalSend<void>(obj, cachedSel<"dealloc">());
}

}  // namespace objc::detail
