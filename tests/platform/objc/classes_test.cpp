// Class lookup, superclass chains, metaclasses and the kind tests.
#include "zoo.h"

#include <gtest/gtest.h>

using namespace objc::literals;
using objc::send;

TEST(Classes, LookupByNameAndChains)
{
    Class dog = zoo::cls("Dog");
    ASSERT_NE(dog, nullptr);
    EXPECT_STREQ(class_getName(dog), "Dog");
    // Walks the whole chain link by link: Dog, Animal, NSObject, then null, which marks the root.
    EXPECT_EQ(class_getSuperclass(dog), objc_getClass("Animal"));
    EXPECT_EQ(class_getSuperclass(objc_getClass("Animal")), objc_getClass("NSObject"));
    EXPECT_EQ(class_getSuperclass(objc_getClass("NSObject")), nullptr);
    EXPECT_EQ(objc_getClass("NoSuchClass"), nullptr);
    EXPECT_EQ(objc_getClass(nullptr), nullptr);
    EXPECT_EQ("Dog"_cls, dog);

    // A name is taken once; an unregistered pair is not found by name.
    EXPECT_EQ(objc_allocateClassPair(objc_getClass("NSObject"), "Dog", 0), nullptr);
    // The pair can already be used through this pointer, but the name leads to it only after
    // registration, so the lookup is tried on both sides of that call.
    Class pending = objc_allocateClassPair(dog, "Puppy", 0);
    EXPECT_EQ(objc_getClass("Puppy"), nullptr);
    objc_registerClassPair(pending);
    EXPECT_EQ(objc_getClass("Puppy"), pending);
}

TEST(Classes, MetaclassesFollowTheClassChain)
{
    Class dog = zoo::cls("Dog");
    // A class is itself an object, and asking for its class gives the metaclass. The cast is
    // needed because Class and id are unrelated pointer types in C++.
    Class meta = object_getClass(reinterpret_cast<id>(dog));
    EXPECT_EQ(meta, objc_getMetaClass("Dog"));
    EXPECT_TRUE(class_isMetaClass(meta));
    EXPECT_FALSE(class_isMetaClass(dog));
    // The metaclasses run parallel to the classes: Dog's metaclass inherits from Animal's, which
    // is how a class method of Animal is found on Dog.
    EXPECT_EQ(class_getSuperclass(meta), objc_getMetaClass("Animal"));
    // The root metaclass inherits from the root class, and every metaclass is its instance.
    Class rootMeta = objc_getMetaClass("NSObject");
    EXPECT_EQ(class_getSuperclass(rootMeta), objc_getClass("NSObject"));
    EXPECT_EQ(object_getClass(reinterpret_cast<id>(meta)), rootMeta);
    // Class methods are inherited; root instance methods answer on the class side too.
    EXPECT_EQ(send<int>(dog, "kingdomSize"_sel), 7);
    EXPECT_EQ(send<id>(dog, "self"_sel), reinterpret_cast<id>(dog));
    EXPECT_EQ(send<Class>(dog, "class"_sel), dog);
    // Sent to a class, this answers the class's own superclass, not that of its metaclass.
    EXPECT_EQ(send<Class>(dog, "superclass"_sel), objc_getClass("Animal"));
}

TEST(Classes, KindAndMemberTests)
{
    // The pool has to exist before the autorelease on the next line. It lets go of the dog when
    // the test's scope ends.
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    struct Case
    {
        const char* cls;
        // Kind accepts the object's class and every ancestor, while member accepts the exact class
        // only. For a dog, Animal is therefore YES for kind and NO for member.
        BOOL kind, member;
    } cases[] = {{"Dog", YES, YES}, {"Animal", YES, NO}, {"NSObject", YES, NO}, {"Cat", NO, NO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        EXPECT_EQ(send<BOOL>(dog, "isKindOfClass:"_sel, objc_getClass(c.cls)), c.kind);
        EXPECT_EQ(send<BOOL>(dog, "isMemberOfClass:"_sel, objc_getClass(c.cls)), c.member);
        // Shares the kind column because a class counts as a subclass of itself, so Dog against
        // Dog is YES here too.
        EXPECT_EQ(send<BOOL>(zoo::cls("Dog"), "isSubclassOfClass:"_sel, objc_getClass(c.cls)),
                  c.kind);
    }
    // The null is typed as Class so that it is sent as a class argument; no object is of kind nil.
    EXPECT_EQ(send<BOOL>(dog, "isKindOfClass:"_sel, Class(nullptr)), NO);
    EXPECT_EQ(send<Class>(dog, "class"_sel), zoo::cls("Dog"));
    EXPECT_EQ(send<Class>(dog, "superclass"_sel), zoo::cls("Animal"));
    EXPECT_STREQ(object_getClassName(dog), "Dog");
    EXPECT_STREQ(object_getClassName(nullptr), "nil");
    // A class is an instance of its metaclass chain, which ends in NSObject, never in Animal.
    EXPECT_EQ(send<BOOL>(zoo::cls("Dog"), "isKindOfClass:"_sel, objc_getClass("NSObject")), YES);
    // The search goes through the metaclasses of Dog, Animal and NSObject and then NSObject
    // itself. The class Animal is never on that path, only its metaclass is.
    EXPECT_EQ(send<BOOL>(zoo::cls("Dog"), "isKindOfClass:"_sel, objc_getClass("Animal")), NO);
}

TEST(Classes, EqualityHashAndDescriptionDefaults)
{
    objc::AutoreleasePool pool;
    id a = objc_autorelease(zoo::make("Cat"));
    id b = objc_autorelease(zoo::make("Cat"));
    EXPECT_EQ(send<BOOL>(a, "isEqual:"_sel, a), YES);
    EXPECT_EQ(send<BOOL>(a, "isEqual:"_sel, b), NO);
    EXPECT_EQ(send<unsigned>(a, "hash"_sel), send<unsigned>(a, "hash"_sel));
    // Both cats live until the pool drains, so they are distinct objects at distinct addresses
    // while their hashes are compared.
    EXPECT_NE(send<unsigned>(a, "hash"_sel), send<unsigned>(b, "hash"_sel));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The address after 0x varies between runs and is left unchecked.
    EXPECT_EQ(objc::describe(a).rfind("<Cat 0x", 0), 0u) << objc::describe(a);
    EXPECT_EQ(objc::describe(nullptr), "nil");
    EXPECT_EQ(objc::describe(reinterpret_cast<id>(zoo::cls("Cat"))), "Cat");
}
