// Class registration: "RegisterPluginVersion", "REALGetRBVersion" and "PluginRegisterClass".
// A definition is read in the layout of the control version the plugin announced (the legacy
// layout below 10), every declaration is parsed, and the class goes into the registry only when
// all of them parse; the instance-data offset is then written back into the plugin's record.
#include "internal.h"

#include <hostrt/calls.h>

#include <cctype>
#include <cstdio>
#include <deque>

namespace hostrt {
namespace {

// Zero stands for no announcement, so a plugin that announces 0 is treated like one that announced
// nothing.
int32_t announcedVersion = 0;

std::vector<std::string>& errors()
{
    static std::vector<std::string> list;
    return list;
}

// Appending to a deque leaves existing elements where they are, so pointers handed out by
// registeredClass survive later registrations. A vector would move its elements when it grows.
std::deque<RegisteredClass>& registered()
{
    static std::deque<RegisteredClass> classes;  // stable addresses
    return classes;
}

void report(std::string message)
{
    std::fprintf(stderr, "hostrt: %s\n", message.c_str());
    errors().push_back(std::move(message));
}

// Constructing a std::string from a null pointer is undefined, so null plugin text becomes an
// empty string here. Callers that must tell null from empty test the original pointer.
std::string text(const char* s)
{
    return s ? s : "";
}

// Reads one definition. `Def` is sdk::Definition or sdk::LegacyDefinition: both name the same
// words, and their tables hold the records of their layout.
template <class Def>
class Reader
{
  public:
    Reader(const Def& def, RegisteredClass& out) : def_(def), out_(out) {}

    // Fills `out` and `info`; answers false (with every fault reported) when the class cannot
    // be registered.
    bool read(ClassInfo& info)
    {
        // The name is stored before it is checked because fault quotes out_.name in its message.
        out_.name = text(def_.name);
        out_.superclassName = text(def_.superclassName);
        out_.dataSize = def_.dataSize;
        // A missing name ends the reading at once. Later faults only clear ok_ and let the reading
        // go on, so one attempt reports every bad row it meets.
        if (!def_.name || !*def_.name) {
            fault("a class definition has no name");
            return false;
        }
        info.name = out_.name;
        info.dataSize = def_.dataSize;
        info.constructor = reinterpret_cast<ObjectCallback>(def_.constructor);
        info.destructor = reinterpret_cast<ObjectCallback>(def_.destructor);
        info.classFlags = def_.classFlags;
        // A superclass that is named must already be in the registry, so a plugin has to register
        // base classes before the classes derived from them.
        if (def_.superclassName) {
            info.superclass = findClass(out_.superclassName);
            if (!info.superclass)
                fault("superclass \"" + out_.superclassName + "\" is not registered");
        }
        // Each table is read into two lists: out_ keeps the rows as the plugin declared them,
        // while info is what goes into the class registry.
        properties(def_.properties, def_.propertyCount, out_.properties, info.properties);
        properties(def_.sharedProperties, def_.sharedPropertyCount, out_.sharedProperties,
                   info.sharedProperties);
        methods(def_.methods, def_.methodCount, out_.methods, info.methods);
        methods(def_.sharedMethods, def_.sharedMethodCount, out_.sharedMethods, info.sharedMethods);
        constants(info.constants);
        out_.eventCount = def_.eventCount;
        return ok_;
    }

  private:
    void fault(const std::string& why)
    {
        report("class \"" + out_.name + "\" not registered: " + why);
        ok_ = false;
    }

    // A null table reads as no rows, whatever its count says.
    template <class Rec>
    static int32_t rows(const Rec* table, int32_t count)
    {
        // A negative count gives no rows either, so the loops never index before or past an absent
        // table.
        return table && count > 0 ? count : 0;
    }

    // Joins name and type into one declaration, for example "Width" and "Integer" into "Width as
    // Integer", and parses it purely as a check. What is stored is the row's own text, not the
    // parsed form. A bad row is reported and skipped.
    template <class Rec>
    void properties(const Rec* table, int32_t count, std::vector<PropertyRow>& rowsOut,
                    std::vector<PropertyInfo>& infos)
    {
        for (int32_t i = 0; i < rows(table, count); ++i) {
            const Rec& r = table[i];
            PropertyRow row{text(r.name), text(r.type), r.flags, r.getter, r.setter, r.fieldOffset};
            std::string decl = row.name + " as " + row.type;
            ParsedDeclaration parsed = parseDeclaration(decl);
            // The order matters: parsed must be tested before its params are read. A declaration
            // with parameters parses well but is refused, because a property takes none.
            if (!r.name || !r.type || !parsed || !parsed->params.empty()) {
                // The parser leaves no error text when the declaration parsed but was refused for
                // another reason, so a general message stands in.
                fault("property " + std::to_string(i) + ": " +
                      (parsed.error.empty() ? "cannot parse declaration \"" + decl + "\""
                                            : parsed.error));
                continue;
            }
            // The info entry copies from row, so it has to be built before row is moved away.
            infos.push_back(PropertyInfo{row.name, row.type, r.getter, r.setter, r.fieldOffset,
                                         r.flags, nullptr, nullptr});
            rowsOut.push_back(std::move(row));
        }
    }

