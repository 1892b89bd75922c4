// Ref: one reference to a host object or string held by tests and the runner, dropped when the
// Ref goes.
#include "internal.h"

#include <utility>

namespace hostrt {

Ref Ref::adopt(Object* obj)
{
    Ref r;
    r.p_ = obj;
    return r;
}

Ref Ref::adopt(String* str)
{
    Ref r;
    r.p_ = str;
    r.isString_ = true;
    return r;
}

Ref Ref::retain(Object* obj)
{
    lock(obj);
    return adopt(obj);
}

Ref Ref::retain(String* str)
{
    lockString(str);
    return adopt(str);
}

Ref::Ref(const Ref& other) : p_(other.p_), isString_(other.isString_)
{
    if (isString_)
        lockString(string());
    else
        lock(object());
}

Ref::Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)), isString_(other.isString_) {}

Ref& Ref::operator=(Ref other) noexcept
{
    std::swap(p_, other.p_);
    std::swap(isString_, other.isString_);
    return *this;
}

void Ref::drop()
{
    if (isString_)
        unlockString(string());
    else
        unlock(object());
}

void* Ref::release()
{
    return std::exchange(p_, nullptr);
}

int32_t references(const Ref& r)
{
    return r.string() ? references(r.string()) : references(r.object());
}

}  // namespace hostrt
