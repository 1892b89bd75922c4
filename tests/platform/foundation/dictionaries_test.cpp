// Dictionaries as key tables: many keys, removals and the order kept, keys of other classes
// compared by their own hash and isEqual:, and building from arrays of objects and keys.
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// A key class of the test's own: every key hashes alike, and keys are equal when their tags are.
struct TaggedKey : objc_object
{
    // Equality rests on this, so it is set before the key reaches a table and must not change
    // while stored: `taggedCopy` shares the object, and a change would reach the stored key.
    int tag = 0;
};

// One constant for all keys still obeys the rule that equal objects hash alike, and it forces
// every lookup to tell keys apart by `isEqual:`.
NSUInteger taggedHash(TaggedKey*, SEL)
{
    return 7;
}
// The null and exact class checks come first because the cast to `TaggedKey` is valid only after
// them.
BOOL taggedIsEqual(TaggedKey* self, SEL, id other)
{
    return other && object_getClass(other) == object_getClass(self) &&
                   static_cast<TaggedKey*>(other)->tag == self->tag
               ? YES
               : NO;
}
// A copy must hand its caller a reference to own. Retaining the key itself does that, and makes a
// copy visible in the key's retain count, which the raising-hash test relies on.
id taggedCopy(TaggedKey* self, SEL, void*)
{
    return objc_retain(self);
}

Class taggedKeyClass()
{
    // The static initialiser runs once per process, so all the tests share one class with its
    // three methods added.
    static Class cls = [] {
        Class c = objc::defineClass<TaggedKey>("TaggedKey", "NSObject"_cls);
        objc::addMethod<&taggedHash>(c, "hash");
        objc::addMethod<&taggedIsEqual>(c, "isEqual:");
        objc::addMethod<&taggedCopy>(c, "copyWithZone:");
        return c;
    }();
    return cls;
}

class Dictionaries : public FoundationTest
{
  protected:
    id number(int v) { return send<id>("NSNumber"_cls, "numberWithInt:"_sel, v); }
    id key(int i) { return NSStr("k" + std::to_string(i)); }
    // Each call makes a separate object whose single reference belongs to the pool. Two keys with
    // one tag are therefore equal but never identical, and an untouched key has a retain count of
    // 1.
    id tagged(int tag)
    {
        auto* k = objc::create<TaggedKey>(taggedKeyClass());
        k->tag = tag;
        return objc_autorelease(k);
    }
    // The texts come in the order of `allKeys`, so comparing the result checks the order as well
    // as the content. It suits string keys only, since each key is read as an `NSString`.
    static std::vector<std::string> keyTexts(id d)
    {
        std::vector<std::string> texts;
        id keys = send<id>(d, "allKeys"_sel);
        for (NSUInteger i = 0; i < send<NSUInteger>(keys, "count"_sel); ++i)
            texts.push_back(toStdString(send<NSString*>(keys, "objectAtIndex:"_sel, i)));
        return texts;
    }
};

TEST_F(Dictionaries, ManyKeysAreFoundAndKeepTheirOrderThroughRemovals)
{
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    for (int i = 0; i < 2000; ++i)
        send<void>(d, "setObject:forKey:"_sel, number(i), key(i));
    ASSERT_EQ(send<NSUInteger>(d, "count"_sel), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(send<int>(send<id>(d, "objectForKey:"_sel, key(i)), "intValue"_sel), i) << i;

    // Three of every four go; the rest keep their order, and a key added anew goes last.
    for (int i = 0; i < 2000; ++i)
        if (i % 4 != 3) send<void>(d, "removeObjectForKey:"_sel, key(i));
    send<void>(d, "removeObjectForKey:"_sel, key(0));  // gone already: nothing happens
    // The old place of k0 is not given back: after its removal it counts as a new key and goes to
    // the end.
    send<void>(d, "setObject:forKey:"_sel, number(-1), key(0));
    std::vector<std::string> expected;
    // The keys left are those with i % 4 == 3, from k3 to k1999, which is 500 of them; k0 makes
    // 501.
    for (int i = 3; i < 2000; i += 4)
        expected.push_back("k" + std::to_string(i));
    expected.push_back("k0");
    EXPECT_EQ(keyTexts(d), expected);
    EXPECT_EQ(send<id>(d, "objectForKey:"_sel, key(4)), nullptr);
    EXPECT_EQ(send<int>(send<id>(d, "objectForKey:"_sel, key(1999)), "intValue"_sel), 1999);

    // The CF call is not told how long the buffers are, so each needs room for every entry.
    std::vector<const void*> keys(expected.size()), values(expected.size());
    CFDictionaryGetKeysAndValues((CFDictionaryRef)d, keys.data(), values.data());
    // Keys and values come out in step and in the kept order: k3 with 3 first, and k0 with its new
    // value -1 last.
    EXPECT_EQ(toStdString((CFStringRef)keys[0]), "k3");
    EXPECT_EQ(send<int>((id)values[0], "intValue"_sel), 3);
    EXPECT_EQ(send<int>((id)values.back(), "intValue"_sel), -1);

    send<void>(d, "removeAllObjects"_sel);
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 0u);
    // An emptied dictionary must take new keys as a fresh one does, with nothing left of the old
    // order.
    send<void>(d, "setObject:forKey:"_sel, number(5), key(5));
    EXPECT_EQ(keyTexts(d), std::vector<std::string>{"k5"});
}

