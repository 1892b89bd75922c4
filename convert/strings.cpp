// Host strings and dates to NSString and NSCalendarDate, and the holder rbData that gives back
// what the host lent while the bytes are read.
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "convert/convert.h"
#include "host/memory.h"
#include "host/version.h"
#include "host/wrappers.h"

using namespace objc::literals;

namespace {

constexpr uint32_t kNoEncoding = 0xFFFF;
constexpr uint32_t kUTF16Encoding = 0x0100;

// Byte offsets of the string record that older hosts let plugins read directly.
constexpr size_t kRecordStorage = 4;
constexpr size_t kRecordLength = 12;

// UTF-16 code units in the machine's order. The host's bytes need not be aligned for UniChar
// (a string record's characters start at an odd address), so misaligned ones are read through
// an aligned copy.
CFStringRef stringOfCharacters(const void* bytes, uint32_t count)
{
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(UniChar) == 0)
        return CFStringCreateWithCharacters(kCFAllocatorDefault, static_cast<const UniChar*>(bytes),
                                            static_cast<CFIndex>(count));
    std::vector<UniChar> units(count + 1);  // never empty, so data() is never null
    std::memcpy(units.data(), bytes, count * sizeof(UniChar));
    return CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(),
                                        static_cast<CFIndex>(count));
}

// The host's LenB, kept once obtained.
REALproc hostLenB()
{
    static REALproc lenB = nullptr;
    if (!lenB) lenB = REALLoadFrameworkMethod("LenB( s as string ) as integer");
    return lenB;
}

// Copies the string's bytes into a buffer of our own, ending in four zero bytes, for hosts that
// hand out no string data record.
void copyStringBytes(REALstring string, rbData& data)
{
    if (!hostHas(HostEntry::StringGetCString)) return;
    REALproc lenB = hostLenB();
    if (!lenB) return;
    int32_t n = hostentry::callProc<int32_t(REALstring)>(lenB, string);
    if (n < 0) return;
    const char* source = StringGetCString(string);
    if (!source) return;  // no address: no bytes to copy
    auto* buffer = static_cast<char*>(pluginMalloc(static_cast<size_t>(n) + 4));
    if (!buffer) return;
    std::memcpy(buffer, source, static_cast<size_t>(n));
    std::memset(buffer + n, 0, 4);
    data.stringData.data = buffer;
    data.stringData.length = static_cast<uint32_t>(n);
    data.stringData.encoding = kNoEncoding;
    data.ownsStringData = true;
    data.bytes = buffer;
    data.byteLength = static_cast<uint32_t>(n);
}

// Reads the string record directly, holding a lock on the string meanwhile.
void readStringRecord(REALstring string, rbData& data)
{
    lockInto(data, string);
    auto* record = reinterpret_cast<const unsigned char*>(string);
    const unsigned char* storage;
    uint32_t length;
    std::memcpy(&storage, record + kRecordStorage, sizeof storage);
    std::memcpy(&length, record + kRecordLength, sizeof length);
    data.bytes = storage + 1;
    data.byteLength = length;
}

// The host's ready Core Foundation string, autoreleased, or nil.
[[gnu::always_inline]] inline id readyString(REALstring string)
{
    CFStringRef ready = REALGetStringCFString(string, 0);
    return ready ? objc_autorelease((id)ready) : nil;
}

}  // namespace

void lockInto(rbData& holder, REALobject object)
{
    if (!hostHas(HostEntry::REALLockObject)) return;
    REALLockObject(object);
    holder.lockedObject = object;
}

void lockInto(rbData& holder, REALstring string)
{
    if (!hostHas(HostEntry::REALLockString)) return;
    REALLockString(string);
    holder.lockedString = string;
}

void rbData::giveBackStringData(REALstringData& data)
{
    if (hostHas(HostEntry::PluginDisposeStringData))
        PluginDisposeStringData(&data);
    else
        pluginFree(const_cast<void*>(static_cast<const void*>(data.data)));
}

id NewNSString(REALstring string)
{
    if (!string) return nil;
    // Hosts from 2012.0 are asked for the ready string twice before the bytes are read, older
    // hosts once: the host contract fixes these requests, the first for the hosts that hand out
    // ready strings and the second for every host, and a host that counts them sees exactly these.
    if (hostHandsOutReadyStrings())
        if (id ready = readyString(string)) return ready;
    if (id ready = readyString(string)) return ready;

    uint32_t encoding = REALGetStringEncoding(string);
    if (encoding == kNoEncoding) encoding = 0;

    CFStringRef result = nullptr;
    {
        rbData data;
        if (hostHandsOutStringData()) {
            if (hostHas(HostEntry::PluginGetStringData)) {
                if (PluginGetStringData(string, kNoEncoding, &data.stringData)) {
                    data.ownsStringData = true;
                    data.bytes = data.stringData.data;
                    data.byteLength = data.stringData.length;
                }
            } else {
                copyStringBytes(string, data);
            }
        } else {
            readStringRecord(string, data);
        }
        // No bytes could be obtained: there is no string to build.
        if (data.bytes) {
            if (encoding == kUTF16Encoding)
                result = stringOfCharacters(data.bytes, data.byteLength / 2);
            // Every other encoding by length, not up to a zero: UTF-16 and UTF-32 bytes hold
            // zeros, and so may a string.
            else
                result = CFStringCreateWithBytes(
                    kCFAllocatorDefault, static_cast<const UInt8*>(data.bytes),
                    static_cast<CFIndex>(data.byteLength), encoding, false);
        }
    }
    return result ? objc_autorelease((id)result) : nil;
}

id NewNSDate(REALdate date)
{
    if (!date) return nil;
    static const char* const kFields[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    int32_t value[6] = {};
    for (int i = 0; i < 6; ++i)
        if (!REALGetPropValueInt32(reinterpret_cast<REALobject>(date), kFields[i], &value[i]))
            return nil;
    id zone = objc::send<id>("NSTimeZone"_cls, "localTimeZone"_sel);
    return objc::send<id>("NSCalendarDate"_cls,
                          "dateWithYear:month:day:hour:minute:second:timeZone:"_sel,
                          NSInteger(value[0]), NSUInteger(value[1]), NSUInteger(value[2]),
                          NSUInteger(value[3]), NSUInteger(value[4]), NSUInteger(value[5]), zone);
}
