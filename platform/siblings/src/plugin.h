// Inside the sibling plugin: the host entries it calls, and the pieces that add Cocoa methods.
#pragma once

#include <hostrt/model.h>
#include <objc/runtime.h>

#include <utility>

namespace siblings {

using HostObject = hostrt::Object;

// The function of a host entry, looked up through the resolver at each use; null when missing.
void* hostEntry(const char* name);

// Calls a host entry typed Fn; answers the zero result when the host lacks it.
template <class Fn, class... A>
auto callEntry(const char* name, A... args)
{
    using R = decltype(std::declval<Fn*>()(args...));
    auto f = reinterpret_cast<Fn*>(hostEntry(name));
    if (!f) return R();
    return f(args...);
}

// Takes a lock on the object; false (and nothing taken) when the host lacks "REALLockObject".
inline bool lockObject(HostObject* o)
{
    auto lock = reinterpret_cast<void (*)(HostObject*)>(hostEntry("REALLockObject"));
    if (!lock) return false;
    lock(o);
    return true;
}
inline void unlockObject(HostObject* o)
{
    callEntry<void(HostObject*)>("REALUnlockObject", o);
}

void addExceptionMethods();
void addValueMethods();
void defineObjectWrapperClass();

}  // namespace siblings
