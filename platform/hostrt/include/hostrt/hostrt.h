// The host runtime stand-in's C++ API for tests and the host-program runner: references that
// clean up after themselves, makers for every kind of host value (each with the switches that
// decide what the host can and cannot hand out), readers of host state, and the balance of
// references the plugin side holds.
//
// Plugins never include this header; they reach the host only through the resolver.
#pragma once

#include <hostrt/model.h>
#include <hostrt/sdk.h>

#include <CoreFoundation/CoreFoundation.h>
#include <objc/objc.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The library hides what its own files share; what this header declares is its interface.
#pragma GCC visibility push(default)

namespace hostrt {

// ---------------------------------------------------------------------------------------------
// Strings. The record older hosts read directly:
//   byte 4: the storage; the characters start at its second byte and a zero byte follows them
//   byte 12: the length of the characters in bytes

struct String
{
    int32_t references;  // 0
    char* storage;       // 4: storage[0] is unused; characters from storage + 1
    uint32_t encoding;   // 8: CFStringEncoding, 0xFFFF when the string has none
    uint32_t length;     // 12: bytes of characters
    CFStringRef cf;      // 16: the ready Core Foundation string, or null
    bool noStringData;   // 20: "PluginGetStringData" answers false for this string
    uint8_t reserved[3];
};
static_assert(sizeof(String) == 24, "host string record is 24 bytes");
static_assert(offsetof(String, storage) == 4 && offsetof(String, length) == 12,
              "older hosts read the storage at byte 4 and the length at byte 12");

constexpr uint32_t kNoEncoding = 0xFFFF;

// The record "PluginGetStringData" fills and "PluginDisposeStringData" releases.
struct StringData
{
    const char* data;   // the bytes, followed by a zero terminator
    uint32_t length;    // bytes, terminator not counted
    uint32_t encoding;  // encoding of the bytes
    uint32_t hostWord;  // the host's: the buffer it handed out
    uint32_t magic;     // the host's: marks a record it filled
};
static_assert(sizeof(StringData) == 20, "string data record is 20 bytes");

void lockString(String* s);
void unlockString(String* s);
int32_t references(const String* s);
bool isLiveString(const void* s);

// ---------------------------------------------------------------------------------------------
// Ref: owns one reference to a host object or string, dropped when the Ref goes.

class Ref
{
  public:
    Ref() = default;
    static Ref adopt(Object* obj);  // takes over a reference the caller holds
    static Ref adopt(String* str);
    static Ref retain(Object* obj);  // adds a reference of its own
    static Ref retain(String* str);
    Ref(const Ref& other);
    Ref(Ref&& other) noexcept;
    Ref& operator=(Ref other) noexcept;
    ~Ref()
    {
        if (p_) drop();
    }

    Object* object() const { return isString_ ? nullptr : static_cast<Object*>(p_); }
    String* string() const { return isString_ ? static_cast<String*>(p_) : nullptr; }
    void* get() const { return p_; }
    // The handle as the plugin's own handle type (REALobject, REALstring, ...).
    template <typename T>
    T as() const
    {
        return static_cast<T>(p_);
    }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives the reference away without dropping it.
    void* release();

