// Type encodings of the send path, shared by the two runtimes (the stand-in's <objc/message.h>
// and the GNUstep layer's <objc/runtime.h>), which include it once id, SEL, Class and OBJC_EXPORT
// are declared: the signature code and the trace text of each argument type, so both platforms
// trace a send alike.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace objc {

// Type encodings. Specialise Encoding<T> for structures passed by value (Foundation does so for
// its geometry types): `code` is the signature text, `describe` the trace text of a value.

template <class T, class = void>
struct Encoding;

OBJC_EXPORT std::string describe(id obj);  // "<NSString 0x8051234>" or "nil"
OBJC_EXPORT std::string describeFloat(double v, int digits);
// The trace text of characters: the bytes in double quotes, so a trace line stays one line
// whatever the text holds. A quote and a backslash are written \" and \\; newline, carriage
// return and tab \n, \r and \t; NUL \0; every other byte below 0x20, and 0x7F, \x with two
// hex digits (\x1B). Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
OBJC_EXPORT std::string quoted(std::string_view bytes);
// The same escapes without the surrounding quotes; with `quotes` false a quote and a backslash
// pass unchanged (a message written on one line).
OBJC_EXPORT std::string escaped(std::string_view bytes, bool quotes = true);

#define OBJC_SCALAR_ENCODING(T, c, fmt)         \
    template <>                                 \
    struct Encoding<T>                          \
    {                                           \
        static constexpr const char* code = c;  \
        static std::string describe(T v)        \
        {                                       \
            char b[32];                         \
            std::snprintf(b, sizeof b, fmt, v); \
            return b;                           \
        }                                       \
    };
OBJC_SCALAR_ENCODING(signed char, "c", "%d")
OBJC_SCALAR_ENCODING(unsigned char, "C", "%u")
OBJC_SCALAR_ENCODING(char, "c", "%d")
OBJC_SCALAR_ENCODING(short, "s", "%d")
OBJC_SCALAR_ENCODING(unsigned short, "S", "%u")
OBJC_SCALAR_ENCODING(int, "i", "%d")
OBJC_SCALAR_ENCODING(unsigned int, "I", "%u")
OBJC_SCALAR_ENCODING(long, "l", "%ld")
OBJC_SCALAR_ENCODING(unsigned long, "L", "%lu")
OBJC_SCALAR_ENCODING(long long, "q", "%lld")
OBJC_SCALAR_ENCODING(unsigned long long, "Q", "%llu")
#undef OBJC_SCALAR_ENCODING

// Enumerations travel as their underlying integer type.
template <class T>
struct Encoding<T, std::enable_if_t<std::is_enum_v<T>>>
{
    using Base = Encoding<std::underlying_type_t<T>>;
    static constexpr const char* code = Base::code;
    static std::string describe(T v)
    {
        return Base::describe(static_cast<std::underlying_type_t<T>>(v));
    }
};

template <>
struct Encoding<bool>
{
    static constexpr const char* code = "B";
    static std::string describe(bool v) { return v ? "true" : "false"; }
};
template <>
struct Encoding<float>
{
    static constexpr const char* code = "f";
    static std::string describe(float v) { return describeFloat(v, 9); }
};
template <>
struct Encoding<double>
{
    static constexpr const char* code = "d";
    static std::string describe(double v) { return describeFloat(v, 17); }
};
template <>
struct Encoding<void>
{
    static constexpr const char* code = "v";
};
template <>
struct Encoding<SEL>
{
    static constexpr const char* code = ":";
    static std::string describe(SEL v) { return v ? sel_getName(v) : "(null)"; }
};
template <>
struct Encoding<std::nullptr_t>
{
    static constexpr const char* code = "@";
    static std::string describe(std::nullptr_t) { return "nil"; }
};
template <>
struct Encoding<const char*>
{
    static constexpr const char* code = "r*";
    static std::string describe(const char* v) { return v ? quoted(v) : "NULL"; }
};
template <>
struct Encoding<char*>
{
    static constexpr const char* code = "*";
    static std::string describe(char* v) { return v ? quoted(v) : "NULL"; }
};
// Objects (any pointer to a type deriving from objc_object) and classes. The tests are pointer
// conversions, so a pointer to an incomplete type is accepted (and travels as an address).
template <class T>
inline constexpr bool isObjectPointer = std::is_convertible_v<T*, const volatile objc_object*>;
template <class T>
inline constexpr bool isClassPointer = std::is_convertible_v<T*, const volatile objc_class*>;

template <class T>
struct Encoding<T*, std::enable_if_t<isObjectPointer<T> && !isClassPointer<T>>>
{
    static constexpr const char* code = "@";
    static std::string describe(T* v)
    {
        return objc::describe(
            const_cast<objc_object*>(static_cast<const volatile objc_object*>(v)));
    }
};
template <class T>
struct Encoding<T*, std::enable_if_t<isClassPointer<T>>>
{
    static constexpr const char* code = "#";
    static std::string describe(T* v)
    {
        return v ? class_getName(
                       const_cast<objc_class*>(static_cast<const volatile objc_class*>(v)))
                 : "Nil";
    }
};
// Other pointers, including Core Foundation references, travel as untyped addresses.
template <class T>
struct Encoding<T*,
                std::enable_if_t<!isObjectPointer<T> && !std::is_same_v<std::remove_cv_t<T>, char>>>
{
    static constexpr const char* code = "^v";
    static std::string describe(T* v)
    {
        char b[24];
        std::snprintf(b, sizeof b, "%p", static_cast<const volatile void*>(v));
        return b;
    }
};

}  // namespace objc
