// Helpers the built-in class files declare their classes with (class, properties with host
// accessors, methods) and make their objects with, each object owning its host state.
#include "internal.h"

#include <cstdio>
#include <cstdlib>

namespace hostrt {

// The superclass must be registered before its subclass, since classNamed aborts on an unknown
// name. A name registered twice also ends the process.
ClassInfo* builtInClass(const char* name, const char* superclass)
{
    ClassInfo info;
    info.name = name;
    info.builtIn = true;
    if (superclass) info.superclass = &classNamed(superclass);
    ClassInfo* cls = registerClass(std::move(info));
    if (!cls) {
        std::fprintf(stderr, "hostrt: built-in class %s registered twice\n", name);
        std::abort();
    }
    return cls;
}

void addProperty(ClassInfo* cls, const char* name, const char* type, HostGetter get, HostSetter set)
{
    PropertyInfo p;
    p.name = name;
    p.type = type;
    p.hostGet = get;
    p.hostSet = set;
    cls->properties.push_back(std::move(p));
}

// The text is parsed at once, so a malformed declaration stops the process when the class is
// declared and not at the first call.
void addMethod(ClassInfo* cls, const char* declaration, void* function)
{
    ParsedDeclaration p = parseDeclaration(declaration);
    if (!p) {
        std::fprintf(stderr, "hostrt: %s\n", p.error.c_str());
        std::abort();
    }
    MethodInfo m;
    m.decl = *p;
    m.text = declaration;
    m.function = function;
    cls->methods.push_back(std::move(m));
    ++methodsAdded();
}

uint32_t& methodsAdded()
{
    static uint32_t n = 0;
    return n;
}

ClassInfo& classNamed(const char* name)
{
    ClassInfo* cls = findClass(name);
    if (!cls) {
        std::fprintf(stderr, "hostrt: no class %s\n", name);
        std::abort();
    }
    return *cls;
}

// Takes ownership of the state. The instance may already have one of its own, which is deleted
// first so that it does not leak. The reference to the new object passes to the caller, as when
// makeArray adopts it.
Object* newBuiltIn(const char* className, HostState* state)
{
    Object* obj = newInstance(classNamed(className));
    delete obj->state;
    obj->state = state;
    return obj;
}

}  // namespace hostrt