TEST_F(Dictionaries, KeysOfOtherClassesAreComparedByTheirOwnHashAndIsEqual)
{
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    for (int tag = 0; tag < 50; ++tag)
        send<void>(d, "setObject:forKey:"_sel, number(tag), tagged(tag));
    // This is a new object equal to the stored tag 3, so it replaces the value and the count stays
    // at 50.
    send<void>(d, "setObject:forKey:"_sel, number(100), tagged(3));
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 50u) << "all hash alike, yet differ by isEqual:";
    EXPECT_EQ(send<int>(send<id>(d, "objectForKey:"_sel, tagged(3)), "intValue"_sel), 100);
    EXPECT_EQ(send<int>(send<id>(d, "objectForKey:"_sel, tagged(49)), "intValue"_sel), 49);
    // Tag 50 shares its hash with all the stored keys and equals none, so the search has to end
    // with nil after failing on them.
    EXPECT_EQ(send<id>(d, "objectForKey:"_sel, tagged(50)), nullptr);

    // Only one lookup is traced. A single hash message means the key asked for is hashed once and
    // the stored keys are not hashed again while they are compared.
    objc::trace::start();
    send<id>(d, "objectForKey:"_sel, tagged(7));
    objc::trace::stop();
    EXPECT_EQ(objc::trace::of("hash").size(), 1u);
    EXPECT_FALSE(objc::trace::of("isEqual:").empty());
}

// Keys that hash alike share one probe path: a removed key leaves a gap on it that a new key
// may take, but a key stored beyond the gap is still found there and given the new value.
TEST_F(Dictionaries, AKeyBeyondARemovedOneOnItsProbePathIsReplacedNotAddedAgain)
{
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    for (int tag = 0; tag < 10; ++tag)
        send<void>(d, "setObject:forKey:"_sel, number(tag), tagged(tag));
    send<void>(d, "removeObjectForKey:"_sel, tagged(2));
    // Tag 5 was stored after tag 2, so its path leads past the gap. Settling for the gap at once
    // would store a second tag 5 and make the count 10, not 9.
    send<void>(d, "setObject:forKey:"_sel, number(50), tagged(5));
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 9u);
    // Tag 2 is new again and brings the count to 10; the store after it finds that entry and only
    // changes 20 to 21.
    send<void>(d, "setObject:forKey:"_sel, number(20), tagged(2));
    send<void>(d, "setObject:forKey:"_sel, number(21), tagged(2));
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 10u);
    for (auto [tag, value] : {std::pair{2, 21}, {5, 50}, {9, 9}, {0, 0}})
        EXPECT_EQ(send<int>(send<id>(d, "objectForKey:"_sel, tagged(tag)), "intValue"_sel), value)
            << tag;

    // The same holds for a set: removing 1 leaves a gap before 3, and adding 3 again must find the
    // member beyond it.
    id s = send<id>("NSMutableSet"_cls, "set"_sel);
    for (int tag : {0, 1, 2, 3})
        send<void>(s, "addObject:"_sel, tagged(tag));
    send<void>(s, "removeObject:"_sel, tagged(1));
    send<void>(s, "addObject:"_sel, tagged(3));
    EXPECT_EQ(send<NSUInteger>(s, "count"_sel), 3u) << "a set keeps one of equal members";
}

