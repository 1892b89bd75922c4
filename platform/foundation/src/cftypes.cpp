// Core Foundation's base calls over Cocoa objects, and the registry of CF type IDs, which maps
// Objective-C class names to IDs so each bridged kind answers its own CFGetTypeID.
#include <mutex>
#include <unordered_map>

#include "internal.h"

namespace foundation {
namespace {

// Gives bridged objects their CF type IDs and forwards the generic CF calls to the Objective-C
// runtime. A name gets its ID the first time it is registered, and CFGetTypeID matches an object's
// class chain against those names, caching what it finds. Both paths share one registry and hold
// its lock throughout. The remaining calls reject NULL, then retain, release or message the object
// itself.
struct Registry
{
    std::mutex lock;
    std::unordered_map<std::string, CFTypeID> byName;
    std::unordered_map<Class, CFTypeID> byClass;  // answers found, cleared by new registrations
    CFTypeID next = 1;
};

Registry& registry()
{
    static Registry* const r = new Registry;  // never destroyed: usable until the very end
    return *r;
}

id object(CFTypeRef cf)
{
    return static_cast<id>(const_cast<void*>(cf));
}

// Raises on NULL up front, since a message to nil would quietly answer zero.
id checked(CFTypeRef cf, const char* function)
{
    if (!cf) raiseInvalidArgument(std::string("*** ") + function + "() called with NULL");
    return object(cf);
}

}  // namespace
}  // namespace foundation

using namespace foundation;

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeID _CFRuntimeRegisterClassName(const char* objcClassName)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // A name already present keeps its ID and uses up no number: the first name gets 1, the second
    // 2, and the first again 1.
    auto [it, added] = r.byName.emplace(objcClassName, r.next);
    if (added) {
        ++r.next;
        // Cached answers may now be stale, including "not a type" ones, because the new name can
        // match a class nearer to the object's own.
        r.byClass.clear();
    }
    return it->second;
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    if (!cf) return _kCFRuntimeNotATypeID;
    Class cls = object_getClass(object(cf));
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (auto it = r.byClass.find(cls); it != r.byClass.end()) return it->second;
    CFTypeID id = _kCFRuntimeNotATypeID;
    // The nearest registered ancestor wins: an NSCalendarDate answers NSDate's ID, once that name
    // is registered.
    for (Class c = cls; c && id == _kCFRuntimeNotATypeID; c = class_getSuperclass(c))
        if (auto it = r.byName.find(class_getName(c)); it != r.byName.end()) id = it->second;
    // Misses are cached too, until the next new registration.
    r.byClass.emplace(cls, id);
    return id;
}

// This and the getters below register their name on first use; later calls find the same ID.
CFTypeID CFStringGetTypeID(void)
{
    return _CFRuntimeRegisterClassName("NSString");
}
CFTypeID CFURLGetTypeID(void)
{
    return _CFRuntimeRegisterClassName("NSURL");
}
CFTypeID CFNumberGetTypeID(void)
{
    return _CFRuntimeRegisterClassName("NSNumber");
}
CFTypeID CFBooleanGetTypeID(void)
{
    return _CFRuntimeRegisterClassName("__NSCFBoolean");
}
CFTypeID CFArrayGetTypeID(void)
{
    return _CFRuntimeRegisterClassName("NSArray");
}
CFTypeID CFDictionaryGetTypeID(void)
{
    return _CFRuntimeRegisterClassName("NSDictionary");
}
CFTypeID CFDateGetTypeID(void)
{
    return _CFRuntimeRegisterClassName("NSDate");
}
CFTypeID CFDataGetTypeID(void)
{
    return _CFRuntimeRegisterClassName("NSData");
}

CFTypeRef CFRetain(CFTypeRef cf)
{
    objc_retain(checked(cf, "CFRetain"));
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    objc_release(checked(cf, "CFRelease"));
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    return CFIndex(objc::send<unsigned>(checked(cf, "CFGetRetainCount"), "retainCount"_sel));
}

CFTypeRef CFAutorelease(CFTypeRef cf)
{
    objc_autorelease(checked(cf, "CFAutorelease"));
    return cf;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    // Both are checked before comparing, so two NULLs raise instead of being equal.
    checked(a, "CFEqual");
    checked(b, "CFEqual");
    return a == b || objc::send<BOOL>(object(a), "isEqual:"_sel, object(b));
}

CFHashCode CFHash(CFTypeRef cf)
{
    return objc::send<NSUInteger>(checked(cf, "CFHash"), "hash"_sel);
}

CFStringRef CFCopyDescription(CFTypeRef cf)
{
    id d = objc::send<id>(checked(cf, "CFCopyDescription"), "description"_sel);
    // The caller owns the result of a Copy call, whereas description hands over no ownership,
    // hence the retain.
    return static_cast<CFStringRef>(objc_retain(d));
}

}  // extern "C"
