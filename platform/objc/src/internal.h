// Runtime-private structures shared by the runtime's source files.
#pragma once

#include <objc/runtime.h>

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

// Retain and release that bypass trace and faults, for the runtime's own bookkeeping.
void rawRetain(id obj);
void rawRelease(id obj);

void destroyInstance(id obj);    // deletes with the class's deleter
void autoreleaseInPool(id obj);  // adds to the innermost pool of this thread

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

}  // namespace objc::detail
