// The library's start: every class registered when it loads, after the runtime and Foundation;
// and the constant strings the class files define.
#include "internal.h"

namespace appkit {

NSString* constantString(const char* text)
{
    id s = objc::send<id>(objc::send<id>("NSString"_cls, "alloc"_sel), "initWithUTF8String:"_sel,
                          text);
    return static_cast<NSString*>(objc::makeImmortal(s));
}

namespace {
[[maybe_unused]] const bool gRegistered = [] {
    registerPortClass();
    registerContextClasses();
    registerColorClasses();
    registerTransformClass();
    registerPathClass();
    registerViewClasses();
    registerImageRepClasses();
    registerImageClasses();
    registerFontClass();
    registerTextClasses();
    return true;
}();
}  // namespace

}  // namespace appkit
