// Raising host exceptions: "RuntimeRaiseException" records the exception object, which the host
// raises in the host program once the plugin call has returned; tests and the call layer read
// it, with its class, "Message" and "ErrorNumber", and take it. The host's own methods raise
// through the same entry.
#include "internal.h"

namespace hostrt {
namespace {

Object* raised = nullptr;

void runtimeRaiseException(Object* obj)
{
    if (!obj) return;
    lock(obj);  // the host's own reference, kept until it raises the exception
    ++raisedTotal;
    Object* old = raised;
    raised = obj;
    unlock(old);
}

const EntryGroup raiseEntries{{
    entry<&runtimeRaiseException>("RuntimeRaiseException"),
}};

}  // namespace

long raisedTotal = 0;

void raiseInHost(const char* className, const std::string& message)
{
    Ref e = newInstance(className);
    Ref text = makeString(message);
    setProperty(e.object(), "Message", stringValue(text.string()));
    if (auto raise = reinterpret_cast<void (*)(Object*)>(hostrt_resolve("RuntimeRaiseException")))
        raise(e.object());
}

std::optional<RaisedException> raisedException()
{
    if (!raised) return std::nullopt;
    RaisedException r;
    r.object = Ref::retain(raised);
    r.className = className(raised);
    PropValue v;
    if (getProperty(raised, "Message", v) && v.kind == PropValue::Kind::String) {
        r.messageIsNil = v.s == nullptr;
        r.message = stringBytes(v.s);
        unlockString(v.s);
    }
    r.errorNumber = getInt32(raised, "ErrorNumber").value_or(0);
    return r;
}

void clearRaisedException()
{
    Object* old = raised;
    raised = nullptr;
    unlock(old);
}

long raiseCount()
{
    return raisedTotal;
}

}  // namespace hostrt