// Foundation's own strings are hashed in place; a string of a subclass is asked by message.
// Both ways must agree for either to find the other.
TEST_F(Dictionaries, StringsOfASubclassFindAndAreFoundByPlainStrings)
{
    Class sub = objc_getClass("TestString");
    // Registered classes last for the whole process, so a repeated run must reuse the class:
    // allocating a pair under a name already taken gives Nil.
    if (!sub) {
        // The subclass adds no methods or storage, so it differs from a plain string in its class
        // alone.
        sub = objc_allocateClassPair("NSString"_cls, "TestString", 0);
        objc_registerClassPair(sub);
    }
    auto make = [&](const char* text) { return send<id>(sub, "stringWithUTF8String:"_sel, text); };
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    send<void>(d, "setObject:forKey:"_sel, number(1), static_cast<id>(NSStr("plain")));
    send<void>(d, "setObject:forKey:"_sel, number(2), make("sub"));
    // The lookups go both ways: a subclass string finds a plain key, then a plain string finds a
    // subclass key.
    EXPECT_EQ(send<int>(send<id>(d, "objectForKey:"_sel, make("plain")), "intValue"_sel), 1);
    EXPECT_EQ(
        send<int>(send<id>(d, "objectForKey:"_sel, static_cast<id>(NSStr("sub"))), "intValue"_sel),
        2);
    // The plain "sub" equals the subclass key already stored, so this replaces its value and the
    // count stays at 2.
    send<void>(d, "setObject:forKey:"_sel, number(3), static_cast<id>(NSStr("sub")));
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 2u);
    EXPECT_EQ(send<id>(d, "objectForKey:"_sel, static_cast<id>(NSStr("other"))), nullptr);
}

// A key whose hash raises is not stored, and no reference to it is kept.
TEST_F(Dictionaries, AKeyWhoseHashRaisesIsNotKept)
{
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    id k = tagged(1);
    id boom = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                       static_cast<id>(NSStr("Boom")), static_cast<id>(NSStr("no hash")),
                       static_cast<id>(nullptr));
    // The injected fault makes `hash` raise `boom` for the test's key class, so the store fails
    // partway through.
    objc::faults::inject("hash", boom, 1, taggedKeyClass());
    EXPECT_EQ(raisedBy([&] { send<void>(d, "setObject:forKey:"_sel, number(1), k); }).first,
              "Boom");
    // The fault is cleared before the checks, so that nothing after this point can raise from it.
    objc::faults::clear();
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 0u);
    // `taggedCopy` retains the key, so a copy taken before the failed hash and not released would
    // show here as 2.
    EXPECT_EQ(send<unsigned>(k, "retainCount"_sel), 1u) << "no reference was kept";
}

TEST_F(Dictionaries, ObjectsAndKeysFromArraysPairUpByIndex)
{
    id objects = send<id>("NSMutableArray"_cls, "array"_sel);
    id keys = send<id>("NSMutableArray"_cls, "array"_sel);
    // The third key repeats the first, pairing k1, k2, k1 with 1, 2, 3. The result has two
    // entries: k1 keeps its first place but takes the value 3.
    for (int i : {1, 2, 3}) {
        send<void>(objects, "addObject:"_sel, number(i));
        send<void>(keys, "addObject:"_sel, key(i == 3 ? 1 : i));
    }
    id d = send<id>("NSDictionary"_cls, "dictionaryWithObjects:forKeys:"_sel, objects, keys);
    EXPECT_TRUE(send<BOOL>(d, "isMemberOfClass:"_sel, "NSDictionary"_cls));
    EXPECT_EQ(keyTexts(d), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_EQ(send<int>(send<id>(d, "objectForKey:"_sel, key(1)), "intValue"_sel), 3)
        << "a later equal key gives the value";

    // Two keys now face three objects, which raises and does not drop the object left over.
    send<void>(keys, "removeObjectAtIndex:"_sel, NSUInteger(0));
    EXPECT_EQ(
        raisedBy([&] {
            send<id>("NSDictionary"_cls, "dictionaryWithObjects:forKeys:"_sel, objects, keys);
        }).second,
        "*** +[NSDictionary dictionaryWithObjects:forKeys:]: count of objects (3) differs from "
        "count of keys (2)");
    // Two nil arrays count as zero objects and zero keys, so they agree and give an empty
    // dictionary.
    id empty = send<id>("NSDictionary"_cls, "dictionaryWithObjects:forKeys:"_sel,
                        static_cast<id>(nullptr), static_cast<id>(nullptr));
    EXPECT_EQ(send<NSUInteger>(empty, "count"_sel), 0u);
}

TEST_F(Dictionaries, EqualityIgnoresTheOrderOfKeys)
{
    id a = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    id b = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    // The same twenty pairs go into `a` from 0 up and into `b` from 19 down.
    for (int i = 0; i < 20; ++i) {
        send<void>(a, "setObject:forKey:"_sel, number(i), key(i));
        send<void>(b, "setObject:forKey:"_sel, number(19 - i), key(19 - i));
    }
    EXPECT_TRUE(send<BOOL>(a, "isEqual:"_sel, b));
    // Keys and counts still match, but key 19 now gives 0 in `b` and 19 in `a`; one differing
    // value is enough to make them unequal.
    send<void>(b, "setObject:forKey:"_sel, number(0), key(19));
    EXPECT_FALSE(send<BOOL>(a, "isEqual:"_sel, b));
}

}  // namespace