  private:
    void drop();  // gives the reference back
    void* p_ = nullptr;
    bool isString_ = false;
};

// ---------------------------------------------------------------------------------------------
// Makers.

struct StringOptions
{
    bool cfString = false;   // the host can hand out a ready Core Foundation string
    bool stringData = true;  // "PluginGetStringData" fills a record; else it answers false
};
// A string of the bytes in the encoding (kNoEncoding: none). With cfString the ready string is
// made from the bytes now (none when the bytes are invalid in the encoding).
Ref makeString(std::string_view bytes, uint32_t encoding = kCFStringEncodingUTF8,
               StringOptions options = {});
// A string whose ready Core Foundation string is the one given (retained).
Ref makeString(std::string_view bytes, uint32_t encoding, CFStringRef ready);
std::string stringBytes(const String* s);

// Variant type codes, as "VarType(value As Variant) As Int32" answers them: the host SDK's.
using sdk::VarType;
using enum sdk::VarType;

// Variants. A variant answers its code through VarType and "Type", and its value through the
// "VariantTo..." entries and the "Int32Value", "LongValue", "SingleValue", "DoubleValue",
// "BooleanValue", "StringValue" and "DateValue" properties, converted between number kinds.
// makeVariantInt32 also makes kTypeColor, and kTypeBoolean with any integer, which
// VariantToInt32 answers unchanged.
Ref makeVariantInt32(int32_t v, int32_t code = kTypeInteger);
Ref makeVariantInt64(int64_t v);
Ref makeVariantSingle(float v);
Ref makeVariantDouble(double v, int32_t code = kTypeDouble);  // also kTypeCurrency
Ref makeVariantBoolean(bool v);
// A string variant (kTypeString, kTypeCFStringRef to kTypePString, kTypeText); a null string
// gives a variant whose string is nil.
Ref makeVariantString(String* s, int32_t code = kTypeString);
Ref makeVariantString(std::string_view utf8, int32_t code = kTypeString);
Ref makeVariantDate(Object* date);  // kTypeDate; "DateValue" answers the date
// A variant of any code with no value (codes the conversion does not handle).
Ref makeVariantOfType(int32_t code);

// Arrays of every element kind. Elements are given as Element values of the array's kind.
enum class ElementKind
{
    Int32,
    Int64,
    Single,
    Double,
    Boolean,
    String,
    Date,
    Object
};
int32_t typeCode(ElementKind kind);  // kTypeArray + the element's variant code

struct Element
{
    Element(int32_t v) : kind(ElementKind::Int32), i(v) {}
    Element(int64_t v) : kind(ElementKind::Int64), i(v) {}
    Element(float v) : kind(ElementKind::Single), d(v) {}
    Element(double v) : kind(ElementKind::Double), d(v) {}
    Element(bool v) : kind(ElementKind::Boolean), i(v) {}
    Element(String* s) : kind(ElementKind::String), p(s) {}
    Element(Object* o) : kind(ElementKind::Object), p(o) {}
    Element(const Ref& r) : kind(r.string() ? ElementKind::String : ElementKind::Object), p(r.get())
    {
    }
    Element(std::nullptr_t) : kind(ElementKind::Object) {}
    ElementKind kind;
    int64_t i = 0;
    double d = 0;
    void* p = nullptr;
};

struct ArrayOptions
{
    bool direct = true;  // the word at byte 8 holds the element storage; else it is 0
    bool getter = true;  // "RuntimeArrayDirectGetGetProc" hands out the element getter
};
// The array holds a reference on every string and object element. Numbers are converted to
// the array's kind; handles must match it (a date array takes objects, a string array strings).
Ref makeArray(ElementKind kind, const std::vector<Element>& elements, ArrayOptions options = {});
int32_t arrayUBound(const Object* array);
// The elements of a host array, strings and objects borrowed from it; nothing for an object that
// is no array.
std::optional<std::vector<Element>> arrayElements(const Object* array);

// Dictionaries: keys and values are variants or objects (nil values allowed). Keys compare as
// the host compares them: strings and numbers by value, objects by identity.
Ref makeDictionary(const std::vector<std::pair<Ref, Ref>>& items);
int32_t dictionaryCount(const Object* dict);

struct MemoryBlockOptions
{
    bool nullPointer = false;                  // "memoryBlockGetPtr" answers null
    std::optional<int32_t> reportedSize = {};  // "memoryBlockGetSize" answers this instead
};
Ref makeMemoryBlock(std::string_view bytes, MemoryBlockOptions options = {});

// Folder items and the three ways the host can describe one to the plugin.
struct FolderItemWays
{
    bool fsRef = true;          // FSRef of the item itself (no name buffer)
    bool parentAndName = true;  // FSRef of the containing folder and the item's name
    bool emptyName = false;     // ... but with a name of length 0
    bool fsSpec = true;         // FSSpec of the item
};
// path: an existing file system item (absolute or relative to the current directory).
Ref makeFolderItem(std::string_view path, FolderItemWays ways = {});

// A date; the property named by failingProperty ("Month", ...) cannot be read.
Ref makeDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             std::string_view failingProperty = {});

