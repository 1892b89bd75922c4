// The stand-in's own string helpers: constant strings (CFSTR, NSConstStr), NSStr and
// toStdString, for C++ callers that hold UTF-8 text.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "internal.h"

using namespace foundation;

CFStringRef __CFStringMakeConstantString(const char* cStr)
{
    return NSConstStr(cStr);
}

NSString* NSConstStr(const char* utf8)
{
    // Never destroyed: the constants live as long as the process.
    static std::mutex* const lock = new std::mutex;
    static auto* const interned = new std::unordered_map<std::string, NSString*>;
    std::lock_guard guard(*lock);
    std::string key = utf8 ? utf8 : "";
    auto it = interned->find(key);
    if (it != interned->end()) return it->second;
    auto units = decodeUTF8(key.data(), key.size());
    auto* s = static_cast<NSString*>(immortal(makeString(units ? *units : std::u16string())));
    interned->emplace(key, s);
    return s;
}

NSString* NSStr(const char* utf8)
{
    if (!utf8) return nullptr;
    NSString* s = makeString(utf8, std::strlen(utf8), kCFStringEncodingUTF8, false);
    return s ? autoreleased(s) : nullptr;
}

NSString* NSStr(const std::string& utf8)
{
    NSString* s = makeString(utf8.data(), utf8.size(), kCFStringEncodingUTF8, false);
    return s ? autoreleased(s) : nullptr;
}

std::string toStdString(NSString* s)
{
    return s ? utf8Of(s) : std::string();
}

std::string toStdString(CFStringRef s)
{
    return toStdString(const_cast<NSString*>(s));
}
