// Values: their defaults, their text, conversions to declared types, and their passage to and
// from the host's call layer.
#include "value.h"

#include <objc/runtime.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace hostlang {

namespace {

// The name a nil of the class is declared with for the host: the nearest class the host knows
// by name, since a class of the program's own is not in its registry; "" (untyped) when none.
std::string hostTypeName(const hostrt::ClassInfo* cls)
{
    // Compares by identity, not name, so a program class whose name also finds a different host
    // class is still passed over. A program class derived directly from a host class yields that
    // host class's name.
    while (cls && hostrt::findClass(cls->name) != cls)
        cls = cls->superclass;
    return cls ? cls->name : std::string();
}

}  // namespace

Value defaultValue(const Type& t)
{
    // Tested before the base, because an array type's base is that of its elements. A new
    // ArrayValue starts with a count of 1, which adopt takes over without adding another.
    if (t.isArray) return Value::array(ArrayRef::adopt(new ArrayValue(t)));
    switch (t.base) {
        case Type::Integer:
            return Value::integer(0);
        case Type::Int64:
            return Value::int64(0);
        case Type::Single:
            return Value::single(0);
        case Type::Double:
            return Value::dbl(0);
        case Type::Boolean:
            return Value::boolean(false);
        case Type::String:
            return Value::string(std::string_view());
        case Type::Class:
            // A class type with no class resolved falls back to its name as written.
            return Value::nilOf(t.cls ? hostTypeName(t.cls) : t.name);
        default:
            // Variant and Object start as an untyped Nil.
            return Value();
    }
}

// ---------------------------------------------------------------------------------------------
// Strings.

