// The plugin's one exported function: the host calls it once, when it loads the plugin, and it
// registers NSGraphicsQOB.
#include "graphics/graphics.h"
#include "host/registration.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALresolver resolver)
{
    pluginMain(resolver, NSGraphicsClass);
}
