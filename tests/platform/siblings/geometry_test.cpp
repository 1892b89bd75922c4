// The value classes NSRectQOB, NSSizeQOB, NSPointQOB and NSRangeQOB: made from their fields,
// read and written at their offsets, and the host exceptions bad geometry gets.
#include "sibling_methods.h"

#include <string>

namespace {

// Checks the four geometry value classes from both sides: host calls make and change them, and the
// tests then read the Cocoa structs straight out of the instances. That works because an
// instance's data has the layout of the struct itself, which the offset test pins down field by
// field. The last test covers arguments that have to be refused before a struct is made.
TEST_F(SiblingMethods, ValueClassesAreMadeFromTheirFieldsAsNearestFloats)
{
    NSRect made = rectOf(make("NSRectQOB", {0.1, 2.0, 3.0, 4.5}));
    // A double 0.1 does not equal 0.1f, so this holds only once the value is narrowed.
    EXPECT_EQ(made.origin.x, 0.1f) << "the nearest float";
    EXPECT_EQ(str(made), "{{0.100000001, 2}, {3, 4.5}}");
    EXPECT_EQ(str(rectOf(shared("NSRectQOB", "NSMakeRect", {1.0, 2.0, 3.0, 4.0}))),
              "{{1, 2}, {3, 4}}");
    EXPECT_EQ(siblings::valueOf<NSRect>(make("NSRectQOB").object()).size.width, 0.0f);
    Ref origin = shared("NSPointQOB", "NSMakePoint", {5.0, 6.0});
    Ref size = make("NSSizeQOB", {7.0, 8.0});
    EXPECT_EQ(str(rectOf(make("NSRectQOB", {origin, size}))), "{{5, 6}, {7, 8}}");
    EXPECT_EQ(siblings::valueOf<NSPoint>(make("NSPointQOB", {-1.5, 2.25}).object()).y, 2.25f);
    EXPECT_EQ(
        siblings::valueOf<NSSize>(shared("NSSizeQOB", "NSMakeSize", {3.0, 9.0}).object()).height,
        9.0f);
    NSRange r = siblings::valueOf<NSRange>(make("NSRangeQOB", {int32_t(3), int32_t(4)}).object());
    EXPECT_EQ(r.location, 3u);
    EXPECT_EQ(r.length, 4u);
    EXPECT_EQ(siblings::valueOf<NSRange>(
                  shared("NSRangeQOB", "NSMakeRange", {int32_t(0), int32_t(9)}).object())
                  .length,
              9u);
}

TEST_F(SiblingMethods, FieldsAreReadAndWrittenAtTheirOffsets)
{
    struct Case
    {
        const char* cls;
        const char* field;
        size_t offset;
    } cases[] = {
        {"NSRectQOB", "X", 0},       {"NSRectQOB", "Y", 4},     {"NSRectQOB", "Width", 8},
        {"NSRectQOB", "Height", 12}, {"NSSizeQOB", "Width", 0}, {"NSSizeQOB", "Height", 4},
        {"NSPointQOB", "X", 0},      {"NSPointQOB", "Y", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.field);
        Ref o = make(c.cls);
        // 2.5 is exact in a float, so the comparisons below need no tolerance.
        ok(hostrt::writeProperty(o, c.field, Value(2.5)));
        float stored;
        // Copies the raw bytes, going round the property code: a getter and setter that shared a
        // wrong offset would still agree with each other.
        std::memcpy(&stored, static_cast<char*>(hostrt::instanceData(o.object())) + c.offset, 4);
        EXPECT_EQ(stored, 2.5f);
        CallResult read = hostrt::readProperty(o, c.field);
        EXPECT_EQ(read.value.number(), 2.5);
    }
    Ref range = make("NSRangeQOB", {int32_t(1), int32_t(2)});
    ok(hostrt::writeProperty(range, "Length", Value(int32_t(7))));
    EXPECT_EQ(siblings::valueOf<NSRange>(range.object()).length, 7u);
    // Writing Length left its neighbour alone.
    EXPECT_EQ(hostrt::readProperty(range, "Location").value.integer(), 1);
}

TEST_F(SiblingMethods, BadGeometryArgumentsRaise)
{
    // The size is valid, so the nil origin is the one thing to refuse.
    Ref size = make("NSSizeQOB", {1.0, 1.0});
    EXPECT_EQ(raised(hostrt::newObject("NSRectQOB", {Value::nilOf("NSPointQOB"), size})),
              "NilObjectException: origin is nil");
    EXPECT_EQ(raised(hostrt::newObject("NSRangeQOB", {int32_t(-1), int32_t(2)})),
              "OutOfBoundsException: a range's location and length cannot be negative");
    CallResult made = hostrt::callShared("NSRangeQOB", "NSMakeRange", {int32_t(0), int32_t(-5)});
    EXPECT_EQ(raised(made),
              "OutOfBoundsException: a range's location and length cannot be negative");
    // A refused shared call hands back nil, not a half-made range.
    EXPECT_TRUE(made.value.isNil());
}

}  // namespace
