// The runtime layer over the GNU runtime: exceptions carried through C++, autorelease pools,
// classes whose instances are C++ types, the message trace and the trace texts.
#include <objc/runtime.h>
#include <objc/testing.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

using namespace objc::literals;

// Nonzero while message sends are recorded. trace::start and trace::stop switch it, and beforeSend
// clears it while it builds a record.
int objc_traceActive = 0;

void* objc_autoreleasePoolPush(void)
{
    // The token is the pool object itself, owned through new; the release in
    // objc_autoreleasePoolPop gives up that reference, which empties the pool.
    return objc::send<id>("NSAutoreleasePool"_cls, "new"_sel);
}

void objc_autoreleasePoolPop(void* token)
{
    objc::send<void>(static_cast<id>(token), "release"_sel);
}

namespace objc {

// ---------------------------------------------------------------------------------------------
// Exceptions.

Exception::Exception(id object) : object_(objc_retain(object)) {}
// Each copy takes a retain of its own, so the release in each destructor balances however often
// C++ copies the exception on its way.
Exception::Exception(const Exception& other) : object_(objc_retain(other.object_)) {}
Exception::~Exception()
{
    // Releasing may raise only if the object is broken; nothing may leave a destructor.
    objc_gnustep_try([](void* o) { objc_release(static_cast<id>(o)); }, object_);
}

bool Exception::isNSException() const
{
    Class exceptionClass = "NSException"_cls;
    return exceptionClass && send<BOOL>(object_, "isKindOfClass:"_sel, exceptionClass);
}

std::string runtimeExceptionName(id)
{
    return "";
}

std::string runtimeExceptionReason(id)
{
    return "";
}

// A C++ exception that came along is rethrown as it was, keeping its type for the catch clauses
// further up; only without one is the Objective-C object wrapped in an Exception.
void raiseCaught(id objcException, std::exception_ptr cxxException)
{
    if (cxxException) std::rethrow_exception(cxxException);
    throw Exception(objcException);
}

// The opposite crossing to raiseCaught: rethrows e locally to learn its type, then throws an
// Objective-C object. An Exception gives back the object it carries, while a
// std::runtime_error("x") becomes an NSInternalInconsistencyException with reason "x". e must not
// be null, as std::rethrow_exception requires.
void raiseAsObjectiveC(std::exception_ptr e)
{
    id object = nil;
    try {
        std::rethrow_exception(e);
    } catch (const Exception& raised) {
        object = raised.object();
        // The retain paired with an autorelease keeps the object alive after the C++ exception
        // that held it is gone.
        objc_retain(object);
        send<id>(object, "autorelease"_sel);
    } catch (const std::exception& other) {
        object = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                          send<id>("NSString"_cls, "stringWithUTF8String:"_sel,
                                   "NSInternalInconsistencyException"),
                          send<id>("NSString"_cls, "stringWithUTF8String:"_sel, other.what()), nil);
    } catch (...) {
        object = send<id>(
            "NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
            send<id>("NSString"_cls, "stringWithUTF8String:"_sel,
                     "NSInternalInconsistencyException"),
            send<id>("NSString"_cls, "stringWithUTF8String:"_sel, "a C++ exception left a method"),
            nil);
    }
    // Thrown only here, after the catch clauses have ended, so that no C++ handler is still open
    // when the Objective-C unwinding starts.
    objc_exception_throw(object);
}

// ---------------------------------------------------------------------------------------------
// Classes whose instances are C++ types.

namespace {

struct Layout
{
    Constructor make;
    Destructor destroy;
};

std::mutex layoutsLock;
std::unordered_map<Class, Layout>& layouts()
{
    // Allocated once and never destroyed, so a -dealloc that runs during process exit can still
    // look up its class.
    static auto* table = new std::unordered_map<Class, Layout>;
    return *table;
}

// The layout of cls or of its nearest superclass that has one.
const Layout* layoutOf(Class cls)
{
    std::lock_guard<std::mutex> hold(layoutsLock);
    for (; cls; cls = class_getSuperclass(cls)) {
        auto it = layouts().find(cls);
        // The pointer stays usable after the lock is dropped: an unordered_map does not move its
        // elements when it grows, and nothing here erases one.
        if (it != layouts().end()) return &it->second;
    }
    return nullptr;
}

// -dealloc of a class with a C++ layout: the type's destructor, then the superclass's -dealloc.
void deallocWithLayout(objc_object* self, SEL op)
{
    Class cls = object_getClass(self);
    Class defining = cls;
    {
        // Finds the class this -dealloc was installed on, since self may be of a plain subclass.
        // With B under A and a layout only on A, the walk from B stops at A and the message goes
        // on to A's superclass; going on from B's superclass would enter this method again.
        std::lock_guard<std::mutex> hold(layoutsLock);
        while (defining && !layouts().count(defining))
            defining = class_getSuperclass(defining);
    }
    // The destructor comes first, because the superclass's -dealloc ends by freeing the memory it
    // works on.
    if (const Layout* layout = layoutOf(cls)) layout->destroy(self);
    sendSuper<void>(class_getSuperclass(defining), self, op);
}

}  // namespace

