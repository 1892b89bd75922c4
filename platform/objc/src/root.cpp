// The root class NSObject: making objects, reference counting and introspection.
#include "internal.h"

#include <climits>

namespace objc::detail {
namespace {

using Obj = objc_object;
using Cls = objc_class;

id alloc(Cls* self, SEL)
{
    return createInstance(self);
}
id newObject(Cls* self, SEL)
{
    // Both steps are real sends, so a subclass's own alloc or init takes part.
    return send<id>(send<id>(self, cachedSel<"alloc">()), cachedSel<"init">());
}
id init(Obj* self, SEL)
{
    return self;
}
id selfMethod(Obj* self, SEL)
{
    return self;
}

// objc_retain skips this method and calls rawRetain itself when the class still answers with it,
// so the two must keep doing the same work.
id retain(Obj* self, SEL)
{
    rawRetain(self);
    return self;
}

void release(Obj* self, SEL)
{
    rawRelease(self);
}

id autorelease(Obj* self, SEL)
{
    // A pool's release would do nothing to an immortal object, so it is not added.
    if (self->retainCount_ != objc_object::kImmortal) autoreleaseInPool(self);
    return self;
}

unsigned retainCount(Obj* self, SEL)
{
    return self->retainCount_ == objc_object::kImmortal ? UINT_MAX : unsigned(self->retainCount_);
}

void dealloc(Obj* self, SEL)
{
    // Reached by the send rawRelease makes when the count hits zero; self is gone once this
    // returns.
    destroyInstance(self);
}

Class instanceClass(Obj* self, SEL)
{
    return self->isa;
}
// Needed beside instanceClass because the root metaclass inherits from the root class: without it,
// "class" sent to a class would find the instance version and return the metaclass.
Class classClass(Cls* self, SEL)
{
    return self;
}
Class instanceSuperclass(Obj* self, SEL)
{
    return class_getSuperclass(self->isa);
}
Class classSuperclass(Cls* self, SEL)
{
    return class_getSuperclass(self);
}

BOOL isKindOfClass(Obj* self, SEL, Class cls)
{
    // For a class receiver the walk starts at its metaclass and ends at the root class, so Foo
    // asked about NSObject answers YES: Foo's metaclass, NSObject's metaclass, NSObject.
    return isSubclass(self->isa, cls) ? YES : NO;
}
BOOL isMemberOfClass(Obj* self, SEL, Class cls)
{
    return self->isa == cls ? YES : NO;
}
BOOL respondsToSelector(Obj* self, SEL, SEL sel)
{
    return class_respondsToSelector(self->isa, sel);
}
BOOL instancesRespondToSelector(Cls* self, SEL, SEL sel)
{
    // Searches self rather than self->isa, so it answers for instances of the class, not for the
    // class object.
    return class_respondsToSelector(self, sel);
}

BOOL isSubclassOfClass(Cls* self, SEL, Class cls)
{
    return isSubclass(self, cls) ? YES : NO;
}

// Copying asks the receiver for copyWithZone: (or mutableCopyWithZone:) with no zone.
id copy(Obj* self, SEL)
{
    // The cast makes the argument a void* where the send deduces its types; a bare nullptr would
    // have a type of its own.
    return send<id>(self, cachedSel<"copyWithZone:">(), static_cast<void*>(nullptr));
}
id mutableCopy(Obj* self, SEL)
{
    return send<id>(self, cachedSel<"mutableCopyWithZone:">(), static_cast<void*>(nullptr));
}

BOOL isEqual(Obj* self, SEL, id other)
{
    return self == other ? YES : NO;
}
unsigned hash(Obj* self, SEL)
{
    // Taken from the address to agree with isEqual, which compares identity; a class that
    // overrides one needs to override the other.
    return unsigned(reinterpret_cast<uintptr_t>(self));
}

// Foundation replaces this with one answering an NSString; the runtime has no strings.
id description(Obj*, SEL)
{
    return nullptr;
}

}  // namespace

void installRootClass()
{
    // This call reaches ensureRuntime again through objc_getClass, which returns at once because
    // its flag is set before the setup starts.
    Class root = objc_allocateClassPair(nullptr, "NSObject", 0);
    setInstanceType<objc_object>(root);

    addClassMethod<&alloc>(root, "alloc");
    addClassMethod<&newObject>(root, "new");
    addClassMethod<&classClass>(root, "class");
    addClassMethod<&classSuperclass>(root, "superclass");
    addClassMethod<&instancesRespondToSelector>(root, "instancesRespondToSelector:");
    addClassMethod<&isSubclassOfClass>(root, "isSubclassOfClass:");

    addMethod<&init>(root, "init");
    addMethod<&selfMethod>(root, "self");
    addMethod<&retain>(root, "retain");
    addMethod<&release>(root, "release");
    addMethod<&autorelease>(root, "autorelease");
    addMethod<&retainCount>(root, "retainCount");
    addMethod<&dealloc>(root, "dealloc");
    addMethod<&instanceClass>(root, "class");
    addMethod<&instanceSuperclass>(root, "superclass");
    addMethod<&isKindOfClass>(root, "isKindOfClass:");
    addMethod<&isMemberOfClass>(root, "isMemberOfClass:");
    addMethod<&respondsToSelector>(root, "respondsToSelector:");
    addMethod<&copy>(root, "copy");
    addMethod<&mutableCopy>(root, "mutableCopy");
    addMethod<&isEqual>(root, "isEqual:");
    addMethod<&hash>(root, "hash");
    addMethod<&description>(root, "description");

    // Registering a class without a superclass while gRoot is null makes it the root that
    // rootClass() returns.
    objc_registerClassPair(root);
    // Saved after the methods are added, for the fast paths to compare with. If retain is later
    // replaced on the root, the saved pointer no longer matches and objc_retain goes back to
    // sending.
    gRootMethods.retain = class_getInstanceMethod(root, selRetain())->imp;
    gRootMethods.release = class_getInstanceMethod(root, selRelease())->imp;
    gRootMethods.autorelease = class_getInstanceMethod(root, selAutorelease())->imp;
}

namespace {
// Builds the root class when the library loads, before any thread of the program starts.
[[maybe_unused]] const bool gStarted = (rootClass(), true);
}  // namespace

}  // namespace objc::detail
