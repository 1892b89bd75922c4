// A class definition for registration tests that uses every kind of table: properties, methods,
// word-11 records, constants, shared properties and shared methods, with words 13-15 and 25-28
// filled so that a test sees whether they are copied, zeroed or kept.
#pragma once

#include <cstring>

#include "host/records.h"

namespace fixture {

inline void method(REALobject) {}
inline void setter(REALobject, int32_t) {}
inline int32_t sharedGetter()
{
    return 1;
}
inline REALobject make()
{
    return nullptr;
}

inline const uint32_t eventInstanceWords[2] = {0x13131313, 0};
inline const char interfaceNames[] = "FixtureInterface";

inline REALproc toREALproc(auto f)
{
    return reinterpret_cast<REALproc>(f);
}

// The tables of one definition; each FixtureClass has its own, since the legacy conversion
// writes into the word-11 table.
struct FixtureClass
{
    REALproperty properties[3] = {
        {nullptr, "Width", "Integer", 0x6, REALstandardAccessor, REALstandardAccessor, 0, {}},
        {nullptr, "Height", "Integer", 0x6, REALstandardAccessor, REALstandardAccessor, 4, {}},
        {nullptr, "Ratio", "Double", 0x6, REALstandardAccessor, REALstandardAccessor, 8, {}},
    };
    REALmethodEntry methods[3] = {
        {toREALproc(&method), nullptr, "Clear()", 0x4, {}},
        {toREALproc(&method), toREALproc(&setter), "Level() as Integer", 0x4, {}},
        {toREALproc(&method), nullptr, "Show(w as window)", 0x100000, {}},
    };
    REALevent events[2] = {
        {"Opened()", nullptr, {}},
        {"Closed(reason as Integer)", nullptr, {}},
    };
    REALconstantEntry constants[2] = {
        {"kFixtureOne=1", {}},
        {"kFixtureTwo=2", {}},
    };
    REALproperty sharedProperties[1] = {
        {nullptr, "Count", "Integer", 0x6, toREALproc(&sharedGetter), nullptr, 0, {}},
    };
    REALmethodEntry sharedMethods[2] = {
        {toREALproc(&make), nullptr, "Make() as Integer", 0x4, {}},
        {toREALproc(&make), nullptr, "MakeOther(n as Integer) as Integer", 0x4, {}},
    };

    REALclassDefinition definition(const char* name, int32_t dataSize = 12)
    {
        REALclassDefinition d{};
        d.name = name;
        d.dataSize = dataSize;
        d.constructor = toREALproc(&method);
        d.destructor = toREALproc(&method);
        d.properties = properties;
        d.propertyCount = 3;
        d.methods = methods;
        d.methodCount = 3;
        d.events = events;
        d.eventCount = 2;
        d.eventInstances = eventInstanceWords;
        d.eventInstanceCount = 1;
        d.interfaces = interfaceNames;
        d.bindDescriptions = eventInstanceWords;  // set aside by the legacy conversion
        d.bindDescriptionCount = 5;
        d.constants = constants;
        d.constantCount = 2;
        d.classFlags = 4;
        d.sharedProperties = sharedProperties;
        d.sharedPropertyCount = 1;
        d.sharedMethods = sharedMethods;
        d.sharedMethodCount = 2;
        d.extension[0] = &events[0];
        d.extension[3] = interfaceNames;
        return d;
    }
};

// The first 25 words of a definition, read as the legacy layout.
inline REALclassDefinitionLegacy legacyWords(const REALclassDefinition& d)
{
    REALclassDefinitionLegacy l;
    std::memcpy(&l, &d, sizeof l);
    return l;
}

}  // namespace fixture
