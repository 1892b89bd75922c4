// Readers of the Cocoa objects the conversions answer.
#include <objc/runtime.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "convert_test.h"

using namespace objc::literals;

// False for nil and for a class name the runtime doesn't know. Subclasses count as a match, which
// matters because Cocoa hands out private subclasses of classes such as NSString and NSArray.
bool isKindOf(id o, const char* name)
{
    Class cls = objc_getClass(name);
    return o && cls && objc::send<BOOL>(o, "isKindOfClass:"_sel, cls);
}

std::string objCType(id value)
{
    const char* type = objc::send<const char*>(value, "objCType"_sel);
    // Building a std::string from a null pointer is undefined, so a missing type becomes empty
    // text.
    return type ? type : "";
}

id elementAt(id array, unsigned index)
{
    return objc::send<id>(array, "objectAtIndex:"_sel, NSUInteger(index));
}

unsigned countOf(id collection)
{
    return objc::send<NSUInteger>(collection, "count"_sel);
}

id objectForKey(id dictionary, id key)
{
    return objc::send<id>(dictionary, "objectForKey:"_sel, key);
}

// Turns an object into text that tests can compare in one go, recursing into containers. The order
// of the checks matters: NSNumber is a subclass of NSValue and must be tried first.
std::string summary(id o)
{
    if (!o) return "nil";
    if (isKindOf(o, "NSNull")) return "null";
    if (isKindOf(o, "NSString")) return "'" + text(o) + "'";
    if (isKindOf(o, "NSNumber")) {
        char b[64];
        // Seventeen significant digits tell any two doubles apart, and the type prefix keeps 0.1f
        // and 0.1 distinct. Integers beyond 2^53 may lose low digits in doubleValue.
        std::snprintf(b, sizeof b, "%s:%.17g", objCType(o).c_str(),
                      objc::send<double>(o, "doubleValue"_sel));
        return b;
    }
    if (isKindOf(o, "NSCalendarDate")) {
        char b[64];
        std::snprintf(
            b, sizeof b, "date:%d-%02d-%02d %02d:%02d:%02d",
            objc::send<NSInteger>(o, "yearOfCommonEra"_sel),
            objc::send<NSInteger>(o, "monthOfYear"_sel), objc::send<NSInteger>(o, "dayOfMonth"_sel),
            objc::send<NSInteger>(o, "hourOfDay"_sel), objc::send<NSInteger>(o, "minuteOfHour"_sel),
            objc::send<NSInteger>(o, "secondOfMinute"_sel));
        return b;
    }
    if (isKindOf(o, "NSData")) {
        auto* bytes = static_cast<const char*>(objc::send<const void*>(o, "bytes"_sel));
        // The explicit length keeps zero bytes inside the data.
        return "data:" + std::string(bytes, countOfBytes(o));
    }
    if (isKindOf(o, "NSValue")) return "value:" + objCType(o);
    if (isKindOf(o, "NSURL")) return "url:" + text(objc::send<id>(o, "path"_sel));
    if (isKindOf(o, "NSArray")) {
        std::string s = "[";
        for (unsigned i = 0; i < countOf(o); ++i)
            s += (i ? ", " : "") + summary(elementAt(o, i));
        return s + "]";
    }
    if (isKindOf(o, "NSDictionary")) {
        std::vector<std::string> items;
        id keys = objc::send<id>(o, "allKeys"_sel);
        for (unsigned i = 0; i < countOf(keys); ++i)
            items.push_back(summary(elementAt(keys, i)) + ": " +
                            summary(objectForKey(o, elementAt(keys, i))));
        // A dictionary promises no key order, so the items are sorted to make the text repeatable.
        std::sort(items.begin(), items.end());
        std::string s = "{";
        for (size_t i = 0; i < items.size(); ++i)
            s += (i ? ", " : "") + items[i];
        return s + "}";
    }
    return className(o);
}

unsigned countOfBytes(id data)
{
    return objc::send<NSUInteger>(data, "length"_sel);
}
