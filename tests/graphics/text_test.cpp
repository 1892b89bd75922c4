// Text: attributed strings and plain strings with a Dictionary of attributes, drawn and measured
// in the current context, measurements handed back as new NSRectQOB and NSSizeQOB objects.
#include <gtest/gtest.h>

#include "graphics_fixture.h"

using namespace objc::literals;
using objc::send;

namespace graphics_test {
namespace {

// The string comes from a convenience constructor, so the caller does not own it and must not
// release it; code that needs it beyond the current autorelease pool has to retain it.
id nsString(const char* text)
{
    return send<id>("NSString"_cls, "stringWithUTF8String:"_sel, text);
}

// Cocoa answers nil when no font of this name is installed, and storing nil in a Cocoa dictionary
// raises, so cocoaAttributes depends on DejaVu Sans being present on the machine that runs the
// tests.
id font(float size)
{
    return send<id>("NSFont"_cls, "fontWithName:size:"_sel, nsString("DejaVu Sans"), size);
}

// Gives each test a bitmap canvas with a graphics object drawing into it, and builds text
// attributes in two ways: as a host Dictionary for the plugin and as a Cocoa dictionary for the
// direct drawing or measuring it is compared with.
class TextTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // The size is repeated as plain numbers in TextFromADictionaryDrawsAsCocoaDrawsIt, in its
        // pixel loops and its reference bitmap, so all of them have to change together.
        g = &bitmapGraphics(60, 24);
    }

    // With attributes left nil the string carries none. Tests that compare with Cocoa pass the
    // result of cocoaAttributes instead.
    const Ref& attributed(const char* text, id attributes = nil)
    {
        id a = send<id>(send<id>("NSAttributedString"_cls, "alloc"_sel),
                        "initWithString:attributes:"_sel, nsString(text), attributes);
        const Ref& wrapped = wrap("NSAttributedStringQOB", a);
        // alloc and init gave this function a reference of its own. Once the wrapper exists that
        // reference is given up, so the wrapper's hold is what keeps the string alive.
        objc_release(a);
        return wrapped;
    }
    const Ref& string(const char* text) { return hold(hostrt::makeString(text)); }

    // A Dictionary holding an NSFontQOB under "NSFont" and an NSColorQOB under "NSColor".
    const Ref& fontAndColor(float size, float r, float g, float b)
    {
        // The keys are the plain names "NSFont" and "NSColor", the same ones cocoaAttributes uses.
        // The two functions must stay in step, as tests expect equal sizes and equal pixels from
        // them.
        return hold(hostrt::makeDictionary({
            {hostrt::makeVariantString("NSFont"), siblings::makeWrapper("NSFontQOB", font(size))},
            {hostrt::makeVariantString("NSColor"), color(r, g, b)},
        }));
    }
    // The same attributes made directly in Cocoa.
    static id cocoaAttributes(float size, float r, float g, float b)
    {
        // An autoreleased dictionary, so callers use it without releasing it.
        id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
        send<void>(d, "setObject:forKey:"_sel, font(size), nsString("NSFont"));
        send<void>(
            d, "setObject:forKey:"_sel,
            send<id>("NSColor"_cls, "colorWithDeviceRed:green:blue:alpha:"_sel, r, g, b, 1.0f),
            nsString("NSColor"));
        return d;
    }

    // A pointer because a reference could not be bound before SetUp runs; it is null until then.
    // It points at the Ref that bitmapGraphics hands out rather than at a copy.
    const Ref* g = nullptr;
};

