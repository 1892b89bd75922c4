// NSArray, NSMutableArray, NSDictionary and NSMutableDictionary, and the Core Foundation calls
// that read them. Collections retain what they hold; dictionary keys are compared with isEqual:
// after a hash match and kept in insertion order.
#include "internal.h"

namespace foundation {
namespace {

using objc::send;

Class arrayClass()
{
    return classNamed("NSArray");
}
Class dictionaryClass()
{
    return classNamed("NSDictionary");
}

NSUInteger hashOf(id o)
{
    return send<NSUInteger>(o, "hash"_sel);
}
bool equal(id a, id b)
{
    return a == b || send<BOOL>(a, "isEqual:"_sel, b);
}

ArrayObject* asArray(id o)
{
    if (!o || !isKind(o, arrayClass())) return nullptr;
    return static_cast<ArrayObject*>(o);
}

DictionaryObject* asDictionary(id o)
{
    if (!o || !isKind(o, dictionaryClass())) return nullptr;
    return static_cast<DictionaryObject*>(o);
}

// Capacities are hints: room is set aside for at most this many items up front, so a capacity
// beyond what memory holds still makes a collection that grows as items come.
constexpr NSUInteger kMaxReserved = 4096;

NSUInteger reserved(NSUInteger capacity)
{
    return capacity < kMaxReserved ? capacity : kMaxReserved;
}

id newAutoreleased(Class cls)
{
    return send<id>(send<id>(send<id>(cls, "alloc"_sel), "init"_sel), "autorelease"_sel);
}

// ---------------------------------------------------------------------------------------------
// Arrays.

id array(Class self, SEL)
{
    return newAutoreleased(self);
}
id arrayWithCapacity(Class self, SEL, NSUInteger capacity)
{
    id a = newAutoreleased(self);
    static_cast<ArrayObject*>(a)->items.reserve(reserved(capacity));
    return a;
}

id arrayWithObject(Class self, SEL op, id object)
{
    if (!object) raiseInvalidArgument(methodLabel(self, op) + ": object cannot be nil");
    id a = newAutoreleased(self);
    static_cast<ArrayObject*>(a)->items.push_back(objc_retain(object));
    return a;
}

NSUInteger count(ArrayObject* self, SEL)
{
    return NSUInteger(self->items.size());
}

std::string beyondBounds(ArrayObject* self, SEL op, NSUInteger index)
{
    std::string r = methodLabel(self, op) + ": index " + std::to_string(index) + " beyond bounds";
    if (self->items.empty()) return r + " for empty array";
    return r + " [0 .. " + std::to_string(self->items.size() - 1) + "]";
}

id objectAtIndex(ArrayObject* self, SEL op, NSUInteger index)
{
    if (index >= self->items.size())
        raise(NSRangeException, "*** " + beyondBounds(self, op, index));
    return self->items[index];
}

id lastObject(ArrayObject* self, SEL)
{
    return self->items.empty() ? nullptr : self->items.back();
}

NSUInteger indexOfObject(ArrayObject* self, SEL, id object)
{
    if (object)
        for (size_t i = 0; i < self->items.size(); ++i)
            if (equal(object, self->items[i])) return NSUInteger(i);
    return NSUInteger(NSNotFound);
}

BOOL containsObject(ArrayObject* self, SEL op, id object)
{
    return indexOfObject(self, op, object) != NSUInteger(NSNotFound) ? YES : NO;
}

BOOL arrayIsEqual(ArrayObject* self, SEL, id other)
{
    ArrayObject* o = asArray(other);
    if (!o || o->items.size() != self->items.size()) return NO;
    for (size_t i = 0; i < self->items.size(); ++i)
        if (!equal(self->items[i], o->items[i])) return NO;
    return YES;
}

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
    if (index > self->items.size()) raise(NSRangeException, "*** " + beyondBounds(self, op, index));
    self->items.insert(self->items.begin() + index, objc_retain(object));
}

void removeObjectAtIndex(ArrayObject* self, SEL op, NSUInteger index)
{
    if (index >= self->items.size())
        raise(NSRangeException, "*** " + beyondBounds(self, op, index));
    id o = self->items[index];
    self->items.erase(self->items.begin() + index);
    objc_release(o);
}

void removeAllObjects(ArrayObject* self, SEL)
{
    std::vector<id> items;
    items.swap(self->items);
    for (id o : items)
        objc_release(o);
}

bool isMutableKind(id o, const char* mutableClass)
{
    return isKind(o, classNamed(mutableClass));
}

// Copies are immutable, mutable copies mutable; an immutable collection copies as itself.
id arrayCopy(ArrayObject* self, bool asMutable)
{
    if (!asMutable && !isMutableKind(self, "NSMutableArray")) return objc_retain(self);
    auto* a = objc::create<ArrayObject>(classNamed(asMutable ? "NSMutableArray" : "NSArray"));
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

id dictionaryCopy(DictionaryObject* self, bool asMutable)
{
    if (!asMutable && !isMutableKind(self, "NSMutableDictionary")) return objc_retain(self);
    auto* d = objc::create<DictionaryObject>(
        classNamed(asMutable ? "NSMutableDictionary" : "NSDictionary"));
    for (auto& [k, v] : self->entries)
        d->entries.emplace_back(objc_retain(k), objc_retain(v));
    d->hashes = self->hashes;
    return d;
}

id dictionaryCopyWithZone(DictionaryObject* self, SEL, void*)
{
    return dictionaryCopy(self, false);
}
id dictionaryMutableCopyWithZone(DictionaryObject* self, SEL, void*)
{
    return dictionaryCopy(self, true);
}

id arrayDescription(ArrayObject* self, SEL)
{
    return NSStr(describeNested(self, 0));
}

// ---------------------------------------------------------------------------------------------
// Dictionaries.

id dictionary(Class self, SEL)
{
    return newAutoreleased(self);
}
id dictionaryWithCapacity(Class self, SEL, NSUInteger capacity)
{
    id d = newAutoreleased(self);
    static_cast<DictionaryObject*>(d)->entries.reserve(reserved(capacity));
    return d;
}

void setObjectForKey(DictionaryObject* self, SEL op, id object, id key)
{
    if (!key) raiseInvalidArgument("*** " + methodLabel(self, op) + ": key cannot be nil");
    if (!object)
        raiseInvalidArgument("*** " + methodLabel(self, op) +
                             ": object cannot be nil (key: " + describeObject(key) + ")");
    objc_retain(object);
    long i = self->find(key);
    if (i >= 0) {
        id old = self->entries[size_t(i)].second;
        self->entries[size_t(i)].second = object;
        objc_release(old);
    } else {
        self->hashes.push_back(hashOf(key));
        self->entries.emplace_back(objc_retain(key), object);
    }
}

id dictionaryWithObjectForKey(Class self, SEL op, id object, id key)
{
    id d = newAutoreleased(self);
    setObjectForKey(static_cast<DictionaryObject*>(d), op, object, key);
    return d;
}

NSUInteger dictionaryCount(DictionaryObject* self, SEL)
{
    return NSUInteger(self->entries.size());
}

id objectForKey(DictionaryObject* self, SEL, id key)
{
    long i = key ? self->find(key) : -1;
    return i >= 0 ? self->entries[size_t(i)].second : nullptr;
}

id collect(DictionaryObject* self, bool keys)
{
    id a = newAutoreleased(classNamed("NSArray"));
    auto* items = static_cast<ArrayObject*>(a);
    for (auto& [k, v] : self->entries)
        items->items.push_back(objc_retain(keys ? k : v));
    return a;
}

id allKeys(DictionaryObject* self, SEL)
{
    return collect(self, true);
}
id allValues(DictionaryObject* self, SEL)
{
    return collect(self, false);
}

void removeObjectForKey(DictionaryObject* self, SEL op, id key)
{
    if (!key) raiseInvalidArgument("*** " + methodLabel(self, op) + ": key cannot be nil");
    long i = self->find(key);
    if (i < 0) return;
    auto [k, v] = self->entries[size_t(i)];
    self->entries.erase(self->entries.begin() + i);
    self->hashes.erase(self->hashes.begin() + i);
    objc_release(k);
    objc_release(v);
}

void removeAllEntries(DictionaryObject* self, SEL)
{
    std::vector<std::pair<id, id>> entries;
    entries.swap(self->entries);
    self->hashes.clear();
    for (auto& [k, v] : entries) {
        objc_release(k);
        objc_release(v);
    }
}

BOOL dictionaryIsEqual(DictionaryObject* self, SEL, id other)
{
    DictionaryObject* o = asDictionary(other);
    if (!o || o->entries.size() != self->entries.size()) return NO;
    for (auto& [k, v] : self->entries) {
        long i = o->find(k);
        if (i < 0 || !equal(v, o->entries[size_t(i)].second)) return NO;
    }
    return YES;
}

NSUInteger dictionaryHash(DictionaryObject* self, SEL)
{
    return NSUInteger(self->entries.size());
}

id dictionaryDescription(DictionaryObject* self, SEL)
{
    return NSStr(describeNested(self, 0));
}

}  // namespace

ArrayObject::~ArrayObject()
{
    for (id o : items)
        objc_release(o);
}

DictionaryObject::~DictionaryObject()
{
    for (auto& [k, v] : entries) {
        objc_release(k);
        objc_release(v);
    }
}

long DictionaryObject::find(id key) const
{
    NSUInteger h = hashOf(key);
    for (size_t i = 0; i < entries.size(); ++i)
        if (hashes[i] == h && equal(entries[i].first, key)) return long(i);
    return -1;
}

void installCollections()
{
    Class root = classNamed("NSObject");
    Class arr = objc_allocateClassPair(root, "NSArray", 0);
    objc::setInstanceType<ArrayObject>(arr);
    objc_registerClassPair(arr);
    Class marr = objc_allocateClassPair(arr, "NSMutableArray", 0);
    objc_registerClassPair(marr);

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
    objc::addMethod<&arrayDescription>(arr, "description");
    objc::addMethod<&addObject>(marr, "addObject:");
    objc::addMethod<&insertObject>(marr, "insertObject:atIndex:");
    objc::addMethod<&removeObjectAtIndex>(marr, "removeObjectAtIndex:");
    objc::addMethod<&removeAllObjects>(marr, "removeAllObjects");

    Class dict = objc_allocateClassPair(root, "NSDictionary", 0);
    objc::setInstanceType<DictionaryObject>(dict);
    objc_registerClassPair(dict);
    Class mdict = objc_allocateClassPair(dict, "NSMutableDictionary", 0);
    objc_registerClassPair(mdict);

    objc::addClassMethod<&dictionary>(dict, "dictionary");
    objc::addClassMethod<&dictionaryWithObjectForKey>(dict, "dictionaryWithObject:forKey:");
    objc::addClassMethod<&dictionaryWithCapacity>(mdict, "dictionaryWithCapacity:");
    objc::addMethod<&dictionaryCopyWithZone>(dict, "copyWithZone:");
    objc::addMethod<&dictionaryMutableCopyWithZone>(dict, "mutableCopyWithZone:");
    objc::addMethod<&dictionaryCount>(dict, "count");
    objc::addMethod<&objectForKey>(dict, "objectForKey:");
    objc::addMethod<&allKeys>(dict, "allKeys");
    objc::addMethod<&allValues>(dict, "allValues");
    objc::addMethod<&dictionaryIsEqual>(dict, "isEqual:");
    objc::addMethod<&dictionaryHash>(dict, "hash");
    objc::addMethod<&dictionaryDescription>(dict, "description");
    objc::addMethod<&setObjectForKey>(mdict, "setObject:forKey:");
    objc::addMethod<&removeObjectForKey>(mdict, "removeObjectForKey:");
    objc::addMethod<&removeAllEntries>(mdict, "removeAllObjects");
}

}  // namespace foundation

