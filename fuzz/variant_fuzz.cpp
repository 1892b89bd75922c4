// GetVariantAsNSObject and NewNSDictionary over host value graphs built from the input: every
// variant type code, every array element kind and direct or getter-only storage, strings in any
// encoding, dictionaries nested in dictionaries and arrays, sibling objects, memory blocks, dates
// and nils, with host entries removed at random. A conversion answers an object or nil, raises no
// host exception and keeps no host reference.
#include <Foundation/Foundation.h>
#include <hostrt/hostrt.h>
#include <objc/runtime.h>
#include <siblings/siblings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "host/entries.h"
#include "host/registration.h"
#include "input.h"

namespace {

using hostrt::Ref;
using namespace objc::literals;

const uint32_t kEncodings[] = {kCFStringEncodingUTF8,    kCFStringEncodingMacRoman,
                               kCFStringEncodingASCII,   kCFStringEncodingUTF16BE,
                               kCFStringEncodingUTF16LE, kCFStringEncodingUTF32,
                               hostrt::kNoEncoding};

const int32_t kTypeCodes[] = {
    hostrt::kTypeNil,
    hostrt::kTypeInteger,
    hostrt::kTypeInt64,
    hostrt::kTypeSingle,
    hostrt::kTypeDouble,
    hostrt::kTypeCurrency,
    hostrt::kTypeDate,
    hostrt::kTypeString,
    hostrt::kTypeObject,
    hostrt::kTypeBoolean,
    hostrt::kTypeColor,
    hostrt::kTypeCFStringRef,
    hostrt::kTypeCString,
    hostrt::kTypeWString,
    hostrt::kTypePString,
    hostrt::kTypeText,
    hostrt::kTypeArray,
    1,
    10,
    12,
    13,
    14,
    15,
    17,
    0x1000 + 99,
};

// Sibling value classes with the size of the structure each holds.
const struct
{
    const char* name;
    size_t size;
} kValueClasses[] = {
    {"NSRectQOB", sizeof(NSRect)},
    {"NSSizeQOB", sizeof(NSSize)},
    {"NSPointQOB", sizeof(NSPoint)},
    {"NSRangeQOB", sizeof(NSRange)},
};
// Sibling classes that wrap a Cocoa object, and those that hold a Core Foundation object.
const char* const kWrapperClasses[] = {"NSColorQOB", "NSImageQOB", "NSFontQOB",
                                       "NSAttributedStringQOB"};
const char* const kHolderClasses[] = {"CFStringQOB", "CFNumberQOB", "CFDateQOB"};

// Host entries the conversions resolve; removing one shows its soft failure. Without
// "PluginDisposeStringData" a string data record is never given back, by design: not swept.
const char* const kEntries[] = {
    "REALLockObject",          "REALUnlockObject",
    "REALLockString",          "REALUnlockString",
    "pluginObjectType",        "RuntimeObjectIsa",
    "REALLoadObjectMethod",    "REALLoadGlobalMethod",
    "REALGetPropValueInt",     "REALGetStringEncoding",
    "REALGetStringCFString",   "PluginGetStringData",
    "PluginDisposeStringData", "StringGetCString",
    "RuntimeUBound",           "RuntimeArrayDirectGetGetProc",
    "VariantToString",         "VariantToDouble",
    "VariantToInt32",          "VariantToInt64",
    "memoryBlockGetPtr",       "memoryBlockGetSize",
};

const hostrt::ElementKind kKinds[] = {
    hostrt::ElementKind::Int32,  hostrt::ElementKind::Int64,   hostrt::ElementKind::Single,
    hostrt::ElementKind::Double, hostrt::ElementKind::Boolean, hostrt::ElementKind::String,
    hostrt::ElementKind::Object,
};

bool givesBack(const std::string& entry)
{
    return entry == "REALUnlockObject" || entry == "REALUnlockString";
}

// What the plugin could not give back without the unlock entries, given back for it, so the
// next run starts from an even balance.
void giveBackForThePlugin()
{
    for (const hostrt::Imbalance& i : hostrt::balance())
        for (long n = 0; n < i.count; ++n) {
            if (i.isString)
                hostrt::unlockString(static_cast<hostrt::String*>(const_cast<void*>(i.handle)));
            else
                hostrt::unlock(static_cast<hostrt::Object*>(const_cast<void*>(i.handle)));
        }
    hostrt::resetBalance();
}

class Builder
{
  public:
    explicit Builder(fuzz::Input& in) : in_(in) {}