    template <class Rec>
    void methods(const Rec* table, int32_t count, std::vector<MethodRow>& rowsOut,
                 std::vector<MethodInfo>& infos)
    {
        for (int32_t i = 0; i < rows(table, count); ++i) {
            const Rec& r = table[i];
            if (!r.declaration) {
                fault("method " + std::to_string(i) + " has no declaration");
                continue;
            }
            ParsedDeclaration parsed = parseDeclaration(r.declaration);
            if (!parsed) {
                fault(parsed.error);
                continue;
            }
            // There is no skip here: the row is still recorded, but the fault has cleared ok_, so
            // the class is not registered and the row goes no further.
            if (!r.function) fault("method \"" + text(r.declaration) + "\" has no function");
            rowsOut.push_back(MethodRow{r.declaration, *parsed, r.flags, r.function, r.setter});
            infos.push_back(MethodInfo{*parsed, r.declaration, r.function, r.setter, r.flags});
        }
    }

    // "NAME=VALUE", "NAME = VALUE" or "NAME as Type = VALUE".
    void constants(std::vector<ConstantInfo>& infos)
    {
        for (int32_t i = 0; i < rows(def_.constants, def_.constantCount); ++i) {
            const char* declaration = def_.constants[i].declaration;
            std::string_view s = declaration ? declaration : "";
            // The first equals sign splits the text, so "kMax as Integer = 5" gives the head "kMax
            // as Integer" and the value "5", and "A=B=C" gives the value "B=C". With no equals
            // sign the whole text becomes the head and the value stays empty, which is refused
            // below.
            size_t eq = s.find('=');
            std::string_view head = trim(s.substr(0, eq));
            std::string_view value = eq == std::string_view::npos ? "" : trim(s.substr(eq + 1));
            ParsedDeclaration parsed = parseDeclaration(head);
            if (!declaration || eq == std::string_view::npos || value.empty() || !parsed ||
                !parsed->params.empty()) {
                fault("cannot parse constant declaration \"" + std::string(s) + "\"");
                continue;
            }
            ConstantRow row{std::string(s), parsed->name, parsed->resultType, std::string(value)};
            infos.push_back(ConstantInfo{row.name, row.type, row.value, row.declaration});
            out_.constants.push_back(std::move(row));
        }
    }

    const Def& def_;
    RegisteredClass& out_;
    bool ok_ = true;
};

// Works in a fixed order: parse everything, refuse a duplicate name, register, then write the
// offset back. Each early return therefore leaves both the registry and the plugin's record
// unchanged.
template <class Def>
void registerDefinition(Def* def, int32_t controlVersion)
{
    RegisteredClass out;
    out.legacyLayout = sizeof(Def) == sizeof(sdk::LegacyDefinition);
    out.controlVersion = controlVersion;
    out.definition = def;
    const auto* words = reinterpret_cast<const uint32_t*>(def);
    // Copies the raw record before dataOffset is written back, so words shows it as the plugin
    // passed it. A 64-byte record would give 16 words.
    out.words.assign(words, words + sizeof(Def) / sizeof(uint32_t));

    ClassInfo info;
    info.definition = def;
    if (!Reader<Def>(*def, out).read(info)) return;
    if (findClass(info.name)) {
        report("class \"" + info.name + "\" not registered: a class of that name exists");
        return;
    }
    // info is moved into the registry and must not be read after this. The offset comes from the
    // registered class that cls points to.
    ClassInfo* cls = registerClass(std::move(info));
    def->dataOffset = cls->dataOffset;
    out.dataOffset = cls->dataOffset;
    out.info = cls;
    registered().push_back(std::move(out));
}

// --- entries ------------------------------------------------------------------------------

void registerPluginVersion(int32_t version)
{
    announcedVersion = version;
}

double getRBVersion()
{
    return hostVersion();
}

// Without an announcement the definition's own version word decides the layout.
void pluginRegisterClass(void* record)
{
    if (!record) {
        report("a null class definition was not registered");
        return;
    }
    // An announced version wins over the record's own: after announcing 9, a record whose first
    // word is 12 is still read in the legacy layout.
    int32_t version = announcedVersion ? announcedVersion : *static_cast<int32_t*>(record);
    if (version >= sdk::kFirstCurrentLayoutVersion)
        registerDefinition(static_cast<sdk::Definition*>(record), version);
    else
        registerDefinition(static_cast<sdk::LegacyDefinition*>(record), version);
}

// Constructing this static object puts the rows into the resolver's table, so no explicit setup
// call is needed.
const EntryGroup entries{{
    entry<&registerPluginVersion>("RegisterPluginVersion"),
    entry<&getRBVersion>("REALGetRBVersion"),
    entry<&pluginRegisterClass>("PluginRegisterClass"),
}};

}  // namespace

int32_t announcedControlVersion()
{
    return announcedVersion;
}

// Later definitions go by their own version word again, until the next announcement. Classes
// already registered keep the version they were read with.
void resetAnnouncedControlVersion()
{
    announcedVersion = 0;
}

// Returns the live list, not a copy: later failures add to it and clearRegistrationErrors empties
// it.
const std::vector<std::string>& registrationErrors()
{
    return errors();
}

void clearRegistrationErrors()
{
    errors().clear();
}

// Answers null when no class of that name was registered through a plugin definition.
const RegisteredClass* registeredClass(std::string_view name)
{
    for (const RegisteredClass& c : registered())
        if (sameName(c.name, name)) return &c;
    return nullptr;
}

}  // namespace hostrt
