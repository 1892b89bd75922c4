// The Cocoa object runtime: objects and classes, selectors, memory and exceptions; the entry
// header of the runtime, which also brings in typed message sending (objc/message.h).
//
// Plugin and stand-in code sends messages with objc::send<Result>(receiver, selector, args...),
// the equivalent of casting objc_msgSend on the real platform (objc/message.h). The message
// trace, fault injection and the count of live objects are the runtime's instruments for tests
// (objc/testing.h).
#pragma once

#include <objc/objc.h>

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>

// ---------------------------------------------------------------------------------------------
// Objects and classes.

// Every object starts with its class. Instances are C++ objects deriving from objc_object; the
// class knows how to make and destroy its instance type (objc::setInstanceType).
struct OBJC_EXPORT objc_object
{
    Class isa = nullptr;
    // Owned by NSObject's retain/release; immortal objects hold kImmortal (objc::makeImmortal).
    int32_t retainCount_ = 1;

    static constexpr int32_t kImmortal = INT32_MAX;

    // Instances come from the runtime's small-object heap: per-thread free lists by size, so
    // making and freeing an object takes neither a lock nor a malloc call. Under the address
    // sanitizer each object is a heap block of its own, so the sanitizer sees every use and leak.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align)
    {
        return ::operator new(size, align);
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept
    {
        ::operator delete(p, align);
    }

    objc_object();
    objc_object(const objc_object&) = delete;
    objc_object& operator=(const objc_object&) = delete;
    ~objc_object();
};

struct objc_method
{
    SEL name;
    IMP imp;
    const char* types;  // interned signature: equal signatures are equal pointers
};

struct objc_cache_entry
{
    SEL sel;
    const objc_method* method;  // null: the class is known not to answer sel
};

// The head of every class; the runtime's own class record extends it. A class is an object
// whose isa is its metaclass, so class methods are sent exactly like instance methods.
struct OBJC_EXPORT objc_class : objc_object
{
    uint32_t cacheMask;
    objc_cache_entry* cacheBuckets;  // cacheMask + 1 entries (at least 2), selector-indexed
};

extern "C" {
OBJC_EXPORT Class objc_getClass(const char* name);
OBJC_EXPORT Class objc_getMetaClass(const char* name);
OBJC_EXPORT Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
OBJC_EXPORT void objc_registerClassPair(Class cls);
OBJC_EXPORT Class object_getClass(id obj);
OBJC_EXPORT const char* object_getClassName(id obj);
OBJC_EXPORT const char* class_getName(Class cls);
OBJC_EXPORT Class class_getSuperclass(Class cls);
OBJC_EXPORT BOOL class_isMetaClass(Class cls);
OBJC_EXPORT BOOL class_respondsToSelector(Class cls, SEL sel);
// Adds (or replaces) a method; types is the signature in the runtime's encoding ("v@:f").
OBJC_EXPORT BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
OBJC_EXPORT const objc_method* class_getInstanceMethod(Class cls, SEL sel);
OBJC_EXPORT SEL sel_registerName(const char* str);
OBJC_EXPORT const char* sel_getName(SEL sel);

OBJC_EXPORT id objc_retain(id obj);       // sends retain
OBJC_EXPORT void objc_release(id obj);    // sends release
OBJC_EXPORT id objc_autorelease(id obj);  // sends autorelease
OBJC_EXPORT void* objc_autoreleasePoolPush(void);
OBJC_EXPORT void objc_autoreleasePoolPop(void* token);
[[noreturn]] OBJC_EXPORT void objc_exception_throw(id exception);
}

namespace objc {

// ---------------------------------------------------------------------------------------------
// Defining classes (for the platform's own classes, and classes added at run time); their
// methods are registered with objc::addMethod (objc/message.h).

using Allocator = id (*)();
using Deleter = void (*)(id);
OBJC_EXPORT void setInstanceFunctions(Class cls, Allocator make, Deleter destroy);

// Instances of cls (and of its subclasses, unless they set their own) are C++ objects of type T.
template <class T>
void setInstanceType(Class cls)
{
    static_assert(std::is_base_of_v<objc_object, T>);
    setInstanceFunctions(
        cls, []() -> id { return new T(); }, [](id o) { delete static_cast<T*>(o); });
}

// Makes and registers a class whose instances are T.
template <class T>
Class defineClass(const char* name, Class superclass)
{
    Class cls = objc_allocateClassPair(superclass, name, 0);
    setInstanceType<T>(cls);
    objc_registerClassPair(cls);
    return cls;
}

// A new instance of cls, owned by the caller (retain count 1), as +alloc makes it.
OBJC_EXPORT id createInstance(Class cls);
template <class T>
T* create(Class cls)
{
    return static_cast<T*>(createInstance(cls));
}

// ---------------------------------------------------------------------------------------------
// Memory.

// Makes obj live as long as the process, as singletons and constants do: retain and release
// leave it alone, it is never deallocated, and liveObjectCount stops counting it. Answers obj.
OBJC_EXPORT id makeImmortal(id obj);

// An autorelease pool for the enclosing scope.
class AutoreleasePool
{
  public:
    AutoreleasePool() : token_(objc_autoreleasePoolPush()) {}
    ~AutoreleasePool() { objc_autoreleasePoolPop(token_); }
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

  private:
    void* token_;
};

// ---------------------------------------------------------------------------------------------
// Exceptions. objc_exception_throw raises any object as a Cocoa exception object, carried by a
// C++ throw of Exception, which holds a retain on it while it travels.

class OBJC_EXPORT Exception
{
  public:
    explicit Exception(id object);
    Exception(const Exception& other);
    Exception& operator=(const Exception&) = delete;
    ~Exception();

    id object() const { return object_; }
    // True when the raised object is an NSException or an instance of a subclass of it.
    bool isNSException() const;

  private:
    id object_;
};

// Makes the object the runtime raises for its own errors (an unrecognized selector raises one
// named "NSInvalidArgumentException"). It answers a new object owned by the caller, as
// alloc/init does. Foundation installs one making NSException; until then the runtime raises an
// instance of its own class "OBJCRuntimeException". Passing nullptr restores that default.
using ExceptionFactory = id (*)(const char* name, const char* reason);
OBJC_EXPORT void setExceptionFactory(ExceptionFactory factory);

// The name and reason given to the runtime's own exception class (empty for other objects).
OBJC_EXPORT std::string runtimeExceptionName(id exception);
OBJC_EXPORT std::string runtimeExceptionReason(id exception);

}  // namespace objc

// Typed message sending, the send path every message takes.
#include <objc/message.h>
