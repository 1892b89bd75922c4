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

namespace {

// A new object of the sibling class, when its instance data has room for `size` bytes; an
// empty reference (and a line on standard error) for an unknown class or one too small.
hostrt::Ref newSibling(const char* className, size_t size)
{
    loadSiblings();
    const hostrt::ClassInfo* cls = hostrt::findClass(className);
    if (!cls || cls->dataSize < size) {
        std::fprintf(stderr, "siblings: %s cannot hold %zu bytes of instance data\n", className,
                     size);
        return {};
    }
    return hostrt::newInstance(className);
}

}  // namespace

hostrt::Ref makeValueObject(const char* className, const void* bytes, size_t size)
{
    hostrt::Ref object = newSibling(className, size);
    if (object) std::memcpy(hostrt::instanceData(object.object()), bytes, size);
    return object;
}

hostrt::Ref makeWrapper(const char* className, id object)
{
    hostrt::Ref wrapper = newSibling(className, sizeof object);
    if (wrapper) *static_cast<id*>(hostrt::instanceData(wrapper.object())) = objc_retain(object);
    return wrapper;
}

hostrt::Ref makeCFHolder(const char* className, CFTypeRef object, bool goodTag)
{
    hostrt::Ref holder = newSibling(className, sizeof(CFHolderData));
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
