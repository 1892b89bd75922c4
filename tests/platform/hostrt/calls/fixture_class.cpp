// The fixture classes' tables and functions (see fixture_class.h).
#include "fixture_class.h"

#include <objc/runtime.h>
#include <objc/testing.h>

#include <cstdlib>
#include <cstring>

// Provides the plugin side of the calling tests: C functions that save their arguments or return
// telling values, tables that declare them to the host, and class definitions that tie the tables
// together. A call finds a row by its declaration and runs the row's function; the test then reads
// last, or the object's Data, to see what arrived. Host services are looked up by name through
// hostrt_resolve. registerAll must run before an object is made, because registration is what
// makes the classes known to the host.
extern "C" void* hostrt_resolve(const char* name);

namespace fixture {

LastCall last;
// Nothing here sets this back to zero, so a test has to compare it with an earlier reading.
int destroyed = 0;

namespace {

using Obj = void*;
using Str = void*;

// The cast is unchecked: F must be the exact C signature of the named service, or the call passes
// its arguments wrongly.
template <class F>
F host(const char* name)
{
    return reinterpret_cast<F>(hostrt_resolve(name));
}

// Clears the whole record first, so values of an earlier call cannot be taken for this one's. A
// function must therefore call this before it stores its own arguments in last.
void record(const char* method, Obj self)
{
    last = LastCall{};
    last.method = method;
    last.self = self;
}

// --- CallsQOB ---------------------------------------------------------------------------

int32_t integers(Obj self, int32_t a, int32_t b)
{
    record("integers", self);
    return a * 100 + b;
}

double real(Obj self, double a, float b)
{
    record("real", self);
    last.d = a;
    last.f = b;
    return a - b;
}

float scale(Obj self, float f)
{
    record("scale", self);
    return f * 2;
}

int64_t wide(Obj self, int64_t v)
{
    record("wide", self);
    return v + 1;
}

signed char negate(Obj self, signed char b)
{
    record("negate", self);
    last.b = b;
    return !b;
}

double mixed(Obj self, int32_t a, double b, signed char c, float d, int64_t e, Str s)
{
    record("mixed", self);
    last.i = a, last.d = b, last.b = c, last.f = d, last.l = e, last.p[0] = s;
    return a + b + c + d + static_cast<double>(e);
}

void objects(Obj self, Str s, Obj o, Obj w, Obj d)
{
    record("objects", self);
    last.p[0] = s, last.p[1] = o, last.p[2] = w, last.p[3] = d;
}

// The answer carries a reference for the host, as every object a plugin returns does.
Obj anything(Obj self, Obj v)
{
    record("anything", self);
    last.p[0] = v;
    host<void (*)(Obj)>("REALLockObject")(v);
    return v;
}

// The pick functions do not call record; the number each returns is the only sign of which
// overload ran.
int32_t pickInteger(Obj, int32_t)
{
    return 1;
}
int32_t pickDouble(Obj, double)
{
    return 2;
}
int32_t pickString(Obj, Str)
{
    return 3;
}
int32_t pickCalls(Obj, Obj)
{
    return 4;
}
int32_t pickBase(Obj, Obj)
{
    return 5;
}

double defaults(Obj self, int32_t a, double b, signed char c, Obj o, int32_t n, int32_t h)
{
    record("defaults", self);
    // n and h share one field as n * 1000 + h: -3 and 16 are stored as -2984, 5 and 16 as 5016.
    last.i = a, last.d = b, last.b = c, last.p[0] = o, last.l = int64_t(n) * 1000 + h;
    return a + b;
}

// The length of the string it was given, read as a plugin reads it.
int32_t label(Obj self, Str text)
{
    record("label", self);
    last.p[0] = text;
    // A null string and a string without bytes both end as -1, which keeps them apart from an
    // empty string, whose length is 0.
    const char* bytes = text ? host<const char* (*)(Str)>("StringGetCString")(text) : nullptr;
    return bytes ? static_cast<int32_t>(std::strlen(bytes)) : -1;
}

int32_t level(Obj self)
{
    return data(self)->level;
}

void setLevel(Obj self, int32_t v)
{
    record("setLevel", self);
    data(self)->level = v;
}

void raiseNil(Obj self, Str message)
{
    record("raiseNil", self);
    Obj e = host<Obj (*)(const char*)>("PluginNewInstance")("NilObjectException");
    host<bool (*)(Obj, const char*, Str)>("REALSetPropValueString")(e, "Message", message);
    host<void (*)(Obj)>("RuntimeRaiseException")(e);
    // Gives back the reference that came with PluginNewInstance. It comes after the raise because
    // e must still be alive when the host receives it.
    host<void (*)(Obj)>("REALUnlockObject")(e);
    // Raising does not unwind: the function goes on and returns normally.
    last.i = 1;
}

int32_t pooled(Obj self)
{
    record("pooled", self);
    id o = objc::createInstance(objc_getClass("NSObject"));
    objc_autorelease(o);
    // Taken while the autoreleased object is still waiting in the pool, so the count includes it.
    last.liveDuring = objc::liveObjectCount();
    return 0;
}

void throwCocoa(Obj self)
{
    record("throwCocoa", self);
    id o = objc::createInstance(objc_getClass("NSObject"));
    objc_autorelease(o);
    objc_exception_throw(o);
}

void constructDefault(Obj self)
{
    data(self)->count = 1;
}
void constructCount(Obj self, int32_t n)
{
    data(self)->count = n;
}
void constructCopy(Obj self, Obj other)
{
    // A nil argument is allowed and leaves -1, a count that tells it from a copied 0.
    data(self)->count = other ? data(other)->count : -1;
}

int32_t doubledGet(Obj self, int32_t param)
{
    record("doubledGet", self);
    last.i = param;
    return data(self)->count * 2;
}

void doubledSet(Obj self, int32_t param, int32_t v)
{
    record("doubledSet", self);
    last.i = param;
    // The inverse of doubledGet for even values only: 20 stores 10 and reads back as 20, while 21
    // also stores 10.
    data(self)->count = v / 2;
}

Obj make(int32_t n)
{
    record("make", nullptr);
    // The new object's reference is passed on to the caller as it is. Locking it again, as
    // anything does with its argument, would leave one reference too many.
    Obj o = host<Obj (*)(const char*)>("PluginNewInstance")("CallsQOB");
    if (o) data(o)->count = n;
    return o;
}

int32_t sum(int32_t a, int32_t b)
{
    return a + b;
}

void constructorCallback(void* self)
{
    data(self)->scale = 1.5f;
}

void destructorCallback(void*)
{
    ++destroyed;
}

int32_t baseOnly(Obj)
{
    return 7;
}
int32_t otherAnswer(Obj)
{
    return 8;
}

template <class F>
void* fn(F f)
{
    return reinterpret_cast<void*>(f);
}

constexpr uint32_t kPlain = sdk::kConsoleSafeFlag;

// Each row holds the function, an optional setter, the declaration and flags. fn erases the C
// type, so the compiler cannot check a row: integer must match int32_t, int64 int64_t, single
// float, boolean signed char, and strings and objects a pointer. An instance function also takes
// the object first, which the declaration does not show.
sdk::Method callsMethods[] = {
    {fn(integers), nullptr, "integers(a as integer, b as int32) as integer", kPlain, {}},
    {fn(real), nullptr, "real(a as double, b as single) as double", kPlain, {}},
    {fn(scale), nullptr, "scale(f as single) as single", kPlain, {}},
    {fn(wide), nullptr, "wide(v as int64) as int64", kPlain, {}},
    {fn(negate), nullptr, "negate(b as boolean) as boolean", kPlain, {}},
    {fn(mixed),
     nullptr,
     "mixed(a as integer, b as double, c as boolean, d as single, e as int64, s as string) as "
     "double",
     kPlain,
     {}},
    // takes a host window
    {fn(objects),
     nullptr,
     "objects(s as string, o as CallsQOB, w as window, d as dictionary)",
     sdk::kWindowMethodFlag,
     {}},
    {fn(anything), nullptr, "anything(v as variant) as variant", kPlain, {}},
    {fn(pickInteger), nullptr, "pick(v as integer) as integer", kPlain, {}},
    {fn(pickDouble), nullptr, "pick(v as double) as integer", kPlain, {}},
    {fn(pickString), nullptr, "pick(v as string) as integer", kPlain, {}},
    {fn(pickCalls), nullptr, "pick(o as CallsQOB) as integer", kPlain, {}},
    {fn(pickBase), nullptr, "pick(o as BaseQOB) as integer", kPlain, {}},
    {fn(defaults),
     nullptr,
     "defaults(a as integer, b as double = 1.5, c as boolean = true, o as CallsQOB = nil, "
     "n as integer = -3, h as integer = &h10) as double",
     kPlain,
     {}},
    // assignable through its setter
    {fn(level), fn(setLevel), "level as integer", kPlain, {}},
    {fn(raiseNil), nullptr, "raiseNil(message as string)", kPlain, {}},
    {fn(pooled), nullptr, "pooled as integer", kPlain, {}},
    {fn(throwCocoa), nullptr, "throwCocoa", kPlain, {}},
    {fn(constructDefault), nullptr, "Constructor", kPlain, {}},
    {fn(constructCount), nullptr, "Constructor(n as integer)", kPlain, {}},
    {fn(constructCopy), nullptr, "Constructor(other as CallsQOB)", kPlain, {}},
    // a parameter the host cannot pass
    {fn(negate), nullptr, "byRef(ByRef b as boolean)", kPlain, {}},
    {fn(label), nullptr, "label(text as string = \"none\") as integer", kPlain, {}},
};

// Stands in place of a getter or setter to mark a property that is read or written directly at its
// offset.
void* const field = sdk::kFieldAccess;

sdk::Property callsProperties[] = {
    {nullptr, "count", "Integer", 0x6, field, field, offsetof(Data, count), {}},
    {nullptr, "flag", "Boolean", 0x6, field, field, offsetof(Data, flag), {}},
    {nullptr, "ratio", "Double", 0x6, field, field, offsetof(Data, ratio), {}},
    {nullptr, "owner", "Variant", 0x6, field, field, offsetof(Data, owner), {}},
    // through functions; the offset word is their parameter
    {nullptr, "doubled", "Integer", 0x6, fn(doubledGet), fn(doubledSet), 77, {}},
};

// The three rows spell a constant differently: without spaces, with spaces, and with a declared
// type.
sdk::Constant callsConstants[] = {
    {"kPlain=1", {}},
    {"kSpaced = 2", {}},
    {"kTyped as Integer = 3", {}},
};

sdk::Method callsShared[] = {
    {fn(make), nullptr, "make(n as integer) as CallsQOB", kPlain, {}},
    {fn(sum), nullptr, "sum(a as integer, b as integer = 2) as integer", kPlain, {}},
};

sdk::Method baseMethods[] = {
    {fn(baseOnly), nullptr, "baseOnly as integer", kPlain, {}},
};

sdk::Method otherMethods[] = {
    {fn(otherAnswer), nullptr, "answer as integer", kPlain, {}},
};

// Takes the length from the array type, so the counts in the definitions follow the tables when a
// row is added.
template <class T, size_t N>
constexpr int32_t count(T (&)[N])
{
    return N;
}

// Legacy copies of CallsQOB's tables.
sdk::LegacyMethod legacyMethods[count(callsMethods)];
sdk::LegacyProperty legacyProperties[count(callsProperties)];
sdk::LegacyConstant legacyConstants[count(callsConstants)];
sdk::LegacyMethod legacyShared[count(callsShared)];

template <class To, class From, size_t N>
To* shorten(const From (&from)[N], To* to)
{
    // Copies only the first sizeof(To) bytes of each record and drops the rest. This needs the
    // legacy record to be laid out exactly like the start of the current one.
    for (size_t i = 0; i < N; ++i)
        std::memcpy(&to[i], &from[i], sizeof(To));
    return to;
}

}  // namespace

// The initialiser of callsClass does not set dataOffset, so the offset is read at each call. The
// object must be a non-null one that carries the CallsQOB data, since nothing is checked here.
Data* data(void* object)
{
    return reinterpret_cast<Data*>(static_cast<char*>(object) + callsClass.dataOffset);
}

sdk::Definition baseClass = {
    .version = 12,
    .name = "BaseQOB",
    .methods = baseMethods,
    .methodCount = count(baseMethods),
    .classFlags = sdk::kConsoleSafeFlag,
};

sdk::Definition callsClass = {
    .version = 12,
    .name = "CallsQOB",
    .superclassName = "BaseQOB",
    .dataSize = sizeof(Data),
    .constructor = constructorCallback,
    .destructor = destructorCallback,
    .properties = callsProperties,
    .propertyCount = count(callsProperties),
    .methods = callsMethods,
    .methodCount = count(callsMethods),
    .constants = callsConstants,
    .constantCount = count(callsConstants),
    .classFlags = sdk::kConsoleSafeFlag,
    .sharedMethods = callsShared,
    .sharedMethodCount = count(callsShared),
};

// Adds no methods or data, so whatever a leaf object can do is inherited, and CallsQOB is one step
// nearer to it than BaseQOB.
sdk::Definition leafClass = {
    .version = 12,
    .name = "LeafQOB",
    .superclassName = "CallsQOB",
    .classFlags = sdk::kConsoleSafeFlag,
};

sdk::Definition otherClass = {
    .version = 12,
    .name = "OtherQOB",
    .dataSize = 4,
    .methods = otherMethods,
    .methodCount = count(otherMethods),
    .classFlags = sdk::kConsoleSafeFlag,
};

// shorten fills the legacy tables while this initialiser runs, so the definition has to stay below
// both the tables it copies from and those it fills.
sdk::LegacyDefinition legacyClass = {
    .version = 9,
    .name = "LegacyQOB",
    .superclassName = "BaseQOB",
    .dataSize = sizeof(Data),
    .constructor = constructorCallback,
    .destructor = destructorCallback,
    .properties = shorten(callsProperties, legacyProperties),
    .propertyCount = count(callsProperties),
    .methods = shorten(callsMethods, legacyMethods),
    .methodCount = count(callsMethods),
    .constants = shorten(callsConstants, legacyConstants),
    .constantCount = count(callsConstants),
    .classFlags = sdk::kConsoleSafeFlag,
    .sharedMethods = shorten(callsShared, legacyShared),
    .sharedMethodCount = count(callsShared),
};

void registerAll()
{
    static bool done = false;
    if (done) return;
    done = true;
    auto announce = host<void (*)(int32_t)>("RegisterPluginVersion");
    auto registerClass = host<void (*)(void*)>("PluginRegisterClass");
    announce(12);
    // Superclasses come before the classes that name them: BaseQOB, then CallsQOB, then LeafQOB.
    for (sdk::Definition* d : {&baseClass, &callsClass, &leafClass, &otherClass})
        registerClass(d);
    // The second announcement must stand between the two groups, because the record that follows
    // is in the legacy layout and the ones before it are not.
    announce(9);
    registerClass(&legacyClass);
}

}  // namespace fixture
