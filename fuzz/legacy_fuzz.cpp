// Registration of arbitrary class definitions: table counts that disagree with their tables,
// null tables, declarations of any text, data sizes of any value, at every control version. The
// legacy conversion copies what it must and the host reads the result; neither crashes.
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "host/registration.h"
#include "host/wrappers.h"
#include "input.h"

namespace {

// A definition and the tables and texts it points to, built from the input.
struct Tables
{
    std::vector<std::string> texts;
    std::vector<REALproperty> properties, sharedProperties;
    std::vector<REALmethodEntry> methods, sharedMethods;
    std::vector<REALevent> events;
    std::vector<REALconstantEntry> constants;
    REALclassDefinition definition{};

    const char* text(fuzz::Input& in)
    {
        texts.push_back(in.bytes());
        return texts.back().c_str();
    }
};

// A table pointer (or null) and a count that may differ from the table's size (never above it).
template <class Record, class Fill>
void table(fuzz::Input& in, std::vector<Record>& rows, Record*& pointer, int32_t& count, Fill fill)
{
    rows.resize(in.choice(5));
    for (Record& r : rows)
        fill(r);
    uint8_t how = in.byte();
    pointer = (how & 1) || rows.empty() ? nullptr : rows.data();
    count = (how & 2) ? -static_cast<int32_t>(in.choice(3)) : static_cast<int32_t>(rows.size());
    if (!pointer && (how & 4)) count = in.choice(4);  // a count without its table
}

const int32_t kControlVersions[] = {9, 10, 11, 12};

Tables* registeredTables = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    // The texts must stay where they are once the tables point at them.
    auto* t = new Tables;
    t->texts.reserve(256);
    REALclassDefinition& d = t->definition;
    d.name = "FuzzQOB";  // one name: once it is registered, later definitions are refused
    d.dataSize = in.number<int32_t>();
    d.classFlags = in.number<uint32_t>();
    auto property = [&](REALproperty& p) {
        p.name = t->text(in);
        p.type = t->text(in);
        p.flags = 0x6;
        p.getter = p.setter = REALstandardAccessor;
        p.fieldOffset = in.choice(64);
    };
    auto method = [&](REALmethodEntry& m) {
        m.declaration = t->text(in);
        m.flags = 0x4;
    };
    table(in, t->properties, d.properties, d.propertyCount, property);
    table(in, t->methods, d.methods, d.methodCount, method);
    table(in, t->events, d.events, d.eventCount,
          [&](REALevent& e) { e.declaration = t->text(in); });
    table(in, t->constants, d.constants, d.constantCount,
          [&](REALconstantEntry& c) { c.declaration = t->text(in); });
    table(in, t->sharedProperties, d.sharedProperties, d.sharedPropertyCount, property);
    table(in, t->sharedMethods, d.sharedMethods, d.sharedMethodCount, method);

    gResolver = hostrt::resolver();
    CurrentREALControlVersion = kControlVersions[in.choice(std::size(kControlVersions))];
    hostrt::resetAnnouncedControlVersion();
    RegisterPluginVersion(CurrentREALControlVersion);
    const REALclassDefinition original = d;
    registerPluginClass(d);

    const hostrt::RegisteredClass* registered = hostrt::registeredClass("FuzzQOB");
    if (registered && registered->definition == &d) {
        registeredTables = t;  // the host keeps this one for the life of the process
        return 0;
    }

    // Not registered: give back the legacy tables the conversion made.
    if (d.properties != original.properties) std::free(d.properties);
    if (d.methods != original.methods) std::free(d.methods);
    if (d.events != original.events) std::free(d.events);
    if (d.constants != original.constants) std::free(d.constants);
    if (d.sharedProperties != original.sharedProperties) std::free(d.sharedProperties);
    if (d.sharedMethods != original.sharedMethods) std::free(d.sharedMethods);
    delete t;
    hostrt::clearRegistrationErrors();
    return 0;
}
