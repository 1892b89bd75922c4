// Conversions between UTF-16 text and the byte encodings Core Foundation strings support.
#pragma once

#include "internal.h"

namespace foundation {

bool encodingSupported(CFStringEncoding encoding);
// Appends the bytes of the character at units[i] (a surrogate pair is one character) and
// answers how many units it took, or 0 when the encoding has no form for it.
size_t encodeOne(const std::u16string& units, size_t i, CFStringEncoding encoding,
                 std::string& out);

// The Core Foundation encoding of a Foundation one; none for encodings this Foundation lacks.
std::optional<CFStringEncoding> cfEncoding(NSStringEncoding e);
// Converts units to bytes of encoding, all or nothing.
std::optional<std::string> encodeAll(const std::u16string& units, CFStringEncoding encoding);

}  // namespace foundation
