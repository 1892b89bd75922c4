// What the collection files share: the checked casts to their instance types, the helpers that
// make collections, and the installer of each kind. Classes are reached through the runtime's
// cached class literals, so no hot path looks a class up by name.
#pragma once

#include <utility>

#include "internal.h"

namespace foundation {

ArrayObject* asArray(id o);  // the array, or null when o is not one
DictionaryObject* asDictionary(id o);
SetObject* asSet(id o);

// [[[cls alloc] init] autorelease]
id newAutoreleased(Class cls);

// Capacities are hints: room is set aside for at most this many items up front, so a capacity
// beyond what memory holds still makes a collection that grows as items come.
NSUInteger reservedCapacity(NSUInteger capacity);

// description of arrays, dictionaries and sets: their contents as Cocoa prints them.
id collectionDescription(id self, SEL);

// Registers a collection class whose instances are T and its mutable subclass; answers both.
template <class T>
std::pair<Class, Class> defineCollectionClasses(const char* name, const char* mutableName)
{
    Class cls = objc_allocateClassPair("NSObject"_cls, name, 0);
    objc::setInstanceType<T>(cls);
    objc_registerClassPair(cls);
    Class mutableCls = objc_allocateClassPair(cls, mutableName, 0);
    objc_registerClassPair(mutableCls);
    return {cls, mutableCls};
}

void installArrays();
void installDictionaries();
void installSets();

}  // namespace foundation
