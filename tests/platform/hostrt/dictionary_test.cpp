// Dictionaries: "Count", the "Key" and "Value" methods found by declaration, key equality, and
// the counts of lookups and calls.
#include "host_test.h"

#include <cstdio>

using namespace hosttest;

namespace {

using KeyFn = Object* (*)(Object*, int32_t);
using ValueFn = Object* (*)(Object*, Object*);

// Resolves the lookup entry afresh on each call and hands the declaration to it, so one call here
// is one lookup in the counts that tests read from methodLookupCount. The result is an untyped
// address, null when the host finds no match; the caller must cast it to KeyFn or ValueFn to suit
// the declaration it passed.
void* loadMethod(const Ref& obj, const char* declaration)
{
    return entry<void* (*)(Object*, const char*)>("REALLoadObjectMethod")(obj.object(),
                                                                          declaration);
}

int32_t count(const Ref& d)
{
    // The entry's success byte is dropped, so -1 marks a failed read: if the entry writes nothing,
    // the caller's comparison with a real count fails.
    int32_t n = -1;
    entry<unsigned char (*)(Object*, const char*, int32_t*)>("REALGetPropValueInt")(d.object(),
                                                                                    "Count", &n);
    return n;
}

TEST_F(HostTest, DictionaryWalksByIndexThroughItsOwnMethods)
{
    auto unlock = entry<void (*)(Object*)>("REALUnlockObject");
    Ref k1 = hostrt::makeVariantString("one"), v1 = hostrt::makeVariantInt32(1);
    Ref k2 = hostrt::makeVariantInt32(2), v2 = hostrt::makeVariantDouble(2.5);
    // The order of the pairs matters, since the test expects index 0 to answer k1.
    Ref d = hostrt::makeDictionary({{k1, v1}, {k2, v2}});
    EXPECT_EQ(count(d), 2);

    auto key = reinterpret_cast<KeyFn>(loadMethod(d, "Key(index As Integer) As Variant"));
    auto value = reinterpret_cast<ValueFn>(loadMethod(d, "Value(key As Variant) As Variant"));
    ASSERT_NE(key, nullptr);
    ASSERT_NE(value, nullptr);
    // A key comes back as the very object that was put in, with a reference for the caller, which
    // is why both first and got are unlocked below.
    Object* first = key(d.object(), 0);
    EXPECT_EQ(first, k1.object());
    Object* got = value(d.object(), first);
    EXPECT_EQ(got, v1.object());
    // The count is taken before unlock(got): v1 holds one reference, d the second and got the
    // third. After the unlock it would be 2.
    EXPECT_EQ(hostrt::references(v1), 3) << "the test's, the dictionary's and the caller's";
    unlock(first);
    unlock(got);
    // With two entries the valid indexes are 0 and 1, so 2 and -1 are the nearest misses on either
    // side. Both answer null, which leaves nothing to unlock.
    EXPECT_EQ(key(d.object(), 2), nullptr);
    EXPECT_EQ(key(d.object(), -1), nullptr);
    // The function was looked up once and its address kept, so lookups stay at 1 however often it
    // is called. The three calls to "Key" are those for indexes 0, 2 and -1: a call that finds
    // nothing still counts.
    EXPECT_EQ(hostrt::methodLookupCount("Key"), 1);
    EXPECT_EQ(hostrt::methodLookupCount("Value"), 1);
    EXPECT_EQ(hostrt::methodCallCount("Key"), 3);
    EXPECT_EQ(hostrt::methodCallCount("Value"), 1);
}

TEST_F(HostTest, KeysCompareByValueForStringsAndNumbersAndByIdentityForObjects)
{
    auto unlock = entry<void (*)(Object*)>("REALUnlockObject");
    Ref objKey = hostrt::makeMemoryBlock("k");
    // Five pairs make four entries, because the second "name" takes the place of the first and its
    // value 5 wins over 1. Integer 7 and double 7 stay apart with the values 2 and 3.
    Ref d = hostrt::makeDictionary({
        {hostrt::makeVariantString("name"), hostrt::makeVariantInt32(1)},
        {hostrt::makeVariantInt32(7), hostrt::makeVariantInt32(2)},
        {hostrt::makeVariantDouble(7), hostrt::makeVariantInt32(3)},  // another type: another key
        {objKey, hostrt::makeVariantInt32(4)},
        {hostrt::makeVariantString("name"), hostrt::makeVariantInt32(5)},  // replaces the first
    });
    EXPECT_EQ(count(d), 4);
    auto value = reinterpret_cast<ValueFn>(loadMethod(d, "Value(key As Variant) As Variant"));
    // Looks a key up and gives the value as an integer, or -1 for a key that is absent. The stored
    // values run from 1 to 5, so -1 can't be mistaken for one of them.
    auto valueOf = [&](const Ref& k) {
        Object* v = value(d.object(), k.object());
        // The number is read out before the unlock, since that gives back the reference the lookup
        // handed over and v must not be used afterwards.
        int32_t n = v ? entry<int32_t (*)(Object*)>("VariantToInt32")(v) : -1;
        unlock(v);
        return n;
    };
    EXPECT_EQ(valueOf(hostrt::makeVariantString("name")), 5);
    EXPECT_EQ(valueOf(hostrt::makeVariantInt32(7)), 2);
    EXPECT_EQ(valueOf(hostrt::makeVariantDouble(7)), 3);
    EXPECT_EQ(valueOf(objKey), 4);
    EXPECT_EQ(valueOf(hostrt::makeMemoryBlock("k")), -1) << "an equal object is another key";
    // String keys keep their case, unlike the class, property and method names that the host looks
    // up.
    EXPECT_EQ(valueOf(hostrt::makeVariantString("Name")), -1);
}

TEST_F(HostTest, NilValuesAreKeptAndAnsweredAsNil)
{
    Ref d = hostrt::makeDictionary({{hostrt::makeVariantInt32(1), Ref()}});
    auto value = reinterpret_cast<ValueFn>(loadMethod(d, "Value(key As Variant) As Variant"));
    // The count is what shows that the pair was stored. The null answered below looks the same as
    // the answer for an absent key.
    EXPECT_EQ(count(d), 1);
    EXPECT_EQ(value(d.object(), hostrt::makeVariantInt32(1).object()), nullptr);
}

TEST_F(HostTest, MethodLookupMatchesTheDeclarationAndCanBeHidden)
{
    Ref d = hostrt::makeDictionary({});
    // Differs from the host's own declaration in case, spacing and the parameter's name, none of
    // which matter. The next two differ in the result type, once changed and once left out, and
    // are refused.
    EXPECT_NE(loadMethod(d, "key( i as integer ) as variant"), nullptr);
    EXPECT_EQ(loadMethod(d, "Key(index As Integer) As String"), nullptr);
    EXPECT_EQ(loadMethod(d, "Key(index As Integer)"), nullptr);
    EXPECT_EQ(loadMethod(d, "not a declaration("), nullptr);
    // Hiding goes by class and method name, so "Value" of the same class is still found while
    // "Key" is not. Passing false brings it back.
    hostrt::hideMethod("Dictionary", "Key");
    EXPECT_EQ(loadMethod(d, "Key(index As Integer) As Variant"), nullptr);
    EXPECT_NE(loadMethod(d, "Value(key As Variant) As Variant"), nullptr);
    hostrt::hideMethod("Dictionary", "Key", false);
    EXPECT_NE(loadMethod(d, "Key(index As Integer) As Variant"), nullptr);
    // The five are the three spellings tried first, the lookup while hidden and the one after.
    // Refused lookups count too, while the text that doesn't parse names no method. The lookup on
    // v comes after this check and so isn't in the number.
    EXPECT_EQ(hostrt::methodLookupCount("Key"), 5);
    Ref v = hostrt::makeVariantInt32(1);
    EXPECT_EQ(loadMethod(v, "Key(index As Integer) As Variant"), nullptr)
        << "only dictionaries have it";
}

TEST_F(HostTest, MethodLookupFollowsTheTextOfAReusedDeclaration)
{
    auto load = entry<void* (*)(Object*, const char*)>("REALLoadObjectMethod");
    Ref d = hostrt::makeDictionary({});
    // One buffer serves three declarations, so the address the host sees stays the same while the
    // text changes. An answer remembered by address alone would return the "Key" function for
    // "Value".
    char declaration[64];
    std::snprintf(declaration, sizeof declaration, "%s", "Key(index As Integer) As Variant");
    void* key = load(d.object(), declaration);
    std::snprintf(declaration, sizeof declaration, "%s", "Value(key As Variant) As Variant");
    void* value = load(d.object(), declaration);
    ASSERT_NE(key, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_NE(key, value);
    // The reverse case: another address and another spelling, but the same signature, must give
    // the same function.
    EXPECT_EQ(value, load(d.object(), "value(k as variant) as variant"));
    // Only the result type differs from the first text held in this buffer, so an answer left over
    // from that lookup would show as a non-null pointer.
    std::snprintf(declaration, sizeof declaration, "%s", "Key(index As Integer) As String");
    EXPECT_EQ(load(d.object(), declaration), nullptr);
    // "Key" was asked for with a Variant and then with a String result, "Value" from the buffer
    // and then from the literal. Repeats and refusals both count.
    EXPECT_EQ(hostrt::methodLookupCount("Key"), 2);
    EXPECT_EQ(hostrt::methodLookupCount("Value"), 2);
}

}  // namespace
