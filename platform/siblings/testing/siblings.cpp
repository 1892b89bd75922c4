// Test API of the sibling plugin: its loader and the makers of sibling objects.
#include "siblings/siblings.h"

#include <dlfcn.h>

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
    void* module = dlopen(modulePath(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "siblings: cannot load %s: %s\n", modulePath(), dlerror());
        return false;
    }
    auto main = reinterpret_cast<void (*)(void* (*)(const char*))>(dlsym(module, "REALPluginMain"));
    if (!main) {
        std::fprintf(stderr, "siblings: %s has no REALPluginMain\n", modulePath());
        return false;
    }
    main(hostrt_resolve);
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