struct WindowOptions
{
    bool handleReadable = true;
};
// A host window whose "Handle" is its NSWindow as a 32-bit integer (the window is retained).
Ref makeWindow(id nsWindow, WindowOptions options = {});

// "New ClassName": an object of a built-in or registered class, its constructors run.
Ref newInstance(std::string_view className);

// ---------------------------------------------------------------------------------------------
// Readers.

int32_t references(const Ref& r);
std::string className(const Object* obj);

// Property access as the property entries do it: built-in accessors, fields at their offset, or
// the plugin's getter and setter. Strings and objects read carry one reference for the reader
// (drop it with unlockString / unlock); values written are borrowed.
bool getProperty(Object* obj, std::string_view name, PropValue& out);
bool setProperty(Object* obj, std::string_view name, const PropValue& value);
std::optional<int32_t> getInt32(Object* obj, std::string_view name);
std::optional<std::string> getStringBytes(Object* obj, std::string_view name);  // nil -> ""
long propertyReadCount(std::string_view name);  // reads of properties of this name, any class

// Host methods (the dictionary's "Key" and "Value", the folder item's "TrueItem"): lookups
// through "REALLoadObjectMethod" by method name, and calls of the host's own methods.
long methodLookupCount(std::string_view methodName);
long methodCallCount(std::string_view methodName);
// A hidden method is not found by "REALLoadObjectMethod".
void hideMethod(std::string_view className, std::string_view methodName, bool hidden = true);

// Global methods ("LenB( s as string ) as integer", "VarType(value As Variant) As Int32") that
// "REALLoadGlobalMethod" finds by declaration; a removed one is not found.
void removeGlobalMethod(std::string_view name);
void restoreGlobalMethod(std::string_view name);
long globalMethodLookupCount(std::string_view name);

// The exception raised through "RuntimeRaiseException" and not yet taken by the host.
struct RaisedException
{
    Ref object;
    std::string className;
    std::string message;  // "" for a nil Message
    bool messageIsNil = true;
    int32_t errorNumber = 0;
};
std::optional<RaisedException> raisedException();
void clearRaisedException();
long raiseCount();

// ---------------------------------------------------------------------------------------------
// The plugin's balance: references the plugin side took on host objects and strings, through
// the entries and host methods that hand one out and through REALLockObject / REALLockString,
// minus those it gave back through REALUnlock* or handed to the host.

struct Imbalance
{
    const void* handle;
    bool isString;
    std::string what;    // class name, or the string's bytes
    long count;          // references still held (negative: given back more than taken)
    std::string origin;  // the entries through which they were taken
};
void resetBalance();
std::vector<Imbalance> balance();
// The call layer marks an object or string the plugin returned to the host: its reference
// passes to the host.
void handedToHost(const void* handle);
// Records for the balance (used by the entries); `entry` names the entry and lives for the
// process (a literal).
void pluginTook(const void* handle, bool isString, const char* entry);
void pluginGave(const void* handle, bool isString, const char* entry);

// Cocoa objects the host itself holds (ready strings, windows): they are not the plugin's.
long cocoaObjectsHeld();
// String data records filled by "PluginGetStringData" and not yet given back.
long stringDataOutstanding();
// Records the host did not fill that were given to "PluginDisposeStringData"; their data was
// freed with free(), as the host frees the bytes it is given.
long stringDataDisposedForeign();

}  // namespace hostrt

#pragma GCC visibility pop
