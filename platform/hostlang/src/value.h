// The values a program computes with, the types it declares, and the host exception that
// travels through the interpreter while a program unwinds to its Catch.
//
// A value is its kind and 8 bytes: a number or Boolean itself, or the address of what it shares
// with the values it was copied to (a string's bytes, a host object, an array).
#pragma once

#include <hostrt/calls.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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
    // The kinds from here on share what they hold with the values they are copied to.
    String,
    Object,  // a host object (plugin, sibling or built-in class)
    Array,
};

struct Type;
struct StringRep;
struct ArrayValue;

// Strings and arrays count the values that hold them, and go when the last lets go.
void destroy(StringRep* s);
void destroy(ArrayValue* a);

// A holder of a counted string or array; copies hold the same one.
template <class T>
class Counted
{
  public:
    Counted() = default;
    static Counted adopt(T* p)  // takes over a count the caller holds
    {
        Counted c;
        c.p_ = p;
        return c;
    }
    static Counted retain(T* p)  // adds a count of its own
    {
        if (p) ++p->refs;
        return adopt(p);
    }
    Counted(const Counted& o) : p_(o.p_)
    {
        if (p_) ++p_->refs;
    }
    Counted(Counted&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Counted& operator=(Counted o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Counted()
    {
        if (p_ && --p_->refs == 0) destroy(p_);
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* release() { return std::exchange(p_, nullptr); }  // gives the count away

  private:
    T* p_ = nullptr;
};

// A string's bytes, kept once for all the values that hold them, and never changed while more
// than one does: the only holder may append to them in place. What the text functions ask of
// every string is known from the start: its count of characters (UTF-8 code points: the bytes
// that are no continuation byte) and whether every byte is ASCII.
struct StringRep
{
    uint32_t refs;
    uint32_t size;
    uint32_t capacity;  // of the bytes that follow
    uint32_t chars : 31;
    uint32_t ascii : 1;

    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    std::string_view view() const { return {bytes(), size}; }
    // Each character is one byte, so a character's index is its byte's.
    bool bytewise() const { return chars == size; }
};
using SharedString = Counted<StringRep>;

// A new string of the bytes, held once; null for "", which needs none.
StringRep* newString(std::string_view bytes);
// The bytes of a string ("" for null).
inline std::string_view viewOf(const StringRep* s)
{
    return s ? s->view() : std::string_view();
}
// The byte offset of the character at index k (from 0; k may be the count of characters, for
// the end). Walks from the nearest of the start, the end and the last offset asked of the same
// string, so that reading a string's characters one after another is linear.
size_t byteOfCharacter(const StringRep* s, size_t k);
inline size_t characterCount(const StringRep* s)
{
    return s ? s->chars : 0;
}

struct Value
{
    Kind kind = Kind::Null;
    // What the kind holds: the numbers are read and written here directly; the strings,
    // objects, arrays and the classes of nils through the makers and accessors below.
    union {
        int64_t i = 0;            // Integer, Int64, Boolean
        double d;                 // Single, Double
        StringRep* str_;          // String; null for ""
        hostrt::Ref ref_;         // Object
        ArrayValue* array_;       // Array
        const std::string* nil_;  // Null: the class it was declared as; null when untyped
    };

    static Value integer(int64_t v)
    {
        return Value(Kind::Integer, int64_t{static_cast<int32_t>(v)});
    }
    static Value int64(int64_t v) { return Value(Kind::Int64, v); }
    static Value dbl(double v) { return Value(Kind::Double, v); }
    static Value single(double v) { return Value(Kind::Single, double{static_cast<float>(v)}); }
    static Value boolean(bool v) { return Value(Kind::Boolean, int64_t{v ? 1 : 0}); }
    static Value string(std::string_view bytes)
    {
        Value v;
        v.kind = Kind::String;
        v.str_ = newString(bytes);
        return v;
    }
    static Value string(SharedString s)
    {
        Value v;
        v.kind = Kind::String;
        v.str_ = s.release();
        return v;
    }
    static Value object(hostrt::Ref r)
    {
        Value v;
        if (r.object()) {
            v.kind = Kind::Object;
            new (&v.ref_) hostrt::Ref(std::move(r));
        }
        return v;
    }
    static Value array(Counted<ArrayValue> a)
    {
        Value v;
        v.kind = Kind::Array;
        v.array_ = a.release();
        return v;
    }
    // A Nil declared as the class (untyped for "").
    static Value nilOf(std::string_view className);

    Value() {}
    Value(const Value& o)
    {
        copyBits(o);
        if (kind >= Kind::String) retainShared();
    }
    Value(Value&& o) noexcept
    {
        copyBits(o);
        o.forget();
    }
    // Numbers over numbers copy as their bytes; the rest out of line.
    Value& operator=(const Value& o)
    {
        if (kind >= Kind::String || o.kind >= Kind::String) [[unlikely]]
            return assignShared(Value(o));
        copyBits(o);
        return *this;
    }
    Value& operator=(Value&& o) noexcept
    {
        if (kind >= Kind::String) [[unlikely]]
            return assignShared(std::move(o));
        copyBits(o);
        o.forget();
        return *this;
    }
    ~Value()
    {
        if (kind >= Kind::String) releaseShared();
    }

    bool isNumber() const { return kind >= Kind::Integer && kind <= Kind::Double; }
    bool isInteger() const { return kind == Kind::Integer || kind == Kind::Int64; }
    double number() const { return kind == Kind::Single || kind == Kind::Double ? d : double(i); }
    // A String's bytes ("" for any other kind), and what holds them.
    std::string_view text() const
    {
        return kind == Kind::String ? viewOf(str_) : std::string_view();
    }
    const StringRep* stringRep() const { return kind == Kind::String ? str_ : nullptr; }
    SharedString sharedString() const
    {
        return SharedString::retain(kind == Kind::String ? str_ : nullptr);
    }
    // An Object's reference (an empty one for any other kind), and its object.
    const hostrt::Ref& ref() const;
    hostrt::Object* obj() const { return kind == Kind::Object ? ref_.object() : nullptr; }
    // An Array's array (null for any other kind).
    ArrayValue* array() const { return kind == Kind::Array ? array_ : nullptr; }
    // The class a Nil was declared as ("" when untyped, and for any other kind).
    const std::string& nilClass() const;

  private:
    // Values move as their bytes: what they hold has no address of its own inside them.
    void copyBits(const Value& o) { std::memcpy(static_cast<void*>(this), &o, sizeof(Value)); }
    void forget()
    {
        kind = Kind::Null;
        nil_ = nullptr;
    }
    void retainShared();
    void releaseShared();
    Value& assignShared(Value&& o) noexcept;
    Value(Kind k, int64_t v) : kind(k), i(v) {}
    Value(Kind k, double v) : kind(k), d(v) {}
};
static_assert(sizeof(void*) != 4 || sizeof(Value) == 12, "a kind and 8 bytes on this target");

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

// An element of an array's storage as a value, and a value of the element type into it.
inline Value boxed(int32_t x)
{
    return Value::integer(x);
}
inline Value boxed(int64_t x)
{
    return Value::int64(x);
}
inline Value boxed(float x)
{
    return Value::single(x);
}
inline Value boxed(double x)
{
    return Value::dbl(x);
}
inline Value boxed(uint8_t x)
{
    return Value::boolean(x != 0);
}
inline Value boxed(const SharedString& s)
{
    return Value::string(s);
}
inline const Value& boxed(const Value& v)
{
    return v;
}
inline void unbox(Value&& v, int32_t& to)
{
    to = static_cast<int32_t>(v.i);
}
inline void unbox(Value&& v, int64_t& to)
{
    to = v.i;
}
inline void unbox(Value&& v, float& to)
{
    to = static_cast<float>(v.d);
}
inline void unbox(Value&& v, double& to)
{
    to = v.d;
}
inline void unbox(Value&& v, uint8_t& to)
{
    to = v.i != 0;
}
inline void unbox(Value&& v, SharedString& to)
{
    to = SharedString::adopt(v.kind == Kind::String ? std::exchange(v.str_, nullptr) : nullptr);
}
inline void unbox(Value&& v, Value& to)
{
    to = std::move(v);
}

// The elements of an array, kept as its element type is: 4 bytes an Integer or Single, 8 an
// Int64 or Double, 1 a Boolean, a string's address a String, and a value each for Variant,
// Object and classes. The values stored are of the element type already (coerce), except in
// value storage, which an array takes for good once an element is passed ByRef (box), since a
// ByRef parameter stands for a value.
class Elements
{
  public:
    using Store = std::variant<std::vector<Value>, std::vector<int32_t>, std::vector<int64_t>,
                               std::vector<float>, std::vector<double>, std::vector<uint8_t>,
                               std::vector<SharedString>>;
    explicit Elements(const Type& element);

    size_t size() const { return size_; }
    bool empty() const { return size() == 0; }
    Value get(size_t i) const
    {
        return std::visit([i](const auto& s) -> Value { return boxed(s[i]); }, store_);
    }
    void set(size_t i, Value v)
    {
        std::visit([&](auto& s) { unbox(std::move(v), s[i]); }, store_);
    }
    void push(Value v)
    {
        std::visit(
            [&](auto& s) {
                s.emplace_back();
                unbox(std::move(v), s.back());
            },
            store_);
        ++size_;
    }
    void insert(size_t i, Value v)
    {
        std::visit(
            [&](auto& s) {
                s.emplace(s.begin() + static_cast<ptrdiff_t>(i));
                unbox(std::move(v), s[i]);
            },
            store_);
        ++size_;
    }
    // An element of an array of integers (or of floating numbers), read where it is kept.
    int64_t integerAt(size_t i) const
    {
        if (auto* v = std::get_if<std::vector<int32_t>>(&store_)) return (*v)[i];
        if (auto* v = std::get_if<std::vector<int64_t>>(&store_)) return (*v)[i];
        return get(i).i;
    }
    double numberAt(size_t i) const
    {
        if (auto* v = std::get_if<std::vector<double>>(&store_)) return (*v)[i];
        if (auto* v = std::get_if<std::vector<float>>(&store_)) return (*v)[i];
        return get(i).d;
    }
    void erase(size_t i)
    {
        std::visit([i](auto& s) { s.erase(s.begin() + static_cast<ptrdiff_t>(i)); }, store_);
        --size_;
    }
    Value pop()
    {
        --size_;
        return std::visit(
            [](auto& s) {
                Value last = boxed(std::move(s.back()));
                s.pop_back();
                return last;
            },
            store_);
    }
    // To n elements, the new ones `fill` (typed storage fills with its zero, which is the
    // type's default).
    void resize(size_t n, const Value& fill);
    // The value storage, or null for typed storage.
    std::vector<Value>* values() { return std::get_if<std::vector<Value>>(&store_); }
    // Turns typed storage into value storage.
    std::vector<Value>& box();
    // The storage, for the algorithms that keep the count of elements (resize changes it).
    Store& store() { return store_; }
    const Store& store() const { return store_; }

  private:
    Store store_;
    size_t size_ = 0;  // the storage's, kept here to be read without a look at its type
};

struct ArrayValue
{
    uint32_t refs = 1;
    Type element;
    Elements items;
    // An array of two or more dimensions: the length of each; its items are in row order (the
    // last index varies fastest). Empty for an array of one dimension.
    std::vector<size_t> dims;
    size_t dimensions() const { return dims.empty() ? 1 : dims.size(); }

    // An empty array of the type's elements (`type` may be the array's type or its element's).
    explicit ArrayValue(const Type& type) : element(elementOf(type)), items(element) {}
    ArrayValue(const ArrayValue&) = delete;
    ArrayValue& operator=(const ArrayValue&) = delete;

  private:
    // The element type of an array type: its name without the "()" of the array.
    static Type elementOf(Type t)
    {
        if (t.isArray && !t.name.empty() && t.name.back() == ')') t.name.erase(t.name.rfind('('));
        t.isArray = false;
        return t;
    }
};
using ArrayRef = Counted<ArrayValue>;

inline void Value::retainShared()
{
    if (kind == Kind::String) {
        if (str_) ++str_->refs;
    } else if (kind == Kind::Object) {
        hostrt::Ref(ref_).release();  // one count more, which this value's copy now holds
    } else {
        ++array_->refs;
    }
}

inline void Value::releaseShared()
{
    if (kind == Kind::String) {
        if (str_ && --str_->refs == 0) destroy(str_);
    } else if (kind == Kind::Object) {
        ref_.~Ref();
    } else if (--array_->refs == 0) {
        destroy(array_);
    }
}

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

// Bytes [from, to) of a String, as a String: the String itself when they are all of it.
Value substring(const Value& s, size_t from, size_t to);
// a + b of two Strings, or OutOfMemoryException for one longer than a String can be.
Value joined(const Value& a, const Value& b, int line);
// The Strings appended to the String `to` holds: in place when `to` is its only holder, with
// room to spare for more, so that a string grown a piece at a time costs each piece's bytes.
void appendTo(Value& to, std::span<const Value> pieces, int line);

// A double as an integer: truncated toward zero and clamped to Int64 (NaN is 0), as the host
// converts a double argument for an integer parameter.
int64_t toInteger(double d);

// The value converted to the declared type, or a TypeMismatchException / IllegalCastException.
// A value of the type's own kind (and any, for Variant) is as it is, at once.
Value converted(Value v, const Type& t, int line);
inline Value coerce(Value v, const Type& t, int line)
{
    static_assert(static_cast<int>(Kind::Integer) == Type::Integer + 1 &&
                  static_cast<int>(Kind::String) == Type::String + 1);
    const bool own = !t.isArray && t.base <= Type::String &&
                     static_cast<int>(v.kind) == t.base + 1 &&
                     (v.kind != Kind::Integer || v.i == static_cast<int32_t>(v.i));
    if (own || (t.base == Type::Variant && !t.isArray)) [[likely]]
        return v;
    return converted(std::move(v), t, line);
}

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
