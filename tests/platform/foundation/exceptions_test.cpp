// NSException raised and caught through the runtime, the runtime's own errors as NSExceptions,
// and NSAutoreleasePool on the runtime's pools.
#include "fixture.h"

namespace {

// Checks that errors reach C++ as objc::Exception holding a Cocoa object, whether they start from
// raise, NSRaise, an unknown selector or a NULL given to Core Foundation. The failing call usually
// goes in a lambda to raisedBy, which returns the name and reason to compare. The pool tests
// instead count live objects, so creation, draining and release must happen in the order written.
class Exceptions : public FoundationTest
{
};

TEST_F(Exceptions, RaisingThrowsTheExceptionObject)
{
    id info = send<id>("NSDictionary"_cls, "dictionaryWithObject:forKey:"_sel,
                       static_cast<id>(NSStr("v")), static_cast<id>(NSStr("k")));
    id e = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel, NSGenericException,
                    NSStr("it broke"), info);
    try {
        send<void>(e, "raise"_sel);
        FAIL() << "raise returned";
    } catch (const objc::Exception& caught) {
        // The object is compared by address, so what arrives must be the very instance that was
        // sent raise, not a copy.
        EXPECT_EQ(caught.object(), e);
        EXPECT_TRUE(caught.isNSException());
    }
    EXPECT_EQ(toStdString(send<NSString*>(e, "name"_sel)), "NSGenericException");
    EXPECT_EQ(toStdString(send<NSString*>(e, "reason"_sel)), "it broke");
    EXPECT_EQ(send<id>(e, "userInfo"_sel), info);
    EXPECT_EQ(describeObject(e), "it broke");
}

TEST_F(Exceptions, NamesAreConstantStrings)
{
    EXPECT_EQ(toStdString(NSInvalidArgumentException), "NSInvalidArgumentException");
    EXPECT_EQ(toStdString(NSRangeException), "NSRangeException");
    EXPECT_EQ(toStdString(NSInternalInconsistencyException), "NSInternalInconsistencyException");
    // Compares pointers rather than text, which holds because equal CFSTR constants share one
    // object.
    EXPECT_EQ(NSGenericException, CFSTR("NSGenericException"));
}

TEST_F(Exceptions, UnrecognizedSelectorsRaiseAnNSInvalidArgumentException)
{
    id s = NSStr("x");
    auto [name, reason] = raisedBy([&] { send<void>(s, "frobnicate"_sel); });
    EXPECT_EQ(name, "NSInvalidArgumentException");
    // The message ends in an address that changes between runs, so rfind with position 0 tests for
    // the fixed prefix alone.
    EXPECT_EQ(reason.rfind("-[NSString frobnicate]: unrecognized selector sent to instance 0x", 0),
              0u)
        << reason;
}

TEST_F(Exceptions, StandInRaiseBuildsTheException)
{
    auto [name, reason] = raisedBy([] { NSRaise(NSRangeException, "out of reach"); });
    EXPECT_EQ(name, "NSRangeException");
    EXPECT_EQ(reason, "out of reach");
}

TEST_F(Exceptions, CoreFoundationRefusesNull)
{
    auto [name, reason] = raisedBy([] { CFRelease(nullptr); });
    EXPECT_EQ(name, "NSInvalidArgumentException");
    EXPECT_EQ(reason, "*** CFRelease() called with NULL");
    EXPECT_EQ(raisedBy([] { CFStringGetLength(nullptr); }).second,
              "*** CFStringGetLength() called with NULL");
    EXPECT_EQ(
        raisedBy([] { CFStringGetCharacters(CFSTR("abc"), CFRangeMake(0, 3), nullptr); }).second,
        "*** CFStringGetCharacters() called with a NULL buffer");
}

TEST_F(Exceptions, PoolsReleaseWhatWasAutoreleasedInThemNewestFirst)
{
    long before = objc::liveObjectCount();
    id outer = send<id>("NSAutoreleasePool"_cls, "new"_sel);
    // The extra retain gives this string a second owner besides the outer pool, so it outlives
    // that pool until objc_release.
    id kept = objc_retain(NSStr("kept"));
    NSStr("dropped");
    id inner = send<id>(send<id>("NSAutoreleasePool"_cls, "alloc"_sel), "init"_sel);
    NSStr("inner");
    // Five objects are alive: two pools and the strings kept, dropped and inner. Draining the
    // inner pool takes two, leaving 3; releasing the outer takes itself and dropped, leaving 1.
    EXPECT_EQ(objc::liveObjectCount(), before + 5);
    send<void>(inner, "drain"_sel);
    EXPECT_EQ(objc::liveObjectCount(), before + 3) << "the inner pool and its string are gone";
    send<void>(outer, "release"_sel);
    EXPECT_EQ(objc::liveObjectCount(), before + 1) << "only the retained string is left";
    EXPECT_EQ(toStdString(static_cast<NSString*>(kept)), "kept");
    objc_release(kept);
    EXPECT_EQ(objc::liveObjectCount(), before);
}

TEST_F(Exceptions, PoolsCannotBeRetainedOrAutoreleased)
{
    id pool = send<id>("NSAutoreleasePool"_cls, "new"_sel);
    EXPECT_EQ(raisedBy([&] { send<id>(pool, "retain"_sel); }).second,
              "*** -[NSAutoreleasePool retain]: Cannot retain an autorelease pool");
    EXPECT_EQ(raisedBy([&] { send<id>(pool, "autorelease"_sel); }).first,
              "NSInvalidArgumentException");
    // The refused calls leave the pool owned here, so it must be drained before the fixture counts
    // live objects.
    send<void>(pool, "drain"_sel);
}

}  // namespace
