// The stand-in Foundation's C++ conveniences over GNUstep's Foundation, each the messages its
// declaration in <Foundation/Foundation.h> names, so code written against them runs here too.
#include <Foundation/Foundation.h>

#include <mutex>
#include <string>
#include <unordered_map>

using namespace objc::literals;
using objc::send;

// GNUstep's headers define these as constants of their own; the stand-in's declare them extern.
const NSPoint NSZeroPoint = {0, 0};
const NSSize NSZeroSize = {0, 0};
const NSRect NSZeroRect = {{0, 0}, {0, 0}};

// Interns by content: equal texts give the same object, even from different char pointers. The
// reference made by alloc is never released and the table is never destroyed, so callers may keep
// the result without retaining it. utf8 must not be null, because a std::string key is built from
// it.
NSString* NSConstStr(const char* utf8)
{
    static std::mutex lock;
    static auto* interned = new std::unordered_map<std::string, NSString*>;
    std::lock_guard<std::mutex> hold(lock);
    // The lookup adds a nil entry for a new text, and s refers to that entry, so assigning s below
    // fills the table. All of this happens under the lock, so two threads cannot create the same
    // text twice.
    NSString*& s = (*interned)[utf8];
    if (!s) {
        id made = send<id>("NSString"_cls, "alloc"_sel);
        s = send<NSString*>(made, "initWithUTF8String:"_sel, utf8);
    }
    return s;
}

NSString* NSStr(const char* utf8)
{
    if (!utf8) return nil;
    return send<NSString*>("NSString"_cls, "stringWithUTF8String:"_sel, utf8);
}

NSString* NSStr(const std::string& utf8)
{
    // The length is passed explicitly, so zero bytes inside the string are kept, where the const
    // char* overload stops at the first one.
    id made = send<id>("NSString"_cls, "alloc"_sel);
    made =
        send<id>(made, "initWithBytes:length:encoding:"_sel, static_cast<const void*>(utf8.data()),
                 NSUInteger(utf8.size()), NSUTF8StringEncoding);
    return static_cast<NSString*>(objc_autorelease(made));
}

std::string toStdString(NSString* s)
{
    if (!s) return "";
    const char* text = send<const char*>(s, "UTF8String"_sel);
    // The characters belong to the NSString side and may go with it, so they are copied into the
    // result.
    return text ? text : "";
}

std::string toStdString(CFStringRef s)
{
    return toStdString(const_cast<NSString*>(s));
}

std::string describeObject(id obj)
{
    if (!obj) return "(null)";
    return toStdString(send<NSString*>(obj, "description"_sel));
}

NSString* NSStringWithFormatv(NSString* format, va_list args)
{
    id made = send<id>("NSString"_cls, "alloc"_sel);
    made = send<id>(made, "initWithFormat:arguments:"_sel, format, args);
    return static_cast<NSString*>(objc_autorelease(made));
}

NSString* NSStringWithFormat(NSString* format, ...)
{
    va_list args;
    va_start(args, format);
    NSString* s = NSStringWithFormatv(format, args);
    va_end(args);
    return s;
}

void NSRaise(NSString* name, const std::string& reason)
{
    id e = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel, name,
                    NSStr(reason), nil);
    send<void>(e, "raise"_sel);
    // raise unwinds and does not come back; this tells the compiler that no path returns from
    // here.
    __builtin_unreachable();
}
