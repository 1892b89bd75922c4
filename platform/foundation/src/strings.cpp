// NSString and NSMutableString: the string objects, their methods and their registration.
// Text is kept as UTF-16 code units, so lengths and indexes are those of Cocoa.
#include <cstring>

#include "encodings.h"
#include "strings.h"

namespace foundation {

// A string object with its inline units fills one 64-byte block of the small-object heap.
static_assert(sizeof(StringObject) <= 64);

// Classes never go away, so each is looked up by name once.
Class stringClass()
{
    return "NSString"_cls;
}

Class mutableStringClass()
{
    return "NSMutableString"_cls;
}

bool isMutable(id s)
{
    if (!s) return false;
    // Foundation's own two classes answer at once; a subclass is looked up its chain.
    if (s->isa == stringClass()) return false;
    return s->isa == mutableStringClass() || isKind(s, mutableStringClass());
}

StringObject* checkedString(CFTypeRef cf, const char* function)
{
    return static_cast<StringObject*>(checkedObject(cf, stringClass(), function, "a string"));
}

StringObject* checkedMutableString(CFTypeRef cf, const char* function)
{
    StringObject* s = checkedString(cf, function);
    if (!isMutable(s))
        raiseInvalidArgument(std::string("*** ") + function + "() called with an immutable string");
    return s;
}

void changed(StringObject* s)
{
    s->utf8Valid = false;
}

namespace {

using objc::send;

// Why a string argument is refused: nil, or an object that is not a string; empty when it is one.
std::string refusal(id self, SEL op, id other)
{
    if (!other) return methodLabel(self, op) + ": nil argument";
    if (!asString(other))
        return methodLabel(self, op) + ": " + object_getClassName(other) + " is not a string";
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// Class methods.

id classString(Class self, SEL)
{
    return send<id>(send<id>(send<id>(self, "alloc"_sel), "init"_sel), "autorelease"_sel);
}

id withUnits(Class self, std::u16string_view units)
{
    return objc_autorelease(makeString(units, self));
}

// A new string of class self from bytes, autoreleased; nil when they are not valid.
id withBytes(Class self, const char* bytes, size_t length, CFStringEncoding encoding)
{
    NSString* s = makeString(bytes, length, encoding, false, self);
    return s ? objc_autorelease(s) : nullptr;
}

id stringWithUTF8String(Class self, SEL op, const char* text)
{
    if (!text) raiseInvalidArgument(methodLabel(self, op) + ": NULL cString");
    return withBytes(self, text, std::strlen(text), kCFStringEncodingUTF8);
}

id stringWithString(Class self, SEL op, NSString* other)
{
    if (std::string why = refusal(self, op, other); !why.empty()) raiseInvalidArgument(why);
    return withUnits(self, unitsOf(other));
}

id stringWithCharacters(Class self, SEL, const unichar* chars, NSUInteger length)
{
    return withUnits(self,
                     chars ? std::u16string_view(reinterpret_cast<const char16_t*>(chars), length)
                           : std::u16string_view());
}

id stringWithCString(Class self, SEL op, const char* text, NSStringEncoding encoding)
{
    if (!text) raiseInvalidArgument(methodLabel(self, op) + ": NULL cString");
    auto cf = cfEncoding(encoding);
    return cf ? withBytes(self, text, std::strlen(text), *cf) : nullptr;
}

id stringWithCapacity(Class self, SEL, NSUInteger)
{
    return classString(self, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Initialisers. A failing initialiser releases the receiver and answers nil, as Cocoa's do.

id initFailed(StringObject* self)
{
    objc_release(self);
    return nullptr;
}

id initWithText(StringObject* self, std::u16string_view text)
{
    self->units.assign(text);
    changed(self);
    return self;
}

// Decodes straight into the receiver's text.
id initDecoding(StringObject* self, const void* bytes, size_t length, CFStringEncoding encoding,
                bool external)
{
    if (!decodeInto(self->units, static_cast<const uint8_t*>(bytes), length, encoding, external))
        return initFailed(self);
    changed(self);
    return self;
}

id initWithString(StringObject* self, SEL op, NSString* other)
{
    if (std::string why = refusal(self, op, other); !why.empty()) {
        objc_release(self);
        raiseInvalidArgument(why);
    }
    return initWithText(self, unitsOf(other));
}

id initWithUTF8String(StringObject* self, SEL op, const char* text)
{
    if (!text) {
        std::string label = methodLabel(self, op);
        objc_release(self);
        raiseInvalidArgument(label + ": NULL cString");
    }
    return initDecoding(self, text, std::strlen(text), kCFStringEncodingUTF8, false);
}

id initWithBytes(StringObject* self, SEL, const void* bytes, NSUInteger length,
                 NSStringEncoding encoding)
{
    auto cf = cfEncoding(encoding);
    if (!cf || (!bytes && length)) return initFailed(self);
    return initDecoding(self, bytes, length, *cf, true);
}

id initWithCharacters(StringObject* self, SEL, const unichar* chars, NSUInteger length)
{
    if (!chars) return initWithText(self, std::u16string_view());
    return initWithText(self,
                        std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
}

// ---------------------------------------------------------------------------------------------
// Instance methods.

NSUInteger length(StringObject* self, SEL)
{
    return NSUInteger(self->units.size());
}

unichar characterAtIndex(StringObject* self, SEL op, NSUInteger index)
{
    if (index >= self->units.size())
        raise(NSRangeException, methodLabel(self, op) + ": Range or index out of bounds");
    return self->units[index];
}

const char* UTF8String(StringObject* self, SEL)
{
    if (!self->utf8Valid) {
        if (self->utf8)
            *self->utf8 = encodeUTF8(self->units);
        else
            self->utf8 = std::make_unique<std::string>(encodeUTF8(self->units));
        self->utf8Valid = true;
    }
    return self->utf8->c_str();
}

// The bytes live in an autoreleased NSData, as Cocoa's inner pointer does.
const char* cStringUsingEncoding(StringObject* self, SEL, NSStringEncoding encoding)
{
    auto cf = cfEncoding(encoding);
    if (!cf) return nullptr;
    auto bytes = encodeAll(self->units, *cf);
    if (!bytes) return nullptr;
    bytes->append(*cf == kCFStringEncodingUTF8 || (*cf & 0xFF00) != 0x0100 ? 1 : 2, '\0');
    id data = send<id>("NSData"_cls, "dataWithBytes:length:"_sel,
                       static_cast<const void*>(bytes->data()), NSUInteger(bytes->size()));
    return static_cast<const char*>(send<const void*>(data, "bytes"_sel));
}

BOOL isEqualToString(StringObject* self, SEL, NSString* other)
{
    StringObject* o = asString(other);
    return o && o->units == self->units ? YES : NO;
}

BOOL isEqual(StringObject* self, SEL op, id other)
{
    return isEqualToString(self, op, static_cast<NSString*>(other));
}

NSUInteger hash(StringObject* self, SEL)
{
    return textHash(self->units);
}

id description(StringObject* self, SEL)
{
    return self;
}

id copyWithZone(StringObject* self, SEL, void*)
{
    if (!isMutable(self)) return objc_retain(self);
    return makeString(self->units, stringClass());
}

id mutableCopyWithZone(StringObject* self, SEL, void*)
{
    return makeString(self->units, mutableStringClass());
}

NSInteger compare(StringObject* self, SEL op, NSString* other)
{
    int c = self->units.view().compare(unitsOf(other));
    return c < 0 ? NSOrderedAscending : c > 0 ? NSOrderedDescending : NSOrderedSame;
}

void appendString(StringObject* self, SEL op, NSString* other)
{
    if (std::string why = refusal(self, op, other); !why.empty()) raiseInvalidArgument(why);
    self->units.append(unitsOf(other));
    changed(self);
}

void setString(StringObject* self, SEL op, NSString* other)
{
    if (std::string why = refusal(self, op, other); !why.empty()) raiseInvalidArgument(why);
    self->units.assign(unitsOf(other));
    changed(self);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The helpers other Foundation files use.

StringObject* asString(id object)
{
    if (!object || !isKind(object, stringClass())) return nullptr;
    return static_cast<StringObject*>(object);
}

// The units read as the digits of a number in base 257, four digits a step, so that the
// multiplications of one step need not wait for each other; the length is folded in last, so
// texts of zeros differ by their lengths.
NSUInteger textHash(std::u16string_view units)
{
    constexpr uint32_t b1 = 257, b2 = b1 * b1, b3 = b2 * b1, b4 = b3 * b1;  // modulo 2^32
    const size_t n = units.size();
    uint32_t h = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        h = h * b4 + units[i] * b3 + units[i + 1] * b2 + units[i + 2] * b1 + units[i + 3];
    for (; i < n; ++i)
        h = h * b1 + units[i];
    return h ^ uint32_t(n) * 0x9E3779B9u;
}

NSString* makeString(std::u16string_view units, Class cls)
{
    auto* s = objc::create<StringObject>(cls ? cls : stringClass());
    s->units.assign(units);
    return s;
}

// Decoded aside, so bytes that are not valid make no object; a short text is then copied into
// the new object, a long one hands its heap block over.
NSString* makeString(const void* bytes, size_t length, CFStringEncoding encoding, bool external,
                     Class cls)
{
    Units units;
    if (!decodeInto(units, static_cast<const uint8_t*>(bytes), length, encoding, external))
        return nullptr;
    auto* s = objc::create<StringObject>(cls ? cls : stringClass());
    s->units = std::move(units);
    return s;
}

NSString* autoreleased(NSString* s)
{
    return static_cast<NSString*>(objc_autorelease(s));
}

const Units& unitsOf(id string)
{
    static const Units empty;
    StringObject* s = asString(string);
    return s ? s->units : empty;
}

std::string utf8Of(id string)
{
    return encodeUTF8(unitsOf(string));
}

// A string's trace text shows its characters; it reads the C++ fields only, sending nothing.
std::string traceText(id object)
{
    static Class const cls = stringClass();
    if (!isKind(object, cls)) return std::string();
    return "@" + objc::quoted(encodeUTF8(static_cast<StringObject*>(object)->units));
}

void installStrings()
{
    Class root = classNamed("NSObject");
    Class str = objc_allocateClassPair(root, "NSString", 0);
    objc::setInstanceType<StringObject>(str);
    objc_registerClassPair(str);
    Class mut = objc_allocateClassPair(str, "NSMutableString", 0);
    objc_registerClassPair(mut);

    objc::addClassMethod<&classString>(str, "string");
    objc::addClassMethod<&stringWithUTF8String>(str, "stringWithUTF8String:");
    objc::addClassMethod<&stringWithString>(str, "stringWithString:");
    objc::addClassMethod<&stringWithCharacters>(str, "stringWithCharacters:length:");
    objc::addClassMethod<&stringWithCString>(str, "stringWithCString:encoding:");
    objc::addClassMethod<&stringWithCapacity>(mut, "stringWithCapacity:");

    objc::addMethod<&initWithString>(str, "initWithString:");
    objc::addMethod<&initWithUTF8String>(str, "initWithUTF8String:");
    objc::addMethod<&initWithBytes>(str, "initWithBytes:length:encoding:");
    objc::addMethod<&initWithCharacters>(str, "initWithCharacters:length:");
    objc::addMethod<&length>(str, "length");
    objc::addMethod<&characterAtIndex>(str, "characterAtIndex:");
    objc::addMethod<&UTF8String>(str, "UTF8String");
    objc::addMethod<&cStringUsingEncoding>(str, "cStringUsingEncoding:");
    objc::addMethod<&isEqual>(str, "isEqual:");
    objc::addMethod<&isEqualToString>(str, "isEqualToString:");
    objc::addMethod<&hash>(str, "hash");
    objc::addMethod<&description>(str, "description");
    objc::addMethod<&copyWithZone>(str, "copyWithZone:");
    objc::addMethod<&mutableCopyWithZone>(str, "mutableCopyWithZone:");
    objc::addMethod<&compare>(str, "compare:");
    objc::addMethod<&appendString>(mut, "appendString:");
    objc::addMethod<&setString>(mut, "setString:");
}

}  // namespace foundation
