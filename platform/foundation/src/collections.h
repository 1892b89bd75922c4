// What the collection files share: the checked casts to their instance types, the helpers that
// make collections, and the installer of each kind. Classes are reached through the runtime's
// cached class literals, so no hot path looks a class up by name.
#pragma once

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

void installArrays();
void installDictionaries();
void installSets();

}  // namespace foundation
