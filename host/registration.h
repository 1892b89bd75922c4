// The plugin's entry and the registration of its class definition: the host's version, the
// class-definition format chosen for it, and the conversion to the legacy layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/records.h"

extern double rbversion;                     // the host's version; 0.0 when it cannot tell
extern int32_t CurrentREALControlVersion;    // class-definition format version: 9 to 12
extern REALclassDefinition NSGraphicsClass;  // defined with its tables in graphics/

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALresolver resolver);

// The format version for a host version: 12 from 2013.03, 11 from 2013.0, 10 from 2012.0, else 9.
int32_t controlVersionFor(double hostVersion);

// Raises dataSize to a multiple of 16, converts the definition to the legacy layout when
// CurrentREALControlVersion is 9 or less, and registers it. When memory for the legacy tables
// cannot be had, the definition is left as it was and nothing is registered.
void registerPluginClass(REALclassDefinition& definition);

// A new zero-filled table of legacy property records, words 0-9 of each; null for a null table
// or a count of 0 or less (and when memory cannot be had).
REALpropertyLegacy* FixProperties(const REALproperty* properties, int32_t count);
