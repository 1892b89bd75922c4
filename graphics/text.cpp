// Text drawing: attributed strings of NSAttributedStringQOB objects, and plain host strings styled
// by a host Dictionary of attributes, drawn into or measured in the current graphics context.
//
// Measurements come back as new NSRectQOB and NSSizeQOB objects. The string messages, and the
// conversions of the plain forms, run inside the guarded call; a measurement that raised
// returns nil.
#include "convert/convert.h"
#include "graphics/graphics.h"
#include "host/siblings.h"
#include "host/wrappers.h"

using namespace objc::literals;
using objc::send;

namespace {

// A new host object of a value class holding the measured structure, or nil.
template <class T>
REALobject newValueObject(const char* className, const T& value)
{
    REALobject object = REALnewInstance(className);
    setSiblingValue(object, value);
    return object;
}

// Runs a measuring message inside the guarded call and answers a new value object holding its
// answer, or nil when it raised. The answer is stored only once the message has returned.
template <class T, class F>
REALobject measure(const char* className, F&& message)
{
    T measured{};
    bool answered = guarded(false, [&] {
        measured = message();
        return true;
    });
    return answered ? newValueObject(className, measured) : nullptr;
}

// The NSAttributedString of the text argument after the target and text tests; nil when a test
// failed and raised.
NSAttributedString* attributedText(REALobject instance, REALobject text)
{
    if (!isValid(instance)) {
        RaiseNoTarget();
        return nil;
    }
    NSAttributedString* string = siblingHandle<NSAttributedString*>(text);
    if (!string) RaiseException("NilObjectException", "text is nil");
    return string;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Attributed strings.

// boundingRectWithSize, attributed-string form.
REALobject boundingRectWithSize2(REALobject instance, REALobject text, REALobject size,
                                 int32_t options)
{
    NSAttributedString* string = attributedText(instance, text);
    if (!string) return nullptr;
    NSSize bounds = siblingValue<NSSize>(size);
    return measure<NSRect>("NSRectQOB", [&] {
        return send<NSRect>(string, "boundingRectWithSize:options:"_sel, bounds,
                            static_cast<NSStringDrawingOptions>(options));
    });
}

void drawWithRect(REALobject instance, REALobject text, REALobject rect, int32_t options)
{
    NSAttributedString* string = attributedText(instance, text);
    if (!string) return;
    NSRect r = siblingValue<NSRect>(rect);
    guarded([&] {
        send<void>(string, "drawWithRect:options:"_sel, r,
                   static_cast<NSStringDrawingOptions>(options));
    });
}

// drawInRect, attributed-string form.
void drawInRect3(REALobject instance, REALobject text, REALobject rect)
{
    NSAttributedString* string = attributedText(instance, text);
    if (!string) return;
    NSRect r = siblingValue<NSRect>(rect);
    guarded([&] { send<void>(string, "drawInRect:"_sel, r); });
}

// drawAtPoint, attributed-string form.
void drawAtPoint3(REALobject instance, REALobject text, REALobject point)
{
    NSAttributedString* string = attributedText(instance, text);
    if (!string) return;
    NSPoint p = siblingValue<NSPoint>(point);
    guarded([&] { send<void>(string, "drawAtPoint:"_sel, p); });
}

// ---------------------------------------------------------------------------------------------
// Plain strings: neither the target nor the text is tested; a nil string draws nothing. The text
// and the attributes are converted inside the guarded call, since the conversions send Cocoa
// messages of their own.

// drawInRect, plain-string form.
void drawInRect2(REALobject instance, REALstring text, REALobject rect, REALdictionary attributes)
{
    guarded([&] {
        id string = NewNSString(text);
        NSRect r = siblingValue<NSRect>(rect);
        id dictionary = NewNSDictionary(attributes);
        send<void>(string, "drawInRect:withAttributes:"_sel, r, dictionary);
    });
}

// drawAtPoint, plain-string form.
void drawAtPoint2(REALobject instance, REALstring text, REALobject point, REALdictionary attributes)
{
    guarded([&] {
        id string = NewNSString(text);
        NSPoint p = siblingValue<NSPoint>(point);
        id dictionary = NewNSDictionary(attributes);
        send<void>(string, "drawAtPoint:withAttributes:"_sel, p, dictionary);
    });
}

REALobject sizeWithAttributes(REALobject instance, REALstring text, REALdictionary attributes)
{
    return measure<NSSize>("NSSizeQOB", [&] {
        id string = NewNSString(text);
        id dictionary = NewNSDictionary(attributes);
        return send<NSSize>(string, "sizeWithAttributes:"_sel, dictionary);
    });
}

// boundingRectWithSize, plain-string form.
REALobject boundingRectWithSize(REALobject instance, REALstring text, REALobject size,
                                int32_t options, REALdictionary attributes)
{
    return measure<NSRect>("NSRectQOB", [&] {
        id string = NewNSString(text);
        NSSize bounds = siblingValue<NSSize>(size);
        id dictionary = NewNSDictionary(attributes);
        // A string that did not convert is not measured: its rectangle is four zeros.
        if (!string) return NSRect{};
        return send<NSRect>(string, "boundingRectWithSize:options:attributes:"_sel, bounds,
                            static_cast<NSStringDrawingOptions>(options), dictionary);
    });
}