// Call this before the class is registered, since class_addIvar refuses a class that is already
// complete. The superclass must have its final size by then.
void setInstanceLayout(Class cls, size_t size, size_t align, Constructor make, Destructor destroy)
{
    // size counts the whole C++ object, superclass part included, so only the excess becomes an
    // instance variable. With a base of 8 and a size of 40, the variable is 32 bytes of type
    // "[32C]".
    size_t base = class_getInstanceSize(class_getSuperclass(cls));
    if (size > base) {
        unsigned char log2 = 0;
        // class_addIvar wants the alignment as a power of two: 8 gives 3 and 16 gives 4.
        while ((size_t{1} << log2) < align)
            ++log2;
        std::string type = "[" + std::to_string(size - base) + "C]";
        class_addIvar(cls, "cxxInstance", size - base, log2, type.c_str());
    }
    objc::addMethod<&deallocWithLayout>(cls, "dealloc");
    std::lock_guard<std::mutex> hold(layoutsLock);
    layouts()[cls] = Layout{make, destroy};
}

// Allocates, then runs the constructor of the nearest class with a layout on that memory; no init
// message is sent. The caller owns the reference from alloc.
id createInstance(Class cls)
{
    id obj = send<id>(reinterpret_cast<id>(cls), "alloc"_sel);
    if (const Layout* layout = layoutOf(cls)) layout->make(obj);
    return obj;
}

// ---------------------------------------------------------------------------------------------
// Memory.

long liveObjectCount()
{
    return 0;
}

id makeImmortal(id obj)
{
    // This retain is never matched by a release, so balanced use elsewhere cannot bring the count
    // to zero.
    return objc_retain(obj);
}

// ---------------------------------------------------------------------------------------------
// Trace texts and the trace.

namespace {
ObjectDescriber describer = nullptr;
std::vector<TraceRecord> traceRecords;
}  // namespace

void setObjectDescriber(ObjectDescriber d)
{
    describer = d;
}

std::string describe(id obj)
{
    if (!obj) return "nil";
    if (describer) {
        std::string text = describer(obj);
        // An empty text means the describer has nothing to say about this object, and the class
        // name and address are used instead.
        if (!text.empty()) return text;
    }
    char b[96];
    std::snprintf(b, sizeof b, "<%s %p>", object_getClassName(obj), static_cast<void*>(obj));
    return b;
}

// digits counts significant digits, not decimals: 1234567 with 3 digits gives "1.23e+06". NaN and
// the infinities are spelled out first, so their text does not depend on the C library.
std::string describeFloat(double v, int digits)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char b[48];
    std::snprintf(b, sizeof b, "%.*g", digits, v);
    return b;
}

void beforeSend(id self, SEL op, std::vector<std::string> args)
{
    if (!objc_traceActive) return;
    objc_traceActive = 0;  // the trace's own messages are not traced
    TraceRecord r;
    r.receiver = self;
    r.receiverClass = self ? object_getClassName(self) : "nil";
    // The class of a class object is a metaclass, so this is true when the receiver is itself a
    // class.
    r.classSide = self && class_isMetaClass(object_getClass(self));
    r.selector = sel_getName(op);
    r.args = std::move(args);
    traceRecords.push_back(std::move(r));
    objc_traceActive = 1;
}

namespace trace {
void start()
{
    // Records of an earlier trace are dropped here and not in stop, so they can still be read
    // after the trace has ended.
    traceRecords.clear();
    objc_traceActive = 1;
}
void stop()
{
    objc_traceActive = 0;
}
const std::vector<TraceRecord>& records()
{
    // A reference to the live list, which grows while tracing and is emptied by the next start;
    // of() returns copies instead.
    return traceRecords;
}
std::vector<TraceRecord> of(const char* selector)
{
    std::vector<TraceRecord> out;
    for (const TraceRecord& r : traceRecords)
        if (r.selector == selector) out.push_back(r);
    return out;
}
}  // namespace trace

}  // namespace objc
