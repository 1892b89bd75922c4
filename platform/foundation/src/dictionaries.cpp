// NSDictionary and NSMutableDictionary, and the Core Foundation calls that read them. A
// dictionary copies its keys and retains its values, as Cocoa's do; keys are found by hash and
// isEqual: in a key table, and allKeys, allValues and descriptions list them in the order they
// were first added.
#include "collections.h"

namespace foundation {
namespace {

using objc::send;

// Stores object under a copy of key. The copy is what Cocoa keeps, so a key whose class does
// not answer copyWithZone: raises, and a mutable key cannot change under the dictionary; an
// immutable string or number answers itself. An equal key already present keeps its place and
// gets the new value.
void store(DictionaryObject* self, SEL op, id object, id key)
{
    id copied = send<id>(key, "copy"_sel);
    if (!copied)
        raiseInvalidArgument("*** " + methodLabel(self, op) +
                             ": the key's copy is nil (key: " + describeObject(key) + ")");
    NSUInteger hash;
    KeyTable::Probe probe;
    try {
        hash = keyHash(copied);
        probe = self->table.probeForAdd(copied, hash);
    } catch (...) {
        objc_release(copied);
        throw;
    }
    objc_retain(object);
    if (probe.position < 0) {
        self->table.addAt(probe, copied, object, hash);
        return;
    }
    KeyTable::Entry& e = self->table.at(size_t(probe.position));
    id old = e.value;
    e.value = object;
    objc_release(copied);
    objc_release(old);
}

void checkPair(id self, SEL op, id object, id key)
{
    if (!key) raiseInvalidArgument("*** " + methodLabel(self, op) + ": key cannot be nil");
    if (!object)
        raiseInvalidArgument("*** " + methodLabel(self, op) +
                             ": object cannot be nil (key: " + describeObject(key) + ")");
}

void setObjectForKey(DictionaryObject* self, SEL op, id object, id key)
{
    checkPair(self, op, object, key);
    store(self, op, object, key);
}

id dictionary(Class self, SEL)
{
    return newAutoreleased(self);
}

id dictionaryWithCapacity(Class self, SEL, NSUInteger capacity)
{
    id d = newAutoreleased(self);
    static_cast<DictionaryObject*>(d)->table.reserve(reservedCapacity(capacity));
    return d;
}

id dictionaryWithObjectForKey(Class self, SEL op, id object, id key)
{
    checkPair(self, op, object, key);
    id d = newAutoreleased(self);
    store(static_cast<DictionaryObject*>(d), op, object, key);
    return d;
}

// The arrays pair up by index; nil arrays are empty ones.
id dictionaryWithObjectsForKeys(Class self, SEL op, NSArray* objects, NSArray* keys)
{
    ArrayObject* o = asArray(objects);
    ArrayObject* k = asArray(keys);
    if ((objects && !o) || (keys && !k))
        raiseInvalidArgument("*** " + methodLabel(self, op) + ": objects and keys must be arrays");
    size_t count = o ? o->items.size() : 0;
    size_t keyCount = k ? k->items.size() : 0;
    if (count != keyCount)
        raiseInvalidArgument("*** " + methodLabel(self, op) + ": count of objects (" +
                             std::to_string(count) + ") differs from count of keys (" +
                             std::to_string(keyCount) + ")");
    id d = newAutoreleased(self);
    auto* dict = static_cast<DictionaryObject*>(d);
    dict->table.reserve(reservedCapacity(NSUInteger(count)));
    for (size_t i = 0; i < count; ++i)
        store(dict, op, o->items[i], k->items[i]);
    return d;
}

NSUInteger dictionaryCount(DictionaryObject* self, SEL)
{
    return NSUInteger(self->table.count());
}

id objectForKey(DictionaryObject* self, SEL, id key)
{
    long i = key ? self->table.find(key) : -1;
    return i >= 0 ? self->table.at(size_t(i)).value : nullptr;
}

id collect(DictionaryObject* self, bool keys)
{
    id a = newAutoreleased("NSArray"_cls);
    auto* items = static_cast<ArrayObject*>(a);
    items->items.reserve(self->table.count());
    self->table.forEach([&](const KeyTable::Entry& e) {
        items->items.push_back(objc_retain(keys ? e.key : e.value));
    });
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

void releaseEntry(const KeyTable::Entry& e)
{
    objc_release(e.key);
    objc_release(e.value);
}

void removeObjectForKey(DictionaryObject* self, SEL op, id key)
{
    if (!key) raiseInvalidArgument("*** " + methodLabel(self, op) + ": key cannot be nil");
    long i = self->table.find(key);
    if (i >= 0) releaseEntry(self->table.take(size_t(i)));
}

void removeAllEntries(DictionaryObject* self, SEL)
{
    for (const KeyTable::Entry& e : self->table.takeAll())
        releaseEntry(e);
}

BOOL dictionaryIsEqual(DictionaryObject* self, SEL, id other)
{
    DictionaryObject* o = asDictionary(other);
    if (!o || o->table.count() != self->table.count()) return NO;
    bool equal = true;
    self->table.forEach([&](const KeyTable::Entry& e) {
        if (!equal) return;
        long i = o->table.find(e.key, e.hash);
        equal = i >= 0 && keysEqual(e.value, o->table.at(size_t(i)).value);
    });
    return equal ? YES : NO;
}

NSUInteger dictionaryHash(DictionaryObject* self, SEL)
{
    return NSUInteger(self->table.count());
}

// Copies are immutable, mutable copies mutable; an immutable dictionary copies as itself. The
// keys are already copies, so the new dictionary retains them.
id dictionaryCopy(DictionaryObject* self, bool asMutable)
{
    if (!asMutable && !isKind(self, "NSMutableDictionary"_cls)) return objc_retain(self);
    auto* d =
        objc::create<DictionaryObject>(asMutable ? "NSMutableDictionary"_cls : "NSDictionary"_cls);
    d->table.reserve(self->table.count());
    self->table.forEach([&](const KeyTable::Entry& e) {
        d->table.add(objc_retain(e.key), objc_retain(e.value), e.hash);
    });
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

}  // namespace

DictionaryObject::~DictionaryObject()
{
    table.forEach(releaseEntry);
}

void installDictionaries()
{
    auto [dict, mdict] =
        defineCollectionClasses<DictionaryObject>("NSDictionary", "NSMutableDictionary");

    objc::addClassMethod<&dictionary>(dict, "dictionary");
    objc::addClassMethod<&dictionaryWithObjectForKey>(dict, "dictionaryWithObject:forKey:");
    objc::addClassMethod<&dictionaryWithObjectsForKeys>(dict, "dictionaryWithObjects:forKeys:");
    objc::addClassMethod<&dictionaryWithCapacity>(mdict, "dictionaryWithCapacity:");
    objc::addMethod<&dictionaryCopyWithZone>(dict, "copyWithZone:");
    objc::addMethod<&dictionaryMutableCopyWithZone>(dict, "mutableCopyWithZone:");
    objc::addMethod<&dictionaryCount>(dict, "count");
    objc::addMethod<&objectForKey>(dict, "objectForKey:");
    objc::addMethod<&allKeys>(dict, "allKeys");
    objc::addMethod<&allValues>(dict, "allValues");
    objc::addMethod<&dictionaryIsEqual>(dict, "isEqual:");
    objc::addMethod<&dictionaryHash>(dict, "hash");
    objc::addMethod<&collectionDescription>(dict, "description");
    objc::addMethod<&setObjectForKey>(mdict, "setObject:forKey:");
    objc::addMethod<&removeObjectForKey>(mdict, "removeObjectForKey:");
    objc::addMethod<&removeAllEntries>(mdict, "removeAllObjects");
}

}  // namespace foundation

using namespace foundation;

namespace {

// The dictionary a Core Foundation reference names; NULL or another kind of object raises.
const DictionaryObject* checkedDictionary(CFDictionaryRef dict, const char* function)
{
    return static_cast<const DictionaryObject*>(
        checkedObject(dict, "NSDictionary"_cls, function, "a dictionary"));
}

}  // namespace

extern "C" {

CFIndex CFDictionaryGetCount(CFDictionaryRef dict)
{
    return CFIndex(checkedDictionary(dict, "CFDictionaryGetCount")->table.count());
}

const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key)
{
    const DictionaryObject* d = checkedDictionary(dict, "CFDictionaryGetValue");
    long i = key ? d->table.find(static_cast<id>(const_cast<void*>(key))) : -1;
    return i >= 0 ? d->table.at(size_t(i)).value : nullptr;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values)
{
    const DictionaryObject* d = checkedDictionary(dict, "CFDictionaryGetKeysAndValues");
    d->table.forEach([&](const KeyTable::Entry& e) {
        if (keys) *keys++ = e.key;
        if (values) *values++ = e.value;
    });
}

}  // extern "C"
