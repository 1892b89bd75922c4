// The message trace and fault injection used by tests.
#include "internal.h"

extern "C" {
// Nonzero while tracing is on or a fault is armed. It is derived by updateHooks, which must run
// after a change to either.
int objc_hooksActive = 0;
int objc_traceActive = 0;
}

namespace objc {
namespace {

struct Fault
{
    SEL selector;
    id exception;  // retained while armed
    // Matching sends still to fail; the entry is dropped when this reaches 0.
    int remaining;
    Class onlyClass;
};

std::vector<TraceRecord>& traceRecords()
{
    static auto* r = new std::vector<TraceRecord>;
    return *r;
}

std::vector<Fault>& armed()
{
    static auto* f = new std::vector<Fault>;
    return *f;
}

void updateHooks()
{
    objc_hooksActive = objc_traceActive || !armed().empty();
}

bool faultApplies(const Fault& f, id self, SEL op)
{
    if (f.selector != op) return false;
    if (!f.onlyClass) return true;
    // A receiver whose isa is a metaclass is itself a class, so it is compared directly and
    // onlyClass covers class methods too.
    if (class_isMetaClass(self->isa))
        return detail::isSubclass(static_cast<Class>(self), f.onlyClass);
    return detail::isSubclass(self->isa, f.onlyClass);
}

}  // namespace

namespace detail {

void traceSend(id self, SEL op, std::vector<std::string> args)
{
    TraceRecord r;
    r.receiver = self;
    r.receiverClass = object_getClassName(self);
    r.classSide = self && class_isMetaClass(self->isa);
    r.selector = sel_getName(op);
    r.args = std::move(args);
    traceRecords().push_back(std::move(r));
}

}  // namespace detail

void beforeSend(id self, SEL op, std::vector<std::string> args)
{
    // Recorded ahead of the nil check and the faults, so sends to nil and sends that throw are
    // traced too.
    if (objc_traceActive) detail::traceSend(self, op, std::move(args));
    if (!self) return;  // nothing runs for nil, so nothing can fail
    std::vector<Fault>& faults = armed();
    // Only the first match in arming order fires; a later fault on the same selector waits until
    // earlier ones are used up.
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (!faultApplies(*it, self, op)) continue;
        // Built first because erasing the entry invalidates the iterator. With a count of 2, the
        // first send leaves 1, the second leaves 0 and disarms, and both throw.
        Exception raised(it->exception);
        if (--it->remaining <= 0) {
            detail::rawRelease(it->exception);
            faults.erase(it);
            updateHooks();
        }
        throw raised;
    }
}

namespace trace {

void start()
{
    traceRecords().clear();
    objc_traceActive = 1;
    updateHooks();
}

void stop()
{
    // The records stay readable until the next start clears them.
    objc_traceActive = 0;
    updateHooks();
}

const std::vector<TraceRecord>& records()
{
    return traceRecords();
}

std::vector<TraceRecord> of(const char* selector)
{
    std::vector<TraceRecord> out;
    for (const TraceRecord& r : traceRecords())
        if (r.selector == selector) out.push_back(r);
    return out;
}

}  // namespace trace

namespace faults {

void inject(const char* selector, id exception, int count, Class onlyClass)
{
    if (!selector || count <= 0) return;
    // Balanced by the release in beforeSend on the last throw, or in clear.
    detail::rawRetain(exception);
    armed().push_back({sel_registerName(selector), exception, count, onlyClass});
    updateHooks();
}

void clear()
{
    std::vector<Fault> old;
    // Emptying the list before releasing means that whatever a release sets off finds no fault
    // armed.
    old.swap(armed());
    updateHooks();
    for (const Fault& f : old)
        detail::rawRelease(f.exception);
}

}  // namespace faults
}  // namespace objc
