// The plugin's one exported function: keep the resolver, learn the host's version, announce the
// class-definition format, register NSGraphicsQOB.
#include "host/registration.h"
#include "host/wrappers.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALresolver resolver)
{
    gResolver = resolver;
    bool canAnnounce = hostHas(HostEntry::RegisterPluginVersion);
    if (hostHas(HostEntry::REALGetRBVersion)) rbversion = REALGetRBVersion();
    CurrentREALControlVersion = controlVersionFor(rbversion);
    if (canAnnounce) RegisterPluginVersion(CurrentREALControlVersion);
    registerPluginClass(NSGraphicsClass);
}
