// The values a program computes with, the types it declares, and the host exception that
// travels through the interpreter while a program unwinds to its Catch.
#pragma once

#include <hostrt/calls.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hostlang {

enum class Kind : uint8_t
{
    Null,     // Nil
    Integer,  // 32 bits, as the host's Integer on this target
    Int64,
    Single,
    Double,
    Boolean,
    String,
    Object,  // a host object (plugin, sibling or built-in class)
    Array,
};

struct Type;
struct ArrayValue;

struct Value
{
    Kind kind = Kind::Null;
    int64_t i = 0;    // Integer, Int64, Boolean
    double d = 0;     // Single, Double
    std::string s;    // String; for a nil, the class it was declared as ("" when untyped)
    hostrt::Ref ref;  // Object
    std::shared_ptr<ArrayValue> array;

    static Value integer(int64_t v)
    {
        return Value(Kind::Integer, int64_t{static_cast<int32_t>(v)});
    }
    static Value int64(int64_t v) { return Value(Kind::Int64, v); }
    static Value dbl(double v) { return Value(Kind::Double, v); }
    static Value single(double v) { return Value(Kind::Single, double{static_cast<float>(v)}); }
    static Value boolean(bool v) { return Value(Kind::Boolean, int64_t{v ? 1 : 0}); }
    static Value string(std::string v)
    {
        Value r;
        r.kind = Kind::String;
        r.s = std::move(v);
        return r;
    }
    static Value object(hostrt::Ref r)
    {
        Value v;
        if (r.object()) {
            v.kind = Kind::Object;
            v.ref = std::move(r);
        }
        return v;
    }
    static Value nilOf(const std::string& className)
    {
        Value v;
        v.s = className;
        return v;
    }