// Runs the attributed forms on a graphics object without a target and expects an exception from
// each, then runs two plain forms on the same object and expects them to work. The canvas made in
// SetUp is where the plain text lands, although the object called has no target itself.
TEST_F(TextTest, AttributedFormsNeedATargetPlainFormsDoNot)
{
    const Ref& invalid = invalidGraphics();
    const Ref& text = attributed("Hi");
    struct Case
    {
        const char* declaration;
        std::vector<Value> args;
    } attributedForms[] = {
        {"boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options as "
         "integer = 0) as NSRectQOB",
         {text, size(50, 20)}},
        {"drawWithRect(text as NSAttributedStringQOB, rect as NSRectQOB, options as integer)",
         {text, rect(0, 0, 50, 20), int32_t(0)}},
        {"drawInRect(text as NSAttributedStringQOB, rect as NSRectQOB)",
         {text, rect(0, 0, 50, 20)}},
        {"drawAtPoint(text as NSAttributedStringQOB, point as NSPointQOB)", {text, point(2, 2)}},
    };
    // Full declarations are used because names such as drawInRect have both an attributed and a
    // plain form, and the declaration picks the one meant.
    for (const Case& c : attributedForms) {
        SCOPED_TRACE(c.declaration);
        CallResult r = hostrt::call(invalid, c.declaration, c.args);
        EXPECT_TRUE(raisedNil(r, "No target for this NSGraphics"));
        // Of these forms only boundingRectWithSize declares a result; it must be nil when the call
        // raises.
        if (!r.method->decl.resultType.empty()) {
            EXPECT_TRUE(r.value.isNil());
        }
        // Valid is tested before the text.
        std::vector<Value> nilText = c.args;
        // On a valid object a nil text raises "text is nil", so getting the target message here
        // shows which test comes first.
        nilText[0] = Value::nilOf("NSAttributedStringQOB");
        EXPECT_TRUE(raisedNil(hostrt::call(invalid, c.declaration, nilText),
                              "No target for this NSGraphics"));
    }
    // Confirms that the refused calls drew nothing, so the ink found at the end of the test must
    // come from the plain drawInRect.
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);

    CallResult measured = hostrt::call(invalid, "sizeWithAttributes", {string("Hi")});
    ASSERT_TRUE(quiet(measured));
    EXPECT_GT(siblings::valueOf<NSSize>(measured.value.object()).width, 0);
    EXPECT_TRUE(quiet(hostrt::call(
        invalid, "drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)",
        {string("Hi"), rect(0, 0, 60, 24)})));
    EXPECT_GT(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

// Covers two kinds of missing text: a nil reference, and a wrapper object that exists but holds a
// nil Cocoa string. Both must raise the same message.
TEST_F(TextTest, AttributedFormsRaiseForMissingText)
{
    const char* declarations[] = {
        "boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options as integer "
        "= 0) as NSRectQOB",
        "drawWithRect(text as NSAttributedStringQOB, rect as NSRectQOB, options as integer)",
        "drawInRect(text as NSAttributedStringQOB, rect as NSRectQOB)",
        "drawAtPoint(text as NSAttributedStringQOB, point as NSPointQOB)",
    };
    const Ref& empty = wrap("NSAttributedStringQOB", nil);
    for (const char* d : declarations) {
        SCOPED_TRACE(d);
        // drawWithRect declares options without a default, so it needs a third argument;
        // boundingRectWithSize can leave it out because its default is 0.
        const bool withOptions = std::string(d).starts_with("drawWithRect");
        for (const Value& text : {Value::nilOf("NSAttributedStringQOB"), Value(empty)}) {
            // The geometry is an empty Value throughout, so the expected message also shows that
            // the missing text is what gets reported, not the geometry.
            std::vector<Value> args = {text, Value()};
            if (withOptions) args.push_back(int32_t(0));
            CallResult r = hostrt::call(*g, d, args);
            EXPECT_TRUE(raisedNil(r, "text is nil"));
            if (!r.method->decl.resultType.empty()) {
                EXPECT_TRUE(r.value.isNil());
            }
        }
    }
}

// Makes all the calls first and then checks the recorded messages by selector. The order of the
// calls matters: for drawInRect and drawAtPoint the nil geometry goes first, so record 0 must hold
// zeros and record 1 the numbers given.
TEST_F(TextTest, AttributedMessagesReceiveTheirGeometryAndOptions)
{
    const Ref& text = attributed("Hi");
    objc::trace::start();
    // 33 differs from the default of 0, so finding "33" in the record proves that the options are
    // passed on and not replaced.
    EXPECT_TRUE(quiet(hostrt::call(*g, "drawWithRect", {text, rect(1, 2, 30, 20), int32_t(33)})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "drawInRect", {text, Value::nilOf("NSRectQOB")})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "drawAtPoint", {text, Value::nilOf("NSPointQOB")})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "drawInRect", {text, rect(4, 5, 20, 10)})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "drawAtPoint", {text, point(6, 7)})));
    // Both the size and the options are left to their fallbacks here: the nil size must arrive as
    // 0 by 0 and the omitted options as 0.
    CallResult bounds = hostrt::call(*g, "boundingRectWithSize", {text, Value::nilOf("NSSizeQOB")});
    EXPECT_TRUE(quiet(bounds));

    std::vector<objc::TraceRecord> withRect = objc::trace::of("drawWithRect:options:");
    // Asserted rather than expected, since the lines below index into the records and would read
    // past the end if a message had not been sent.
    ASSERT_EQ(withRect.size(), 1u);
    EXPECT_EQ(withRect[0].args,
              (std::vector<std::string>{describe(NSMakeRect(1, 2, 30, 20)), "33"}));
    std::vector<objc::TraceRecord> inRect = objc::trace::of("drawInRect:");
    ASSERT_EQ(inRect.size(), 2u);
    EXPECT_EQ(inRect[0].args.at(0), describe(NSMakeRect(0, 0, 0, 0)));
    EXPECT_EQ(inRect[1].args.at(0), describe(NSMakeRect(4, 5, 20, 10)));
    std::vector<objc::TraceRecord> atPoint = objc::trace::of("drawAtPoint:");
    ASSERT_EQ(atPoint.size(), 2u);
    EXPECT_EQ(atPoint[0].args.at(0), describe(NSMakePoint(0, 0)));
    EXPECT_EQ(atPoint[1].args.at(0), describe(NSMakePoint(6, 7)));
    std::vector<objc::TraceRecord> measure = objc::trace::of("boundingRectWithSize:options:");
    ASSERT_EQ(measure.size(), 1u);
    EXPECT_EQ(measure[0].args, (std::vector<std::string>{describe(NSMakeSize(0, 0)), "0"}));
}

