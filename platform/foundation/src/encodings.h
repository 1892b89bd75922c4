// Conversions between UTF-16 text and the byte encodings Core Foundation strings support.
#pragma once

#include "internal.h"

namespace foundation {

// The character at units[i]: its code point and the units it takes, 2 for a surrogate pair. An
// unpaired surrogate is a character of its own, its code point the unit itself.
struct Character
{
    char32_t code;
    size_t units;
};
Character characterAt(std::u16string_view units, size_t i);
bool isSurrogate(char32_t c);

bool encodingSupported(CFStringEncoding encoding);
// Appends the bytes of the character at units[i] and answers how many units it took, or 0 when
// the encoding has no form for it. Only the UTF-16 forms have one for an unpaired surrogate.
size_t encodeOne(std::u16string_view units, size_t i, CFStringEncoding encoding, std::string& out);

// The UTF-32 forms, in the machine's order or a given one.
inline bool isUTF32(CFStringEncoding e)
{
    return e == kCFStringEncodingUTF32 || e == kCFStringEncodingUTF32BE ||
           e == kCFStringEncodingUTF32LE;
}

// The Core Foundation encoding of a Foundation one; none for encodings this Foundation lacks.
std::optional<CFStringEncoding> cfEncoding(NSStringEncoding e);
// Converts units to bytes of encoding, all or nothing.
std::optional<std::string> encodeAll(std::u16string_view units, CFStringEncoding encoding);

}  // namespace foundation