namespace {

// The offset of a character last asked of a string that is not bytewise (byteOfCharacter);
// forgotten when that string goes.
struct CharacterHint
{
    // Compared by address alone, so an entry must not outlive its string: destroy clears it and
    // appendTo moves it along with a reallocated string.
    const StringRep* string = nullptr;
    size_t character = 0, byte = 0;
};
thread_local CharacterHint hint;

bool isContinuation(char c)
{
    // UTF-8 continuation bytes have 10 as their top two bits. For C3 A9, one character of two
    // bytes, C3 gives C0 and A9 gives 80, so only the second counts as a continuation.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A string of no bytes yet, with room for `capacity`.
StringRep* allocate(size_t capacity)
{
    // Header and bytes share one block, the bytes following the header, so one realloc grows both
    // and one free releases both. The memory comes uninitialised, hence each field is set here.
    // The count of 1 belongs to the caller, and ascii starts at 1 because put only ever ands into
    // it.
    auto* s = static_cast<StringRep*>(std::malloc(sizeof(StringRep) + capacity));
    if (!s) throw std::bad_alloc();
    s->refs = 1;
    s->size = 0;
    s->capacity = static_cast<uint32_t>(capacity);
    s->chars = 0;
    s->ascii = 1;
    return s;
}

// Appends bytes whose characters and ASCII are counted already; the room is there.
void put(StringRep* s, std::string_view bytes, size_t chars, bool ascii)
{
    // The old size is the write offset, so the bytes are copied before size is raised.
    std::memcpy(s->bytes() + s->size, bytes.data(), bytes.size());
    s->size += static_cast<uint32_t>(bytes.size());
    s->chars += static_cast<uint32_t>(chars);
    s->ascii = s->ascii && ascii;
}

void put(StringRep* s, const Value& piece)
{
    // An empty string has no StringRep and adds nothing.
    if (const StringRep* p = piece.stringRep()) put(s, p->view(), p->chars, p->ascii);
}

}  // namespace

StringRep* newString(std::string_view bytes)
{
    if (bytes.empty()) return nullptr;
    StringRep* s = allocate(bytes.size());
    size_t chars = 0;
    // The bytes are or-ed together, so the result reaches 0x80 if one of them does. For 61 C3 A9
    // this gives 2 characters in 3 bytes and high = EB: neither ASCII nor bytewise.
    unsigned high = 0;
    for (char c : bytes) {
        chars += !isContinuation(c);
        high |= static_cast<unsigned char>(c);
    }
    put(s, bytes, chars, high < 0x80);
    return s;
}

void destroy(StringRep* s)
{
    // Bytewise strings never enter the hint. For the others it must be cleared, since a later
    // string could be allocated at the same address and would then be read with this one's
    // offsets.
    if (!s->bytewise() && hint.string == s) hint.string = nullptr;
    std::free(s);
}

size_t byteOfCharacter(const StringRep* s, size_t k)
{
    if (!s || s->bytewise()) return k;
    const char* b = s->bytes();
    // Each character starts at a byte that is no continuation byte; the first at the first.
    size_t character = 0, byte = 0;
    // Picks the nearer end to walk from. In 61 C3 A9 62 (3 characters, 4 bytes), k = 2 is past 3 /
    // 2 = 1, so the walk starts at character 3, byte 4, and one step back gives byte 3.
    if (k > s->chars / 2) {
        character = s->chars;
        byte = s->size;
    } else {
        // Continuation bytes at the very start belong to no counted character, so character 0
        // begins after them.
        while (byte < s->size && isContinuation(b[byte]))
            ++byte;
    }
    // Subtracts the smaller from the larger, as an unsigned difference would wrap otherwise.
    auto distance = [k](size_t c) { return c > k ? c - k : k - c; };
    if (hint.string == s && distance(hint.character) < distance(character)) {
        character = hint.character;
        byte = hint.byte;
    }
    // The first increment leaves the character's own start byte, and the loop then skips its
    // continuation bytes. The size check stops the walk at the end of the string when k is the
    // character count.
    for (; character < k; ++character)
        do
            ++byte;
        while (byte < s->size && isContinuation(b[byte]));
    // No lower bound is needed: while character is above k, the start byte of an earlier counted
    // character still lies ahead of the walk.
    for (; character > k; --character)
        do
            --byte;
        while (isContinuation(b[byte]));
    hint = {s, k, byte};
    return byte;
}

Value substring(const Value& v, size_t from, size_t to)
{
    const StringRep* s = v.stringRep();
    // Returning v shares its bytes instead of copying them. This also covers the whole of an empty
    // string, whose StringRep is null, before s is used below.
    if (from == 0 && to == (s ? s->size : 0)) return v;
    if (from >= to) return Value::string(std::string_view());
    std::string_view bytes = s->view().substr(from, to - from);
    // Part of an ASCII string is ASCII with one character per byte, so its counts are known
    // without a scan. Other strings go through newString, which counts the part's characters
    // afresh.
    if (!s->ascii) return Value::string(bytes);
    StringRep* part = allocate(bytes.size());
    put(part, bytes, bytes.size(), true);
    return Value::string(SharedString::adopt(part));
}

Value joined(const Value& a, const Value& b, int line)
{
    const StringRep *x = a.stringRep(), *y = b.stringRep();
    // A null StringRep is an empty string, so the other operand is returned as it is, sharing its
    // bytes.
    if (!y) return a;
    if (!x) return b;
    checkStringSize(size_t{x->size} + y->size, line);
    StringRep* s = allocate(size_t{x->size} + y->size);
    put(s, a);
    put(s, b);
    return Value::string(SharedString::adopt(s));
}

void appendTo(Value& to, std::span<const Value> pieces, int line)
{
    size_t total = to.text().size();
    for (const Value& p : pieces)
        total += p.text().size();
    // Checked before anything is changed, so when this raises, the target still holds its old
    // string. It also keeps the total within the 32-bit size and capacity fields.
    checkStringSize(total, line);
    StringRep* s = to.str_;
    // Nothing to add: a shared string stays shared rather than being copied for no gain.
    if (total == (s ? s->size : 0)) return;
    // Only a sole holder may have its block moved. With size and capacity 10 and 3 bytes to add,
    // the total is 13 and the room becomes 20, so the next 7 bytes need no reallocation.
    if (s && s->refs == 1 && s->capacity < total) {
        // Room for as much again, so that growing the string a piece at a time stays linear.
        size_t room = std::min(std::max(total, size_t{s->size} * 2), kMaxStringBytes);
        auto* grown = static_cast<StringRep*>(std::realloc(s, sizeof(StringRep) + room));
        if (!grown) throw std::bad_alloc();
        if (hint.string == s) hint.string = grown;  // its characters are where they were
        s = to.str_ = grown;
        s->capacity = static_cast<uint32_t>(room);
    } else if (!s || s->refs != 1) {
        // Shared: a string of its own, with room to grow.
        StringRep* own = allocate(std::min(std::max(total, size_t{16}), kMaxStringBytes));
        // The old bytes are copied before the assignment below, which drops this value's count on
        // the shared string.
        put(own, to);
        to = Value::string(SharedString::adopt(own));
        s = own;
    }
    // By now s has a single holder and capacity for the total, as put does no checking of its own.
    for (const Value& p : pieces)
        put(s, p);
}

Value Value::nilOf(std::string_view className)
{
    Value v;
    if (className.empty()) return v;
    // One copy of each name, kept for the process: nils copy as plain words.
    static std::mutex lock;
    // A set's nodes stay put as others are added, so the address handed out remains valid. The set
    // is never deleted, so nils still alive during process exit can read their names. The
    // transparent comparison looks up a string_view without building a string.
    static auto* names = new std::set<std::string, std::less<>>;
    std::lock_guard<std::mutex> held(lock);
    auto it = names->find(className);
    if (it == names->end()) it = names->emplace(className).first;
    v.nil_ = &*it;
    return v;
}

Value& Value::assignShared(Value&& o) noexcept
{
    // Without this, forget below would empty the value that was just assigned to itself.
    if (this == &o) return *this;
    // What this held goes once the new value is in: it may hold the new value itself.
    Value old;
    // The bits move without touching any count: old takes over this value's hold and releases it
    // on return, after o's content is in place. Assigning an array's own element to the variable
    // holding that array depends on this order.
    old.copyBits(*this);
    copyBits(o);
    o.forget();
    return *this;
}

const std::string& Value::nilClass() const
{
    static const std::string untyped;
    // The kind is tested first because nil_ shares its bytes with numbers and other pointers.
    return kind == Kind::Null && nil_ ? *nil_ : untyped;
}

const hostrt::Ref& Value::ref() const
{
    static const hostrt::Ref none;
    return kind == Kind::Object ? ref_ : none;
}

// ---------------------------------------------------------------------------------------------
// Arrays.

Elements::Elements(const Type& element)
{
    switch (element.base) {
        case Type::Integer:
            store_.emplace<std::vector<int32_t>>();
            break;
        case Type::Int64:
            store_.emplace<std::vector<int64_t>>();
            break;
        case Type::Single:
            store_.emplace<std::vector<float>>();
            break;
        case Type::Double:
            store_.emplace<std::vector<double>>();
            break;
        case Type::Boolean:
            // One byte per Boolean rather than vector<bool>, because unbox needs a real reference
            // to the element it writes.
            store_.emplace<std::vector<uint8_t>>();
            break;
        case Type::String:
            store_.emplace<std::vector<SharedString>>();
            break;
        default:
            // The variant's first alternative, a vector of Value, is already in place from default
            // construction.
            break;  // values
    }
}

void Elements::resize(size_t n, const Value& fill)
{
    // Value storage needs the caller's fill, for instance a Nil of the right class. In typed
    // storage a new element is 0, False or a null string, which reads as "".
    if (std::vector<Value>* v = values())
        v->resize(n, fill);
    else
        std::visit([n](auto& s) { s.resize(n); }, store_);
    size_ = n;
}

std::vector<Value>& Elements::box()
{
    if (std::vector<Value>* v = values()) return *v;
    // Built aside because store_ is being read during the visit. Replacing it destroys the typed
    // vector, so references into the old storage end here. The element count is unchanged, so
    // size_ still holds.
    std::vector<Value> boxedItems;
    std::visit(
        [&](const auto& s) {
            boxedItems.reserve(s.size());
            for (const auto& e : s)
                boxedItems.push_back(boxed(e));
        },
        store_);
    store_ = std::move(boxedItems);
    return *values();
}

void destroy(ArrayValue* a)
{
    // The arrays only this one holds die one after another, not by the recursion of their
    // destructors: a long chain of arrays each holding the next cannot overflow the stack.
    std::vector<ArrayValue*> dying{a};
    while (!dying.empty()) {
        ArrayValue* last = dying.back();
        dying.pop_back();
        // Typed storage cannot hold arrays, so only value storage is searched.
        if (std::vector<Value>* items = last->items.values())
            for (Value& v : *items)
                if (v.kind == Kind::Array && v.array_->refs == 1) {
                    // A count of 1 means this element is the last holder. Setting it to Null keeps
                    // the delete below from releasing the array again. For A holding B holding C,
                    // the list goes from A to B to C without nesting. Arrays with other holders
                    // are left for the element's destructor to count down.
                    dying.push_back(v.array_);
                    v.kind = Kind::Null;  // its count goes with it onto the list
                    v.nil_ = nullptr;
                }
        delete last;
    }
}

void checkStringSize(size_t bytes, int line)
{
    // The limit itself is allowed: 67108864 bytes pass and 67108865 raise.
    if (bytes > kMaxStringBytes)
        raise(exc::kOutOfMemory,
              "out of memory: a String of " + std::to_string(bytes) + " bytes is beyond the " +
                  std::to_string(kMaxStringBytes) + " a String can hold",
              line);
}

void raise(const char* className, const std::string& message, int line)
{
    hostrt::Ref e = hostrt::newInstance(className);
    // If no instance of the named class can be made, the error is still raised, as a
    // RuntimeException.
    if (!e) e = hostrt::newInstance(exc::kRuntime);
    // p.s only points to the string, so text must stay alive until setProperty has run.
    hostrt::Ref text = hostrt::makeString(message);
    hostrt::PropValue p;
    p.kind = hostrt::PropValue::Kind::String;
    p.s = text.string();
    hostrt::setProperty(e.object(), "Message", p);
    throw Raised{std::move(e), line};
}

namespace {

std::string number(double d)
{
    // NaN and the infinities are spelled out here because printf's own spelling of them differs.
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
    char buf[40];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. Large values take
    // exponent form, such as 1e+20.
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

}  // namespace

std::string toText(const Value& v)
{
    switch (v.kind) {
        case Kind::Null:
            return "Nil";
        case Kind::Integer:
        case Kind::Int64:
            return std::to_string(v.i);
        case Kind::Single: {
            char buf[40];
            // A Single is held widened to a double, so more digits would show its rounding: 0.1
            // would read 0.100000001490116 at fifteen digits, and reads 0.1 at seven.
            std::snprintf(buf, sizeof buf, "%.7g", v.d);
            return buf;
        }
        case Kind::Double:
            return number(v.d);
        case Kind::Boolean:
            return v.i ? "True" : "False";
        case Kind::String:
            return std::string(v.text());
        case Kind::Object:
            return hostrt::className(v.obj());
        case Kind::Array:
            // The count covers all dimensions: a 2 by 3 Integer array gives "Integer(6)".
            return v.array()->element.name + "(" + std::to_string(v.array()->items.size()) + ")";
    }
    return "";
}

std::string describe(const Value& v)
{
    if (v.kind == Kind::String) return objc::quoted(v.text());
    if (v.kind == Kind::Object) return hostrt::className(v.obj()) + " object";
    return toText(v);
}

namespace {

[[noreturn]] void mismatch(const Value& v, const Type& t, int line)
{
    std::string what = v.kind == Kind::Null ? std::string("Nil") : describe(v);
    if (v.kind == Kind::Array) what = "an array";
    raise(exc::kTypeMismatch, "cannot use " + what + " as " + t.name, line);
}

// Whether an array of `element`s is one of the array type `t` as it is: its elements are of the
// type's, or are objects of the type's class (or any, or any values, for Object and Variant).
bool holdsAs(const Type& element, const Type& t)
{
    // Scalars must match exactly, since the array is passed on with its storage unchanged: an
    // Integer array is not an Int64 array. A class array also serves as an array of a superclass.
    switch (t.base) {
        case Type::Variant:
            return true;
        case Type::AnyObject:
            return element.base == Type::AnyObject || element.base == Type::Class;
        case Type::Class:
            return element.base == Type::Class &&
                   (element.cls == t.cls || hostrt::isSubclass(element.cls, t.cls));
        default:
            return element.base == t.base;
    }
}

}  // namespace

int64_t toInteger(double d)
{
    if (std::isnan(d)) return 0;
    // Casting a double outside the Int64 range is undefined in C++, so the ends are handled first.
    // The bounds lie slightly inside the range, and values beyond them take the end value. Within
    // them the cast truncates: -2.7 gives -2.
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

Value converted(Value v, const Type& t, int line)
{
    if (t.isArray) {
        const ArrayValue* a = v.array();
        // A value that is no array, Nil included, has a null array() and is refused, as is an
        // array with another number of dimensions.
        if (!a || a->dimensions() != t.dimensions) mismatch(v, t, line);
        // The same array is handed on, so changes made through either value are seen by both. An
        // array converted below is a separate copy, and changes to it do not reach the original.
        if (holdsAs(a->element, t)) return v;
        // An array of other elements becomes a new array of the type, each element converted,
        // so that what an array of numbers, Booleans or strings holds is of its type.
        Value converted = defaultValue(t);
        ArrayValue& to = *converted.array();
        // The items are copied in their stored row order, so the same lengths still describe them.
        to.dims = a->dims;
        for (size_t k = 0; k < a->items.size(); ++k)
            to.items.push(coerce(a->items.get(k), to.element, line));
        return converted;
    }
    switch (t.base) {
        case Type::Integer:
        case Type::Int64: {
            if (!v.isNumber()) mismatch(v, t, line);
            if (v.isInteger())
                return t.base == Type::Integer ? Value::integer(v.i) : Value::int64(v.i);
            // A double beyond the type's range stops at its end, rather than wrapping.
            int64_t n = toInteger(v.d);
            // Clamped before Value::integer can cut it to 32 bits, so 3e9 becomes 2147483647
            // rather than a negative number.
            if (t.base == Type::Integer)
                return Value::integer(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
            return Value::int64(n);
        }
        case Type::Single:
            if (!v.isNumber()) mismatch(v, t, line);
            return Value::single(v.number());
        case Type::Double:
            if (!v.isNumber()) mismatch(v, t, line);
            return Value::dbl(v.number());
        case Type::Boolean:
            if (v.kind != Kind::Boolean) mismatch(v, t, line);
            return v;
        case Type::String:
            if (v.kind != Kind::String) mismatch(v, t, line);
            return v;
        case Type::Variant:
            return v;
        case Type::AnyObject:
            if (v.kind != Kind::Object && v.kind != Kind::Null) mismatch(v, t, line);
            return v;
        case Type::Class:
            // A Nil takes the class of the type it is converted to, replacing the one it had.
            if (v.kind == Kind::Null) return Value::nilOf(hostTypeName(t.cls));
            if (v.kind != Kind::Object) mismatch(v, t, line);
            if (!hostrt::isa(v.obj(), t.cls))
                raise(exc::kIllegalCast,
                      "a " + hostrt::className(v.obj()) + " is not a " + t.cls->name, line);
            return v;
    }
    return v;
}

hostrt::ElementKind elementKind(const Type& t)
{
    using EK = hostrt::ElementKind;
    // Indexed by Type::Base, so the order must follow that enum. Variant, Object and class
    // elements all travel as objects.
    static const EK kinds[] = {EK::Int32,  EK::Int64,  EK::Single, EK::Double, EK::Boolean,
                               EK::String, EK::Object, EK::Object, EK::Object};
    return kinds[t.base];
}

hostrt::Value toHostOther(const Value& v, std::vector<hostrt::Ref>& keep)
{
    switch (v.kind) {
        case Kind::Null:
            // A typed Nil passes its class name along; an untyped one becomes the host's empty
            // value.
            return v.nilClass().empty() ? hostrt::Value() : hostrt::Value::nilOf(v.nilClass());
        case Kind::String:
            // The new string is owned by keep, so keep must last until the host has finished with
            // the value returned.
            keep.push_back(hostrt::makeString(v.text()));
            return hostrt::Value(keep.back());
        case Kind::Object:
            return hostrt::Value(v.ref());
        case Kind::Array: {
            using EK = hostrt::ElementKind;
            const ArrayValue& a = *v.array();
            EK kind = elementKind(a.element);
            std::vector<hostrt::Element> elements;
            elements.reserve(a.items.size());
            for (size_t k = 0; k < a.items.size(); ++k) {
                // Strings made for the elements also go into keep, so they are alive when
                // makeArray reads them below.
                hostrt::Value h = toHost(a.items.get(k), keep);
                switch (kind) {
                    case EK::Int32:
                        elements.emplace_back(h.integer());
                        break;
                    case EK::Int64:
                        elements.emplace_back(h.int64());
                        break;
                    case EK::Single:
                        elements.emplace_back(static_cast<float>(h.number()));
                        break;
                    case EK::Double:
                        elements.emplace_back(h.number());
                        break;
                    case EK::Boolean:
                        elements.emplace_back(h.boolean());
                        break;
                    case EK::String:
                        elements.emplace_back(h.string());
                        break;
                    default:
                        elements.emplace_back(h.object());
                        break;
                }
            }
            keep.push_back(hostrt::makeArray(kind, elements));
            return hostrt::Value(keep.back());
        }
        default:  // numbers and booleans, which toHost makes itself
            // This does not loop back: toHost sends here only the kinds handled above.
            return toHost(v, keep);
    }
}

namespace {

// A host variant object of a scalar type, read as that scalar.
bool unboxVariant(hostrt::Object* o, Value& out)
{
    static const hostrt::ClassInfo* variant = hostrt::findClass("Variant");
    // Only the exact class counts, compared by address. Other objects are left to the caller.
    if (!variant || o->cls != variant) return false;
    std::optional<int32_t> type = hostrt::getInt32(o, "Type");
    if (!type) return false;
    hostrt::PropValue p;
    auto read = [&](const char* name) { return hostrt::getProperty(o, name, p); };
    switch (*type) {
        case hostrt::kTypeNil:
            out = Value();
            return true;
        case hostrt::kTypeInteger:
            if (!read("Int32Value")) return false;
            out = Value::integer(p.i);
            return true;
        case hostrt::kTypeInt64:
            if (!read("Int64Value")) return false;
            out = Value::int64(p.i);
            return true;
        case hostrt::kTypeSingle:
            if (!read("SingleValue")) return false;
            out = Value::single(p.d);
            return true;
        case hostrt::kTypeDouble:
        // Currency has no kind of its own here and is read as a Double.
        case hostrt::kTypeCurrency:
            if (!read("DoubleValue")) return false;
            out = Value::dbl(p.d);
            return true;
        case hostrt::kTypeBoolean:
            if (!read("BooleanValue")) return false;
            out = Value::boolean(p.i != 0);
            return true;
        case hostrt::kTypeString: {
            std::optional<std::string> s = hostrt::getStringBytes(o, "StringValue");
            if (!s) return false;
            out = Value::string(*s);
            return true;
        }
        default:
            // Variants of other types are not unboxed, so fromHost goes on to treat them as an
            // array or a plain object.
            return false;
    }
}

// A host array, read as an array of the program's own with the elements copied: numbers,
// Booleans and strings of their kind, objects as Variant elements.
bool unboxArray(hostrt::Object* o, Value& out)
{
    std::optional<std::vector<hostrt::Element>> elements = hostrt::arrayElements(o);
    if (!elements) return false;
    using EK = hostrt::ElementKind;
    // Indexed by ElementKind, so the order must follow that enum. Its last two kinds, dates and
    // objects, become Variant elements.
    static const std::pair<Type::Base, const char*> types[] = {
        {Type::Integer, "Integer"}, {Type::Int64, "Int64"},     {Type::Single, "Single"},
        {Type::Double, "Double"},   {Type::Boolean, "Boolean"}, {Type::String, "String"},
        {Type::Variant, "Variant"}, {Type::Variant, "Variant"}};
    // The first element decides the element type. An empty array offers none to look at and
    // becomes a Variant array.
    EK kind = elements->empty() ? EK::Object : elements->front().kind;
    Type t;
    t.base = types[static_cast<int>(kind)].first;
    t.name = types[static_cast<int>(kind)].second;
    t.isArray = true;
    out = defaultValue(t);
    for (const hostrt::Element& e : *elements) {
        switch (e.kind) {
            case EK::Int32:
                out.array()->items.push(Value::integer(e.i));
                break;
            case EK::Int64:
                out.array()->items.push(Value::int64(e.i));
                break;
            case EK::Single:
                out.array()->items.push(Value::single(e.d));
                break;
            case EK::Double:
                out.array()->items.push(Value::dbl(e.d));
                break;
            case EK::Boolean:
                out.array()->items.push(Value::boolean(e.i != 0));
                break;
            case EK::String:
                out.array()->items.push(
                    Value::string(hostrt::stringBytes(static_cast<hostrt::String*>(e.p))));
                break;
            case EK::Date:
            case EK::Object: {
                auto* element = static_cast<hostrt::Object*>(e.p);
                // Going through fromHost unboxes nested variants and arrays as well, so an array
                // of host arrays becomes an array of the program's arrays. A null element becomes
                // Nil.
                out.array()->items.push(
                    element ? fromHost(hostrt::Value(element), hostrt::Ref::retain(element))
                            : Value());
                break;
            }
        }
    }
    return true;
}

}  // namespace

Value fromHost(const hostrt::Value& v, const hostrt::Ref& owned)
{
    using K = hostrt::Value::Kind;
    switch (v.kind()) {
        case K::None:
            return Value::nilOf(v.staticType());
        case K::Integer:
            return Value::integer(v.integer());
        case K::Int64:
            return Value::int64(v.int64());
        case K::Single:
            return Value::single(v.number());
        case K::Double:
            return Value::dbl(v.number());
        case K::Boolean:
            return Value::boolean(v.boolean());
        case K::String:
            return Value::string(hostrt::stringBytes(v.string()));
        case K::Object: {
            Value out;
            // Tried before the object is wrapped, so scalars in variants and host arrays reach the
            // program as plain values. Each returns false for an object it does not handle.
            if (unboxVariant(v.object(), out) || unboxArray(v.object(), out)) return out;
            // The caller's reference is reused when it is for this very object; otherwise a new
            // one is retained, so the result always holds a count of its own.
            return Value::object(owned.object() == v.object() ? owned
                                                              : hostrt::Ref::retain(v.object()));
        }
    }
    return Value();
}

}  // namespace hostlang
