// NSFontQOB (fonts by name and the system fonts, their names and metrics) and
// NSAttributedStringQOB (a string with the attributes of a host Dictionary, measured and drawn).
//
//   NSFontQOB
//   shared fontWithName(name as string, size as double) as NSFontQOB   (nil for an unknown name)
//   shared systemFontOfSize(size as double) as NSFontQOB
//   shared boldSystemFontOfSize(size as double) as NSFontQOB
//   shared userFontOfSize(size as double) as NSFontQOB
//   shared systemFontSize as double
//   fontName as string, familyName as string, pointSize as double, ascender as double,
//   descender as double
//
//   NSAttributedStringQOB
//   Constructor(text as string)
//   Constructor(text as string, attributes as dictionary)
//   string as string, length as integer, size as NSSizeQOB
//   drawAtPoint(point as NSPointQOB), drawInRect(rect as NSRectQOB)
//
// The Dictionary's keys are attribute names: "NSFont" (or "NSFontAttributeName"), "NSColor"
// (the text colour, NSForegroundColorAttributeName, or "NSForegroundColorAttributeName"),
// "NSBackgroundColor" (or "NSBackgroundColorAttributeName"), or any other name, passed on as it
// is. A value is an NSFontQOB, an NSColorQOB, a string or a number (integer, double, boolean).
// A key that is not a string, a value of another kind, or a font or colour attribute holding
// something else raise "InvalidArgumentException".
#include "members.h"

