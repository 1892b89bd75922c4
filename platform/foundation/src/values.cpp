// NSValue (structures kept as bytes with their type encoding), NSData, NSNull, and the Core
// Foundation data calls.
#include <cstring>

#include "internal.h"

namespace foundation {
namespace {

using objc::send;

// The class is looked up by name at each use, because it does not exist until installValues has
// registered it.
Class valueClass()
{
    return "NSValue"_cls;
}
Class dataClass()
{
    return "NSData"_cls;
}

// ---------------------------------------------------------------------------------------------
// Sizes of type encodings, for valueWithBytes:objCType:. Answers the size and alignment of the
// type at text, advancing it past the type; size 0 for an encoding it does not know.

struct Layout
{
    // Zero doubles as the failure mark: a struct with an unknown field and valueWithBytes both
    // test it.
    size_t size = 0;
    // One, not zero, because the rounding in layoutOf divides by it.
    size_t align = 1;
};

Layout layoutOf(const char*& t)
{
    // The test of *t has to come first: strchr also finds the terminating NUL of its own string,
    // so without it the loop would run past the end of the encoding.
    while (*t && std::strchr("rnNoORV", *t))
        ++t;  // qualifiers
    // At the end of the text t stays on the NUL, so a truncated encoding such as "[4" falls to the
    // default case and is never read beyond its end.
    char c = *t ? *t++ : '\0';
    switch (c) {
        case 'c':
        case 'C':
        case 'B':
            return {1, 1};
        case 's':
        case 'S':
            return {2, 2};
        case 'i':
        case 'I':
        case 'l':
        case 'L':
        case 'f':
            return {4, 4};
        case 'q':
        case 'Q':
        case 'd':
            return {8, 4};  // i386 aligns 8-byte scalars to 4
        case '@':
        case '#':
        case ':':
        case '*':
            return {4, 4};
        case '^': {
            // Called only to move t past the pointee. Its size does not matter, so "^v" is a good
            // 4-byte pointer although 'v' alone is unknown.
            layoutOf(t);
            return {4, 4};
        }
        case '[': {
            size_t count = 0;
            // The element count stands before the element type: "[4f]" gives 4 * 4 = 16 bytes,
            // aligned as one float is.
            while (*t >= '0' && *t <= '9')
                count = count * 10 + size_t(*t++ - '0');
            Layout e = layoutOf(t);
            if (*t == ']') ++t;
            return {e.size * count, e.align};
        }
        case '{': {
            // Skips the struct's name. Without an '=' no fields are listed and the size stays 0,
            // which is enough behind a pointer but refused as a value.
            while (*t && *t != '=' && *t != '}')
                ++t;
            Layout s;
            if (*t == '=') ++t;
            while (*t && *t != '}') {
                Layout f = layoutOf(t);
                // One field of unknown size makes every later offset unknown, so the whole struct
                // is given up.
                if (!f.size) return {};
                // Rounds the end of the previous field up to this field's alignment, then adds the
                // field. For "{P=cd}" the char ends at 1, the double starts at 4 and the size
                // becomes 12.
                s.size = (s.size + f.align - 1) / f.align * f.align + f.size;
                s.align = std::max(s.align, f.align);
            }
            if (*t == '}') ++t;
            // Tail padding, so that elements of an array of the struct stay aligned: "{P=ic}" ends
            // at 5 and is rounded up to 8.
            s.size = (s.size + s.align - 1) / s.align * s.align;
            return s;
        }
        default:
            return {};
    }
}

// Shared by the four typed constructors. It stores the compile-time encoding of T beside a byte
// copy of v, and read later compares that same encoding before it copies the bytes back out.
template <class T>
id valueOf(Class cls, const T& v)
{
    auto* o = objc::create<ValueObject>(cls);
    o->type = objc::Encoding<T>::code;
    o->bytes.resize(sizeof v);
    std::memcpy(o->bytes.data(), &v, sizeof v);
    return objc_autorelease(o);
}

template <class T>
T read(ValueObject* self, SEL op, const char* what)
{
    // The encodings must match as text. This check is also what guarantees that the bytes are as
    // many as the memcpy below takes.
    if (self->type != objc::Encoding<T>::code)
        raiseInvalidArgument(methodLabel(self, op) + ": the value is not an " + what + " but \"" +
                             self->type + "\"");
    T v;
    // Copied rather than cast, since the vector holds plain bytes and not an object of type T.
    std::memcpy(&v, self->bytes.data(), sizeof v);
    return v;
}

id valueWithSize(Class self, SEL, NSSize v)
{
    return valueOf(self, v);
}
id valueWithRect(Class self, SEL, NSRect v)
{
    return valueOf(self, v);
}
id valueWithRange(Class self, SEL, NSRange v)
{
    return valueOf(self, v);
}
id valueWithPoint(Class self, SEL, NSPoint v)
{
    return valueOf(self, v);
}

// Takes any type layoutOf can measure. The size comes from the encoding alone, so the caller must
// supply at least that many readable bytes. The text is stored as given, qualifiers included.
id valueWithBytes(Class self, SEL op, const void* bytes, const char* type)
{
    if (!bytes || !type) raiseInvalidArgument(methodLabel(self, op) + ": NULL argument");
    const char* t = type;
    Layout l = layoutOf(t);
    // Text left over after one type is refused too: "ii" measures the first int and stops at the
    // second. An empty encoding has size 0 and raises as well.
    if (!l.size || *t)
        raiseInvalidArgument(methodLabel(self, op) + ": unsupported type encoding \"" + type +
                             "\"");
    auto* o = objc::create<ValueObject>(self);
    o->type = type;
    o->bytes.assign(static_cast<const uint8_t*>(bytes),
                    static_cast<const uint8_t*>(bytes) + l.size);
    return objc_autorelease(o);
}

NSSize sizeValue(ValueObject* self, SEL op)
{
    return read<NSSize>(self, op, "NSSize");
}
NSRect rectValue(ValueObject* self, SEL op)
{
    return read<NSRect>(self, op, "NSRect");
}
NSRange rangeValue(ValueObject* self, SEL op)
{
    return read<NSRange>(self, op, "NSRange");
}
NSPoint pointValue(ValueObject* self, SEL op)
{
    return read<NSPoint>(self, op, "NSPoint");
}
// The pointer leads into the object's own string, so it is good only while the value lives.
const char* valueType(ValueObject* self, SEL)
{
    return self->type.c_str();
}

// No length is passed: the buffer must have room for the whole stored value, whose size follows
// from objCType. A null buffer is ignored.
void getValue(ValueObject* self, SEL, void* out)
{
    if (out) std::memcpy(out, self->bytes.data(), self->bytes.size());
}

BOOL valueIsEqual(ValueObject* self, SEL, id other)
{
    // The kind is checked before the cast below, which checks nothing itself.
    if (!other || !isKind(other, valueClass())) return NO;
    auto* o = static_cast<ValueObject*>(other);
    return o->type == self->type && o->bytes == self->bytes ? YES : NO;
}

// Hashes the bytes but not the type. Equal values have equal bytes and so equal hashes; values
// that differ only in type share a hash and are told apart by isEqual:.
NSUInteger valueHash(ValueObject* self, SEL)
{
    return contentHash(self->bytes);
}

// Two hex digits a byte with a space before every fifth, ninth and so on: five bytes 1 to 5 give
// "<01020304 05>", and no bytes give "<>".
std::string hexBytes(const std::vector<uint8_t>& bytes)
{
    std::string s = "<";
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i && i % 4 == 0) s += ' ';
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
    }
    return s + ">";
}

