// Host dictionaries to Cocoa dictionaries, through the dictionary's own methods and the
// one-entry method cache.
#include <objc/runtime.h>

#include "convert_test.h"

using namespace objc::literals;
using hostrt::Ref;

namespace {

using NewNSDictionaryTest = ConvertTest;

REALdictionary handle(const Ref& d)
{
    return d.as<REALdictionary>();
}

Ref str(const char* utf8)
{
    return hostrt::makeVariantString(utf8);
}

Ref num(double v)
{
    return hostrt::makeVariantDouble(v);
}

TEST_F(NewNSDictionaryTest, NilHandleGivesNil)
{
    EXPECT_EQ(NewNSDictionary(nullptr), nil);
}

TEST_F(NewNSDictionaryTest, EmptyDictionaryGivesAnEmptyImmutableDictionary)
{
    Ref d = hostrt::makeDictionary({});
    id result = NewNSDictionary(handle(d));
    ASSERT_TRUE(isKindOf(result, "NSDictionary"));
    EXPECT_FALSE(isKindOf(result, "NSMutableDictionary"));
    EXPECT_EQ(countOf(result), 0u);
    // A count of zero ends the conversion before the key method is even looked up.
    EXPECT_EQ(hostrt::methodLookupCount("Key"), 0);
}

TEST_F(NewNSDictionaryTest, UnreadableCountGivesAnEmptyImmutableDictionary)
{
    // Without this entry the item count cannot be read, and the one item below is treated as if it
    // were not there: the answer is the same immutable empty dictionary as for a count of zero.
    hostrt::removeEntry("REALGetPropValueInt");
    Ref d = hostrt::makeDictionary({{str("k"), num(1)}});
    id result = NewNSDictionary(handle(d));
    EXPECT_FALSE(isKindOf(result, "NSMutableDictionary"));
    EXPECT_EQ(summary(result), "{}");
}

TEST_F(NewNSDictionaryTest, KeysAndValuesAreConvertedAsVariants)
{
    Ref date = hostrt::makeDate(2001, 2, 3, 4, 5, 6);
    Ref d = hostrt::makeDictionary({
        {str("name"), str("value")},
        {hostrt::makeVariantInt32(7), num(0.5)},
        {str("when"), hostrt::makeVariantDate(date.object())},
        {str("bytes"), hostrt::makeMemoryBlock("xyz")},
    });
    id result = NewNSDictionary(handle(d));
    ASSERT_TRUE(isKindOf(result, "NSMutableDictionary"));
    // The summary sorts by the text of the key, so the quoted strings come before l:7. The
    // prefixes also show that the Int32 key became an integer number and the value 0.5 a double.
    EXPECT_EQ(summary(result),
              "{'bytes': data:xyz, 'name': 'value', 'when': date:2001-02-03 04:05:06, l:7: d:0.5}");
}

TEST_F(NewNSDictionaryTest, NilAndUnconvertibleValuesBecomeNSNull)
{
    Ref d = hostrt::makeDictionary(
        {{str("nil"), Ref()}, {str("code 10"), hostrt::makeVariantOfType(10)}});
    id result = NewNSDictionary(handle(d));
    EXPECT_EQ(summary(result), "{'code 10': null, 'nil': null}");
    // Compares pointers: the value has to be the shared NSNull itself, since nil cannot be stored
    // in a Cocoa dictionary.
    EXPECT_EQ(objectForKey(result, (id)NSStr("nil")), objc::send<id>("NSNull"_cls, "null"_sel));
}

TEST_F(NewNSDictionaryTest, UnconvertibleKeyBecomesNSNull)
{
    // An entry whose key has no conversion is not dropped; its value 3 is kept under NSNull.
    Ref d = hostrt::makeDictionary({{hostrt::makeVariantOfType(17), num(3)}});
    EXPECT_EQ(summary(NewNSDictionary(handle(d))), "{null: d:3}");
}

// Two memory blocks are different keys to the host but equal NSData to Cocoa.
TEST_F(NewNSDictionaryTest, EqualConvertedKeysKeepTheHigherIndex)
{
    Ref d = hostrt::makeDictionary({
        {hostrt::makeMemoryBlock("same"), num(1)},
        {str("other"), num(2)},
        {hostrt::makeMemoryBlock("same"), num(3)},
    });
    // Makes sure the host kept the two equal blocks apart; otherwise there would be no collision
    // to test. Items are stored in index order, so the value 3 of index 2 replaces the value 1 of
    // index 0 and two entries remain.
    ASSERT_EQ(hostrt::dictionaryCount(d.object()), 3);
    EXPECT_EQ(summary(NewNSDictionary(handle(d))), "{'other': d:2, data:same: d:3}");
}

TEST_F(NewNSDictionaryTest, NestedDictionariesConvertToAnyDepth)
{
    Ref innermost = hostrt::makeDictionary({{str("deep"), str("yes")}});
    Ref inner = hostrt::makeDictionary({{str("c"), innermost}, {str("d"), num(4)}});
    // The same inner dictionary stands under 'a' and 'e' and is converted anew each time, which is
    // why its lookups count twice below.
    Ref outer = hostrt::makeDictionary({{str("a"), inner}, {str("b"), num(2)}, {str("e"), inner}});
    EXPECT_EQ(summary(NewNSDictionary(handle(outer))),
              "{'a': {'c': {'deep': 'yes'}, 'd': d:4}, 'b': d:2, 'e': {'c': {'deep': 'yes'}, 'd': "
              "d:4}}");
    // Every nested conversion replaces the cache, and the loop it returns to looks its own
    // methods up again at its next item: outer, inner, innermost, inner (item d), outer (item
    // b), then for item e inner, innermost, inner.
    EXPECT_EQ(hostrt::methodLookupCount("Key"), 8);
    EXPECT_EQ(hostrt::methodLookupCount("Value"), 8);
}

TEST_F(NewNSDictionaryTest, MethodsAreLookedUpOnceWhileTheSameDictionaryIsConverted)
{
    Ref a = hostrt::makeDictionary({{str("1"), num(1)}, {str("2"), num(2)}, {str("3"), num(3)}});
    Ref b = hostrt::makeDictionary({{str("x"), num(0)}});

    // The second conversion of a finds its methods still cached: one lookup of each, but 3 items
    // times 2 conversions, so 6 calls of Key.
    NewNSDictionary(handle(a));
    NewNSDictionary(handle(a));
    EXPECT_EQ(hostrt::methodLookupCount("Key"), 1);
    EXPECT_EQ(hostrt::methodLookupCount("Value"), 1);
    EXPECT_EQ(hostrt::methodCallCount("Key"), 6);

    // The cache has one entry, so b pushes a out and a must be looked up again: 1 + 2 = 3 lookups.
    NewNSDictionary(handle(b));
    NewNSDictionary(handle(a));
    EXPECT_EQ(hostrt::methodLookupCount("Key"), 3);
    EXPECT_EQ(hostrt::methodLookupCount("Value"), 3);
}

TEST_F(NewNSDictionaryTest, MissingKeyMethodSkipsEveryItem)
{
    hostrt::hideMethod("Dictionary", "Key");
    Ref d = hostrt::makeDictionary({{str("a"), num(1)}, {str("b"), num(2)}});
    // The count of 2 is still read, so the result is the mutable dictionary that the loop fills,
    // left empty because no item has a key.
    id result = NewNSDictionary(handle(d));
    ASSERT_TRUE(isKindOf(result, "NSMutableDictionary"));
    EXPECT_EQ(countOf(result), 0u);
    // The failed lookup is cached like a found one, and the value method is still asked.
    EXPECT_EQ(hostrt::methodLookupCount("Key"), 1);
    EXPECT_EQ(hostrt::methodCallCount("Value"), 2);
}

TEST_F(NewNSDictionaryTest, MissingValueMethodStoresNSNull)
{
    hostrt::hideMethod("Dictionary", "Value");
    Ref d = hostrt::makeDictionary({{str("a"), num(1)}, {str("b"), num(2)}});
    // Without the value method each value is treated like a nil one, and the keys are still
    // stored.
    EXPECT_EQ(summary(NewNSDictionary(handle(d))), "{'a': null, 'b': null}");
}

TEST_F(NewNSDictionaryTest, EveryKeyAndValueIsUnlockedOnce)
{
    Ref d = hostrt::makeDictionary({{str("a"), num(1)}, {str("b"), Ref()}, {str("c"), str("s")}});
    // Reset after the dictionary is made, so that only the unlocks of the conversion are counted.
    hostrt::resetEntryCounts();
    NewNSDictionary(handle(d));
    // Three keys and the two values that are not nil.
    EXPECT_EQ(hostrt::callCount("REALUnlockObject"), 5);
    EXPECT_TRUE(imbalanceReport().empty()) << imbalanceReport();
}

TEST_F(NewNSDictionaryTest, LocksAreGivenBackWhenAConversionRaises)
{
    Ref d = hostrt::makeDictionary({{str("a"), num(1)}, {str("b"), num(2)}});
    // The raise comes while a number is being converted, when the key and value of that item are
    // still locked. Both locks must be given back as the exception passes through.
    objc::faults::inject("numberWithDouble:", (id)NSStr("raised"), 1);
    EXPECT_THROW(NewNSDictionary(handle(d)), objc::Exception);
    // The injected fault has to be cleared before the report and the fixture's own checks run.
    objc::faults::clear();
    EXPECT_TRUE(imbalanceReport().empty()) << imbalanceReport();
}

}  // namespace
