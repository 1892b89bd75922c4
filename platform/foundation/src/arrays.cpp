// NSArray and NSMutableArray, and the Core Foundation calls that read them. An array retains
// what it holds and compares its items with isEqual:.
#include "collections.h"

namespace foundation {
namespace {

using objc::send;

// The new array is an instance of the class that received the message, so a subclass gets its own
// kind.
id array(Class self, SEL)
{
    return newAutoreleased(self);
}

// The capacity is only a hint for reserving storage: the new array still has a count of 0 and can
// grow past it.
id arrayWithCapacity(Class self, SEL, NSUInteger capacity)
{
    id a = newAutoreleased(self);
    static_cast<ArrayObject*>(a)->items.reserve(reservedCapacity(capacity));
    return a;
}

id arrayWithObject(Class self, SEL op, id object)
{
    // Nil is refused before anything is allocated. addObject: and insertObject:atIndex: refuse it
    // too.
    if (!object) raiseInvalidArgument(methodLabel(self, op) + ": object cannot be nil");
    id a = newAutoreleased(self);
    static_cast<ArrayObject*>(a)->items.push_back(objc_retain(object));
    return a;
}

NSUInteger count(ArrayObject* self, SEL)
{
    return NSUInteger(self->items.size());
}

// Builds the range text for both index errors: index 5 on three items ends in "index 5 beyond
// bounds [0 .. 2]". The empty array needs its own wording because size() - 1 would wrap around to
// a huge number.
std::string beyondBounds(ArrayObject* self, SEL op, NSUInteger index)
{
    std::string r = methodLabel(self, op) + ": index " + std::to_string(index) + " beyond bounds";
    if (self->items.empty()) return r + " for empty array";
    return r + " [0 .. " + std::to_string(self->items.size() - 1) + "]";
}

// The item comes back without an extra retain, so a caller that needs it after the array lets go
// of it must retain it. The index is unsigned: a caller's -1 arrives as 4294967295 and fails the
// same single check.
id objectAtIndex(ArrayObject* self, SEL op, NSUInteger index)
{
    if (index >= self->items.size())
        raise(NSRangeException, "*** " + beyondBounds(self, op, index));
    return self->items[index];
}

// An empty array answers nil here, where objectAtIndex: would raise.
id lastObject(ArrayObject* self, SEL)
{
    return self->items.empty() ? nullptr : self->items.back();
}

// Scans from the front, so among equal items the lowest index wins. Nil skips the scan and gives
// NSNotFound.
NSUInteger indexOfObject(ArrayObject* self, SEL, id object)
{
    if (object)
        for (size_t i = 0; i < self->items.size(); ++i)
            if (keysEqual(object, self->items[i])) return NSUInteger(i);
    return NSUInteger(NSNotFound);
}

BOOL containsObject(ArrayObject* self, SEL op, id object)
{
    return indexOfObject(self, op, object) != NSUInteger(NSNotFound) ? YES : NO;
}

// Items are compared pairwise, so order matters. The size check comes first, which keeps the loop
// from running past the end of the other array.
BOOL arrayIsEqual(ArrayObject* self, SEL, id other)
{
    ArrayObject* o = asArray(other);
    if (!o || o->items.size() != self->items.size()) return NO;
    for (size_t i = 0; i < self->items.size(); ++i)
        if (!keysEqual(self->items[i], o->items[i])) return NO;
    return YES;
}

// Equal arrays must have equal hashes, and equal arrays have equal counts, so the count is enough.
// Different arrays of the same length share a hash and are told apart by isEqual:.
NSUInteger arrayHash(ArrayObject* self, SEL)
{
    return NSUInteger(self->items.size());
}

void addObject(ArrayObject* self, SEL op, id object)
{
    if (!object) raiseInvalidArgument("*** " + methodLabel(self, op) + ": object cannot be nil");
    self->items.push_back(objc_retain(object));
}

void insertObject(ArrayObject* self, SEL op, id object, NSUInteger index)
{
    if (!object) raiseInvalidArgument("*** " + methodLabel(self, op) + ": object cannot be nil");
    // An index equal to the count is allowed and appends: with three items, 3 is accepted and 4
    // raises.
    if (index > self->items.size()) raise(NSRangeException, "*** " + beyondBounds(self, op, index));
    self->items.insert(self->items.begin() + index, objc_retain(object));
}

void removeObjectAtIndex(ArrayObject* self, SEL op, NSUInteger index)
{
    if (index >= self->items.size())
        raise(NSRangeException, "*** " + beyondBounds(self, op, index));
    // The item leaves the vector before its release, since the release may destroy it and run code
    // that looks at this array again.
    id o = self->items[index];
    self->items.erase(self->items.begin() + index);
    objc_release(o);
}

void removeAllObjects(ArrayObject* self, SEL)
{
    // The items are moved to a local vector first, so the array is already empty when the releases
    // run code of the destroyed objects.
    std::vector<id> items;
    items.swap(self->items);
    for (id o : items)
        objc_release(o);
}

// Copies are immutable, mutable copies mutable; an immutable array copies as itself.
id arrayCopy(ArrayObject* self, bool asMutable)
{
    // Sharing the object is only right while nobody can change it, so a mutable receiver goes on
    // to a real copy. Either way the caller owns one reference.
    if (!asMutable && !isKind(self, "NSMutableArray"_cls)) return objc_retain(self);
    auto* a = objc::create<ArrayObject>(asMutable ? "NSMutableArray"_cls : "NSArray"_cls);
    a->items.reserve(self->items.size());
    // The copy is shallow: both arrays hold the same items, each with its own retain.
    for (id o : self->items)
        a->items.push_back(objc_retain(o));
    return a;
}

id arrayCopyWithZone(ArrayObject* self, SEL, void*)
{
    return arrayCopy(self, false);
}

id arrayMutableCopyWithZone(ArrayObject* self, SEL, void*)
{
    return arrayCopy(self, true);
}

}  // namespace

// Gives back the one retain taken for each item still held.
ArrayObject::~ArrayObject()
{
    for (id o : items)
        objc_release(o);
}

// The methods that change an array are registered on NSMutableArray alone, which is what lets
// arrayCopy treat other arrays as fixed. A new mutating method belongs there too.
void installArrays()
{
    auto [arr, marr] = defineCollectionClasses<ArrayObject>("NSArray", "NSMutableArray");

    objc::addClassMethod<&array>(arr, "array");
    objc::addClassMethod<&arrayWithObject>(arr, "arrayWithObject:");
    objc::addClassMethod<&arrayWithCapacity>(marr, "arrayWithCapacity:");
    objc::addMethod<&arrayCopyWithZone>(arr, "copyWithZone:");
    objc::addMethod<&arrayMutableCopyWithZone>(arr, "mutableCopyWithZone:");
    objc::addMethod<&count>(arr, "count");
    objc::addMethod<&objectAtIndex>(arr, "objectAtIndex:");
    objc::addMethod<&lastObject>(arr, "lastObject");
    objc::addMethod<&indexOfObject>(arr, "indexOfObject:");
    objc::addMethod<&containsObject>(arr, "containsObject:");
    objc::addMethod<&arrayIsEqual>(arr, "isEqual:");
    objc::addMethod<&arrayHash>(arr, "hash");
    objc::addMethod<&collectionDescription>(arr, "description");
    objc::addMethod<&addObject>(marr, "addObject:");
    objc::addMethod<&insertObject>(marr, "insertObject:atIndex:");
    objc::addMethod<&removeObjectAtIndex>(marr, "removeObjectAtIndex:");
    objc::addMethod<&removeAllObjects>(marr, "removeAllObjects");
}

}  // namespace foundation

using namespace foundation;

namespace {

// The array a Core Foundation reference names; NULL or another kind of object raises.
const ArrayObject* checkedArray(CFArrayRef array, const char* function)
{
    return static_cast<const ArrayObject*>(
        checkedObject(array, "NSArray"_cls, function, "an array"));
}

}  // namespace

extern "C" {

CFIndex CFArrayGetCount(CFArrayRef array)
{
    return CFIndex(checkedArray(array, "CFArrayGetCount")->items.size());
}

// Follows the Core Foundation Get rule: the caller does not own the result.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex idx)
{
    const ArrayObject* a = checkedArray(array, "CFArrayGetValueAtIndex");
    // CFIndex is signed, so negatives are rejected before the cast to size_t.
    if (idx < 0 || size_t(idx) >= a->items.size())
        raise(NSRangeException, "*** CFArrayGetValueAtIndex(): index out of bounds");
    return a->items[size_t(idx)];
}

}  // extern "C"
