// CFStringNormalize: the four Unicode normalisation forms, through utf8proc.
#include <utf8proc.h>

#include <cstdlib>

#include "strings.h"

using namespace foundation;

extern "C" {

void CFStringNormalize(CFMutableStringRef str, CFStringNormalizationForm form)
{
    StringObject* s = checkedMutableString(str, "CFStringNormalize");
    // utf8proc composes (C, KC) or decomposes (D, KD); COMPAT adds the compatibility mappings.
    int options = UTF8PROC_STABLE;
    switch (form) {
        case kCFStringNormalizationFormD:
            options |= UTF8PROC_DECOMPOSE;
            break;
        case kCFStringNormalizationFormKD:
            options |= UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT;
            break;
        case kCFStringNormalizationFormC:
            options |= UTF8PROC_COMPOSE;
            break;
        case kCFStringNormalizationFormKC:
            options |= UTF8PROC_COMPOSE | UTF8PROC_COMPAT;
            break;
        default:
            raiseInvalidArgument("*** CFStringNormalize() called with an unknown form");
    }
    std::string utf8 = encodeUTF8(s->units);
    utf8proc_uint8_t* out = nullptr;
    utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     utf8proc_ssize_t(utf8.size()), &out, utf8proc_option_t(options));
    if (n >= 0) {
        auto units = decodeUTF8(reinterpret_cast<const char*>(out), size_t(n));
        if (units) s->units = std::move(*units);
        changed(s);
    }
    std::free(out);
}

}  // extern "C"