    Value() = default;
    // Copies and moves touch the string, the reference and the array only for the kinds that
    // use them: numbers, the values of the hot paths, copy as plain words.
    Value(const Value& o) : kind(o.kind), i(o.i), d(o.d) { takeParts(o); }
    Value(Value&& o) noexcept : kind(o.kind), i(o.i), d(o.d) { takeParts(std::move(o)); }
    Value& operator=(const Value& o)
    {
        if (this != &o) {
            takeParts(o);
            kind = o.kind;
            i = o.i;
            d = o.d;
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept
    {
        if (this != &o) {
            takeParts(std::move(o));
            kind = o.kind;
            i = o.i;
            d = o.d;
        }
        return *this;
    }

    bool isNumber() const { return kind >= Kind::Integer && kind <= Kind::Double; }
    bool isInteger() const { return kind == Kind::Integer || kind == Kind::Int64; }
    double number() const { return kind == Kind::Single || kind == Kind::Double ? d : double(i); }
    hostrt::Object* obj() const { return ref.object(); }

  private:
    template <class V>
    void takeParts(V&& o)
    {
        if (o.kind == Kind::String || o.kind == Kind::Null)
            s = std::forward<V>(o).s;
        else if (!s.empty())
            s.clear();
        if (o.kind == Kind::Object)
            ref = std::forward<V>(o).ref;
        else if (ref)
            ref = hostrt::Ref();
        if (o.kind == Kind::Array)
            array = std::forward<V>(o).array;
        else if (array)
            array.reset();
    }
    Value(Kind k, int64_t v) : kind(k), i(v) {}
    Value(Kind k, double v) : kind(k), d(v) {}
};

// A declared type: a scalar, Variant, Object, a class of the host's registry, or an array of one.
struct Type
{
    enum Base : uint8_t
    {
        Integer,
        Int64,
        Single,
        Double,
        Boolean,
        String,
        Variant,
        AnyObject,
        Class,
    };
    Base base = Variant;
    const hostrt::ClassInfo* cls = nullptr;  // Class
    bool isArray = false;
    std::string name;        // as written, for messages
    uint8_t dimensions = 1;  // of an array
};

// An array holds at most 2^24 elements: a larger one is a program error (OutOfBoundsException),
// not an allocation.
inline constexpr size_t kMaxElements = size_t{1} << 24;

struct ArrayValue
{
    Type element;
    std::vector<Value> items;
    // An array of two or more dimensions: the length of each; its items are in row order (the
    // last index varies fastest). Empty for an array of one dimension.
    std::vector<size_t> dims;
    size_t dimensions() const { return dims.empty() ? 1 : dims.size(); }

    ArrayValue() = default;
    ArrayValue(const ArrayValue&) = default;
    ArrayValue& operator=(const ArrayValue&) = default;
    // The arrays only this one holds die one after another, not by the recursion of their
    // destructors: a long chain of arrays each holding the next cannot overflow the stack.
    ~ArrayValue();
};

// A string holds at most 2^26 bytes: a longer one is refused with the host's OutOfMemoryException
// before it is made, so that growing a string in a loop stops there on every machine, and well
// before a 32-bit process runs out of address space.
inline constexpr size_t kMaxStringBytes = size_t{1} << 26;

// -x for the host's integers, which wrap: the negation of the most negative is itself.
inline int64_t negated(int64_t x)
{
    return static_cast<int64_t>(0 - static_cast<uint64_t>(x));
}

// The zero value of a type: 0, 0.0, False, "", or a nil of the class.
Value defaultValue(const Type& t);

// The host exception a program is unwinding with, and the line it was raised on.
struct Raised
{
    hostrt::Ref exception;
    int line = 0;
};

// A Cocoa exception that left a plugin call: the program stops.
struct CocoaEscape
{
    std::string name, reason;
    int line = 0;
};

// The program took more steps than Options::maxSteps allows: it stops.
struct StepLimit
{
    int line = 0;
};

// Makes a host exception object of the class with the message and throws it as Raised.
[[noreturn]] void raise(const char* className, const std::string& message, int line);

// The names of the exception classes the runner raises for its own errors.
namespace exc {
inline constexpr const char* kRuntime = "RuntimeException";
inline constexpr const char* kNilObject = "NilObjectException";
inline constexpr const char* kIllegalCast = "IllegalCastException";
inline constexpr const char* kTypeMismatch = "TypeMismatchException";
inline constexpr const char* kOutOfBounds = "OutOfBoundsException";
inline constexpr const char* kUnsupported = "UnsupportedOperationException";
inline constexpr const char* kStackOverflow = "StackOverflowException";
inline constexpr const char* kDivisionByZero = "DivisionByZeroException";
inline constexpr const char* kOutOfMemory = "OutOfMemoryException";
}  // namespace exc

// Values as Print and Str show them.
std::string toText(const Value& v);
// Values as messages and the trace show them, on one line: a string in double quotes, its quote
// and backslash written \" and \\, newline, carriage return and tab \n, \r and \t, NUL \0, every
// other byte below 0x20 and 0x7F \x with two hex digits (\x1B), bytes from 0x80 up unchanged:
// the form the Cocoa message trace writes characters in.
std::string describe(const Value& v);

// Raises OutOfMemoryException for a string of `bytes` beyond kMaxStringBytes.
void checkStringSize(size_t bytes, int line);

// A double as an integer: truncated toward zero and clamped to Int64 (NaN is 0), as the host
// converts a double argument for an integer parameter.
int64_t toInteger(double d);

// The value converted to the declared type, or a TypeMismatchException / IllegalCastException.
Value coerce(Value v, const Type& t, int line);

// The kind of host array an array of the type's elements becomes.
hostrt::ElementKind elementKind(const Type& t);

// Values to and from the host's call layer. Strings made for a call are kept in `keep`.
// Numbers and booleans are made inline, as every argument held in a variable passes here at
// each call; the other kinds out of line.
hostrt::Value toHostOther(const Value& v, std::vector<hostrt::Ref>& keep);
inline hostrt::Value toHost(const Value& v, std::vector<hostrt::Ref>& keep)
{
    switch (v.kind) {
        case Kind::Integer:
            return hostrt::Value(static_cast<int32_t>(v.i));
        case Kind::Int64:
            return hostrt::Value(static_cast<int64_t>(v.i));
        case Kind::Single:
            return hostrt::Value(static_cast<float>(v.d));
        case Kind::Double:
            return hostrt::Value(v.d);
        case Kind::Boolean:
            return hostrt::Value(v.i != 0);
        default:
            return toHostOther(v, keep);
    }
}
// A host result: host variants of scalars come back as the scalar.
Value fromHost(const hostrt::Value& v, const hostrt::Ref& owned);

}  // namespace hostlang
