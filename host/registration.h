// The plugin's entry and the registration of its class definition: the host's version, the
// class-definition format chosen for it, and the conversion to the legacy layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/records.h"
#include "host/version.h"

// The plugin's one exported function, defined beside the class it registers; it hands its
// definition to pluginMain.
extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALresolver resolver);

// What REALPluginMain does, for a plugin whose one class is `definition`: keeps the resolver,
// learns the host's version, announces the class-definition format chosen for it, and registers
// the definition.
void pluginMain(REALresolver resolver, REALclassDefinition& definition);

// Raises dataSize to a multiple of 16, converts the definition to the legacy layout when the
// host reads only that, and registers it. When memory for the legacy tables cannot be had, the
// definition is left as it was and nothing is registered.
void registerPluginClass(REALclassDefinition& definition);

// A new zero-filled table of legacy property records, words 0-9 of each; null for a null table
// or a count of 0 or less (and when memory cannot be had).
REALpropertyLegacy* FixProperties(const REALproperty* properties, int32_t count);