// Each branch has already matched the type that read checks, so read cannot raise here, and the
// null selector and empty name it is given are never used.
id valueDescription(ValueObject* self, SEL)
{
    using objc::Encoding;
    std::string d;
    if (self->type == Encoding<NSRect>::code)
        d = "NSRect: " + Encoding<NSRect>::describe(read<NSRect>(self, nullptr, ""));
    else if (self->type == Encoding<NSSize>::code)
        d = "NSSize: " + Encoding<NSSize>::describe(read<NSSize>(self, nullptr, ""));
    else if (self->type == Encoding<NSPoint>::code)
        d = "NSPoint: " + Encoding<NSPoint>::describe(read<NSPoint>(self, nullptr, ""));
    else if (self->type == Encoding<NSRange>::code)
        d = "NSRange: " + Encoding<NSRange>::describe(read<NSRange>(self, nullptr, ""));
    else
        d = hexBytes(self->bytes);
    return NSStr(d);
}

// ---------------------------------------------------------------------------------------------
// NSData.

id dataWithBytes(Class self, SEL op, const void* bytes, NSUInteger length)
{
    // NULL is accepted with length 0 and gives an empty object.
    if (!bytes && length) raiseInvalidArgument(methodLabel(self, op) + ": NULL bytes");
    auto* d = objc::create<DataObject>(self);
    if (length)
        d->bytes.assign(static_cast<const uint8_t*>(bytes),
                        static_cast<const uint8_t*>(bytes) + length);
    return objc_autorelease(d);
}

id emptyData(Class self, SEL)
{
    return objc_autorelease(objc::create<DataObject>(self));
}

// Answers null for empty data whatever the vector's own data() would give. Otherwise the pointer
// belongs to the object and must not outlive it.
const void* dataBytes(DataObject* self, SEL)
{
    return self->bytes.empty() ? nullptr : self->bytes.data();
}

