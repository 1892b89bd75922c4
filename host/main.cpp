// The plugin's one exported function: keep the resolver, learn the host's version, announce the
// class-definition format, register NSGraphicsQOB.
#include "host/host.h"

double rbversion = 0.0;
int32_t CurrentREALControlVersion = 0;

int32_t controlVersionFor(double hostVersion)
{
    if (hostVersion >= 2013.03) return 12;
    if (hostVersion >= 2013.0) return 11;
    if (hostVersion >= 2012.0) return 10;
    return 9;  // also for 0.0 and NaN
}

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALresolver resolver)
{
    gResolver = resolver;
    bool canAnnounce = hostHas(HostEntry::RegisterPluginVersion);
    if (hostHas(HostEntry::REALGetRBVersion)) rbversion = REALGetRBVersion();
    CurrentREALControlVersion = controlVersionFor(rbversion);
    if (canAnnounce) RegisterPluginVersion(CurrentREALControlVersion);
    registerPluginClass(NSGraphicsClass);
}
