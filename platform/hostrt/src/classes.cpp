// The class registry: classes by name without regard to case, class tests, member lookup along
// the superclass chain, and the entries that hand out class references and test objects
// against them ("pluginObjectType", "RuntimeObjectIsa").
#include "internal.h"
#include "text_cache.h"

#include <deque>
#include <unordered_map>

namespace hostrt {
namespace {

struct Registry
{
    std::deque<ClassInfo> classes;  // stable addresses
    std::unordered_map<std::string, ClassInfo*, FoldedHash, FoldedEqual> byName;  // any case
};

uint32_t classesRegistered = 0;  // answers remembered by name hold while it stays

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

ClassInfo* registerClass(ClassInfo info)
{
    if (findClass(info.name)) return nullptr;
    info.dataOffset = kInstanceDataOffset;
    Registry& r = registry();
    r.classes.push_back(std::move(info));
    ++classesRegistered;
    r.byName.emplace(r.classes.back().name, &r.classes.back());
    return &r.classes.back();
}

ClassInfo* findClass(std::string_view name)
{
    Registry& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<ClassInfo*> allClasses()
{
    std::vector<ClassInfo*> out;
    for (ClassInfo& c : registry().classes)
        out.push_back(&c);
    return out;
}

bool isSubclass(const ClassInfo* cls, const ClassInfo* ancestor)
{
    for (; cls; cls = cls->superclass)
        if (cls == ancestor) return true;
    return false;
}

bool isa(const Object* obj, const ClassInfo* ancestor)
{
    return obj && ancestor && isSubclass(obj->cls, ancestor);
}

const PropertyInfo* findProperty(const ClassInfo* cls, std::string_view name)
{
    for (; cls; cls = cls->superclass)
        for (const PropertyInfo& p : cls->properties)
            if (sameName(p.name, name)) return &p;
    return nullptr;
}

const MethodInfo* findMethod(const ClassInfo* cls, const Declaration& decl)
{
    for (; cls; cls = cls->superclass)
        for (const MethodInfo& m : cls->methods)
            if (sameSignature(m.decl, decl)) return &m;
    return nullptr;
}

std::vector<const MethodInfo*> findMethods(const ClassInfo* cls, std::string_view name)
{
    std::vector<const MethodInfo*> out;
    for (; cls; cls = cls->superclass)
        for (const MethodInfo& m : cls->methods)
            if (sameName(m.decl.name, name)) out.push_back(&m);
    return out;
}

namespace {

// The class by name, remembered per name pointer until another class is registered (a name
// not found may be found then).
ClassInfo* pluginObjectType(const char* name)
{
    struct Found
    {
        ClassInfo* cls;
        uint32_t generation;
    };
    static TextCache<Found>& found = *new TextCache<Found>;  // kept through exit
    if (!name) return nullptr;
    uint32_t generation = classesRegistered;
    if (Found* f = found.find(name); f && f->generation == generation) return f->cls;
    ClassInfo* cls = findClass(name);
    found.remember(name, {cls, generation});
    return cls;
}

bool runtimeObjectIsa(Object* obj, ClassInfo* cls)
{
    return obj && livingObject(obj) && isa(obj, cls);
}

const EntryGroup classEntries{{
    entry<&pluginObjectType>("pluginObjectType"),
    entry<&runtimeObjectIsa>("RuntimeObjectIsa"),
}};

}  // namespace
}  // namespace hostrt
