// The definition of the host class NSGraphicsQOB: its properties, methods, constants and shared
// methods, made from the member table (members.def) in registration order. REALPluginMain
// registers NSGraphicsClass with the host.
#include "graphics/graphics.h"

namespace {

// Lets handlers of any signature stand in one table column. F is deduced from the argument, so a
// handler name must stand for exactly one C++ function: an overloaded name could not be deduced.
// That is why forms that share one host name have separate handlers, such as drawInRect,
// drawInRect2 and drawInRect3.
template <class F>
REALproc toREALproc(F* function)
{
    // The cast changes only the pointer's type and adapts no arguments. From here on the compiler
    // cannot compare a handler with its declaration string, so whoever changes a parameter or
    // return type must change both together.
    return reinterpret_cast<REALproc>(function);
}

// Reading such a property runs none of the handlers, so they must keep Handle, Valid and Owner up
// to date in the record itself. The offset in each row counts from the start of NSGraphicsData,
// not from the start of the host object.
constexpr uint32_t kField = 0x6;        // a property the host reads and writes at its field offset
// Shared methods and assignable methods carry this same flag. What makes a method shared is the
// table it stands in, and what makes it assignable is a setter in the second column.
constexpr uint32_t kMethod = 0x4;       // a plain method
// Goes with handlers whose parameter is a REALwindow, here ConstructorWindow and
// graphicsContextWithWindow. Methods taking an NSWindowQOB receive an ordinary REALobject and stay
// with kMethod.
constexpr uint32_t kWindow = 0x100000;  // a method that takes a host window

// Fills both the getter and the setter column, leaving the offset to select the field. The
// declared type must therefore match the field's width: Valid is one byte at offset 4, and
// OwnerLocked follows directly at offset 5, so a wider type there would run into it.
const REALproc kHostAccessor = REALstandardAccessor;  // the host reads and writes the field

// The tables the host reads, made from the member table in registration order.
REALproperty Properties[] = {
#define QOB_PROPERTY(field, type)                                                                  \
    {nullptr, #field, type, kField, kHostAccessor, kHostAccessor, offsetof(NSGraphicsData, field), \
     {}},
#include "graphics/members.def"
};

REALmethodEntry Methods[] = {
#define QOB_METHOD(declaration, flags, result, handler, params) \
    {toREALproc(handler), nullptr, declaration, flags, {}},
#define QOB_ASSIGNABLE(declaration, flags, type, getter, setter) \
    {toREALproc(getter), toREALproc(setter), declaration, flags, {}},
#include "graphics/members.def"
};

REALconstantEntry NSGraphicsConstants[] = {
#define QOB_CONSTANT(declaration) {declaration, {}},
#include "graphics/members.def"
};

REALmethodEntry SharedMethods[] = {
#define QOB_SHARED(declaration, flags, result, handler, params) \
    {toREALproc(handler), nullptr, declaration, flags, {}},
#include "graphics/members.def"
};

template <class T, size_t N>
constexpr int32_t count(T (&)[N])
{
    // N comes from the array's type, so a new row raises the count without a further edit and the
    // tables need no end marker. Passing a pointer instead of an array does not compile.
    return static_cast<int32_t>(N);
}

}  // namespace

// Not const, since version and dataOffset are filled in at run time. graphicsData adds dataOffset
// to the instance address, so no handler can reach its record before registration: with an offset
// of 24, Valid would lie at byte 28 of the object. The constructor and destructor entries are
// callbacks on the instance alone, separate from the Constructor rows in Methods, which host code
// calls with a target. The tables have static storage, so the pointers kept here stay valid while
// the plugin is loaded.
REALclassDefinition NSGraphicsClass = {
    .version = 0,  // set to the control version at entry
    .name = "NSGraphicsQOB",
    .superName = nullptr,
    .dataSize = sizeof(NSGraphicsData),
    .dataOffset = 0,  // written by the host at registration
    .constructor = toREALproc(NSGraphicsConstructor),
    .destructor = toREALproc(NSGraphicsDestructor),
    .properties = Properties,
    .propertyCount = count(Properties),
    .methods = Methods,
    .methodCount = count(Methods),
    .events = nullptr,
    .eventCount = 0,
    .eventInstances = nullptr,
    .eventInstanceCount = 0,
    .interfaces = nullptr,
    .bindDescriptions = nullptr,
    .bindDescriptionCount = 0,
    .constants = NSGraphicsConstants,
    .constantCount = count(NSGraphicsConstants),
    .classFlags = 4,
    .sharedProperties = nullptr,
    .sharedPropertyCount = 0,
    .sharedMethods = SharedMethods,
    .sharedMethodCount = count(SharedMethods),
    .extension = {},
};
