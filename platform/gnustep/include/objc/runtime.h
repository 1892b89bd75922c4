// The Cocoa object runtime on GNUstep: GCC's GNU Objective-C runtime (libobjc.so.4) behind the
// same C++ interface as the stand-in runtime, so the plugin's files compile unchanged.
//
// objc::send<Result>(receiver, selector, args...) finds the method with objc_msg_lookup and
// calls it as a C function of the send's types (what casting objc_msgSend does on Apple's
// runtime). The call runs inside an Objective-C @try (objc_gnustep_try, compiled by clang with
// the GNU runtime's exception model): an Objective-C exception raised inside comes back as the
// C++ exception objc::Exception that the plugin's guarded call catches, and a C++ exception
// raised by a method written in C++ crosses the Objective-C frames held aside, never unwound
// through them. Methods added from C++ (objc::addMethod) turn objc::Exception back into an
// Objective-C raise, so GNUstep's own handlers see it.
//
// What the GNU runtime lacks is made here from messages: objc_retain, objc_release and
// objc_autorelease send retain, release and autorelease; the autorelease pool is an
// NSAutoreleasePool. Signatures are not checked (the GNU runtime's method types carry offsets and
// GNUstep's own spelling), and there is no fault injection or live-object count: tests that read
// those instruments run on the stand-in runtime only. The message trace is kept, as the stand-in
// keeps it.
#pragma once

#include <objc/objc.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// A class is an object whose class pointer is its metaclass.
struct objc_class : objc_object
{
};
struct objc_method;
typedef objc_method* Method;
struct objc_super
{
    id self;
    Class super_class;
};

extern "C" {
// The GNU runtime's own functions.
Class objc_getClass(const char* name);
Class objc_getMetaClass(const char* name);
Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
void objc_registerClassPair(Class cls);
const char* object_getClassName(id obj);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
BOOL class_isMetaClass(Class cls);
BOOL class_respondsToSelector(Class cls, SEL sel);
BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types);
Method class_getInstanceMethod(Class cls, SEL sel);
Method class_getClassMethod(Class cls, SEL sel);
IMP method_getImplementation(Method m);
const char* method_getTypeEncoding(Method m);
BOOL class_addIvar(Class cls, const char* name, size_t size, unsigned char log2Alignment,
                   const char* types);
size_t class_getInstanceSize(Class cls);
SEL sel_registerName(const char* str);
const char* sel_getName(SEL sel);
IMP objc_msg_lookup(id receiver, SEL op);
IMP objc_msg_lookup_super(objc_super* super, SEL op);
[[noreturn]] void objc_exception_throw(id exception);

// Runs body(context) inside @try; answers the object an Objective-C exception raised, or nil.
OBJC_EXPORT id objc_gnustep_try(void (*body)(void*), void* context);

// Autorelease pools over NSAutoreleasePool: the token is the pool.
OBJC_EXPORT void* objc_autoreleasePoolPush(void);
OBJC_EXPORT void objc_autoreleasePoolPop(void* token);

OBJC_EXPORT extern int objc_traceActive;  // non-zero while tracing
}

// An inline function in the GNU runtime's own header.
inline Class object_getClass(id obj)
{
    return obj ? obj->class_pointer : Nil;
}

namespace objc {

// Trace texts of objects, and the type encodings both runtimes share.

OBJC_EXPORT std::string describe(id obj);  // "<NSString 0x8051234>" or "nil"
using ObjectDescriber = std::string (*)(id obj);
OBJC_EXPORT void setObjectDescriber(ObjectDescriber describer);

}  // namespace objc

#include <objc/encoding.h>

namespace objc {

// ---------------------------------------------------------------------------------------------
// Exceptions: an Objective-C exception object carried through C++ frames. It holds a retain on
// the object while it travels.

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

// The stand-in runtime raises objects of a class of its own for its errors; the GNU runtime
// leaves that to Foundation (NSException), so these answer "" for every object.
OBJC_EXPORT std::string runtimeExceptionName(id exception);
OBJC_EXPORT std::string runtimeExceptionReason(id exception);

// Raises a C++ exception caught around an Objective-C call on again, as an objc::Exception for
// an Objective-C exception object; never answers.
[[noreturn]] OBJC_EXPORT void raiseCaught(id objcException, std::exception_ptr cxxException);

// ---------------------------------------------------------------------------------------------
// Message sending.

OBJC_EXPORT void beforeSend(id self, SEL op, std::vector<std::string> args);  // the trace

template <class R>
R zeroResult()
{
    if constexpr (std::is_void_v<R>)
        return;
    else
        return R{};
}

template <class... A>
[[gnu::noinline, gnu::cold]] void hookedSend(id self, SEL op, A... args)
{
    std::vector<std::string> described;
    (described.push_back(Encoding<A>::describe(args)), ...);
    beforeSend(self, op, std::move(described));
}

namespace detail {
struct NoResult
{
};

// One call of an implementation, run by the @try trampoline. No C++ exception leaves run(): it
// is kept in `cxx` and raised again once the trampoline has returned. catch (...) also stops an
// Objective-C exception, which C++ cannot hold (current_exception answers null for it): that one
// is rethrown on to the trampoline's @catch.
template <class R, class... A>
struct Call
{
    using Result = std::conditional_t<std::is_void_v<R>, NoResult, R>;
    IMP imp;
    id self;
    SEL op;
    std::tuple<A...> args;
    Result result{};
    std::exception_ptr cxx;

