// Calling plugin methods by name, as the host does: instance methods, shared methods,
// constructors, New and assignment through a setter. Each is a call site used once: the
// overload is chosen from the argument types, then called through libffi with the C types of the
// declaration, inside an autorelease pool, and a host exception raised meanwhile is handed back
// with the result.
#include "calling.h"

namespace hostrt {

CallResult call(Object* obj, std::string_view name, std::vector<Value> args)
{
    return CallSite::method(name)(obj, args);
}

CallResult call(const Ref& obj, std::string_view name, std::vector<Value> args)
{
    return call(obj.object(), name, std::move(args));
}

CallResult callShared(std::string_view className, std::string_view name, std::vector<Value> args)
{
    return CallSite::shared(className, name)(nullptr, args);
}

Ref makeObject(std::string_view className)
{
    objc::AutoreleasePool pool;
    return newInstance(className);
}

CallResult construct(const Ref& obj, std::vector<Value> args)
{
    return CallSite::constructor()(obj, args);
}

CallResult newObject(std::string_view className, std::vector<Value> args)
{
    return CallSite::newObject(className)(nullptr, args);
}

CallResult assign(const Ref& obj, std::string_view name, const Value& value)
{
    return CallSite::assignment(name)(obj, std::span<const Value>(&value, 1));
}

}  // namespace hostrt