// Expected values are measured by Cocoa during the test with the same text, font and options, so
// no font metrics are written down and a different font version does not break it.
TEST_F(TextTest, MeasurementsComeBackAsNewValueObjects)
{
    id attributes = cocoaAttributes(14, 0, 0, 0);
    id cocoaText = nsString("Measure me");
    const Ref& dictionary = fontAndColor(14, 0, 0, 0);

    CallResult s = hostrt::call(*g, "sizeWithAttributes", {string("Measure me"), dictionary});
    // Must stop the test on failure: a call that raised returns nil, and there would be no object
    // to read the size from.
    ASSERT_TRUE(quiet(s));
    EXPECT_EQ(hostrt::className(s.value.object()), "NSSizeQOB");
    EXPECT_TRUE(sameSize(siblings::valueOf<NSSize>(s.value.object()),
                         send<NSSize>(cocoaText, "sizeWithAttributes:"_sel, attributes)));

    CallResult b = hostrt::call(*g,
                                "boundingRectWithSize(text as string, size as NSSizeQOB, options "
                                "as integer = 0, DicAttributes as dictionary = nil) as NSRectQOB",
                                {string("Measure me"), size(200, 50), int32_t(1), dictionary});
    ASSERT_TRUE(quiet(b));
    EXPECT_EQ(hostrt::className(b.value.object()), "NSRectQOB");
    EXPECT_TRUE(sameRect(siblings::valueOf<NSRect>(b.value.object()),
                         send<NSRect>(cocoaText, "boundingRectWithSize:options:attributes:"_sel,
                                      NSMakeSize(200, 50), NSStringDrawingOptions(1), attributes)));

    // The attributed form is compared with the plain result, which was itself checked against
    // Cocoa just above, so agreement here ties both forms to the same measurement.
    const Ref& text = attributed("Measure me", attributes);
    CallResult a = hostrt::call(*g, "boundingRectWithSize", {text, size(200, 50), int32_t(1)});
    ASSERT_TRUE(quiet(a));
    EXPECT_EQ(hostrt::className(a.value.object()), "NSRectQOB");
    EXPECT_TRUE(sameRect(siblings::valueOf<NSRect>(a.value.object()),
                         siblings::valueOf<NSRect>(b.value.object())));
}

