// GetVariantAsNSObject and NewNSDictionary over host value graphs built from the input: every
// variant type code, every array element kind and direct or getter-only storage, strings in any
// encoding, dictionaries nested in dictionaries and arrays, sibling objects, memory blocks, dates
// and nils, with host entries removed at random. A conversion answers an object or nil, raises no
// host exception and keeps no host reference.
#include <Foundation/Foundation.h>
#include <hostrt/hostrt.h>
#include <objc/runtime.h>
#include <siblings/siblings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "host/entries.h"
#include "host/registration.h"
#include "input.h"

namespace {

using hostrt::Ref;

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

const char* const kSiblingClasses[] = {"NSRectQOB",  "NSSizeQOB",  "NSPointQOB",
                                       "NSRangeQOB", "NSColorQOB", "NSImageQOB"};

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

    Ref sibling()
    {
        const char* cls = kSiblingClasses[in_.choice(std::size(kSiblingClasses))];
        std::string bytes = in_.bytes();
        bytes.resize(16);
        return siblings::makeValueObject(cls, bytes.data(), bytes.size());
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool loaded = siblings::loadSiblings();
    (void)loaded;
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
        return 0;
    }
    for (const hostrt::Imbalance& i : hostrt::balance()) {
        std::fprintf(stderr, "kept: %s %ld through %s\n", i.what.c_str(), i.count,
                     i.origin.c_str());
        std::abort();
    }
    return 0;
}
