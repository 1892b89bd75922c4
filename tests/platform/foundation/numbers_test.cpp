// NSNumber: each factory remembers its C type, values convert as C does, equality is by value,
// and booleans are the two Core Foundation booleans.
#include <climits>
#include <cmath>

#include "fixture.h"

namespace {

// Checks numbers made through NSNumber factories and through CFNumberCreate, which are read with
// the same messages because the two kinds of reference are interchangeable. Tables pair each way
// of making a number with the C type code and value it must report. Further tests cover narrowing,
// equality with hashing, and the result of CFNumberGetValue, which tells whether the value
// survived the conversion. Factory results are left to the fixture's pool, while CFNumberCreate
// results are released by hand.
class Numbers : public FoundationTest
{
};

struct Kind
{
    // Serves as the label in failure messages; the message itself is sent while the table is being
    // built.
    const char* factory;
    id number;
    const char* objCType;
    double value;
};

TEST_F(Numbers, EachFactoryRemembersItsType)
{
    Class N = "NSNumber"_cls;
    // Expected values are compared exactly as doubles. 1 << 40 is a power of two and so exact,
    // while the float row expects double(0.1f), since widening a float does not give back the
    // double 0.1. A BOOL reports c, the code for a signed char.
    const Kind cases[] = {
        {"numberWithInt:", send<id>(N, "numberWithInt:"_sel, -7), "i", -7},
        {"numberWithLong:", send<id>(N, "numberWithLong:"_sel, 123456L), "l", 123456},
        {"numberWithLongLong:", send<id>(N, "numberWithLongLong:"_sel, 1LL << 40), "q",
         double(1LL << 40)},
        {"numberWithFloat:", send<id>(N, "numberWithFloat:"_sel, 0.1f), "f", double(0.1f)},
        {"numberWithDouble:", send<id>(N, "numberWithDouble:"_sel, 0.1), "d", 0.1},
        {"numberWithBool:", send<id>(N, "numberWithBool:"_sel, BOOL(YES)), "c", 1},
        {"numberWithShort:", send<id>(N, "numberWithShort:"_sel, short(-3)), "s", -3},
        {"numberWithUnsignedInt:", send<id>(N, "numberWithUnsignedInt:"_sel, 4000000000u), "I",
         4e9},
    };
    for (const Kind& c : cases) {
        EXPECT_STREQ(send<const char*>(c.number, "objCType"_sel), c.objCType) << c.factory;
        EXPECT_EQ(send<double>(c.number, "doubleValue"_sel), c.value) << c.factory;
    }
}

TEST_F(Numbers, ValuesConvertAsCCastsDo)
{
    Class N = "NSNumber"_cls;
    // The value is 0x100000005, so its low 32 bits are 5 while longLongValue still returns the
    // whole number.
    id big = send<id>(N, "numberWithLongLong:"_sel, (1LL << 32) + 5);
    EXPECT_EQ(send<int>(big, "intValue"_sel), 5) << "truncated to 32 bits";
    EXPECT_EQ(send<long long>(big, "longLongValue"_sel), (1LL << 32) + 5);
    id real = send<id>(N, "numberWithDouble:"_sel, -2.75);
    // A C cast drops the fraction toward zero, giving -2 where rounding down would give -3.
    EXPECT_EQ(send<int>(real, "intValue"_sel), -2);
    EXPECT_EQ(send<float>(real, "floatValue"_sel), -2.75f);
    EXPECT_EQ(send<BOOL>(real, "boolValue"_sel), YES);
    id zero = send<id>(N, "numberWithFloat:"_sel, 0.0f);
    EXPECT_EQ(send<BOOL>(zero, "boolValue"_sel), NO);
    id f = send<id>(N, "numberWithFloat:"_sel, 0.1f);
    EXPECT_NE(send<double>(f, "doubleValue"_sel), 0.1) << "a float keeps its 4-byte precision";
    // The shortest text for the float is printed, not the digits of its widened double, which
    // begin 0.100000001.
    EXPECT_EQ(toStdString(send<NSString*>(f, "description"_sel)), "0.1");
    EXPECT_EQ(
        toStdString(send<NSString*>(send<id>(N, "numberWithInt:"_sel, -7), "description"_sel)),
        "-7");
}

TEST_F(Numbers, EqualityIsByValueAcrossKindsAndEqualNumbersHashAlike)
{
    Class N = "NSNumber"_cls;
    id i = send<id>(N, "numberWithInt:"_sel, 1);
    id q = send<id>(N, "numberWithLongLong:"_sel, 1LL);
    id d = send<id>(N, "numberWithDouble:"_sel, 1.0);
    id b = send<id>(N, "numberWithBool:"_sel, BOOL(YES));
    id half = send<id>(N, "numberWithDouble:"_sel, 1.5);
    for (id other : {q, d, b}) {
        EXPECT_TRUE(send<BOOL>(i, "isEqual:"_sel, other));
        // Equal objects must hash alike or a hashed collection would miss them: a set holding the
        // int 1 is expected to find the long long 1.
        EXPECT_EQ(send<NSUInteger>(i, "hash"_sel), send<NSUInteger>(other, "hash"_sel));
    }
    EXPECT_FALSE(send<BOOL>(i, "isEqual:"_sel, half));
    EXPECT_FALSE(send<BOOL>(i, "isEqual:"_sel, static_cast<id>(NSStr("1"))));
    // The comparison keeps the fraction; turning 1.5 into an int first would make the two equal.
    EXPECT_EQ(send<NSInteger>(i, "compare:"_sel, half), NSInteger(NSOrderedAscending));
}

TEST_F(Numbers, BooleansAreTheTwoCoreFoundationBooleans)
{
    Class N = "NSNumber"_cls;
    // A nonzero BOOL other than 1 must still give the shared true object, since the checks below
    // compare addresses.
    id yes = send<id>(N, "numberWithBool:"_sel, BOOL(2));
    id no = send<id>(N, "numberWithBool:"_sel, BOOL(NO));
    EXPECT_EQ(yes, (id)kCFBooleanTrue);
    EXPECT_EQ(no, (id)kCFBooleanFalse);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_EQ(CFGetTypeID(yes), CFBooleanGetTypeID());
    EXPECT_EQ(CFGetTypeID(send<id>(N, "numberWithInt:"_sel, 1)), CFNumberGetTypeID());
    EXPECT_EQ(send<unsigned>(yes, "retainCount"_sel), UINT_MAX) << "immortal";
}

// Each Core Foundation type makes a number of the C type it names, holding the value given.
TEST_F(Numbers, CoreFoundationNumbersOfEveryTypeHoldTheirValue)
{
    int8_t i8 = -8;
    int16_t i16 = -1600;
    int32_t i32 = -320000;
    long l = 123456789L;
    // One below -(2 to the 40th) needs more than 32 bits but fewer than a double's 53, so the
    // check through doubleValue is exact.
    int64_t i64 = -(1LL << 40) - 1;
    float f = 0.1f;
    double d = -2.5e300;
    struct Case
    {
        CFNumberType type;
        const void* value;
        const char* objCType;
        // What CFNumberGetType answers, which can differ from the type asked for: the char, short,
        // int and long names come back as fixed-width ones.
        CFNumberType reported;
        double expected;
    };
    const Case cases[] = {
        {kCFNumberSInt8Type, &i8, "c", kCFNumberSInt8Type, -8},
        {kCFNumberCharType, &i8, "c", kCFNumberSInt8Type, -8},
        {kCFNumberSInt16Type, &i16, "s", kCFNumberSInt16Type, -1600},
        {kCFNumberShortType, &i16, "s", kCFNumberSInt16Type, -1600},
        {kCFNumberSInt32Type, &i32, "i", kCFNumberSInt32Type, -320000},
        {kCFNumberIntType, &i32, "i", kCFNumberSInt32Type, -320000},
        {kCFNumberLongType, &l, "l", kCFNumberSInt32Type, 123456789},
        {kCFNumberCFIndexType, &l, "l", kCFNumberSInt32Type, 123456789},
        {kCFNumberSInt64Type, &i64, "q", kCFNumberSInt64Type, double(i64)},
        {kCFNumberLongLongType, &i64, "q", kCFNumberSInt64Type, double(i64)},
        {kCFNumberFloat32Type, &f, "f", kCFNumberFloat32Type, double(0.1f)},
        {kCFNumberFloatType, &f, "f", kCFNumberFloat32Type, double(0.1f)},
        {kCFNumberFloat64Type, &d, "d", kCFNumberFloat64Type, -2.5e300},
        {kCFNumberDoubleType, &d, "d", kCFNumberFloat64Type, -2.5e300},
    };
    for (const Case& c : cases) {
        CFNumberRef n = CFNumberCreate(nullptr, c.type, c.value);
        ASSERT_NE(n, nullptr) << c.type;
        EXPECT_STREQ(send<const char*>((id)n, "objCType"_sel), c.objCType) << c.type;
        EXPECT_EQ(CFNumberGetType(n), c.reported) << c.type;
        EXPECT_EQ(send<double>((id)n, "doubleValue"_sel), c.expected) << c.type;
        // The read succeeds for the integer rows. The two real values, 0.1f and -2.5e300, have no
        // exact 64-bit integer form, so false is expected for them.
        int64_t wide = 0;
        EXPECT_EQ(CFNumberGetValue(n, kCFNumberSInt64Type, &wide),
                  c.reported != kCFNumberFloat32Type && c.reported != kCFNumberFloat64Type)
            << "only the integers fit a 64-bit integer exactly, type " << c.type;
        // A created number belongs to the caller, so it is released on each pass; otherwise the
        // fixture would count it as left alive.
        CFRelease(n);
    }
    // A NULL value pointer or an unknown type gives NULL and does not raise.
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, CFNumberType(99), &i32), nullptr);
}

