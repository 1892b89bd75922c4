// A plugin in its own shared object: REALPluginMain announces control version 12 and registers
// ModuleQOB, whose one method answers 42 and whose shared method makes a new ModuleQOB.
#include <hostrt/sdk.h>

#include <cstdint>

namespace {

using Resolver = void* (*)(const char*);
Resolver resolve = nullptr;

int32_t answer(void*)
{
    return 42;
}

void* make()
{
    auto newInstance = reinterpret_cast<void* (*)(const char*)>(resolve("PluginNewInstance"));
    return newInstance ? newInstance("ModuleQOB") : nullptr;
}

hostrt::sdk::Method methods[] = {
    {reinterpret_cast<void*>(answer),
     nullptr,
     "answer as integer",
     hostrt::sdk::kConsoleSafeFlag,
     {}},
};

hostrt::sdk::Method shared[] = {
    {reinterpret_cast<void*>(make),
     nullptr,
     "make as ModuleQOB",
     hostrt::sdk::kConsoleSafeFlag,
     {}},
};

hostrt::sdk::Definition moduleClass = {
    .version = 12,
    .name = "ModuleQOB",
    .dataSize = 4,
    .methods = methods,
    .methodCount = 1,
    .classFlags = hostrt::sdk::kConsoleSafeFlag,
    .sharedMethods = shared,
    .sharedMethodCount = 1,
};

}  // namespace

#ifndef WITHOUT_ENTRY_POINT
extern "C" __attribute__((visibility("default"))) void REALPluginMain(Resolver resolver)
{
    resolve = resolver;
    if (auto announce = reinterpret_cast<void (*)(int32_t)>(resolver("RegisterPluginVersion")))
        announce(12);
    if (auto registerClass = reinterpret_cast<void (*)(void*)>(resolver("PluginRegisterClass")))
        registerClass(&moduleClass);
}
#else
// Keeps the tables referenced so the object is built the same way.
extern "C" __attribute__((visibility("default"))) void* NotAPluginEntry()
{
    return &moduleClass;
}
#endif
