// The host-language reader over arbitrary text: it answers a program or a syntax error with a
// line and column inside the text, never crashes, and never throws anything else.
#include <hostlang/hostlang.h>
#include <hostlang/syntax.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Class names are resolved while reading, so the plugins are loaded first, once.
    static bool started = hostlang::startHost(hostlang::Options{});
    if (!started) std::abort();
    std::string_view source(reinterpret_cast<const char*>(data), size);
    if (std::optional<hostlang::SyntaxError> e = hostlang::checkSyntax(source))
        if (e->line < 1 || e->col < 1) std::abort();
    return 0;
}