TEST_F(Numbers, CoreFoundationNumbersReadBackAndReportLoss)
{
    double v = 3.5;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberDoubleType, &v);
    EXPECT_EQ(CFNumberGetType(n), kCFNumberFloat64Type);
    int i = 0;
    // False reports the loss, yet the truncated value is still stored: 3.5 leaves 3 in i.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberIntType, &i)) << "3.5 does not fit an int";
    EXPECT_EQ(i, 3);
    double back = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberDoubleType, &back));
    EXPECT_EQ(back, 3.5);
    EXPECT_STREQ(send<const char*>((id)n, "objCType"_sel), "d");
    CFRelease(n);

    // Beyond an integer type's range a real saturates (NaN reads as 0), and the loss is reported.
    struct Case
    {
        double value;
        int32_t expected;
    };
    // The last case truncates to exactly INT32_MIN, which is in range, but its .75 is lost, so the
    // read must report false as well.
    for (Case c : {Case{2.5e300, INT32_MAX}, Case{-1e10, INT32_MIN}, Case{NAN, 0},
                   Case{-2147483648.75, INT32_MIN}}) {
        CFNumberRef r = CFNumberCreate(nullptr, kCFNumberDoubleType, &c.value);
        // Starts at 1, which no case expects, so a read that failed to store its result would
        // show.
        int32_t out = 1;
        EXPECT_FALSE(CFNumberGetValue(r, kCFNumberSInt32Type, &out)) << c.value;
        EXPECT_EQ(out, c.expected) << c.value;
        CFRelease(r);
    }
}

}  // namespace
