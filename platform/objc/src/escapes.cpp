// The trace texts of characters: one line whatever the bytes hold. Both runtimes (the stand-in
// and the GNUstep layer) build this file, so every trace writes characters alike.
#include <cstdio>
#include <string>
#include <string_view>

#include <objc/runtime.h>

namespace objc {

std::string escaped(std::string_view bytes, bool quotes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        switch (b) {
            case '"':
                out += quotes ? "\\\"" : "\"";
                break;
            case '\\':
                out += quotes ? "\\\\" : "\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case 0:
                out += "\\0";
                break;
            default:
                if (b < 0x20 || b == 0x7F) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", b);
                    out += hex;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string quoted(std::string_view bytes)
{
    return '"' + escaped(bytes, true) + '"';
}

}  // namespace objc
