// Host variants to Cocoa objects: type codes, scalars, the entries' fallbacks, and arrays on
// both access paths.
#include <objc/runtime.h>

#include <functional>

#include "convert_test.h"

using namespace objc::literals;
using hostrt::Element;
using hostrt::ElementKind;
using hostrt::Ref;

namespace {

using GetVariantAsNSObjectTest = ConvertTest;

REALobject handle(const Ref& r)
{
    return r.as<REALobject>();
}

// Goes through the public conversion, which works out the type code itself, so the tests below
// cover that step as well.
id convert(const Ref& r)
{
    return GetVariantAsNSObject(handle(r));
}

TEST_F(GetVariantAsNSObjectTest, NilValueGivesNil)
{
    EXPECT_EQ(GetVariantAsNSObject(nullptr), nil);
}

// ---------------------------------------------------------------------------------------------
// Scalars by type code.

struct Scalar
{
    const char* name;
    // A function rather than a finished variant: the table is initialised before main, while the
    // variant has to be made inside the running test, against the host as that test has set it up.
    std::function<Ref()> make;
    // The prefix is the number's objCType, so "l:1", "q:1" and "d:1" are different results even
    // though the values are equal.
    const char* expected;  // summary of the result
    const char* factory;   // the NSNumber factory sent, if any
};

// A second argument to a maker sets the type code apart from the stored value. That lets 0xFF00 be
// tried as a colour (65280), and 0x100 and 0x101 as booleans: the low byte of 0x100 is 0 and gives
// false, that of 0x101 is 1 and gives true.
const Scalar kScalars[] = {
    {"Int32", [] { return hostrt::makeVariantInt32(-7); }, "l:-7", "numberWithLong:"},
    {"Color16", [] { return hostrt::makeVariantInt32(0xFF00, 16); }, "l:65280", "numberWithLong:"},
    {"Int64", [] { return hostrt::makeVariantInt64(int64_t(1) << 40); }, "q:1099511627776",
     "numberWithLongLong:"},
    {"SingleKeepsItsWidth", [] { return hostrt::makeVariantSingle(0.1f); }, "f:0.10000000149011612",
     "numberWithFloat:"},
    {"Double", [] { return hostrt::makeVariantDouble(0.1); }, "d:0.10000000000000001",
     "numberWithDouble:"},
    {"CurrencyAsDouble", [] { return hostrt::makeVariantDouble(0.1, 6); }, "d:0.10000000000000001",
     "numberWithDouble:"},
    {"True", [] { return hostrt::makeVariantBoolean(true); }, "c:1", "numberWithBool:"},
    {"False", [] { return hostrt::makeVariantBoolean(false); }, "c:0", "numberWithBool:"},
    {"BooleanLow8BitsZero", [] { return hostrt::makeVariantInt32(0x100, 11); }, "c:0",
     "numberWithBool:"},
    {"BooleanLow8BitsSet", [] { return hostrt::makeVariantInt32(0x101, 11); }, "c:1",
     "numberWithBool:"},
    {"String", [] { return hostrt::makeVariantString("text"); }, "'text'", nullptr},
    {"CFStringRef18", [] { return hostrt::makeVariantString("t18", 18); }, "'t18'", nullptr},
    {"CString19", [] { return hostrt::makeVariantString("t19", 19); }, "'t19'", nullptr},
    {"WString20", [] { return hostrt::makeVariantString("t20", 20); }, "'t20'", nullptr},
    {"PString21", [] { return hostrt::makeVariantString("t21", 21); }, "'t21'", nullptr},
    {"Text23", [] { return hostrt::makeVariantString("t23", 23); }, "'t23'", nullptr},
    {"NilStringIsEmpty", [] { return hostrt::makeVariantString(nullptr); }, "''", nullptr},
    {"UnconvertibleStringIsEmpty",
     [] {
         // 0xFF cannot occur in UTF-8, so the string conversion answers nil, which the variant
         // conversion must turn into an empty string.
         return hostrt::makeVariantString(
             hostrt::makeString("\xFF", kCFStringEncodingUTF8).string());
     },
     "''", nullptr},
    {"Date", [] { return hostrt::makeVariantDate(hostrt::makeDate(2020, 1, 2, 3, 4, 5).object()); },
     "date:2020-01-02 03:04:05", nullptr},
    {"DateUnreadable",
     [] {
         return hostrt::makeVariantDate(hostrt::makeDate(2020, 1, 2, 3, 4, 5, "Minute").object());
     },
     "nil", nullptr},
};

void PrintTo(const Scalar& c, std::ostream* os)
{
    *os << c.name;
}

class VariantScalarTest : public GetVariantAsNSObjectTest,
                          public ::testing::WithParamInterface<Scalar>
{
};

TEST_P(VariantScalarTest, ConvertsByTypeCode)
{
    Ref value = GetParam().make();
    objc::trace::start();
    id result = convert(value);
    // Tracing stops before summary runs, because summary sends messages of its own that don't
    // belong to the conversion.
    objc::trace::stop();
    EXPECT_EQ(summary(result), GetParam().expected);
    if (GetParam().factory) {
        // The summary alone can't prove the factory: numbers made from a BOOL and from a char both
        // report the type "c".
        EXPECT_EQ(objc::trace::of(GetParam().factory).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, VariantScalarTest, ::testing::ValuesIn(kScalars),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetVariantAsNSObjectTest, StringKindsNeverGiveNil)
{
    // Uses code 18 rather than the default one, so the rule for nil is checked on another of the
    // string codes.
    Ref nilString = hostrt::makeVariantString(nullptr, 18);
    id empty = convert(nilString);
    ASSERT_NE(empty, nil);
    EXPECT_EQ(objc::send<NSUInteger>(empty, "length"_sel), 0u);
    // Compares pointers: a second conversion must answer the same object, not a new empty string.
    EXPECT_EQ(convert(nilString), empty) << "the one constant empty string";
}

class VariantUnhandledCodeTest : public GetVariantAsNSObjectTest,
                                 public ::testing::WithParamInterface<int32_t>
{
};

TEST_P(VariantUnhandledCodeTest, GivesNil)
{
    Ref value = hostrt::makeVariantOfType(GetParam());
    EXPECT_EQ(convert(value), nil);
}

// The larger codes guard against looking at the low bits alone. Code 6 converts as a scalar, yet
// 0x1006 must give nil; code 2 is an Int32, yet 0x2002 must give nil too. The code is a signed
// number, so negative values are tried as well.
INSTANTIATE_TEST_SUITE_P(Codes, VariantUnhandledCodeTest,
                         ::testing::Values(0, 1, 10, 12, 13, 14, 15, 17, 22, 24, 0x0FFF, 0x1000,
                                           0x1001, 0x1006, 0x100A, 0x100C, 0x2002, -1, -0x1002,
                                           INT32_MIN));

// ---------------------------------------------------------------------------------------------
// Fallbacks from the VariantTo entries to the value's properties.

struct Fallback
{
    // The entry taken away before the conversion runs.
    const char* entry;
    // The property that has to supply the value instead, read from the variant object itself.
    const char* property;
    std::function<Ref()> make;
    const char* expected;
};

// VariantToInt32 is listed twice because booleans are fetched through it too: the same fallback
// must then give "c:1" and not "l:1".
const Fallback kFallbacks[] = {
    {"VariantToInt32", "Int32Value", [] { return hostrt::makeVariantInt32(42); }, "l:42"},
    {"VariantToInt32", "Int32Value", [] { return hostrt::makeVariantBoolean(true); }, "c:1"},
    {"VariantToInt64", "LongValue", [] { return hostrt::makeVariantInt64(-5000000000); },
     "q:-5000000000"},
    {"VariantToSingle", "SingleValue", [] { return hostrt::makeVariantSingle(2.5f); }, "f:2.5"},
    {"VariantToDouble", "DoubleValue", [] { return hostrt::makeVariantDouble(-0.5); }, "d:-0.5"},
    {"VariantToString", "StringValue", [] { return hostrt::makeVariantString("prop"); }, "'prop'"},
};

void PrintTo(const Fallback& c, std::ostream* os)
{
    *os << c.entry << " for " << c.expected;
}

class VariantFallbackTest : public GetVariantAsNSObjectTest,
                            public ::testing::WithParamInterface<Fallback>
{
};

TEST_P(VariantFallbackTest, MissingEntryReadsTheProperty)
{
    hostrt::removeEntry(GetParam().entry);
    Ref value = GetParam().make();
    EXPECT_EQ(summary(convert(value)), GetParam().expected);
    // Getting the right value isn't enough: a count of one shows that it came from the property
    // and was read a single time.
    EXPECT_EQ(hostrt::propertyReadCount(GetParam().property), 1);
}

INSTANTIATE_TEST_SUITE_P(Entries, VariantFallbackTest, ::testing::ValuesIn(kFallbacks));

TEST_F(GetVariantAsNSObjectTest, WithNeitherEntryNorPropertyReaderTheValueIsZero)
{
    struct Case
    {
        // Both sources of one kind of value: the direct entry and the property reader behind it.
        std::vector<const char*> removed;
        std::function<Ref()> make;
        const char* expected;
    } cases[] = {
        {{"VariantToInt32", "REALGetPropValueInt"},
         [] { return hostrt::makeVariantInt32(42); },
         "l:0"},
        {{"VariantToInt64", "REALGetPropValueInt64"},
         [] { return hostrt::makeVariantInt64(7); },
         "q:0"},
        {{"VariantToSingle", "REALGetPropValueSingle"},
         [] { return hostrt::makeVariantSingle(7); },
         "f:0"},
        {{"VariantToDouble", "REALGetPropValueDouble"},
         [] { return hostrt::makeVariantDouble(7); },
         "d:0"},
        {{"VariantToString", "REALGetPropValueString"},
         [] { return hostrt::makeVariantString("gone"); },
         "''"},
    };
    // The type code is still known through VarType, so the result keeps its kind and loses just
    // its value: 42 becomes "l:0", not nil. The inputs are nonzero or nonempty, so the loss is
    // visible.
    for (const Case& c : cases) {
        for (const char* e : c.removed)
            hostrt::removeEntry(e);
        Ref value = c.make();
        EXPECT_EQ(summary(convert(value)), c.expected) << c.removed[0];
        // Puts the entries back so that each row lacks its own pair and nothing else.
        for (const char* e : c.removed)
            hostrt::restoreEntry(e);
    }
}

TEST_F(GetVariantAsNSObjectTest, DateWithoutObjectPropertyReaderGivesNil)
{
    hostrt::removeEntry("REALGetPropValueObject");
    Ref date = hostrt::makeDate(2020, 1, 2, 3, 4, 5);
    Ref value = hostrt::makeVariantDate(date.object());
    // There is no zero value to fall back on for a date: without the object reader no date handle
    // is obtained, and the answer is nil.
    EXPECT_EQ(convert(value), nil);
}

TEST_F(GetVariantAsNSObjectTest, TypeCodeComesFromVarTypeLoadedOnce)
{
    Ref a = hostrt::makeVariantInt32(1), b = hostrt::makeVariantDouble(2);
    EXPECT_EQ(GetVariantType(handle(a)), 2);
    EXPECT_EQ(GetVariantType(handle(b)), 5);
    // Two type codes were asked for but the function was looked up once, so it is kept after the
    // first call.
    EXPECT_EQ(hostrt::globalMethodLookupCount("VarType"), 1);
    // The Type property is a fallback and must stay untouched while VarType is available.
    EXPECT_EQ(hostrt::propertyReadCount("Type"), 0);
}

TEST_F(GetVariantAsNSObjectTest, WithoutVarTypeTheTypePropertyIsReadAndTheLoadRetried)
{
    hostrt::removeGlobalMethod("VarType");
    Ref a = hostrt::makeVariantInt32(1), b = hostrt::makeVariantDouble(2);
    EXPECT_EQ(summary(convert(a)), "l:1");
    EXPECT_EQ(summary(convert(b)), "d:2");
    EXPECT_EQ(hostrt::propertyReadCount("Type"), 2);
    // A failed lookup is not remembered: both conversions tried to load VarType again before they
    // read the property.
    EXPECT_EQ(hostrt::globalMethodLookupCount("VarType"), 2);

    hostrt::restoreGlobalMethod("VarType");
    EXPECT_EQ(summary(convert(a)), "l:1");
    // VarType is found on the next try after it comes back, so the third conversion adds no
    // property read and the total stays at 2.
    EXPECT_EQ(hostrt::propertyReadCount("Type"), 2);
}

TEST_F(GetVariantAsNSObjectTest, WithoutVarTypeOrTypeReaderEveryValueGivesNil)
{
    hostrt::removeGlobalMethod("VarType");
    hostrt::removeEntry("REALGetPropValueInt");
    Ref a = hostrt::makeVariantDouble(2);
    // The reader for doubles is still there, but without a type code the conversion can't know to
    // use it.
    EXPECT_EQ(convert(a), nil);
}

// ---------------------------------------------------------------------------------------------
// Arrays.

struct ArrayCase
{
    const char* name;
    // The declared element kind of the array. It governs what a nil element turns into, as the
    // String, Date and Object rows of the table show.
    ElementKind kind;
    // The elements, keeping their handles alive; nested arrays take the outer array's options.
    std::function<std::vector<Element>(std::vector<Ref>&, hostrt::ArrayOptions)> elements;
    const char* expected;
    long elementsRead = -1;  // elements of nested arrays included; -1: the outer ones only
};

void PrintTo(const ArrayCase& c, std::ostream* os)
{
    *os << c.name;
}

const ArrayCase kArrays[] = {
    {"Int32", ElementKind::Int32,
     [](auto&, auto) {
         return std::vector<Element>{int32_t(1), int32_t(-2), int32_t(3)};
     },
     "[l:1, l:-2, l:3]"},
    {"Int64", ElementKind::Int64,
     [](auto&, auto) {
         // 1 << 33 is 8589934592, which does not fit in 32 bits, so an element read at half its
         // width would show.
         return std::vector<Element>{int64_t(1) << 33, int64_t(-1)};
     },
     "[q:8589934592, q:-1]"},
    {"Single", ElementKind::Single,
     [](auto&, auto) {
         return std::vector<Element>{0.1f, -0.25f};
     },
     "[f:0.10000000149011612, f:-0.25]"},
    {"Double", ElementKind::Double,
     [](auto&, auto) {
         return std::vector<Element>{0.1, 1e300};
     },
     "[d:0.10000000000000001, d:1.0000000000000001e+300]"},
    {"Boolean", ElementKind::Boolean,
     [](auto&, auto) {
         return std::vector<Element>{true, false, true};
     },
     "[c:1, c:0, c:1]"},
    {"StringWithNilElement", ElementKind::String,
     [](std::vector<Ref>& keep, auto) {
         // The two empty strings in the result have different causes: the second element is a nil
         // handle, the third a string whose byte can't be decoded.
         keep = {hostrt::makeString("a"), hostrt::makeString("\xFF"), hostrt::makeString("c")};
         return std::vector<Element>{keep[0], nullptr, keep[1], keep[2]};
     },
     "['a', '', '', 'c']"},
    {"DateWithNilElement", ElementKind::Date,
     [](std::vector<Ref>& keep, auto) {
         // The last date fails when its Day is read. It ends as null just like the nil handle
         // before it, and the good date in front is unaffected.
         keep = {hostrt::makeDate(2020, 1, 2, 3, 4, 5), hostrt::makeDate(1, 1, 1, 1, 1, 1, "Day")};
         return std::vector<Element>{keep[0], nullptr, keep[1]};
     },
     "[date:2020-01-02 03:04:05, null, null]"},
    {"ObjectWithNilElement", ElementKind::Object,
     [](std::vector<Ref>& keep, auto) {
         // A variant of type 10 gives nil when converted by itself; inside an array the same value
         // has to become null so that it keeps its place.
         keep = {hostrt::makeVariantInt32(5), hostrt::makeMemoryBlock("mb"),
                 hostrt::makeVariantOfType(10)};
         return std::vector<Element>{keep[0], nullptr, keep[1], keep[2]};
     },
     "[l:5, null, data:mb, null]"},
    {"NestedArrays", ElementKind::Object,
     [](std::vector<Ref>& keep, hostrt::ArrayOptions options) {
         // The inner arrays get the same options as the outer one, so all levels are read along
         // the same path. That makes the expected count 6: two elements at each of three levels.
         Ref inner = hostrt::makeArray(ElementKind::Double, {1.5, 2.5}, options);
         keep = {hostrt::makeArray(ElementKind::Object, {inner, hostrt::makeVariantString("x")},
                                   options),
                 hostrt::makeVariantInt64(9)};
         return std::vector<Element>{keep[0], keep[1]};
     },
     "[[[d:1.5, d:2.5], 'x'], q:9]", 6},
    {"Empty", ElementKind::String, [](auto&, auto) { return std::vector<Element>{}; }, "[]"},
};

struct Access
{
    const char* name;
    double version;
    bool direct;     // the array's element storage is addressable
    bool viaGetter;  // expected path
};

void PrintTo(const Access& a, std::ostream* os)
{
    *os << a.name;
}

// 2013.9 is the last version that reads storage directly and 2013.91 is just past it. The last row
// shows the other way onto the getter path: a version that could read directly, but an array whose
// storage has no address.
const Access kAccess[] = {
    {"DirectUpTo2013_9", 2013.9, true, false},
    {"DirectOnOldHosts", 2010.0, true, false},
    {"GetterAbove2013_9", 2013.91, true, true},
    {"GetterWithoutStorage", 2013.5, false, true},
};

// Four ways of access times ten arrays give 40 tests, and the expected text doesn't depend on the
// access, so both paths must agree.
class VariantArrayTest : public GetVariantAsNSObjectTest,
                         public ::testing::WithParamInterface<std::tuple<Access, ArrayCase>>
{
};

TEST_P(VariantArrayTest, ConvertsEveryElementInOrder)
{
    const auto& [access, array] = GetParam();
    useHost(access.version);
    // Declared outside the element maker so that the handles it creates stay alive until the
    // conversion and the checks are done.
    std::vector<Ref> keep;
    const hostrt::ArrayOptions options{.direct = access.direct};
    std::vector<Element> elements = array.elements(keep, options);
    Ref value = hostrt::makeArray(array.kind, elements, options);
    hostrt::resetEntryCounts();

    id result = convert(value);
    ASSERT_TRUE(isKindOf(result, "NSMutableArray"));
    EXPECT_EQ(summary(result), array.expected);
    // For flat arrays the number of reads is simply the number of elements; nested ones state
    // their own total, which includes the inner elements.
    long read = array.elementsRead < 0 ? long(elements.size()) : array.elementsRead;
    EXPECT_EQ(hostrt::callCount("RuntimeArrayDirectGetGetProc"), access.viaGetter ? read : 0L)
        << "the getter is asked for afresh for every element, on the getter path only";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, VariantArrayTest,
                         ::testing::Combine(::testing::ValuesIn(kAccess),
                                            ::testing::ValuesIn(kArrays)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST_F(GetVariantAsNSObjectTest, ArrayWithoutGetterOrStorageReadsZeroValues)
{
    Ref s = hostrt::makeString("lost"), number = hostrt::makeVariantInt32(1);
    struct Case
    {
        ElementKind kind;
        std::vector<Element> elements;
        const char* expected;
    } cases[] = {
        {ElementKind::Int32, {int32_t(4), int32_t(5)}, "[l:0, l:0]"},
        {ElementKind::Double, {2.5}, "[d:0]"},
        {ElementKind::Boolean, {true}, "[c:0]"},
        {ElementKind::String, {s}, "['']"},
        {ElementKind::Object, {number, nullptr}, "[null, null]"},
    };
    for (const Case& c : cases) {
        // With neither storage nor getter no element can be read, but the length is still known:
        // two Int32 elements give two zeros, not an empty array. A variant element is lost as well
        // and becomes null.
        Ref value = hostrt::makeArray(c.kind, c.elements, {.direct = false, .getter = false});
        EXPECT_EQ(summary(convert(value)), c.expected);
    }
}

TEST_F(GetVariantAsNSObjectTest, ArrayWithoutUpperBoundEntryReadsOneElement)
{
    hostrt::removeEntry("RuntimeUBound");
    Ref value = hostrt::makeArray(ElementKind::Int32, {int32_t(7), int32_t(8)});
    // The result matches an upper bound taken as 0. A bound is the last index and not a count, so
    // 0 stands for one element, and the second one, 8, is not reached.
    EXPECT_EQ(summary(convert(value)), "[l:7]");
}

TEST_F(GetVariantAsNSObjectTest, ArrayElementHandlesAreUnlockedOnceOnEitherPath)
{
    // 2013.9 takes the direct path and 2014.0 the getter path, and the locks must balance in the
    // same way on both.
    for (double version : {2013.9, 2014.0}) {
        useHost(version);
        Ref a = hostrt::makeString("a"), d = hostrt::makeVariantInt32(3);
        // The same handle fills both places, so a mistake made per element shows up twice in one
        // reference count.
        Ref strings = hostrt::makeArray(ElementKind::String, {a, a});
        Ref objects = hostrt::makeArray(ElementKind::Object, {d, d});
        // Cleared in each round; otherwise the second version would be checked against the unlocks
        // of both rounds, 4 instead of 2.
        hostrt::resetEntryCounts();
        convert(strings);
        convert(objects);
        EXPECT_EQ(hostrt::references(a), 3) << "the test's and the array's two";
        EXPECT_EQ(hostrt::references(d), 3);
        // One unlock per element. Together with the unchanged reference counts, this shows that
        // every reference taken while reading an element was given back.
        EXPECT_EQ(hostrt::callCount("REALUnlockString"), 2) << version;
        EXPECT_EQ(hostrt::callCount("REALUnlockObject"), 2) << version;
        EXPECT_TRUE(imbalanceReport().empty()) << imbalanceReport();
    }
}

}  // namespace