using namespace foundation;

namespace {

// The collection a Core Foundation reference names; NULL or another kind of object raises.
const ArrayObject* checkedArray(CFArrayRef array, const char* function)
{
    return static_cast<const ArrayObject*>(
        checkedObject(array, arrayClass(), function, "an array"));
}

const DictionaryObject* checkedDictionary(CFDictionaryRef dict, const char* function)
{
    return static_cast<const DictionaryObject*>(
        checkedObject(dict, dictionaryClass(), function, "a dictionary"));
}

}  // namespace

extern "C" {

CFIndex CFArrayGetCount(CFArrayRef array)
{
    return CFIndex(checkedArray(array, "CFArrayGetCount")->items.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex idx)
{
    const ArrayObject* a = checkedArray(array, "CFArrayGetValueAtIndex");
    if (idx < 0 || size_t(idx) >= a->items.size())
        raise(NSRangeException, "*** CFArrayGetValueAtIndex(): index out of bounds");
    return a->items[size_t(idx)];
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dict)
{
    return CFIndex(checkedDictionary(dict, "CFDictionaryGetCount")->entries.size());
}

const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key)
{
    const DictionaryObject* d = checkedDictionary(dict, "CFDictionaryGetValue");
    long i = key ? d->find(static_cast<id>(const_cast<void*>(key))) : -1;
    return i >= 0 ? d->entries[size_t(i)].second : nullptr;
}

}  // extern "C"