    static void run(void* p)
    {
        auto* c = static_cast<Call*>(p);
        auto fn = reinterpret_cast<R (*)(id, SEL, A...)>(c->imp);
        try {
            std::apply(
                [&](A... a) {
                    if constexpr (std::is_void_v<R>)
                        fn(c->self, c->op, a...);
                    else
                        c->result = fn(c->self, c->op, a...);
                },
                c->args);
        } catch (...) {
            c->cxx = std::current_exception();
            if (!c->cxx) throw;
        }
    }
};

template <class R, class... A>
R callGuarded(IMP imp, id self, SEL op, A... args)
{
    Call<R, A...> call{imp, self, op, std::tuple<A...>(args...), {}, nullptr};
    id raised = objc_gnustep_try(&Call<R, A...>::run, &call);
    if (raised || call.cxx) raiseCaught(raised, call.cxx);
    if constexpr (!std::is_void_v<R>) return call.result;
}
}  // namespace detail

template <class R = id, class... A>
inline R send(id self, SEL op, A... args)
{
    if (__builtin_expect(objc_traceActive != 0, 0)) hookedSend<A...>(self, op, args...);
    if (!self) return zeroResult<R>();
    return detail::callGuarded<R, A...>(objc_msg_lookup(self, op), self, op, args...);
}

// Sends to the implementation found from `superclass` upwards ([super ...] in a method).
template <class R = id, class... A>
R sendSuper(Class superclass, id self, SEL op, A... args)
{
    if (!self) return zeroResult<R>();
    objc_super super{self, superclass};
    return detail::callGuarded<R, A...>(objc_msg_lookup_super(&super, op), self, op, args...);
}

}  // namespace objc

#include <objc/literals.h>

namespace objc {

// ---------------------------------------------------------------------------------------------
// Defining classes and methods.

// Instances of cls are C++ objects of a type deriving from objc_object, laid out from the start
// of the object: the class gets an instance variable holding the rest of the type, +alloc makes
// the storage, createInstance constructs the type in it and -dealloc destroys it. The superclass
// must have no instance variables beyond the class pointer (NSObject).
using Constructor = void (*)(id);
using Destructor = void (*)(id);
OBJC_EXPORT void setInstanceLayout(Class cls, size_t size, size_t align, Constructor make,
                                   Destructor destroy);

template <class T>
void setInstanceType(Class cls)
{
    static_assert(std::is_base_of_v<objc_object, T>);
    setInstanceLayout(
        cls, sizeof(T), alignof(T), [](id o) { ::new (static_cast<void*>(o)) T; },
        [](id o) { static_cast<T*>(o)->~T(); });
}

template <class T>
Class defineClass(const char* name, Class superclass)
{
    Class cls = objc_allocateClassPair(superclass, name, 0);
    setInstanceType<T>(cls);
    objc_registerClassPair(cls);
    return cls;
}

// A new instance of cls, owned by the caller, as +alloc makes it (and its C++ type constructed).
OBJC_EXPORT id createInstance(Class cls);
template <class T>
T* create(Class cls)
{
    return static_cast<T*>(createInstance(cls));
}

// Raises the exception held by a C++ exception in flight as an Objective-C exception, for the
// methods written in C++ (an objc::Exception raises its object; anything else an NSException).
[[noreturn]] OBJC_EXPORT void raiseAsObjectiveC(std::exception_ptr e);

namespace detail {
template <auto F, class Fn = decltype(F)>
struct Thunk;
template <auto F, class R, class Self, class... A>
struct Thunk<F, R (*)(Self*, SEL, A...)>
{
    static R call(id self, SEL op, A... args)
    {
        try {
            return F(static_cast<Self*>(self), op, args...);
        } catch (...) {
            std::exception_ptr e = std::current_exception();
            if (!e) throw;  // an Objective-C exception passes on as it is
            raiseAsObjectiveC(e);
        }
    }
    // The method's type encoding, made once and kept, as the runtime may keep the pointer.
    static const char* types()
    {
        static const std::string s = [] {
            std::string t = Encoding<R>::code;
            t += "@:";
            ((t += Encoding<std::decay_t<A>>::code), ...);
            return t;
        }();
        return s.c_str();
    }
};
}  // namespace detail

// Registers F, a function `R f(Self* self, SEL, A...)`, as the instance method `name` of cls.
template <auto F>
void addMethod(Class cls, const char* name)
{
    using T = detail::Thunk<F>;
    class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(&T::call), T::types());
}

template <auto F>
void addClassMethod(Class cls, const char* name)
{
    addMethod<F>(object_getClass(reinterpret_cast<id>(cls)), name);
}

// ---------------------------------------------------------------------------------------------
// Memory.

// Keeps obj alive as long as the process (one retain never given back). Answers obj.
OBJC_EXPORT id makeImmortal(id obj);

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

}  // namespace objc

// Apple's runtime functions that the GNU runtime lacks, as the messages they stand for.
inline id objc_retain(id obj)
{
    using namespace objc::literals;
    return objc::send<id>(obj, "retain"_sel);
}
inline void objc_release(id obj)
{
    using namespace objc::literals;
    objc::send<void>(obj, "release"_sel);
}
inline id objc_autorelease(id obj)
{
    using namespace objc::literals;
    return objc::send<id>(obj, "autorelease"_sel);
}