// A nil string is not an error for the plain forms. The measurements still return real objects,
// filled with zeros, and drawing leaves the canvas untouched.
TEST_F(TextTest, PlainTextThatDoesNotConvertMeasuresZero)
{
    objc::trace::start();
    CallResult b = hostrt::call(*g,
                                "boundingRectWithSize(text as string, size as NSSizeQOB, options "
                                "as integer = 0, DicAttributes as dictionary = nil) as NSRectQOB",
                                {Value::nilOf("string"), size(50, 50)});
    ASSERT_TRUE(quiet(b));
    ASSERT_NE(b.value.object(), nullptr);
    EXPECT_TRUE(sameRect(siblings::valueOf<NSRect>(b.value.object()), NSMakeRect(0, 0, 0, 0)));
    // The rectangle measurement sends no message at all for a nil string, unlike the size
    // measurement below.
    EXPECT_TRUE(objc::trace::of("boundingRectWithSize:options:attributes:").empty());

    CallResult s = hostrt::call(*g, "sizeWithAttributes", {Value::nilOf("string")});
    ASSERT_TRUE(quiet(s));
    ASSERT_NE(s.value.object(), nullptr);
    EXPECT_TRUE(sameSize(siblings::valueOf<NSSize>(s.value.object()), NSMakeSize(0, 0)));
    // The size message still goes out, to nil.
    std::vector<objc::TraceRecord> sized = objc::trace::of("sizeWithAttributes:");
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(sized[0].receiverClass, "nil");

    EXPECT_TRUE(quiet(hostrt::call(
        *g, "drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)",
        {Value::nilOf("string"), point(1, 1)})));
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

// An omitted Dictionary and an empty one must stay distinct on the way to Cocoa: the first arrives
// as nil, the second as an object.
TEST_F(TextTest, OmittedAttributesAreNilAndAnEmptyDictionaryIsEmpty)
{
    const Ref& empty = hold(hostrt::makeDictionary({}));
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(
        *g, "drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)",
        {string("a"), point(1, 1)})));
    EXPECT_TRUE(quiet(hostrt::call(
        *g, "drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)",
        {string("a"), point(1, 1), empty})));
    std::vector<objc::TraceRecord> sent = objc::trace::of("drawAtPoint:withAttributes:");
    ASSERT_EQ(sent.size(), 2u);
    // Argument 0 is the point and argument 1 the attributes.
    EXPECT_EQ(sent[0].args.at(1), "nil");
    EXPECT_NE(sent[1].args.at(1), "nil");
    // The default options of the plain measurement are 0.
    objc::trace::start();
    EXPECT_TRUE(
        quiet(hostrt::call(*g,
                           "boundingRectWithSize(text as string, size as NSSizeQOB, options as "
                           "integer = 0, DicAttributes as dictionary = nil) as NSRectQOB",
                           {string("a"), size(10, 10)})));
    std::vector<objc::TraceRecord> measured =
        objc::trace::of("boundingRectWithSize:options:attributes:");
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].args,
              (std::vector<std::string>{describe(NSMakeSize(10, 10)), "0", "nil"}));
}

// Draws each plain form through the plugin, checks the ink by itself, then draws the same text
// directly with Cocoa into a second bitmap and requires the two to match pixel for pixel.
TEST_F(TextTest, TextFromADictionaryDrawsAsCocoaDrawsIt)
{
    const Ref& dictionary = fontAndColor(16, 0, 0, 1);
    struct Case
    {
        const char* declaration;
        Value geometry;
        // The same drawing made directly in Cocoa.
        void (*cocoa)(id string, id attributes);
    } cases[] = {
        {"drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)",
         point(3, 2),
         [](id s, id a) {
             // The point repeats the geometry given to the plugin above. A lambda used as a plain
             // function pointer cannot capture it, so the two must be edited together, as must the
             // rectangle in the next case.
             send<void>(s, "drawAtPoint:withAttributes:"_sel, NSMakePoint(3, 2), a);
         }},
        {"drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)",
         rect(5, 1, 40, 20),
         [](id s, id a) {
             send<void>(s, "drawInRect:withAttributes:"_sel, NSMakeRect(5, 1, 40, 20), a);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        // The cases share one canvas, so the ink of the previous case has to go before the next is
        // measured and compared.
        appkit_testing::fillPixels(bitmap(), kClear);
        ASSERT_TRUE(
            quiet(hostrt::call(*g, c.declaration, {string("Hey"), c.geometry, dictionary})));
        NSRect ink = appkit_testing::inkBounds(bitmap(), kClear);
        // Guards against an empty result: two blank bitmaps would also compare as equal further
        // down.
        EXPECT_GT(ink.size.width, 10);
        EXPECT_GT(ink.size.height, 8);
        // Every inked pixel is blue (premultiplied: only blue and alpha).
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                Pixel p = pixel(x, y);
                if (p.a) {
                    // Premultiplied blue at partial coverage has equal blue and alpha: an edge
                    // pixel with alpha 128 reads 0, 0, 128, 128. Any red or green would mean that
                    // the colour in the Dictionary was not used.
                    ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == p.a) << x << "," << y << " " << p;
                }
            }

        NSBitmapImageRep* reference = keep(appkit_testing::makeBitmap(60, 24));
        id context =
            send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, reference);
        // The plain forms draw into whichever context is current, so the canvas must be made
        // current again after the reference drawing; otherwise the next case would draw into the
        // reference bitmap.
        id previous = send<id>("NSGraphicsContext"_cls, "currentContext"_sel);
        send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
        c.cocoa(nsString("Hey"), cocoaAttributes(16, 0, 0, 1));
        send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, previous);
        EXPECT_EQ(appkit_testing::differingPixels(bitmap(), reference), 0);
    }
}

