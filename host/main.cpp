// The steps of the plugin's one exported function: keep the resolver, learn the host's version,
// announce the class-definition format, register the class.
#include "host/registration.h"
#include "host/wrappers.h"

void pluginMain(REALresolver resolver, REALclassDefinition& definition)
{
    gResolver = resolver;
    bool canAnnounce = hostHas(HostEntry::RegisterPluginVersion);
    if (hostHas(HostEntry::REALGetRBVersion)) rbversion = REALGetRBVersion();
    CurrentREALControlVersion = controlVersionFor(rbversion);
    if (canAnnounce) RegisterPluginVersion(CurrentREALControlVersion);
    registerPluginClass(definition);
}