NSUInteger dataLength(DataObject* self, SEL)
{
    return NSUInteger(self->bytes.size());
}

BOOL dataIsEqual(DataObject* self, SEL, id other)
{
    if (!other || !isKind(other, dataClass())) return NO;
    return static_cast<DataObject*>(other)->bytes == self->bytes ? YES : NO;
}

NSUInteger dataHash(DataObject* self, SEL)
{
    return contentHash(self->bytes);
}

id dataDescription(DataObject* self, SEL)
{
    return NSStr(hexBytes(self->bytes));
}

// ---------------------------------------------------------------------------------------------
// NSNull.

id null(Class self, SEL)
{
    // Made once, on the first call, from the class that received that message; later calls ignore
    // self. Code can therefore compare with the null object by pointer.
    static id const singleton = immortal(objc::createInstance(self));
    return singleton;
}

id nullDescription(id, SEL)
{
    return NSStr("<null>");
}

}  // namespace

// Each class is allocated, given its C++ instance type where it has one, registered, and then
// filled with methods. NSNull carries no data and sets no instance type. No method added here
// changes stored bytes after creation, and copyWithZone: is the same function for all three
// classes.
void installValues()
{
    Class root = classNamed("NSObject");
    Class value = objc_allocateClassPair(root, "NSValue", 0);
    objc::setInstanceType<ValueObject>(value);
    objc_registerClassPair(value);
    objc::addClassMethod<&valueWithSize>(value, "valueWithSize:");
    objc::addClassMethod<&valueWithRect>(value, "valueWithRect:");
    objc::addClassMethod<&valueWithRange>(value, "valueWithRange:");
    objc::addClassMethod<&valueWithPoint>(value, "valueWithPoint:");
    objc::addClassMethod<&valueWithBytes>(value, "valueWithBytes:objCType:");
    objc::addMethod<&retainedSelf>(value, "copyWithZone:");
    objc::addMethod<&sizeValue>(value, "sizeValue");
    objc::addMethod<&rectValue>(value, "rectValue");
    objc::addMethod<&rangeValue>(value, "rangeValue");
    objc::addMethod<&pointValue>(value, "pointValue");
    objc::addMethod<&valueType>(value, "objCType");
    objc::addMethod<&getValue>(value, "getValue:");
    objc::addMethod<&valueIsEqual>(value, "isEqual:");
    objc::addMethod<&valueHash>(value, "hash");
    objc::addMethod<&valueDescription>(value, "description");

    Class data = objc_allocateClassPair(root, "NSData", 0);
    objc::setInstanceType<DataObject>(data);
    objc_registerClassPair(data);
    objc::addClassMethod<&emptyData>(data, "data");
    objc::addClassMethod<&dataWithBytes>(data, "dataWithBytes:length:");
    objc::addMethod<&retainedSelf>(data, "copyWithZone:");
    objc::addMethod<&dataBytes>(data, "bytes");
    objc::addMethod<&dataLength>(data, "length");
    objc::addMethod<&dataIsEqual>(data, "isEqual:");
    objc::addMethod<&dataHash>(data, "hash");
    objc::addMethod<&dataDescription>(data, "description");

    Class nul = objc_allocateClassPair(root, "NSNull", 0);
    objc_registerClassPair(nul);
    objc::addClassMethod<&null>(nul, "null");
    objc::addMethod<&retainedSelf>(nul, "copyWithZone:");
    objc::addMethod<&nullDescription>(nul, "description");
}

}  // namespace foundation

using namespace foundation;

namespace {

// The data a Core Foundation reference names; NULL or another kind of object raises.
const DataObject* checkedData(CFDataRef data, const char* function)
{
    return static_cast<const DataObject*>(checkedObject(data, dataClass(), function, "data"));
}

}  // namespace

extern "C" {

// Bad arguments give null here, where dataWithBytes raises. The result is not autoreleased: the
// caller owns it and must release it. The allocator is ignored.
CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    if (length < 0 || (!bytes && length)) return nullptr;
    auto* d = objc::create<DataObject>(dataClass());
    if (length) d->bytes.assign(bytes, bytes + length);
    return d;
}

CFIndex CFDataGetLength(CFDataRef data)
{
    return CFIndex(checkedData(data, "CFDataGetLength")->bytes.size());
}

// Follows dataBytes: null when empty, otherwise a pointer into the object that lasts as long as
// the object does.
const UInt8* CFDataGetBytePtr(CFDataRef data)
{
    const DataObject* d = checkedData(data, "CFDataGetBytePtr");
    return d->bytes.empty() ? nullptr : d->bytes.data();
}

}  // extern "C"