// Each exception is injected just before the call meant to meet it, and each selector belongs to
// the form being called: drawAtPoint: is sent for attributed text, while
// drawInRect:withAttributes: is sent for plain text.
TEST_F(TextTest, CocoaExceptionsBecomeHostExceptionsAndMeasurementsNil)
{
    injectNSException("drawInRect:withAttributes:", "no font");
    EXPECT_TRUE(translated(
        hostrt::call(
            *g, "drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)",
            {string("Hi"), rect(0, 0, 60, 24)}),
        "no font"));
    injectNSException("drawAtPoint:", "no layout");
    EXPECT_TRUE(
        translated(hostrt::call(*g, "drawAtPoint", {attributed("Hi"), point(1, 1)}), "no layout"));

    injectNSException("sizeWithAttributes:", "cannot measure");
    CallResult s = hostrt::call(*g, "sizeWithAttributes", {string("Hi")});
    EXPECT_TRUE(translated(s, "cannot measure"));
    EXPECT_TRUE(s.value.isNil());
    injectNSException("boundingRectWithSize:options:", "cannot measure");
    CallResult b = hostrt::call(*g, "boundingRectWithSize", {attributed("Hi"), size(9, 9)});
    EXPECT_TRUE(translated(b, "cannot measure"));
    EXPECT_TRUE(b.value.isNil());
    // Neither drawing call may leave ink behind, since the exception takes the place of the
    // drawing message.
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

// The conversions of the text and attributes send Cocoa messages too.
TEST_F(TextTest, CocoaExceptionsWhileConvertingThePlainFormsBecomeHostExceptions)
{
    struct Case
    {
        const char* declaration;
        // Holds the arguments up to but not including the attributes, which the loop appends. That
        // is why the last case spells out options as 0 although it has a default: the Dictionary
        // comes after it.
        std::vector<Value> args;
        bool measures;
    } cases[] = {
        {"drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)",
         {string("Hi"), rect(0, 0, 60, 24)},
         false},
        {"drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)",
         {string("Hi"), point(1, 1)},
         false},
        {"sizeWithAttributes", {string("Hi")}, true},
        {"boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = 0, "
         "DicAttributes as dictionary = nil) as NSRectQOB",
         {string("Hi"), size(30, 30), 0},
         true},
    };
    for (Case& c : cases) {
        // The Dictionary must be present for this test to work, because the message made to raise
        // is the one that stores an attribute while the Dictionary is converted. It is built
        // before the exception is injected, so that its making stays outside the fault.
        c.args.push_back(fontAndColor(12, 1, 0, 0));
        injectNSException("setObject:forKey:", "no attributes");
        CallResult r = hostrt::call(*g, c.declaration, c.args);
        EXPECT_TRUE(translated(r, "no attributes")) << c.declaration;
        if (c.measures) {
            // A measurement that fails during conversion gives nil, not the zero-filled object
            // that a nil string gives.
            EXPECT_TRUE(r.value.isNil()) << c.declaration;
        }
    }
    // The conversion fails before any drawing message goes out, so the canvas must still be blank
    // after all the cases.
    EXPECT_EQ(appkit_testing::inkBounds(bitmap(), kClear).size.width, 0);
}

}  // namespace
}  // namespace graphics_test
