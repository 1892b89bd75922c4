// Variants: the type codes answered by VarType and "Type", the "VariantTo..." entries and the
// "...Value" properties.
#include "host_test.h"

#include <string>

using namespace hosttest;

namespace {

using VarTypeFn = int32_t (*)(Object*);

// Looks the method up afresh on each call and caches nothing, so a test that removes or restores
// VarType sees the change at once. The result is null while the method is removed, and callers
// must check it before calling through it.
VarTypeFn varType()
{
    auto load = entry<void* (*)(const char*, const char*)>("REALLoadGlobalMethod");
    return reinterpret_cast<VarTypeFn>(load(nullptr, "VarType(value As Variant) As Int32"));
}

// Reads the code by way of the property entry, independently of varType(). A refused read gives
// -1, which is none of the codes expected in these tests, so it can't pass for a real answer.
int32_t typeProperty(Object* v)
{
    auto getInt = entry<unsigned char (*)(Object*, const char*, int32_t*)>("REALGetPropValueInt");
    int32_t code = -1;
    return getInt(v, "Type", &code) ? code : -1;
}

TEST_F(HostTest, EveryValueAnswersItsTypeCodeThroughVarTypeAndTheTypeProperty)
{
    Ref date = hostrt::makeDate(2020, 1, 2, 3, 4, 5);
    // Each row's Ref keeps its object alive until the loop is done. The optional second argument
    // of a maker changes the code but not the payload: the same string "s" answers 8, 18 or 23.
    struct Case
    {
        Ref value;
        // An array answers 0x1000 plus the code of its element type, even when empty: Int32 is 2,
        // so its array is 0x1002, and Boolean is 11, so its array is 0x100B. The dictionary and
        // the memory block both answer 9, and a date answers 7 whether wrapped in a variant or
        // handed over bare.
        int32_t code;
    } cases[] = {
        {hostrt::makeVariantInt32(5), 2},
        {hostrt::makeVariantInt64(5), 3},
        {hostrt::makeVariantSingle(1.5f), 4},
        {hostrt::makeVariantDouble(1.5), 5},
        {hostrt::makeVariantDouble(1.5, hostrt::kTypeCurrency), 6},
        {hostrt::makeVariantDate(date.object()), 7},
        {hostrt::makeVariantString("s"), 8},
        {hostrt::makeVariantBoolean(true), 11},
        {hostrt::makeVariantInt32(0xFF0000, hostrt::kTypeColor), 16},
        {hostrt::makeVariantString("s", hostrt::kTypeCFStringRef), 18},
        {hostrt::makeVariantString("s", hostrt::kTypeText), 23},
        {hostrt::makeVariantOfType(0), 0},
        {hostrt::makeVariantOfType(-4), -4},
        {hostrt::makeDictionary({}), 9},
        {hostrt::makeMemoryBlock("ab"), 9},
        {date, 7},
        {hostrt::makeArray(hostrt::ElementKind::Int32, {1, 2}), 0x1002},
        {hostrt::makeArray(hostrt::ElementKind::Int64, {}), 0x1003},
        {hostrt::makeArray(hostrt::ElementKind::Single, {}), 0x1004},
        {hostrt::makeArray(hostrt::ElementKind::Double, {}), 0x1005},
        {hostrt::makeArray(hostrt::ElementKind::Date, {}), 0x1007},
        {hostrt::makeArray(hostrt::ElementKind::String, {}), 0x1008},
        {hostrt::makeArray(hostrt::ElementKind::Object, {}), 0x1009},
        {hostrt::makeArray(hostrt::ElementKind::Boolean, {}), 0x100B},
    };
    VarTypeFn vt = varType();
    // This has to stop the test, since the loop below calls through the pointer.
    ASSERT_NE(vt, nullptr);
    for (const Case& c : cases) {
        // The rows carry no labels, so the class name is what identifies the failing one.
        EXPECT_EQ(vt(c.value.object()), c.code) << hostrt::className(c.value.object());
        EXPECT_EQ(typeProperty(c.value.object()), c.code) << hostrt::className(c.value.object());
    }
    // No object at all answers 0, the same code as the variant made with type 0.
    EXPECT_EQ(vt(nullptr), 0);
}

TEST_F(HostTest, VarTypeCanBeRemovedWhileTheTypePropertyStays)
{
    // Removal affects the lookup by declaration only. The property read takes another route, so a
    // double still answers 5, which gives callers a fallback on hosts without VarType.
    hostrt::removeGlobalMethod("VarType");
    EXPECT_EQ(varType(), nullptr);
    Ref v = hostrt::makeVariantDouble(2);
    EXPECT_EQ(typeProperty(v.object()), 5);
    hostrt::restoreGlobalMethod("VarType");
    EXPECT_NE(varType(), nullptr);
}

TEST_F(HostTest, VariantToEntriesConvertBetweenNumberKinds)
{
    auto toInt32 = entry<int32_t (*)(Object*)>("VariantToInt32");
    auto toInt64 = entry<int64_t (*)(Object*)>("VariantToInt64");
    auto toSingle = entry<float (*)(Object*)>("VariantToSingle");
    auto toDouble = entry<double (*)(Object*)>("VariantToDouble");
    Ref i = hostrt::makeVariantInt32(-7);
    // Two to the power of 40 doesn't fit in 32 bits, so a conversion that passed through an int32
    // on the way would lose it.
    Ref big = hostrt::makeVariantInt64(int64_t{1} << 40);
    Ref d = hostrt::makeVariantDouble(2.75);
    Ref f = hostrt::makeVariantSingle(0.1f);
    Ref b = hostrt::makeVariantBoolean(true);
    Ref s = hostrt::makeVariantString("12.5");

    EXPECT_EQ(toInt32(i.object()), -7);
    EXPECT_EQ(toDouble(i.object()), -7.0);
    EXPECT_EQ(toInt64(big.object()), int64_t{1} << 40);
    // The fraction is dropped, not rounded: 2.75 gives 2, where rounding would give 3.
    EXPECT_EQ(toInt32(d.object()), 2);
    EXPECT_EQ(toDouble(d.object()), 2.75);
    EXPECT_EQ(toSingle(f.object()), 0.1f);
    // The float nearest to 0.1 isn't the double nearest to 0.1, so comparing with a plain 0.1
    // would fail. The expected value is widened from the same float instead.
    EXPECT_EQ(toDouble(f.object()), static_cast<double>(0.1f)) << "the single's own value, widened";
    EXPECT_EQ(toInt32(b.object()), 1);
    EXPECT_EQ(toDouble(s.object()), 12.5);
    // The text is read as a number first and then cut to an integer, so "12.5" gives 12 instead of
    // failing at the point.
    EXPECT_EQ(toInt32(s.object()), 12);
    // A null variant converts to 0 and needs no check by the caller.
    EXPECT_EQ(toInt32(nullptr), 0);
}

TEST_F(HostTest, VariantToStringHandsOutALockedStringOrNil)
{
    auto toString = entry<String* (*)(Object*)>("VariantToString");
    auto unlock = entry<void (*)(String*)>("REALUnlockString");
    Ref str = hostrt::makeString("text");
    // The variant refers to this very string and makes no copy, which is what the pointer
    // comparison and the count of 3 below rely on.
    Ref v = hostrt::makeVariantString(str.string());
    Ref nilString = hostrt::makeVariantString(static_cast<String*>(nullptr));
    Ref n = hostrt::makeVariantInt32(42);

    String* s = toString(v.object());
    EXPECT_EQ(s, str.string());
    EXPECT_EQ(hostrt::references(str), 3) << "the test's, the variant's and the caller's";
    unlock(s);
    // A variant holding a nil string gives null, so no reference is handed out and no unlock is
    // due.
    EXPECT_EQ(toString(nilString.object()), nullptr);
    // A number has no string to share, so one is made from its value. The caller owns a reference
    // to it and unlocks it just like a shared one.
    String* made = toString(n.object());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(hostrt::stringBytes(made), "42");
    unlock(made);
}

// Each property entry reports success in its return value and delivers the result through the
// pointer, so both are checked. The values agree with the direct conversions: 3.5 is cut to 3 for
// the two integer properties and becomes the text "3.5" for the string one.
TEST_F(HostTest, ValuePropertiesMirrorTheEntries)
{
    auto getInt = entry<unsigned char (*)(Object*, const char*, int32_t*)>("REALGetPropValueInt");
    auto getInt64 =
        entry<unsigned char (*)(Object*, const char*, int64_t*)>("REALGetPropValueInt64");
    auto getSingle =
        entry<unsigned char (*)(Object*, const char*, float*)>("REALGetPropValueSingle");
    auto getDouble =
        entry<unsigned char (*)(Object*, const char*, double*)>("REALGetPropValueDouble");
    auto getString =
        entry<unsigned char (*)(Object*, const char*, String**)>("REALGetPropValueString");
    auto getObject =
        entry<unsigned char (*)(Object*, const char*, Object**)>("REALGetPropValueObject");
    auto unlockString = entry<void (*)(String*)>("REALUnlockString");
    auto unlock = entry<void (*)(Object*)>("REALUnlockObject");
    Ref v = hostrt::makeVariantDouble(3.5);
    Ref date = hostrt::makeDate(2001, 2, 3, 4, 5, 6);
    Ref dv = hostrt::makeVariantDate(date.object());

    int32_t i = 0;
    int64_t l = 0;
    float f = 0;
    double d = 0;
    EXPECT_TRUE(getInt(v.object(), "Int32Value", &i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(getInt64(v.object(), "LongValue", &l));
    EXPECT_EQ(l, 3);
    EXPECT_TRUE(getSingle(v.object(), "SingleValue", &f));
    EXPECT_EQ(f, 3.5f);
    EXPECT_TRUE(getDouble(v.object(), "DoubleValue", &d));
    EXPECT_EQ(d, 3.5);
    String* s = nullptr;
    EXPECT_TRUE(getString(v.object(), "StringValue", &s));
    EXPECT_EQ(hostrt::stringBytes(s), "3.5");
    // A string read from a property arrives with a reference for the caller, as one from
    // VariantToString does.
    unlockString(s);

    Object* o = nullptr;
    EXPECT_FALSE(getObject(v.object(), "DateValue", &o)) << "a double holds no date";
    // The variant hands back the original date object, not a copy, together with a reference. Each
    // successful read of DateValue is therefore paired with its own unlock; the refused read above
    // has none.
    EXPECT_TRUE(getObject(dv.object(), "DateValue", &o));
    EXPECT_EQ(o, date.object());
    unlock(o);
    EXPECT_TRUE(getObject(date.object(), "DateValue", &o))
        << "a date handed over as a variant is itself";
    EXPECT_EQ(o, date.object());
    unlock(o);
}

}  // namespace
