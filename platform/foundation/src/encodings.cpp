// Byte encodings of strings: Mac OS Roman, ASCII, ISO Latin 1, Windows Latin 1, UTF-8, UTF-16,
// and Foundation's encoding numbers for them.
// Decoding is strict: a byte or sequence with no character in the encoding fails the whole
// conversion, as Core Foundation's constructors answer NULL for it.
#include "encodings.h"

#include <array>
#include <unordered_map>

namespace foundation {
namespace {

// Mac OS Roman, with the euro sign at 0xDB and the Apple logo (private use U+F8FF) at 0xF0.
constexpr std::array<char16_t, 256> kMacRoman = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,  // 00
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,  // 08
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,  // 10
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,  // 78
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Windows Latin 1 (code page 1252) at 0x80 to 0x9F; 0 marks the five undefined bytes. The rest
// of the page is ISO Latin 1.
constexpr std::array<char16_t, 32> kWindowsLatin1High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// Builds the inverse of a decoding table for encodeOne, where first is the byte that table[0]
// stands for. For kWindowsLatin1High, with first 0x80, entry 0 gives U+20AC -> 0x80.
template <size_t N>
std::unordered_map<char16_t, uint8_t> reverse(const std::array<char16_t, N>& table, int first)
{
    std::unordered_map<char16_t, uint8_t> map;
    for (size_t i = 0; i < N; ++i)
        if (table[i] || i + first == 0) map.emplace(table[i], uint8_t(i + first));
    return map;
}

// Writes the shortest UTF-8 form of c, with six bits in each trailing byte. It checks nothing, so
// callers must have replaced or refused surrogates first. U+20AC takes the three-byte branch: 0xE0
// | 0x2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | c >> 6));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | c >> 12));
        out.push_back(char(0x80 | (c >> 6 & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | c >> 18));
        out.push_back(char(0x80 | (c >> 12 & 0x3F)));
        out.push_back(char(0x80 | (c >> 6 & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The decoders write into a buffer that decodeInto sized once for the most units the bytes can
// give, with no growth per character, and answer how many units they wrote (npos for bytes
// that are not valid); decodeInto then sets the text's length to that.

size_t decodeUTF16(const uint8_t* b, size_t n, bool bigEndian, char16_t* out)
{
    // Units are copied without looking at surrogates, so an unpaired one gets through here, unlike
    // in UTF-8 and UTF-32. decodeInto has already refused an odd n, so no last byte is dropped
    // unnoticed.
    for (size_t i = 0; i + 1 < n; i += 2)
        *out++ = bigEndian ? char16_t(b[i] << 8 | b[i + 1]) : char16_t(b[i + 1] << 8 | b[i]);
    return n / 2;
}

// Four bytes a character; a surrogate code point or one beyond U+10FFFF is not valid.
size_t decodeUTF32(const uint8_t* b, size_t n, bool bigEndian, char16_t* out)
{
    char16_t* const first = out;
    for (size_t i = 0; i + 3 < n; i += 4) {
        // Each byte is widened to char32_t before its shift: a uint8_t promotes to int, and a byte
        // of 0x80 or more shifted left by 24 would not fit in a signed int.
        char32_t c = bigEndian ? char32_t(b[i]) << 24 | char32_t(b[i + 1]) << 16 |
                                     char32_t(b[i + 2]) << 8 | b[i + 3]
                               : char32_t(b[i + 3]) << 24 | char32_t(b[i + 2]) << 16 |
                                     char32_t(b[i + 1]) << 8 | b[i];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::string::npos;
        // Above U+FFFF the offset from 0x10000 has 20 bits, split ten and ten over a surrogate
        // pair. For U+1F600 the offset is 0xF600: its high bits 0x3D give 0xD83D, its low bits
        // 0x200 give 0xDE00.
        if (c >= 0x10000) {
            *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *out++ = char16_t(c);
        }
    }
    return static_cast<size_t>(out - first);
}

// Reads one sequence per turn: the lead byte sets how many continuation bytes follow, its own
// payload bits and the smallest code point that length may carry. The result is checked as a whole
// once its bits are joined, and the first bad sequence ends the decoding.
size_t decodeUTF8(const uint8_t* b, size_t n, char16_t* out)
{
    char16_t* const first = out;
    size_t i = 0;
    while (i < n) {
        uint8_t lead = b[i];
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
            continue;
        }
        int extra;
        char32_t c, min;
        // C0 and C1 are excluded because they could only start overlong forms of U+0000 to U+007F,
        // so no two-byte sequence that gets here falls below its min.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, c = lead & 0x1F, min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, c = lead & 0x0F, min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, c = lead & 0x07, min = 0x10000;
        } else {
            return std::string::npos;  // continuation byte, overlong lead or beyond U+10FFFF
        }
        // n - i counts the lead byte too, so it must exceed extra. With E2 82 at the end of the
        // input, 2 <= 2 fails the conversion before b[i + 2] would be read past the end.
        if (n - i <= size_t(extra)) return std::string::npos;
        for (int k = 1; k <= extra; ++k) {
            uint8_t cont = b[i + k];
            if ((cont & 0xC0) != 0x80) return std::string::npos;
            c = c << 6 | (cont & 0x3F);
        }
        // The lead ranges alone let some bad sequences through. E0 80 80 gives 0, below its min of
        // 0x800; F4 90 80 80 gives 0x110000, past the last code point; ED A0 80 gives the
        // surrogate 0xD800.
        if (c < min || c > 0x10FFFF || isSurrogate(c)) return std::string::npos;
        if (c < 0x10000) {
            *out++ = char16_t(c);
        } else {  // four bytes give two units
            c -= 0x10000;
            *out++ = char16_t(0xD800 + (c >> 10));
            *out++ = char16_t(0xDC00 + (c & 0x3FF));
        }
        i += extra + 1;
    }
    return size_t(out - first);
}

// Handles the encodings where a byte is exactly one unit, so success answers n. Any encoding not
// named in the switch is read as Windows Latin 1; decodeInto passes in only the four it lists.
size_t decodeSingleBytes(const uint8_t* b, size_t n, CFStringEncoding encoding, char16_t* out)
{
    switch (encoding) {
        case kCFStringEncodingMacRoman:
            for (size_t i = 0; i < n; ++i)
                out[i] = kMacRoman[b[i]];
            return n;
        case kCFStringEncodingASCII:
            for (size_t i = 0; i < n; ++i) {
                // ASCII has no characters above 0x7F, so one such byte fails the whole text, where
                // ISO Latin 1 below takes every byte as the code point of the same number.
                if (b[i] > 0x7F) return std::string::npos;
                out[i] = b[i];
            }
            return n;
        case kCFStringEncodingISOLatin1:
            for (size_t i = 0; i < n; ++i)
                out[i] = b[i];
            return n;
        default:  // Windows Latin 1
            for (size_t i = 0; i < n; ++i) {
                char16_t u = b[i];
                // Only 0x80 to 0x9F differ from ISO Latin 1. Byte 0x80 becomes U+20AC through
                // entry 0, whereas 0x81 finds a zero entry and fails the conversion.
                if (u >= 0x80 && u <= 0x9F) {
                    u = kWindowsLatin1High[u - 0x80];
                    if (!u) return std::string::npos;
                }
                out[i] = u;
            }
            return n;
    }
}

}  // namespace

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Picks the decoder, strips a byte-order mark where one counts, and gives the decoder a buffer
// large enough for the worst case. Empty input succeeds with an empty text, so callers must tell
// failure by the answer and not by the length.
bool decodeInto(Units& out, const uint8_t* b, size_t n, CFStringEncoding encoding, bool external)
{
    // Starts as failure, so a case that breaks early (a length that is no multiple of the unit
    // size, or an unknown encoding) ends in the same clean-up as a decoder that refused its bytes.
    size_t written = std::string::npos;
    switch (encoding) {
        case kCFStringEncodingMacRoman:
        case kCFStringEncodingASCII:
        case kCFStringEncodingISOLatin1:
        case kCFStringEncodingWindowsLatin1:
            written = decodeSingleBytes(b, n, encoding, out.overwrite(n));
            break;
        case kCFStringEncodingUTF8:
            // The mark is dropped only from an external representation. Otherwise EF BB BF decodes
            // like any other sequence and leaves U+FEFF at the start of the text.
            if (external && n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) b += 3, n -= 3;
            written = decodeUTF8(b, n, out.overwrite(n));  // never more units than bytes
            break;
        case kCFStringEncodingUTF16:
        case kCFStringEncodingUTF16BE:
        case kCFStringEncodingUTF16LE: {
            if (n % 2) break;
            // kCFStringEncodingUTF16 honours a byte-order mark. Without one, an external
            // representation is big-endian, as the Unicode standard reads unmarked UTF-16; other
            // bytes are in the machine's order, little-endian.
            bool big = encoding == kCFStringEncodingUTF16BE;
            // The BE and LE forms skip this block, so a mark in their bytes stays in the text as a
            // character: FE FF read as big-endian gives U+FEFF.
            if (encoding == kCFStringEncodingUTF16) {
                big = external;
                if (n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
                    big = b[0] == 0xFE;
                    // The mark is removed before the buffer is sized and the rest decoded, so it
                    // never becomes a unit. Input that is nothing but a mark gives an empty text.
                    b += 2, n -= 2;
                }
            }
            written = decodeUTF16(b, n, big, out.overwrite(n / 2));
            break;
        }
        case kCFStringEncodingUTF32:
        case kCFStringEncodingUTF32BE:
        case kCFStringEncodingUTF32LE: {
            if (n % 4) break;
            // As UTF-16: kCFStringEncodingUTF32 honours a byte-order mark, and without one an
            // external representation is big-endian, other bytes in the machine's order.
            bool big = encoding == kCFStringEncodingUTF32BE;
            if (encoding == kCFStringEncodingUTF32) {
                big = external;
                // All four bytes are compared, since the little-endian mark begins with the same
                // FF FE as that of UTF-16. After the match, a first byte of 0 is enough to tell
                // big-endian.
                if (n >= 4 && ((b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) ||
                               (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0))) {
                    big = b[0] == 0;
                    b += 4, n -= 4;
                }
            }
            // At most two units a character.
            written = decodeUTF32(b, n, big, out.overwrite(n / 2));
            break;
        }
        default:
            break;
    }
    // A decoder may have written some units before it met the bad bytes. Setting the size to 0
    // keeps that partial text from reaching the caller.
    if (written == std::string::npos) {
        out.setSize(0);
        return false;
    }
    out.setSize(written);
    return true;
}

std::optional<std::u16string> decodeBytes(const uint8_t* bytes, size_t length,
                                          CFStringEncoding encoding, bool external)
{
    Units units;
    if (!decodeInto(units, bytes, length, encoding, external)) return std::nullopt;
    return std::u16string(units.view());
}

// Passes external as false, so a leading byte-order mark is kept as U+FEFF.
std::optional<std::u16string> decodeUTF8(const char* bytes, size_t length)
{
    return decodeBytes(reinterpret_cast<const uint8_t*>(bytes), length, kCFStringEncodingUTF8,
                       false);
}

// The caller must keep i below units.size(). A high surrogate is joined only with a low one right
// after it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 and 2 units. A high surrogate
// at the end, or a low one met first, comes back alone with 1 unit.
Character characterAt(std::u16string_view units, size_t i)
{
    char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF)
        return {0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00u), 2};
    return {u, 1};
}

// Never fails, unlike encodeAll with UTF-8, which answers none for text with an unpaired
// surrogate.
std::string encodeUTF8(std::u16string_view units)
{
    std::string out;
    // A lower bound, as each unit gives at least one byte and a pair gives four; text beyond ASCII
    // may still make the string grow.
    out.reserve(units.size());
    for (size_t i = 0; i < units.size();) {
        Character c = characterAt(units, i);
        // characterAt has joined the valid pairs, so a surrogate code here is an unpaired one.
        appendUTF8(out, isSurrogate(c.code) ? 0xFFFD : c.code);
        i += c.units;
    }
    return out;
}

// encodeAll relies on this list: encodeOne writes an encoding it doesn't know as UTF-16. An
// encoding added here needs its own case there and in decodeInto.
bool encodingSupported(CFStringEncoding encoding)
{
    switch (encoding) {
        case kCFStringEncodingMacRoman:
        case kCFStringEncodingASCII:
        case kCFStringEncodingISOLatin1:
        case kCFStringEncodingWindowsLatin1:
        case kCFStringEncodingUTF8:
        case kCFStringEncodingUTF16:
        case kCFStringEncodingUTF16BE:
        case kCFStringEncodingUTF16LE:
        case kCFStringEncodingUTF32:
        case kCFStringEncodingUTF32BE:
        case kCFStringEncodingUTF32LE:
            return true;
        default:
            return false;
    }
}

size_t encodeOne(std::u16string_view units, size_t i, CFStringEncoding encoding, std::string& out)
{
    // The reverse maps are built on the first call and then shared by later ones.
    static const auto macRoman = reverse(kMacRoman, 0);
    static const auto windowsHigh = reverse(kWindowsLatin1High, 0x80);
    char16_t u = units[i];
    switch (encoding) {
        case kCFStringEncodingMacRoman: {
            auto it = macRoman.find(u);
            if (it == macRoman.end()) return 0;
            out.push_back(char(it->second));
            return 1;
        }
        case kCFStringEncodingASCII:
            if (u > 0x7F) return 0;
            out.push_back(char(u));
            return 1;
        case kCFStringEncodingISOLatin1:
            if (u > 0xFF) return 0;
            out.push_back(char(u));
            return 1;
        case kCFStringEncodingWindowsLatin1: {
            // U+0080 to U+009F must not be written as the bytes of the same number, because those
            // bytes decode to other characters. They go on to the map, which lacks them, and so
            // have no form; U+20AC is found there as 0x80.
            if (u <= 0xFF && !(u >= 0x80 && u <= 0x9F)) {
                out.push_back(char(u));
                return 1;
            }
            auto it = windowsHigh.find(u);
            if (it == windowsHigh.end()) return 0;
            out.push_back(char(it->second));
            return 1;
        }
        case kCFStringEncodingUTF8: {
            Character c = characterAt(units, i);
            if (isSurrogate(c.code)) return 0;  // an unpaired surrogate has no UTF-8 form
            appendUTF8(out, c.code);
            return c.units;
        }
        case kCFStringEncodingUTF32:
        case kCFStringEncodingUTF32BE:
        case kCFStringEncodingUTF32LE: {
            Character c = characterAt(units, i);
            if (isSurrogate(c.code)) return 0;  // an unpaired surrogate has no UTF-32 form
            for (int k = 0; k < 4; ++k) {
                // Plain UTF-32 shares the little-endian order. U+1F600 becomes 00 01 F6 00 with
                // shifts 24, 16, 8, 0 and 00 F6 01 00 with shifts 0, 8, 16, 24.
                int shift = encoding == kCFStringEncodingUTF32BE ? 24 - 8 * k : 8 * k;
                out.push_back(char((c.code >> shift) & 0xFF));
            }
            return c.units;
        }
        default: {  // the UTF-16 forms, which write any unit as it is
            // Plain UTF-16 is written little-endian and without a byte-order mark. A surrogate
            // pair takes two calls, one for each unit.
            bool big = encoding == kCFStringEncodingUTF16BE;
            if (big) {
                out.push_back(char(u >> 8));
                out.push_back(char(u & 0xFF));
            } else {
                out.push_back(char(u & 0xFF));
                out.push_back(char(u >> 8));
            }
            return 1;
        }
    }
}

std::optional<CFStringEncoding> cfEncoding(NSStringEncoding e)
{
    switch (e) {
        case NSASCIIStringEncoding:
            return kCFStringEncodingASCII;
        case NSUTF8StringEncoding:
            return kCFStringEncodingUTF8;
        case NSISOLatin1StringEncoding:
            return kCFStringEncodingISOLatin1;
        case NSUnicodeStringEncoding:
            return kCFStringEncodingUTF16;
        case NSWindowsCP1252StringEncoding:
            return kCFStringEncodingWindowsLatin1;
        case NSMacOSRomanStringEncoding:
            return kCFStringEncodingMacRoman;
        case NSUTF16BigEndianStringEncoding:
            return kCFStringEncodingUTF16BE;
        case NSUTF16LittleEndianStringEncoding:
            return kCFStringEncodingUTF16LE;
        default:
            return std::nullopt;
    }
}

// Converts units to bytes of encoding, all or nothing.
std::optional<std::string> encodeAll(std::u16string_view units, CFStringEncoding encoding)
{
    // Checked before the loop, so an unsupported encoding gives none even for empty text.
    if (!encodingSupported(encoding)) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < units.size();) {
        size_t used = encodeOne(units, i, encoding, out);
        // Zero means the character has no form in the encoding. Going on would add 0 to i and
        // repeat the same character forever; the bytes gathered so far are dropped.
        if (!used) return std::nullopt;
        i += used;
    }
    return out;
}

}  // namespace foundation
