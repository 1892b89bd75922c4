// CFStringNormalize: the four Unicode normalisation forms, through utf8proc.
#include <utf8proc.h>

#include <cstdlib>

#include "encodings.h"
#include "strings.h"

using namespace foundation;

namespace {

// Appends the normal form of text, which holds no unpaired surrogate; false when utf8proc fails.
bool normaliseRun(std::u16string_view text, utf8proc_option_t options, std::u16string& out)
{
    if (text.empty()) return true;
    std::string utf8 = encodeUTF8(text);
    utf8proc_uint8_t* mapped = nullptr;
    utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                                      utf8proc_ssize_t(utf8.size()), &mapped, options);
    auto units =
        n >= 0 ? decodeUTF8(reinterpret_cast<const char*>(mapped), size_t(n)) : std::nullopt;
    std::free(mapped);
    if (units) out += *units;
    return units.has_value();
}

// The normal form of units. utf8proc reads valid Unicode only; an unpaired surrogate has no
// decomposition, combines with nothing and stops reordering, so no form changes it: the text
// between such surrogates is normalised run by run and the surrogates kept as they are.
bool normalise(std::u16string_view units, utf8proc_option_t options, std::u16string& out)
{
    size_t start = 0;
    for (size_t i = 0; i < units.size();) {
        Character c = characterAt(units, i);
        if (isSurrogate(c.code)) {
            if (!normaliseRun(units.substr(start, i - start), options, out)) return false;
            out.push_back(units[i]);
            start = i + 1;
        }
        i += c.units;
    }
    return normaliseRun(units.substr(start), options, out);
}

}  // namespace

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
    std::u16string out;
    if (!normalise(s->units, utf8proc_option_t(options), out)) return;
    s->units.assign(out);
    changed(s);
}

}  // extern "C"
