// Registration of a class definition: as it stands for hosts that read the current layout, or
// rewritten in place into the shorter legacy layout for hosts of control version 9.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/memory.h"
#include "host/registration.h"
#include "host/wrappers.h"

double rbversion = 0.0;
int32_t CurrentREALControlVersion = 0;

namespace {

int32_t roundUpTo16(int32_t size)
{
    return static_cast<int32_t>((static_cast<uint32_t>(size) + 15u) & ~15u);
}

// A new zero-filled table holding the leading words of each record; null for no records.
template <class Legacy, class Current>
Legacy* shortenTable(const Current* table, int32_t count)
{
    static_assert(sizeof(Legacy) < sizeof(Current));
    if (!table || count <= 0) return nullptr;
    auto* legacy = static_cast<Legacy*>(pluginCalloc(count, sizeof(Legacy)));
    if (!legacy) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(&legacy[i], &table[i], sizeof(Legacy));
    return legacy;
}

// True when a table that should have been converted was not: memory ran out.
bool conversionFailed(const void* table, int32_t count, const void* converted)
{
    return table && count > 0 && !converted;
}

struct FreeLegacy
{
    void operator()(REALclassDefinitionLegacy* d) const
    {
        pluginFree(d->properties);
        pluginFree(d->methods);
        pluginFree(d->events);
        pluginFree(d->constants);
        pluginFree(d->sharedProperties);
        pluginFree(d->sharedMethods);
        pluginFree(d);
    }
};

// The legacy record of a definition, its tables converted; null when memory ran out, with
// everything it allocated freed.
std::unique_ptr<REALclassDefinitionLegacy, FreeLegacy> legacyRecord(const REALclassDefinition& d)
{
    auto* r =
        static_cast<REALclassDefinitionLegacy*>(pluginCalloc(1, sizeof(REALclassDefinitionLegacy)));
    if (!r) return nullptr;
    std::unique_ptr<REALclassDefinitionLegacy, FreeLegacy> record(r);
    r->version = CurrentREALControlVersion;
    r->name = d.name;
    r->superName = d.superName;
    r->dataSize = d.dataSize;
    r->dataOffset = d.dataOffset;
    r->constructor = d.constructor;
    r->destructor = d.destructor;
    r->properties = FixProperties(d.properties, d.propertyCount);
    r->propertyCount = d.propertyCount;
    r->methods = shortenTable<REALmethodEntryLegacy>(d.methods, d.methodCount);
    r->methodCount = d.methodCount;
    r->events = shortenTable<REALeventLegacy>(d.events, d.eventCount);
    r->eventCount = d.eventCount;
    r->eventInstances = d.eventInstances;
    r->eventInstanceCount = d.eventInstanceCount;
    r->interfaces = d.interfaces;
    r->bindDescriptions = nullptr;
    r->bindDescriptionCount = 0;
    r->constants = shortenTable<REALconstantEntryLegacy>(d.constants, d.constantCount);
    r->constantCount = d.constantCount;
    r->classFlags = d.classFlags;
    r->sharedMethods = shortenTable<REALmethodEntryLegacy>(d.sharedMethods, d.sharedMethodCount);
    r->sharedMethodCount = d.sharedMethodCount;
    r->sharedProperties = FixProperties(d.sharedProperties, d.sharedPropertyCount);
    r->sharedPropertyCount = d.sharedPropertyCount;

    if (conversionFailed(d.properties, d.propertyCount, r->properties) ||
        conversionFailed(d.methods, d.methodCount, r->methods) ||
        conversionFailed(d.events, d.eventCount, r->events) ||
        conversionFailed(d.constants, d.constantCount, r->constants) ||
        conversionFailed(d.sharedMethods, d.sharedMethodCount, r->sharedMethods) ||
        conversionFailed(d.sharedProperties, d.sharedPropertyCount, r->sharedProperties))
        return nullptr;
    return record;
}

}  // namespace

REALpropertyLegacy* FixProperties(const REALproperty* properties, int32_t count)
{
    return shortenTable<REALpropertyLegacy>(properties, count);
}

void registerPluginClass(REALclassDefinition& definition)
{
    definition.dataSize = roundUpTo16(definition.dataSize);

    if (!hostReadsLegacyLayout()) {
        definition.version = CurrentREALControlVersion;
        REALRegisterClass(&definition);
        return;
    }

    auto legacy = legacyRecord(definition);
    if (!legacy) return;
    // Each word-11 record learns where its legacy copy lives.
    for (int32_t i = 0; i < definition.eventCount && legacy->events; ++i)
        definition.events[i].legacyCopy = &legacy->events[i];
    std::memcpy(&definition, legacy.get(), sizeof(REALclassDefinitionLegacy));
    REALRegisterClass(&definition);
    pluginFree(legacy.release());  // the tables now belong to the definition
}