    Ref value(int depth)
    {
        switch (in_.choice(depth > 6 ? 9 : 12)) {
            case 0:
                return Ref();
            case 1:
                return hostrt::makeVariantInt32(in_.number<int32_t>());
            case 2:
                return hostrt::makeVariantInt64(in_.number<int64_t>());
            case 3:
                return hostrt::makeVariantDouble(in_.number<double>());
            case 4:
                return hostrt::makeVariantBoolean(in_.byte() & 1);
            case 5:
                return hostrt::makeVariantString(string().string());
            case 6:
                return hostrt::makeVariantOfType(kTypeCodes[in_.choice(std::size(kTypeCodes))]);
            case 7:
                return hostrt::makeMemoryBlock(in_.bytes());
            case 8:
                return sibling();
            case 9:
                return array(depth + 1);
            case 10:
                return dictionary(depth + 1);
            default:
                return hostrt::makeVariantDate(
                    hostrt::makeDate(in_.number<int16_t>(), in_.choice(14), in_.choice(33),
                                     in_.choice(25), in_.choice(61), in_.choice(61))
                        .object());
        }
    }

  private:
    Ref string()
    {
        uint32_t encoding = kEncodings[in_.choice(std::size(kEncodings))];
        return hostrt::makeString(in_.bytes(), encoding, {.cfString = (in_.byte() & 1) != 0});
    }

    // A sibling value object, a wrapper of nil or of some Cocoa object (not always of the kind
    // its class wraps), or a Core Foundation holder with a good or a bad tag.
    Ref sibling()
    {
        switch (in_.choice(3)) {
            case 0: {
                const auto& c = kValueClasses[in_.choice(std::size(kValueClasses))];
                std::string bytes = in_.bytes();
                bytes.resize(c.size);
                return siblings::makeValueObject(c.name, bytes.data(), bytes.size());
            }
            case 1: {
                const char* cls = kWrapperClasses[in_.choice(std::size(kWrapperClasses))];
                return siblings::makeWrapper(cls, in_.byte() & 1 ? cocoaString() : nil);
            }
            default: {
                const char* cls = kHolderClasses[in_.choice(std::size(kHolderClasses))];
                bool goodTag = in_.byte() & 1;
                return siblings::makeCFHolder(cls, static_cast<CFTypeRef>(cocoaString()), goodTag);
            }
        }
    }

    // An autoreleased NSString of the input's bytes (nil when they are no UTF-8).
    id cocoaString()
    {
        std::string bytes = in_.bytes();
        id s = objc::send<id>(objc::send<id>("NSString"_cls, "alloc"_sel),
                              "initWithBytes:length:encoding:"_sel,
                              static_cast<const void*>(bytes.data()), NSUInteger(bytes.size()),
                              NSStringEncoding(NSUTF8StringEncoding));
        return objc_autorelease(s);
    }

    Ref array(int depth)
    {
        hostrt::ElementKind kind = kKinds[in_.choice(std::size(kKinds))];
        uint8_t ways = in_.byte();
        std::vector<Ref> held;  // the elements' references until the array holds its own
        std::vector<hostrt::Element> elements;
        for (size_t i = 0, n = in_.choice(6); i < n; ++i) {
            switch (kind) {
                case hostrt::ElementKind::String:
                    held.push_back(string());
                    elements.emplace_back(held.back());
                    break;
                case hostrt::ElementKind::Object:
                    held.push_back(value(depth));
                    elements.emplace_back(held.back().object());
                    break;
                case hostrt::ElementKind::Int64:
                    elements.emplace_back(in_.number<int64_t>());
                    break;
                case hostrt::ElementKind::Single:
                case hostrt::ElementKind::Double:
                    elements.emplace_back(in_.number<double>());
                    break;
                default:
                    elements.emplace_back(in_.number<int32_t>());
                    break;
            }
        }
        return hostrt::makeArray(kind, elements,
                                 {.direct = (ways & 1) != 0, .getter = (ways & 2) != 0});
    }

