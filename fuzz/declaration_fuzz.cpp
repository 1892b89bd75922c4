// The host stand-in's declaration parser over arbitrary text: it answers a declaration or an
// error, never crashes, and a declaration it accepts compares equal to itself.
#include <hostrt/model.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    hostrt::ParsedDeclaration parsed = hostrt::parseDeclaration(text);
    if (parsed && !hostrt::sameSignature(*parsed, *parsed)) std::abort();
    return 0;
}
