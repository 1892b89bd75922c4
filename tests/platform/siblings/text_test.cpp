// NSFontQOB and NSAttributedStringQOB: fonts by name and size, attributed strings whose
// attributes come from a host Dictionary, and attributes of the wrong kind.
#include "sibling_methods.h"

#include <vector>

namespace {

// Fonts and attributed strings are made through the host and compared with what Cocoa then
// reports. The fonts and colours made by shared methods become values in a host Dictionary, which
// the NSAttributedStringQOB constructor turns into Cocoa attributes. The tests look at that
// conversion from both sides: accepted entries are read back from the Cocoa string, and refused
// ones must raise and leave no Cocoa string behind.
TEST_F(SiblingMethods, FontsByNameAndSize)
{
    struct Case
    {
        const char* maker;
        std::vector<Value> args;
        const char* name;
        double size;
    } cases[] = {
        {"systemFontOfSize", {13.0}, "LucidaGrande", 13},
        {"boldSystemFontOfSize", {9.5}, "LucidaGrande-Bold", 9.5},
        {"userFontOfSize", {20.0}, "LucidaGrande", 20},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.maker);
        Ref font = shared("NSFontQOB", c.maker, c.args);
        ASSERT_TRUE(font);
        EXPECT_EQ(text(font, "fontName"), c.name);
        EXPECT_EQ(number(font, "pointSize"), c.size);
        EXPECT_EQ(text(font, "familyName"), "Lucida Grande");
        // Both are measured from the baseline, upwards as positive, so a descender is below zero.
        EXPECT_GT(number(font, "ascender"), 0.0);
        EXPECT_LT(number(font, "descender"), 0.0);
    }
    // A font is found by its display name here and by its PostScript name in the next case;
    // fontName answers the PostScript form, without the space.
    Ref name = hostrt::makeString("DejaVu Serif");
    Ref serif = shared("NSFontQOB", "fontWithName", {name, 14.0});
    EXPECT_EQ(text(serif, "fontName"), "DejaVuSerif");
    Ref helvetica = hostrt::makeString("Helvetica-Bold");
    Ref bold = shared("NSFontQOB", "fontWithName", {helvetica, 11.0});
    EXPECT_EQ(text(bold, "familyName"), "Helvetica");
    EXPECT_EQ(number(bold, "pointSize"), 11.0);
    Ref unknown = hostrt::makeString("No Such Face");
    // The call is made directly because shared() hands back only the object, and this case has to
    // tell a clean nil from a failure.
    CallResult none = hostrt::callShared("NSFontQOB", "fontWithName", {unknown, 12.0});
    EXPECT_TRUE(none.ok()) << "an unknown name answers nil, as Cocoa does";
    EXPECT_TRUE(none.value.isNil());
    EXPECT_EQ(hostrt::callShared("NSFontQOB", "systemFontSize").value.number(), 12.0);
}

TEST_F(SiblingMethods, AttributedStringsTakeTheirAttributesFromADictionary)
{
    Ref font = shared("NSFontQOB", "boldSystemFontOfSize", {18.0});
    Ref color = shared("NSColorQOB", "redColor");
    Ref back = shared("NSColorQOB", "yellowColor");
    // The keys are of three sorts: Cocoa's own attribute names, the name of a Cocoa constant,
    // which is stored under that constant's value "NSBackgroundColor", and free names, which are
    // kept as they are. Strings and numbers are converted to Cocoa objects on the way.
    Ref dictionary = hostrt::makeDictionary({
        {hostrt::makeVariantString("NSFont"), font},
        {hostrt::makeVariantString("NSColor"), color},
        {hostrt::makeVariantString("NSBackgroundColorAttributeName"), back},
        {hostrt::makeVariantString("Tag"), hostrt::makeVariantString("héllo")},
        {hostrt::makeVariantString("Count"), hostrt::makeVariantInt32(3)},
        {hostrt::makeVariantString("Ratio"), hostrt::makeVariantDouble(0.5)},
        {hostrt::makeVariantString("Flag"), hostrt::makeVariantBoolean(true)},
    });
    Ref string = hostrt::makeString("Hello");
    Ref text = make("NSAttributedStringQOB", {string, dictionary});
    ASSERT_NE(cocoa(text), nil);
    // The local variable text hides the fixture's helper of the same name, hence this->.
    EXPECT_EQ(this->text(text, "string"), "Hello");
    EXPECT_EQ(number(text, "length"), 5.0);
    id attributes = send<id>(cocoa(text), "attributesAtIndex:effectiveRange:"_sel, NSUInteger(0),
                             static_cast<NSRange*>(nullptr));
    auto at = [&](const char* key) {
        return send<id>(attributes, "objectForKey:"_sel, NSStr(key));
    };
    // Seven entries went in, so none was dropped and none was stored under two names.
    EXPECT_EQ(send<NSUInteger>(attributes, "count"_sel), 7u);
    // These compare pointers: the attribute is the very object the wrapper holds, not an equal
    // copy.
    EXPECT_EQ(at("NSFont"), cocoa(font));
    EXPECT_EQ(at("NSColor"), cocoa(color));
    EXPECT_EQ(at("NSBackgroundColor"), cocoa(back));
    // The accented letter takes two bytes in UTF-8, so a conversion that assumed one byte per
    // character would fail here.
    EXPECT_EQ(toStdString(static_cast<NSString*>(at("Tag"))), "héllo");
    EXPECT_EQ(send<int>(at("Count"), "intValue"_sel), 3);
    EXPECT_EQ(send<double>(at("Ratio"), "doubleValue"_sel), 0.5);
    EXPECT_EQ(send<BOOL>(at("Flag"), "boolValue"_sel), YES);
    Ref size = answer(text, "size");
    EXPECT_GT(siblings::valueOf<NSSize>(size.object()).height, 18.0f) << "measured in the font";

    Ref plain = make("NSAttributedStringQOB", {string});
    EXPECT_EQ(number(plain, "length"), 5.0);
}

TEST_F(SiblingMethods, AttributesOfTheWrongKindRaise)
{
    Ref font = shared("NSFontQOB", "systemFontOfSize", {12.0});
    Ref string = hostrt::makeString("x");
    struct Case
    {
        // Each row becomes a Dictionary with one entry, so the exception can only come from that
        // pair. The font given for NSColor shows that being a wrapper is not enough: its class has
        // to fit the attribute.
        Ref key, value;
        const char* raised;
    } cases[] = {
        {hostrt::makeVariantString("NSFont"), hostrt::makeVariantString("Helvetica"),
         "InvalidArgumentException: the attribute \"NSFont\" needs an NSFontQOB"},
        {hostrt::makeVariantString("NSColor"), font,
         "InvalidArgumentException: the attribute \"NSColor\" needs an NSColorQOB"},
        {hostrt::makeVariantInt32(1), font,
         "InvalidArgumentException: an attribute's name must be a string"},
        {hostrt::makeVariantString("Other"), hostrt::makeDictionary({}),
         "InvalidArgumentException: the attribute \"Other\" needs an NSFontQOB, an NSColorQOB, "
         "a string or a number"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.raised);
        Ref dictionary = hostrt::makeDictionary({{c.key, c.value}});
        // newObject is called directly because make() would report the expected exception as a
        // test failure.
        CallResult r = hostrt::newObject("NSAttributedStringQOB", {string, dictionary});
        EXPECT_EQ(raised(r), c.raised);
        EXPECT_EQ(cocoa(r.owned), nil);
    }
}

}  // namespace
