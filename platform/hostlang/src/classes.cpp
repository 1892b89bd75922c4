// The objects of the program's own classes.
#include "classes.h"

#include <objc/runtime.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "interp.h"

namespace hostlang {

namespace {

using Fields = std::vector<Value>;

// The constructor callback of every program's class: it does nothing, and marks the class.
void markProgramClass(hostrt::Object*) {}

Fields*& fieldsBlock(hostrt::Object* obj, uint32_t offset)
{
    return *reinterpret_cast<Fields**>(static_cast<char*>(hostrt::instanceData(obj)) + offset);
}

// The destructor callback of the classes of the program's that have no program's base: the
// fields go, and with them what they hold.
void dropFields(hostrt::Object* obj)
{
    for (const hostrt::ClassInfo* k = obj->cls; k; k = k->superclass) {
        if (k->destructor != &dropFields) continue;
        const auto* c = static_cast<const ClassDef*>(k->definition);
        delete std::exchange(fieldsBlock(obj, c->fieldsOffset), nullptr);
        --*c->live;
        return;
    }
}

// Classes kept past their program for the objects of them still alive.
std::vector<std::unique_ptr<ProgramClasses>>& keptClasses()
{
    static auto* kept = new std::vector<std::unique_ptr<ProgramClasses>>;
    return *kept;
}

}  // namespace

void prepareClass(ClassDef& c)
{
    const ClassDef* root = &c;
    while (root->base)
        root = root->base;
    c.info.superclass = c.base ? &c.base->info : const_cast<hostrt::ClassInfo*>(root->hostBase);
    c.hostBase = root->hostBase;
    // The instance data of the host classes above comes first; the fields block's address after.
    uint32_t above = 0;
    for (const hostrt::ClassInfo* k = c.hostBase; k; k = k->superclass)
        above = std::max(above, k->dataSize);
    c.fieldsOffset = (above + 3) & ~3u;
    c.info.dataSize = c.fieldsOffset + sizeof(Fields*);
    c.info.constructor = &markProgramClass;
    c.info.destructor = c.base ? nullptr : &dropFields;
    c.info.definition = &c;
}

ClassDef* programClassOf(const hostrt::ClassInfo* cls)
{
    if (!cls || cls->constructor != &markProgramClass) return nullptr;
    return const_cast<ClassDef*>(static_cast<const ClassDef*>(cls->definition));
}

std::vector<Value>& fieldsOf(hostrt::Object* obj, const ClassDef& c)
{
    return *fieldsBlock(obj, c.fieldsOffset);
}

Value newProgramObject(Interp& in, ClassDef& c)
{
    hostrt::Object* obj;
    {
        // The constructor callbacks of a host base may make Cocoa objects.
        objc::AutoreleasePool pool;
        obj = hostrt::newInstance(c.info);
    }
    if (!obj) raise(exc::kOutOfMemory, "out of memory making a " + c.info.name, in.line);
    Value v = Value::object(hostrt::Ref::adopt(obj));
    auto fields = std::make_unique<Fields>();
    fields->reserve(c.fields.size());
    for (const ClassDef::Property* p : c.fields)
        fields->push_back(p->hasInitial ? p->initial : defaultValue(p->type));
    fieldsBlock(obj, c.fieldsOffset) = fields.release();
    ++*c.live;
    return v;
}

Program::Program() = default;

Program::~Program()
{
    // The tree goes first; classes whose objects are still alive stay until those die, and
    // those kept before that have none left go now.
    main.clear();
    functions.clear();
    std::erase_if(keptClasses(), [](const auto& k) { return k->live == 0; });
    if (classes && classes->live > 0) keptClasses().push_back(std::move(classes));
}

}  // namespace hostlang
