// Arrays and dictionaries: what they retain and release, their errors, key equality and their
// descriptions.
#include <cstdio>

#include "fixture.h"

namespace {

// The class constructors and `NSStr` give objects the tests leave alone, while what comes from
// `alloc`, `copy`, `mutableCopy` or a CF Create function belongs to the test, which ends it with
// `objc_release`. The exact retain counts checked below depend on keeping to that split.
class Collections : public FoundationTest
{
  protected:
    id number(int v) { return send<id>("NSNumber"_cls, "numberWithInt:"_sel, v); }
    id string(const char* s) { return NSStr(s); }
};

TEST_F(Collections, ArraysHoldOneRetainOnEachItemUntilTheyGo)
{
    // The test owns this one reference, so each count below is 1 plus the number of slots the
    // array holds the item in.
    id item = send<id>(send<id>("NSObject"_cls, "alloc"_sel), "init"_sel);
    {
        // The array is autoreleased into this pool. Closing the scope drains it and destroys the
        // array, which is what lets the last count be checked while the test still holds the item.
        objc::AutoreleasePool inner;
        id a = send<id>("NSMutableArray"_cls, "arrayWithCapacity:"_sel, NSUInteger(2));
        send<void>(a, "addObject:"_sel, item);
        send<void>(a, "addObject:"_sel, item);
        // An array retains per slot, not per distinct object: 1 for the test plus 2 for the two
        // slots makes 3.
        EXPECT_EQ(send<unsigned>(item, "retainCount"_sel), 3u);
        EXPECT_EQ(send<NSUInteger>(a, "count"_sel), 2u);
        EXPECT_EQ(send<id>(a, "objectAtIndex:"_sel, NSUInteger(1)), item);
        // Removing by index gives up one slot and one retain, so the count goes from 3 to 2
        // although the same item stays in the array.
        send<void>(a, "removeObjectAtIndex:"_sel, NSUInteger(0));
        EXPECT_EQ(send<unsigned>(item, "retainCount"_sel), 2u);
    }
    EXPECT_EQ(send<unsigned>(item, "retainCount"_sel), 1u) << "the drained array released it";
    objc_release(item);
}

TEST_F(Collections, ArrayErrorsRaiseTheirCocoaExceptions)
{
    id a = send<id>("NSMutableArray"_cls, "array"_sel);
    // `raisedBy` runs the call and hands back the exception's name as `first` and its reason as
    // `second`.
    auto nilAdd = raisedBy([&] { send<void>(a, "addObject:"_sel, nullptr); });
    EXPECT_EQ(nilAdd.first, "NSInvalidArgumentException");
    EXPECT_EQ(nilAdd.second, "*** -[NSMutableArray addObject:]: object cannot be nil");

    // An empty array has a wording of its own, because there is no valid range to print. Getting
    // it here also shows that the refused nil was not stored.
    auto empty = raisedBy([&] { send<id>(a, "objectAtIndex:"_sel, NSUInteger(0)); });
    EXPECT_EQ(empty.first, "NSRangeException");
    EXPECT_EQ(empty.second,
              "*** -[NSMutableArray objectAtIndex:]: index 0 beyond bounds for empty array");

    send<void>(a, "addObject:"_sel, number(1));
    send<void>(a, "addObject:"_sel, number(2));
    // With two items the last valid index is 1, so the reason prints the range as [0 .. 1], bounds
    // included.
    auto beyond = raisedBy([&] { send<id>(a, "objectAtIndex:"_sel, NSUInteger(5)); });
    EXPECT_EQ(beyond.second,
              "*** -[NSMutableArray objectAtIndex:]: index 5 beyond bounds [0 .. 1]");

    id fixed = send<id>("NSArray"_cls, "array"_sel);
    // The class is asked whether it answers the selector, since sending `addObject:` itself would
    // raise.
    EXPECT_FALSE(send<BOOL>(fixed, "respondsToSelector:"_sel, "addObject:"_sel))
        << "an immutable array cannot grow";
}

// A capacity is only a hint: one far beyond what memory holds still makes a working collection.
TEST_F(Collections, AnyCapacityMakesAnEmptyCollectionThatGrows)
{
    // The two large values are the tops of the signed and unsigned 32-bit ranges. Multiplied by
    // the size of a pointer they no longer fit in 32 bits, so a collection that reserved room
    // literally would overflow or run out of memory.
    for (NSUInteger capacity : {NSUInteger(0), NSUInteger(0x7fffffff), NSUInteger(0xffffffff)}) {
        id a = send<id>("NSMutableArray"_cls, "arrayWithCapacity:"_sel, capacity);
        id d = send<id>("NSMutableDictionary"_cls, "dictionaryWithCapacity:"_sel, capacity);
        // These are ASSERTs because the stores and counts that follow mean nothing without both
        // objects.
        ASSERT_NE(a, nullptr) << capacity;
        ASSERT_NE(d, nullptr) << capacity;
        send<void>(a, "addObject:"_sel, number(1));
        send<void>(d, "setObject:forKey:"_sel, number(1), static_cast<id>(NSStr("k")));
        EXPECT_EQ(send<NSUInteger>(a, "count"_sel), 1u) << capacity;
        EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 1u) << capacity;
    }
}

