// What the string files share: the string classes, the checks of Core Foundation string
// arguments, and the note that a string's text changed.
#pragma once

#include "internal.h"

namespace foundation {

Class stringClass();         // NSString
Class mutableStringClass();  // NSMutableString
bool isMutable(id s);

// The string a Core Foundation argument names; NULL or another kind of object raises
// NSInvalidArgumentException naming the function, and so does an immutable string where a
// mutable one is needed.
StringObject* checkedString(CFTypeRef cf, const char* function);
StringObject* checkedMutableString(CFTypeRef cf, const char* function);

// Drops what was derived from the text (UTF8String's answer); call after changing units.
void changed(StringObject* s);

}  // namespace foundation