namespace siblings {
namespace {

constexpr const char* kFont = "NSFontQOB";
constexpr const char* kAttributedString = "NSAttributedStringQOB";

// ---------------------------------------------------------------------------------------------
// Fonts.

HostObject* fontWithName(HostString* name, double size)
{
    NSString* n = stringArgument(name, "name");
    if (!n) return nullptr;
    return newWrapper(kFont, guarded([&] {
                          return send<id>("NSFont"_cls, "fontWithName:size:"_sel, n, cg(size));
                      }));
}

template <objc::Name Selector>
HostObject* fontOfSize(double size)
{
    return newWrapper(kFont, guarded([&] {
                          return send<id>("NSFont"_cls, objc::cachedSel<Selector>(), cg(size));
                      }));
}

double systemFontSize()
{
    return guarded([] { return double(send<CGFloat>("NSFont"_cls, "systemFontSize"_sel)); });
}

// ---------------------------------------------------------------------------------------------
// Attributes: a host Dictionary walked through its own Key and Value methods.

// The string a variant holds, or nil when it holds none.
NSString* variantString(HostObject* value)
{
    int32_t type = varType(value);
    if (type != kTypeString && !(type >= kTypeCFStringRef && type <= kTypeText)) return nil;
    HostString* s = nullptr;
    if (!callEntry<bool(HostObject*, const char*, HostString**)>("REALGetPropValueString", value,
                                                                 "StringValue", &s))
        return nil;
    NSString* out = nsStringOf(s);
    unlockString(s);
    return out;
}

// A number variant as an NSNumber, or nil when the variant holds no number.
id variantNumber(HostObject* value)
{
    switch (varType(value)) {
        case kTypeInteger: {
            int32_t v = 0;
            callEntry<bool(HostObject*, const char*, int32_t*)>("REALGetPropValueInt", value,
                                                                "Int32Value", &v);
            return send<id>("NSNumber"_cls, "numberWithInt:"_sel, int(v));
        }
        case kTypeInt64: {
            int64_t v = 0;
            callEntry<bool(HostObject*, const char*, int64_t*)>("REALGetPropValueInt64", value,
                                                                "Int64Value", &v);
            return send<id>("NSNumber"_cls, "numberWithLongLong:"_sel, (long long)v);
        }
        case kTypeSingle:
        case kTypeDouble:
        case kTypeCurrency: {
            double v = 0;
            callEntry<bool(HostObject*, const char*, double*)>("REALGetPropValueDouble", value,
                                                               "DoubleValue", &v);
            return send<id>("NSNumber"_cls, "numberWithDouble:"_sel, v);
        }
        case kTypeBoolean: {
            int32_t v = 0;
            callEntry<bool(HostObject*, const char*, int32_t*)>("REALGetPropValueInt", value,
                                                                "Int32Value", &v);
            return send<id>("NSNumber"_cls, "numberWithBool:"_sel, BOOL(v ? YES : NO));
        }
        default:
            return nil;
    }
}

// The Cocoa attribute name for a key, and the host class its value must be of (or null).
struct AttributeName
{
    const char* key;
    const char* alias;
    NSString* const* name;
    const char* valueClass;
};
const AttributeName kAttributeNames[] = {
    {"NSFont", "NSFontAttributeName", &NSFontAttributeName, "NSFontQOB"},
    {"NSColor", "NSForegroundColorAttributeName", &NSForegroundColorAttributeName, "NSColorQOB"},
    {"NSBackgroundColor", "NSBackgroundColorAttributeName", &NSBackgroundColorAttributeName,
     "NSColorQOB"},
};

// One attribute of the dictionary into attributes; false after raising.
bool addAttribute(id attributes, HostObject* key, HostObject* value)
{
    NSString* name = variantString(key);
    if (!name) {
        raiseHost(kInvalidArgument, "an attribute's name must be a string");
        return false;
    }
    std::string text = toStdString(name);
    const AttributeName* known = nullptr;
    for (const AttributeName& a : kAttributeNames)
        if (text == a.key || text == a.alias) known = &a;
    id cocoa = nil;
    for (const char* cls : {"NSFontQOB", "NSColorQOB"})
        if (isInstanceOf(value, cls) && (!known || std::strcmp(known->valueClass, cls) == 0))
            cocoa = wrappedObject(value);
    if (!cocoa && !known) cocoa = variantString(value);
    if (!cocoa && !known) cocoa = variantNumber(value);
    if (!cocoa) {
        raiseHost(kInvalidArgument,
                  "the attribute \"" + text + "\" needs " +
                      (known ? std::string("an ") + known->valueClass
                             : std::string("an NSFontQOB, an NSColorQOB, a string or a number")));
        return false;
    }
    send<void>(attributes, "setObject:forKey:"_sel, cocoa, known ? *known->name : name);
    return true;
}

// An autoreleased NSDictionary of the host Dictionary's attributes (empty for nil); nil after
// raising.
id attributesOf(HostObject* dictionary)
{
    id attributes = send<id>("NSMutableDictionary"_cls, "dictionaryWithCapacity:"_sel, 4u);
    if (!dictionary) return attributes;
    int32_t count = 0;
    callEntry<bool(HostObject*, const char*, int32_t*)>("REALGetPropValueInt", dictionary, "Count",
                                                        &count);
    using Load = void*(HostObject*, const char*);
    auto keyAt = reinterpret_cast<HostObject* (*)(HostObject*, int32_t)>(
        callEntry<Load>("REALLoadObjectMethod", dictionary, "Key(index As Integer) As Variant"));
    auto valueOf = reinterpret_cast<HostObject* (*)(HostObject*, HostObject*)>(
        callEntry<Load>("REALLoadObjectMethod", dictionary, "Value(key As Variant) As Variant"));
    if (count > 0 && (!keyAt || !valueOf)) {
        raiseHost(kInvalidArgument, "the Dictionary's keys and values cannot be read");
        return nil;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Key and Value hand out their variants with a lock each.
        HostObject* key = keyAt(dictionary, i);
        HostObject* value = key ? valueOf(dictionary, key) : nullptr;
        bool added = key && addAttribute(attributes, key, value);
        if (value) unlockObject(value);
        if (key) unlockObject(key);
        if (!added) return nil;
    }
    return attributes;
}

// ---------------------------------------------------------------------------------------------
// Attributed strings.

void construct(HostObject* self, HostString* text, HostObject* dictionary)
{
    NSString* string = stringArgument(text, "text");
    if (!string) return;
    id attributes = attributesOf(dictionary);
    if (!attributes) return;
    holdRetained(self, allocInit<"NSAttributedString">([&](id a) {
                     return send<id>(a, "initWithString:attributes:"_sel, string, attributes);
                 }));
}
void Constructor(HostObject* self, HostString* text)
{
    construct(self, text, nullptr);
}
void Constructor2(HostObject* self, HostString* text, HostObject* attributes)
{
    construct(self, text, attributes);
}

template <objc::Name Selector, class T>
void draw(HostObject* self, HostObject* where, const char* parameter)
{
    id text = target(self, kAttributedString);
    T at;
    if (!text || !valueArgument(where, parameter, at)) return;
    guarded([&] { send<void>(text, objc::cachedSel<Selector>(), at); });
}
void drawAtPoint(HostObject* self, HostObject* point)
{
    draw<"drawAtPoint:", NSPoint>(self, point, "point");
}
void drawInRect(HostObject* self, HostObject* rect)
{
    draw<"drawInRect:", NSRect>(self, rect, "rect");
}

// clang-format off
sdk::Method fontMethods[] = {
    {fn(answer<"NSFontQOB", "fontName", NSString*>), nullptr, "fontName as string", kMethod, {}},
    {fn(answer<"NSFontQOB", "familyName", NSString*>), nullptr, "familyName as string", kMethod, {}},
    {fn(answer<"NSFontQOB", "pointSize", CGFloat>), nullptr, "pointSize as double", kMethod, {}},
    {fn(answer<"NSFontQOB", "ascender", CGFloat>), nullptr, "ascender as double", kMethod, {}},
    {fn(answer<"NSFontQOB", "descender", CGFloat>), nullptr, "descender as double", kMethod, {}},
};
sdk::Method fontShared[] = {
    {fn(fontWithName), nullptr, "fontWithName(name as string, size as double) as NSFontQOB", kMethod, {}},
    {fn(fontOfSize<"systemFontOfSize:">), nullptr, "systemFontOfSize(size as double) as NSFontQOB", kMethod, {}},
    {fn(fontOfSize<"boldSystemFontOfSize:">), nullptr, "boldSystemFontOfSize(size as double) as NSFontQOB", kMethod, {}},
    {fn(fontOfSize<"userFontOfSize:">), nullptr, "userFontOfSize(size as double) as NSFontQOB", kMethod, {}},
    {fn(systemFontSize), nullptr, "systemFontSize as double", kMethod, {}},
};

sdk::Method attributedStringMethods[] = {
    {fn(Constructor), nullptr, "Constructor(text as string)", kMethod, {}},
    {fn(Constructor2), nullptr, "Constructor(text as string, attributes as dictionary)", kMethod, {}},
    {fn(answer<"NSAttributedStringQOB", "string", NSString*>), nullptr, "string as string", kMethod, {}},
    {fn(answer<"NSAttributedStringQOB", "length", NSUInteger>), nullptr, "length as integer", kMethod, {}},
    {fn(answer<"NSAttributedStringQOB", "size", NSSize>), nullptr, "size as NSSizeQOB", kMethod, {}},
    {fn(drawAtPoint), nullptr, "drawAtPoint(point as NSPointQOB)", kMethod, {}},
    {fn(drawInRect), nullptr, "drawInRect(rect as NSRectQOB)", kMethod, {}},
};
// clang-format on

}  // namespace

const Members kFontMembers = members(kNoRows, fontMethods, fontShared);
const Members kAttributedStringMembers = members(kNoRows, attributedStringMethods, kNoRows);

}  // namespace siblings