TEST_F(Collections, DictionaryKeysAreEqualByIsEqualAndHash)
{
    id d = send<id>("NSMutableDictionary"_cls, "dictionaryWithCapacity:"_sel, NSUInteger(4));
    // Two distinct string objects with the same text, then numbers equal across kinds.
    send<void>(d, "setObject:forKey:"_sel, number(1), string("key"));
    // An equal key replaces the value from 1 to 2 and adds no entry.
    send<void>(d, "setObject:forKey:"_sel, number(2), string("key"));
    send<void>(d, "setObject:forKey:"_sel, string("int"), number(7));
    // The double 7.0 equals the int 7 and must hash like it, so this store replaces "int". Four
    // stores therefore leave two entries.
    send<void>(d, "setObject:forKey:"_sel, string("double"),
               send<id>("NSNumber"_cls, "numberWithDouble:"_sel, 7.0));
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 2u);
    EXPECT_EQ(send<int>(send<id>(d, "objectForKey:"_sel, string("key")), "intValue"_sel), 2)
        << "the later value replaces the earlier";
    EXPECT_EQ(toStdString(send<NSString*>(d, "objectForKey:"_sel, number(7))), "double");
    // Looking up an absent key or a nil key quietly gives nil; a nil key raises only when storing.
    EXPECT_EQ(send<id>(d, "objectForKey:"_sel, string("missing")), nullptr);
    EXPECT_EQ(send<id>(d, "objectForKey:"_sel, nullptr), nullptr);

    id keys = send<id>(d, "allKeys"_sel);
    ASSERT_EQ(send<NSUInteger>(keys, "count"_sel), 2u);
    // Replacing a value leaves its key where it was first stored, so "key" is still at index 0.
    EXPECT_EQ(toStdString(send<NSString*>(keys, "objectAtIndex:"_sel, NSUInteger(0))), "key");
}

TEST_F(Collections, DictionaryNilKeysAndObjectsRaise)
{
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    auto nilKey = raisedBy([&] { send<void>(d, "setObject:forKey:"_sel, number(1), nullptr); });
    EXPECT_EQ(nilKey.first, "NSInvalidArgumentException");
    EXPECT_EQ(nilKey.second, "*** -[NSMutableDictionary setObject:forKey:]: key cannot be nil");
    // For a nil object the reason also describes the key, which helps to find the failing call.
    auto nilObject =
        raisedBy([&] { send<void>(d, "setObject:forKey:"_sel, nullptr, string("k")); });
    EXPECT_EQ(nilObject.second,
              "*** -[NSMutableDictionary setObject:forKey:]: object cannot be nil (key: k)");
    // Both refusals come before anything is stored.
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 0u);
}

