// Test API of the sibling plugin: its loader and the makers of sibling objects.
#include "siblings/siblings.h"

#include <hostrt/calls.h>

#include <cstdio>

namespace siblings {

const char* modulePath()
{
    return SIBLINGS_MODULE_PATH;
}

namespace {
bool loaded = false;
}

bool loadSiblings()
{
    if (loaded) return true;
    hostrt::LoadResult result = hostrt::loadPlugin(modulePath());
    if (!result) {
        std::fprintf(stderr, "siblings: %s\n", result.error.c_str());
        return false;
    }
    loaded = true;
    return true;
}

bool siblingsLoaded()
{
    return loaded;
}

hostrt::Ref makeValueObject(const char* className, const void* bytes, size_t size)
{
    loadSiblings();
    hostrt::Ref object = hostrt::newInstance(className);
    if (object) std::memcpy(hostrt::instanceData(object.object()), bytes, size);
    return object;
}

hostrt::Ref makeWrapper(const char* className, id object)
{
    loadSiblings();
    hostrt::Ref wrapper = hostrt::newInstance(className);
    if (wrapper) *static_cast<id*>(hostrt::instanceData(wrapper.object())) = objc_retain(object);
    return wrapper;
}

hostrt::Ref makeCFHolder(const char* className, CFTypeRef object, bool goodTag)
{
    loadSiblings();
    hostrt::Ref holder = hostrt::newInstance(className);
    if (!holder) return holder;
    auto* data = static_cast<CFHolderData*>(hostrt::instanceData(holder.object()));
    data->object = object ? CFRetain(object) : nullptr;
    data->tag = goodTag ? kCFHolderTag : 0x42414421;  // 'BAD!'
    return holder;
}

id wrappedObject(const hostrt::Object* sibling)
{
    return valueOf<id>(sibling);
}

}  // namespace siblings
