// NSSet and NSMutableSet. A set retains its members and finds them by hash and isEqual: in a
// key table, as dictionaries find their keys; allObjects and descriptions list them in the
// order they were first added.
#include "collections.h"

namespace foundation {
namespace {

using objc::send;

// Adds object unless an equal member is there already; that member stays.
void include(SetObject* self, id object)
{
    // The hash is worked out once and serves both calls. Nothing may change the table between
    // them, since the probe is good only until then. The retain supplies the reference that addAt
    // takes over; a set leaves the value nil.
    NSUInteger hash = keyHash(object);
    KeyTable::Probe probe = self->table.probeForAdd(object, hash);
    if (probe.position < 0) self->table.addAt(probe, objc_retain(object), nullptr, hash);
}

id newSet(Class self, SEL)
{
    // The receiver's class is used, so the same method makes mutable sets when sent to
    // NSMutableSet.
    return newAutoreleased(self);
}

id setWithCapacity(Class self, SEL, NSUInteger capacity)
{
    id s = newAutoreleased(self);
    static_cast<SetObject*>(s)->table.reserve(reservedCapacity(capacity));
    return s;
}

id setWithObject(Class self, SEL op, id object)
{
    // Nil cannot be a member, because a nil key marks a removed entry in the table.
    if (!object) raiseInvalidArgument("*** " + methodLabel(self, op) + ": object cannot be nil");
    id s = newAutoreleased(self);
    include(static_cast<SetObject*>(s), object);
    return s;
}

id setWithArray(Class self, SEL op, NSArray* array)
{
    ArrayObject* a = asArray(array);
    // A nil array is accepted and gives an empty set; only an object of another class raises.
    if (array && !a) raiseInvalidArgument("*** " + methodLabel(self, op) + ": not an array");
    id s = newAutoreleased(self);
    if (a)
        for (id o : a->items)
            include(static_cast<SetObject*>(s), o);
    return s;
}

NSUInteger setCount(SetObject* self, SEL)
{
    return NSUInteger(self->table.count());
}

// Answers the stored member, which may be a different object from the equal one passed in. It is
// not retained for the caller.
id member(SetObject* self, SEL, id object)
{
    long i = object ? self->table.find(object) : -1;
    return i >= 0 ? self->table.at(size_t(i)).key : nullptr;
}

BOOL setContainsObject(SetObject* self, SEL op, id object)
{
    return member(self, op, object) ? YES : NO;
}

id anyObject(SetObject* self, SEL)
{
    id any = nullptr;
    self->table.forEach([&](const KeyTable::Entry& e) {
        // forEach cannot be stopped, so the test keeps the first member and passes over the rest.
        if (!any) any = e.key;
    });
    return any;
}

id allObjects(SetObject* self, SEL)
{
    id a = newAutoreleased("NSArray"_cls);
    auto* items = static_cast<ArrayObject*>(a);
    items->items.reserve(self->table.count());
    // The array holds its own reference to each member, so it stays valid when the set later
    // changes or goes away.
    self->table.forEach(
        [&](const KeyTable::Entry& e) { items->items.push_back(objc_retain(e.key)); });
    return a;
}

void addObject(SetObject* self, SEL op, id object)
{
    if (!object) raiseInvalidArgument("*** " + methodLabel(self, op) + ": object cannot be nil");
    include(self, object);
}

void removeObject(SetObject* self, SEL, id object)
{
    long i = object ? self->table.find(object) : -1;
    // take removes the entry before the release, so a member deallocated here finds the table
    // already without it. Absent and nil objects are ignored.
    if (i >= 0) objc_release(self->table.take(size_t(i)).key);
}

void removeAllObjects(SetObject* self, SEL)
{
    // The table is emptied first and the references are released from the returned list, so code
    // run by a release cannot disturb the loop.
    for (const KeyTable::Entry& e : self->table.takeAll())
        objc_release(e.key);
}

BOOL setIsEqual(SetObject* self, SEL, id other)
{
    SetObject* o = asSet(other);
    // With equal counts and no duplicates in either set, finding each member of one in the other
    // is enough to prove them equal.
    if (!o || o->table.count() != self->table.count()) return NO;
    bool equal = true;
    self->table.forEach([&](const KeyTable::Entry& e) {
        // The stored hash saves asking the member again, and after the first miss the remaining
        // members are not looked up.
        if (equal) equal = o->table.find(e.key, e.hash) >= 0;
    });
    return equal ? YES : NO;
}

NSUInteger setHash(SetObject* self, SEL)
{
    // Equal sets have equal counts, so this agrees with isEqual:. Adding or removing a member
    // changes the hash, which matters while a mutable set is itself a key.
    return NSUInteger(self->table.count());
}

// Copies are immutable, mutable copies mutable; an immutable set copies as itself.
id setCopy(SetObject* self, bool asMutable)
{
    // The caller owns one reference either way, to the set itself or to a new one.
    if (!asMutable && !isKind(self, "NSMutableSet"_cls)) return objc_retain(self);
    auto* s = objc::create<SetObject>(asMutable ? "NSMutableSet"_cls : "NSSet"_cls);
    s->table.reserve(self->table.count());
    // The members are already known to differ, so add can skip comparing them, and the stored
    // hashes are reused.
    self->table.forEach(
        [&](const KeyTable::Entry& e) { s->table.add(objc_retain(e.key), nullptr, e.hash); });
    return s;
}

id setCopyWithZone(SetObject* self, SEL, void*)
{
    return setCopy(self, false);
}

id setMutableCopyWithZone(SetObject* self, SEL, void*)
{
    return setCopy(self, true);
}

}  // namespace

SetObject::~SetObject()
{
    // Gives back the one reference held for each remaining member; the values are nil and need
    // nothing.
    table.forEach([](const KeyTable::Entry& e) { objc_release(e.key); });
}

void installSets()
{
    auto [set, mset] = defineCollectionClasses<SetObject>("NSSet", "NSMutableSet");

    objc::addClassMethod<&newSet>(set, "set");
    objc::addClassMethod<&setWithObject>(set, "setWithObject:");
    objc::addClassMethod<&setWithArray>(set, "setWithArray:");
    objc::addClassMethod<&setWithCapacity>(mset, "setWithCapacity:");
    objc::addMethod<&setCopyWithZone>(set, "copyWithZone:");
    objc::addMethod<&setMutableCopyWithZone>(set, "mutableCopyWithZone:");
    objc::addMethod<&setCount>(set, "count");
    objc::addMethod<&member>(set, "member:");
    objc::addMethod<&setContainsObject>(set, "containsObject:");
    objc::addMethod<&anyObject>(set, "anyObject");
    objc::addMethod<&allObjects>(set, "allObjects");
    objc::addMethod<&setIsEqual>(set, "isEqual:");
    objc::addMethod<&setHash>(set, "hash");
    objc::addMethod<&collectionDescription>(set, "description");
    // The changing methods go on the mutable class only, so an immutable set does not respond to
    // them.
    objc::addMethod<&addObject>(mset, "addObject:");
    objc::addMethod<&removeObject>(mset, "removeObject:");
    objc::addMethod<&removeAllObjects>(mset, "removeAllObjects");
}

}  // namespace foundation