TEST_F(Collections, DictionariesCopyKeysAndRetainValuesAndReleaseReplacedOnes)
{
    // All four objects start with one reference owned by the test, so a count above 1 is what the
    // dictionary added.
    id first = send<id>(send<id>("NSObject"_cls, "alloc"_sel), "init"_sel);
    id second = send<id>(send<id>("NSObject"_cls, "alloc"_sel), "init"_sel);
    id fixed = (id)CFStringCreateWithCString(nullptr, "fixed", kCFStringEncodingUTF8);
    id growing = send<id>(NSStr("grow"), "mutableCopy"_sel);
    {
        objc::AutoreleasePool inner;
        id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
        send<void>(d, "setObject:forKey:"_sel, first, fixed);
        send<void>(d, "setObject:forKey:"_sel, second, fixed);
        // Two stores under the same key still add a single retain: 1 for the test and 1 for the
        // dictionary.
        EXPECT_EQ(send<unsigned>(fixed, "retainCount"_sel), 2u)
            << "an immutable key's copy is the key itself, kept once";
        EXPECT_EQ(send<unsigned>(first, "retainCount"_sel), 1u) << "the replaced value is released";
        // The value `second` is held by the test and the dictionary, whereas `first` gained a
        // retain and lost it again when replaced.
        EXPECT_EQ(send<unsigned>(second, "retainCount"_sel), 2u);

        send<void>(d, "setObject:forKey:"_sel, first, growing);
        // This turns the test's own key into "grown" after the store. The dictionary's copy must
        // not follow, or the entry would sit under a hash that no longer matches its text.
        send<void>(growing, "appendString:"_sel, NSStr("n"));
        EXPECT_EQ(send<unsigned>(growing, "retainCount"_sel), 1u) << "a mutable key is copied";
        EXPECT_EQ(send<id>(d, "objectForKey:"_sel, static_cast<id>(NSStr("grow"))), first)
            << "the copy keeps the text the key had";
        EXPECT_EQ(send<id>(d, "objectForKey:"_sel, growing), nullptr);
        // Keys are listed in the order stored: "fixed" is at index 0, the copy of `growing` at 1.
        id stored = send<id>(send<id>(d, "allKeys"_sel), "objectAtIndex:"_sel, NSUInteger(1));
        // `isMemberOfClass:` matches the exact class, so a copy that was still a mutable string
        // would fail here.
        EXPECT_TRUE(send<BOOL>(stored, "isMemberOfClass:"_sel, "NSString"_cls));
    }
    EXPECT_EQ(send<unsigned>(fixed, "retainCount"_sel), 1u);
    EXPECT_EQ(send<unsigned>(second, "retainCount"_sel), 1u);
    for (id o : {first, second, fixed, growing})
        objc_release(o);
}

// Cocoa sends copyWithZone: to every key; a class that does not answer it fails there, before
// the dictionary takes anything.
TEST_F(Collections, AKeyThatCannotBeCopiedRaisesAndLeavesTheDictionaryAsItWas)
{
    id key = send<id>(send<id>("NSObject"_cls, "alloc"_sel), "init"_sel);
    id value = number(1);
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    auto raised = raisedBy([&] { send<void>(d, "setObject:forKey:"_sel, value, key); });
    char address[24];
    // The reason ends with the receiver's address, so the expected text has to be put together at
    // run time.
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(key));
    EXPECT_EQ(raised.first, "NSInvalidArgumentException");
    EXPECT_EQ(raised.second,
              std::string("-[NSObject copyWithZone:]: unrecognized selector sent to instance ") +
                  address);
    EXPECT_EQ(send<NSUInteger>(d, "count"_sel), 0u);
    // Counts of 1 for key and value show that neither was retained ahead of the failed copy.
    EXPECT_EQ(send<unsigned>(key, "retainCount"_sel), 1u);
    EXPECT_EQ(send<unsigned>(value, "retainCount"_sel), 1u);
    // Building an immutable dictionary copies its key too, and raises the same exception.
    EXPECT_EQ(raisedBy([&] {
                  send<id>("NSDictionary"_cls, "dictionaryWithObject:forKey:"_sel, value, key);
              }).first,
              "NSInvalidArgumentException");
    objc_release(key);
}

