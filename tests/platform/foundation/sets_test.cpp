// Sets: members retained and found by hash and isEqual:, equal members kept once, their order,
// copies and descriptions.
#include "fixture.h"

namespace {

// Checks set membership by equality, using strings and numbers that are equal but are separate
// objects. Identity and retain counts then show which object a set holds and whether it owns it.
// Other tests cover listing order, description text, and copies, where changes to a mutable copy
// must not reach the set it came from.
class Sets : public FoundationTest
{
  protected:
    id number(int v) { return send<id>("NSNumber"_cls, "numberWithInt:"_sel, v); }
};

TEST_F(Sets, EqualMembersAreKeptOnceAndTheFirstStays)
{
    // mutableCopy returns an owned object with its own address, so member: can show that this one,
    // not a later equal string, is in the set. The release at the end balances it.
    id text = send<id>(NSStr("a"), "mutableCopy"_sel);
    id s = send<id>("NSMutableSet"_cls, "setWithCapacity:"_sel, NSUInteger(4));
    send<void>(s, "addObject:"_sel, text);
    send<void>(s, "addObject:"_sel, static_cast<id>(NSStr("a")));
    send<void>(s, "addObject:"_sel, number(1));
    // 1.0 equals the int 1 already present, so four additions leave two members.
    send<void>(s, "addObject:"_sel, send<id>("NSNumber"_cls, "numberWithDouble:"_sel, 1.0));
    EXPECT_EQ(send<NSUInteger>(s, "count"_sel), 2u);
    EXPECT_EQ(send<id>(s, "member:"_sel, static_cast<id>(NSStr("a"))), text)
        << "members are retained, not copied";
    // One reference is held by this test and one by the set; the rejected duplicate added none.
    EXPECT_EQ(send<unsigned>(text, "retainCount"_sel), 2u);
    EXPECT_TRUE(send<BOOL>(s, "containsObject:"_sel,
                           send<id>("NSNumber"_cls, "numberWithLongLong:"_sel, 1LL)));
    EXPECT_FALSE(send<BOOL>(s, "containsObject:"_sel, number(2)));
    // Asking about nil answers NO, whereas adding nil, further down, raises.
    EXPECT_FALSE(send<BOOL>(s, "containsObject:"_sel, static_cast<id>(nullptr)));

    // Removal goes by equality too: a different string object takes out text and drops the set's
    // reference to it.
    send<void>(s, "removeObject:"_sel, static_cast<id>(NSStr("a")));
    EXPECT_EQ(send<unsigned>(text, "retainCount"_sel), 1u);
    EXPECT_EQ(send<id>(s, "anyObject"_sel), send<id>(s, "member:"_sel, number(1)));
    EXPECT_EQ(raisedBy([&] { send<void>(s, "addObject:"_sel, static_cast<id>(nullptr)); }).second,
              "*** -[NSMutableSet addObject:]: object cannot be nil");
    objc_release(text);
}

TEST_F(Sets, MembersListInTheOrderTheyCameAndDescribeLikeCocoa)
{
    id array = send<id>("NSMutableArray"_cls, "array"_sel);
    for (const char* t : {"b", "a", "b", "two words"})
        send<void>(array, "addObject:"_sel, static_cast<id>(NSStr(t)));
    id s = send<id>("NSSet"_cls, "setWithArray:"_sel, array);
    id all = send<id>(s, "allObjects"_sel);
    // The second b is dropped, which leaves b, a, two words, with the last at index 2.
    ASSERT_EQ(send<NSUInteger>(all, "count"_sel), 3u);
    EXPECT_EQ(toStdString(send<NSString*>(all, "objectAtIndex:"_sel, NSUInteger(0))), "b");
    EXPECT_EQ(toStdString(send<NSString*>(all, "objectAtIndex:"_sel, NSUInteger(2))), "two words");
    EXPECT_EQ(describeObject(s), "{(\n    b,\n    a,\n    \"two words\"\n)}");
    EXPECT_EQ(describeObject(send<id>("NSSet"_cls, "set"_sel)), "{(\n)}");
    EXPECT_EQ(send<id>(send<id>("NSSet"_cls, "set"_sel), "anyObject"_sel), nullptr);
}

TEST_F(Sets, CopiesAreImmutableAndEqualityIgnoresOrder)
{
    id s = send<id>("NSMutableSet"_cls, "set"_sel);
    for (int i = 0; i < 10; ++i)
        send<void>(s, "addObject:"_sel, number(i));
    id c = send<id>(s, "copy"_sel);
    EXPECT_TRUE(send<BOOL>(c, "isMemberOfClass:"_sel, "NSSet"_cls));
    EXPECT_EQ(send<id>(c, "copy"_sel), c) << "an immutable set copies as itself";
    // Copying c returned c with one more reference, so this release balances the second copy and
    // the one at the end balances the first.
    objc_release(c);
    id m = send<id>(c, "mutableCopy"_sel);
    // Removing 0 and adding it again makes it the newest member of m while it is the oldest in s,
    // so the equality checks compare different orders.
    send<void>(m, "removeObject:"_sel, number(0));
    send<void>(m, "addObject:"_sel, number(0));
    EXPECT_TRUE(send<BOOL>(m, "isEqual:"_sel, s));
    EXPECT_TRUE(send<BOOL>(c, "isEqual:"_sel, m));
    send<void>(m, "removeAllObjects"_sel);
    EXPECT_EQ(send<NSUInteger>(m, "count"_sel), 0u);
    EXPECT_FALSE(send<BOOL>(m, "isEqual:"_sel, s));
    objc_release(m);
    objc_release(c);
}

}  // namespace