  public:
    Ref dictionary(int depth)
    {
        std::vector<std::pair<Ref, Ref>> items;
        for (size_t i = 0, n = in_.choice(5); i < n; ++i) {
            // Keys are variants or objects; a nil key is not a key.
            Ref key = value(depth);
            if (!key) key = hostrt::makeVariantInt32(static_cast<int32_t>(i));
            items.emplace_back(key, value(depth));
        }
        return hostrt::makeDictionary(items);
    }

    fuzz::Input& in_;
};

// One conversion of the value the input describes; aborts on what no conversion may do.
void convert(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    gResolver = hostrt_resolve;
    hostrt::setHostVersion(2013.5);
    rbversion = in.byte() & 1 ? 2013.9 : 2013.5;

    uint32_t removed = in.number<uint32_t>();
    bool removeAny = (removed & 0xF0000000u) == 0xF0000000u;  // most runs keep every entry
    // Without an entry that gives back, what the plugin took stays taken: no balance to check.
    bool canGiveBack = true;
    {
        objc::AutoreleasePool pool;
        Builder builder(in);
        bool asDictionary = in.byte() & 1;
        Ref value = asDictionary ? builder.dictionary(1) : builder.value(0);
        if (removeAny)
            for (size_t i = 0; i < std::size(kEntries); ++i)
                if (removed & (1u << i)) {
                    hostrt::removeEntry(kEntries[i]);
                    canGiveBack = canGiveBack && !givesBack(kEntries[i]);
                }
        hostrt::resetBalance();
        // A Cocoa exception may pass out (a host object as a key cannot be copied): the plugin
        // converts inside its guarded calls. What the conversion took is given back all the same.
        try {
            if (asDictionary)
                (void)NewNSDictionary(value.as<REALdictionary>());
            else
                (void)GetVariantAsNSObject(value.as<REALobject>());
        } catch (const objc::Exception&) {
        }
        for (const char* entry : kEntries)
            hostrt::restoreEntry(entry);
    }
    // Once the pool has drained, wrappers of host objects have given their locks back.
    if (hostrt::raiseCount() != 0) {
        std::fprintf(stderr, "a conversion raised a host exception\n");
        std::abort();
    }
    if (!canGiveBack) {
        giveBackForThePlugin();
        return;
    }
    for (const hostrt::Imbalance& i : hostrt::balance()) {
        std::fprintf(stderr, "kept: %s %ld through %s\n", i.what.c_str(), i.count,
                     i.origin.c_str());
        std::abort();
    }
}

// What the plugin keeps from one conversion to the next, put back as a fresh process has it, so
// that an input's path depends on the input alone. The one-entry cache of dictionary methods is
// left holding a dictionary that lives as long as the process, so no input's dictionary can
// have its address (and hit the cache as the last input's did); the resolved entries are
// forgotten, so an entry the input removes is missing for it whatever ran before.
void forgetWhatRanBefore()
{
    static const Ref sentinel =
        hostrt::makeDictionary({{hostrt::makeVariantInt32(0), hostrt::makeVariantInt32(0)}});
    {
        objc::AutoreleasePool pool;
        (void)NewNSDictionary(sentinel.as<REALdictionary>());
    }
    std::fill(std::begin(hostentry::slots), std::end(hostentry::slots), nullptr);
}

// Conversions of every kind of value, with every entry and with each entry removed, before the
// first input: what the plugin and the stand-ins prepare once per process on first use (the
// host methods the plugin keeps, classes, selectors, method caches) is then ready for every
// input alike.
void warmUp()
{
    for (size_t removed = 0; removed <= std::size(kEntries); ++removed)
        for (uint8_t kind = 0; kind < 12; ++kind)
            for (uint8_t filler : {1, 2, 7})
                for (uint8_t asDictionary : {0, 1}) {
                    uint32_t mask = removed == 0 ? 0 : 0xF0000000u | 1u << (removed - 1);
                    uint8_t bytes[64];
                    std::fill(std::begin(bytes), std::end(bytes), filler);
                    bytes[0] = filler;  // the host version
                    std::memcpy(bytes + 1, &mask, sizeof mask);
                    bytes[5] = asDictionary;
                    bytes[6] = kind;
                    convert(bytes, sizeof bytes);
                    forgetWhatRanBefore();
                }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!siblings::loadSiblings()) std::abort();
    warmUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    convert(data, size);
    forgetWhatRanBefore();
    return 0;
}