TEST_F(Collections, DescriptionsNestAndQuoteLikeCocoa)
{
    id inner = send<id>("NSMutableArray"_cls, "array"_sel);
    send<void>(inner, "addObject:"_sel, number(1));
    send<void>(inner, "addObject:"_sel, string("two words"));
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    send<void>(d, "setObject:forKey:"_sel, inner, string("list"));
    send<void>(d, "setObject:forKey:"_sel, send<id>("NSNull"_cls, "null"_sel), string(""));
    // Each level indents by four spaces. Array items are separated by commas with none after the
    // last, dictionary entries each end in a semicolon, and text with a space is quoted while a
    // plain word like list is not.
    EXPECT_EQ(describeObject(d),
              "{\n    list = (\n        1,\n        \"two words\"\n    );\n    \"\" = <null>;\n}");
    EXPECT_EQ(describeObject(send<id>("NSArray"_cls, "array"_sel)), "(\n)");
    EXPECT_EQ(describeObject(send<id>("NSDictionary"_cls, "dictionary"_sel)), "{\n}");
}

TEST_F(Collections, CopiesAreImmutableAndMutableCopiesMutable)
{
    id a = send<id>("NSMutableArray"_cls, "array"_sel);
    send<void>(a, "addObject:"_sel, number(1));
    // `copy` and `mutableCopy` return references the test owns, hence the two releases at the end.
    id c = send<id>(a, "copy"_sel);
    EXPECT_TRUE(send<BOOL>(c, "isMemberOfClass:"_sel, "NSArray"_cls));
    EXPECT_TRUE(send<BOOL>(c, "isEqual:"_sel, a));
    id m = send<id>(c, "mutableCopy"_sel);
    // Growing the mutable copy must leave its source alone: `c` stays at 1 item while `m` has 2.
    send<void>(m, "addObject:"_sel, number(2));
    EXPECT_EQ(send<NSUInteger>(c, "count"_sel), 1u);
    EXPECT_EQ(send<NSUInteger>(m, "count"_sel), 2u);
    objc_release(c);
    objc_release(m);
}

TEST_F(Collections, CoreFoundationReadsTheSameObjects)
{
    id d = send<id>("NSMutableDictionary"_cls, "dictionary"_sel);
    send<void>(d, "setObject:forKey:"_sel, number(5), string("five"));
    EXPECT_EQ(CFDictionaryGetCount((CFDictionaryRef)d), 1);
    // This compares pointers, so both interfaces must return the very same value object, not an
    // equal one.
    EXPECT_EQ(CFDictionaryGetValue((CFDictionaryRef)d, CFSTR("five")),
              send<id>(d, "objectForKey:"_sel, string("five")));
    EXPECT_EQ(CFGetTypeID(d), CFDictionaryGetTypeID());
    id a = send<id>("NSArray"_cls, "arrayWithObject:"_sel, number(3));
    EXPECT_EQ(CFArrayGetCount((CFArrayRef)a), 1);
    EXPECT_EQ(CFGetTypeID(a), CFArrayGetTypeID());

    // The other kind of collection, or NULL, is refused rather than read as this kind.
    EXPECT_EQ(raisedBy([&] { CFArrayGetCount((CFArrayRef)d); }).second,
              "*** CFArrayGetCount() called with an object that is not an array");
    EXPECT_EQ(raisedBy([&] { CFArrayGetValueAtIndex((CFArrayRef)d, 0); }).second,
              "*** CFArrayGetValueAtIndex() called with an object that is not an array");
    EXPECT_EQ(raisedBy([&] { CFDictionaryGetCount((CFDictionaryRef)a); }).second,
              "*** CFDictionaryGetCount() called with an object that is not a dictionary");
    EXPECT_EQ(raisedBy([&] { CFDictionaryGetValue((CFDictionaryRef)a, CFSTR("five")); }).second,
              "*** CFDictionaryGetValue() called with an object that is not a dictionary");
    // NULL has a reason of its own, apart from the one for an object of the wrong kind.
    EXPECT_EQ(raisedBy([] { CFArrayGetCount(nullptr); }).second,
              "*** CFArrayGetCount() called with NULL");
}

}  // namespace
