// Core Foundation's type IDs, the registry other frameworks add their types to, and CFRetain /
// CFRelease as the objects' own reference counts.
#include <set>

#include "fixture.h"

namespace {

// Compares what the C functions say about an object with what the Objective-C runtime says about
// the same object, by casting one pointer between the two views. IDs are looked up through the
// object's class and the table of registered class names, so the tests vary the class, the
// registration and the moment of the lookup. Classes made here stay in the runtime for the rest of
// the process, so their names must not be used by another test in the same binary.
class Types : public FoundationTest
{
};

TEST_F(Types, EachBridgedKindHasItsOwnTypeID)
{
    std::set<CFTypeID> ids = {CFStringGetTypeID(), CFURLGetTypeID(),        CFNumberGetTypeID(),
                              CFArrayGetTypeID(),  CFDictionaryGetTypeID(), CFDateGetTypeID(),
                              CFDataGetTypeID(),   CFBooleanGetTypeID()};
    // A set drops duplicates, so a size of 8 proves that no two of the eight kinds share an ID.
    EXPECT_EQ(ids.size(), 8u);
    EXPECT_EQ(ids.count(_kCFRuntimeNotATypeID), 0u);
    EXPECT_EQ(CFGetTypeID(nullptr), CFTypeID(_kCFRuntimeNotATypeID));
    EXPECT_EQ(CFGetTypeID(CFSTR("s")), CFStringGetTypeID());
    EXPECT_EQ(CFGetTypeID(send<id>("NSMutableArray"_cls, "array"_sel)), CFArrayGetTypeID());
}

TEST_F(Types, FrameworksRegisterTheirClassesBeforeOrAfterTheyExist)
{
    // No class of this name exists yet, so the ID has to be kept by name and found again once the
    // class is created. Registering the name twice must give the first ID back, not a second one.
    CFTypeID early = _CFRuntimeRegisterClassName("TestContext");
    EXPECT_EQ(_CFRuntimeRegisterClassName("TestContext"), early);
    Class base = objc_allocateClassPair("NSObject"_cls, "TestContext", 0);
    objc_registerClassPair(base);
    Class sub = objc_allocateClassPair(base, "TestContextChild", 0);
    objc_registerClassPair(sub);
    Class other = objc_allocateClassPair("NSObject"_cls, "TestUnregistered", 0);
    objc_registerClassPair(other);

    id child = objc::createInstance(sub);
    EXPECT_EQ(CFGetTypeID(child), early) << "a subclass answers its superclass's ID";
    // The child already exists and has been asked for its ID once. The new registration must still
    // take effect, so an earlier inherited answer may not stick to the object or its class.
    CFTypeID own = _CFRuntimeRegisterClassName("TestContextChild");
    EXPECT_NE(own, early);
    EXPECT_EQ(CFGetTypeID(child), own) << "until it registers its own";

    id plain = objc::createInstance(other);
    CFTypeID objectID = CFGetTypeID(plain);
    EXPECT_NE(objectID, CFTypeID(_kCFRuntimeNotATypeID));
    id root = objc::createInstance("NSObject"_cls);
    EXPECT_EQ(CFGetTypeID(root), objectID) << "unregistered classes answer NSObject's ID";
    objc_release(root);
    objc_release(child);
    objc_release(plain);
}

TEST_F(Types, RetainAndReleaseAreTheObjectsOwnCounts)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, "counted", kCFStringEncodingUTF8);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFRetain(s), s);
    // Retaining through one interface and counting through the other shows there is a single
    // count: 1 after creation, 2 after CFRetain, and 1 again after objc_release.
    EXPECT_EQ(send<unsigned>((id)s, "retainCount"_sel), 2u);
    objc_release((id)s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    // Read while the string still holds its last reference, so the release below must lower the
    // total by exactly one.
    long before = objc::liveObjectCount();
    CFRelease(s);
    EXPECT_EQ(objc::liveObjectCount(), before - 1);
}

TEST_F(Types, EqualityAndDescriptionsGoThroughTheObjects)
{
    CFStringRef a = CFStringCreateWithCString(nullptr, "same", kCFStringEncodingUTF8);
    EXPECT_TRUE(CFEqual(a, CFSTR("same")));
    EXPECT_EQ(CFHash(a), CFHash(CFSTR("same")));
    CFStringRef d = CFCopyDescription(send<id>("NSNumber"_cls, "numberWithInt:"_sel, 4));
    EXPECT_EQ(toStdString(d), "4");
    CFRelease(d);
    CFRelease(a);
}

}  // namespace
