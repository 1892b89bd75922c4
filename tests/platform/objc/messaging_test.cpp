// Typed sends: nil receivers, unrecognized selectors, signature checks and run-time methods.
#include "zoo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace objc::literals;
using objc::send;

namespace {

// The Foundation-style exception a factory makes in these tests.
struct FakeException : objc_object
{
    // Both are std::string, so a FakeException has to be built and torn down as a C++ object.
    // makeFake therefore goes through objc::create<FakeException> before assigning them.
    std::string name, reason;
};

// The local static defines the class on the first call and answers the same Class afterwards, so
// raised can recognise a fake by comparing class pointers.
Class fakeExceptionClass()
{
    static Class c = objc::defineClass<FakeException>("FakeException", objc_getClass("NSObject"));
    return c;
}

// Has the shape objc::setExceptionFactory takes: name and reason in, an exception object out. The
// new object is returned without an autorelease, and the factory test checks through the live
// count that it is gone once the exception has been handled.
id makeFake(const char* name, const char* reason)
{
    auto* e = objc::create<FakeException>(fakeExceptionClass());
    e->name = name;
    e->reason = reason;
    return e;
}

// Runs f, expecting a raised runtime exception; answers "name|reason".
template <class F>
std::string raised(F f)
{
    try {
        f();
    } catch (const objc::Exception& e) {
        // The runtime's own exceptions are recognised by a non-empty name. An empty one means that
        // some other object was raised, and the class check below takes over.
        if (auto n = objc::runtimeExceptionName(e.object()); !n.empty())
            return n + "|" + objc::runtimeExceptionReason(e.object());
        // This exact class match is what makes the static_cast below valid. The "fake:" prefix
        // lets a test tell a factory's exception from the runtime's own one with the same name and
        // reason.
        if (object_getClass(e.object()) == fakeExceptionClass()) {
            auto* fake = static_cast<FakeException*>(e.object());
            return "fake:" + fake->name + "|" + fake->reason;
        }
        return "other object";
    }
    return "nothing raised";
}

// Formats the address as %p does, for comparison with the receiver address at the end of the
// runtime's reasons. A 64-bit address printed as 0x and 16 digits needs 19 bytes with its
// terminator, so 24 are enough.
std::string hex(const void* p)
{
    char b[24];
    std::snprintf(b, sizeof b, "%p", p);
    return b;
}

}  // namespace

TEST(Messaging, NilAnswersZeroOfEveryType)
{
    id none = nullptr;
    EXPECT_EQ(send<int>(none, "legs"_sel), 0);
    EXPECT_EQ(send<float>(none, "weight"_sel), 0.0f);
    // The selector has no colon, yet an argument is sent: with a nil receiver there is no method
    // to check it against. The answer must be 0.0 and not the 1.5 that was passed.
    EXPECT_EQ(send<double>(none, "anything"_sel, 1.5), 0.0);
    EXPECT_EQ(send<id>(none, "bark"_sel), nullptr);
    EXPECT_EQ(send<long long>(none, "big"_sel), 0);
    send<void>(none, "setWeight:"_sel, 3.0f);  // does nothing, raises nothing

    // The result is compared as raw bytes, so a part of the struct left unset would show.
    Vec4 v = send<Vec4>(none, "box"_sel);
    Vec4 zero{};
    EXPECT_EQ(std::memcmp(&v, &zero, sizeof v), 0);
    // Four floats fill 16 bytes without padding, so memcmp looks at field bytes alone.
    static_assert(sizeof(Vec4) == 16);
}

TEST(Messaging, StructResultsAndArgumentsTravelByValue)
{
    objc::AutoreleasePool pool;
    id cat = objc_autorelease(zoo::make("Cat"));
    // zoo::box answers {1, 2, 3, legs}, so the last field shows that the method read this cat's
    // own legs, which start at 4.
    Vec4 v = send<Vec4>(cat, "box"_sel);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.h, 4);
    // The f suffix matters: the method takes a float, and a double here would be a signature
    // mismatch. 2.5 is exact in binary, so the value read back can be compared for equality.
    send<void>(cat, "setWeight:"_sel, 2.5f);
    EXPECT_EQ(send<float>(cat, "weight"_sel), 2.5f);
}

TEST(Messaging, UnrecognizedSelectorNamesClassSideAndSelector)
{
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    Class cat = zoo::cls("Cat");
    // The family defines no fetch:, so the send fails on lookup, before there could be a signature
    // to compare the int argument with.
    EXPECT_EQ(raised([&] { send<void>(dog, "fetch:"_sel, 3); }),
              "NSInvalidArgumentException|-[Dog fetch:]: unrecognized selector sent to instance " +
                  hex(dog));
    EXPECT_EQ(
        raised([&] { send<id>(cat, "bark"_sel); }),
        "NSInvalidArgumentException|+[Cat bark]: unrecognized selector sent to class " + hex(cat));
    // An instance method is not a class method.
    EXPECT_EQ(raised([&] {
                  // Searching backwards from position 0 can match only at the very start, so 0
                  // means that the text begins with this prefix. The address that ends the reason
                  // is left unchecked.
                  send<int>(zoo::cls("Dog"), "legs"_sel);
              }).rfind("NSInvalidArgumentException|+[Dog legs]", 0),
              0u);
}

TEST(Messaging, UnrecognizedSelectorUsesTheInstalledFactory)
{
    objc::AutoreleasePool pool;
    id cat = objc_autorelease(zoo::make("Cat"));
    // Taken after the cat is made and before the raise, so a fake exception that outlived its
    // handler would leave the count one higher.
    long before = objc::liveObjectCount();
    objc::setExceptionFactory(&makeFake);
    EXPECT_EQ(
        raised([&] { send<void>(cat, "purr"_sel); }),
        "fake:NSInvalidArgumentException|-[Cat purr]: unrecognized selector sent to instance " +
            hex(cat));
    // The factory stays installed until it is replaced, so it has to be removed before other tests
    // run. The last expectation shows that a null factory brings back the runtime's own exception,
    // without the "fake:" prefix.
    objc::setExceptionFactory(nullptr);
    EXPECT_EQ(objc::liveObjectCount(), before);  // the raised object went with its handler
    EXPECT_EQ(raised([&] { send<void>(cat, "purr"_sel); }).rfind("NSInvalidArgumentException|", 0),
              0u);
}

TEST(Messaging, SignatureMismatchNamesSelectorAndBothSignatures)
{
    objc::AutoreleasePool pool;
    id cat = objc_autorelease(zoo::make("Cat"));
    // Catches SignatureMismatch alone and answers its text, or "no mismatch" when the send went
    // through.
    auto mismatch = [](auto f) -> std::string {
        try {
            f();
        } catch (const objc::SignatureMismatch& e) {
            return e.what();
        }
        return "no mismatch";
    };
    // A double where a float is taken, a double result where a float is answered, an int
    // result where an object is answered.
    EXPECT_EQ(mismatch([&] { send<void>(cat, "setWeight:"_sel, 2.5); }),
              "signature mismatch sending -[Cat setWeight:]: sent \"v@:d\", method takes \"v@:f\"");
    // A signature lists the result, the receiver, the selector and then the arguments. Sending for
    // a double gives d@: where the method is f@:, so the result type alone is enough to refuse the
    // send.
    EXPECT_EQ(mismatch([&] { send<double>(cat, "weight"_sel); }),
              "signature mismatch sending -[Cat weight]: sent \"d@:\", method takes \"f@:\"");
    EXPECT_EQ(mismatch([&] { send<int>(cat, "self"_sel); }),
              "signature mismatch sending -[Cat self]: sent \"i@:\", method takes \"@@:\"");
    // A mismatch is a programming error, not a Cocoa exception.
    EXPECT_THROW(send<void>(cat, "setWeight:"_sel, 1), objc::SignatureMismatch);
    // Either refused setWeight: would have left 2.5 or 1 here; the weight is still the 0 a new
    // Animal starts with.
    EXPECT_EQ(send<float>(cat, "weight"_sel), 0.0f);  // nothing ran
}

TEST(Messaging, MethodsAddedAtRunTimeAreSeen)
{
    objc::AutoreleasePool pool;
    Class cat = zoo::cls("Cat");
    id felix = objc_autorelease(zoo::make("Cat"));
    // The classes last as long as the process, and so do the methods added below. These first
    // expectations hold only while nothing has yet given Cat a bark.
    EXPECT_EQ(send<BOOL>(felix, "respondsToSelector:"_sel, "bark"_sel), NO);
    EXPECT_EQ(send<BOOL>(cat, "instancesRespondToSelector:"_sel, "bark"_sel), NO);
    EXPECT_NE(raised([&] { send<id>(felix, "bark"_sel); }),
              "nothing raised");  // a miss, seen before adding

    objc::addMethod<&zoo::bark>(cat, "bark");
    EXPECT_EQ(send<BOOL>(felix, "respondsToSelector:"_sel, "bark"_sel), YES);
    EXPECT_EQ(send<BOOL>(cat, "instancesRespondToSelector:"_sel, "bark"_sel), YES);
    // zoo::bark answers its receiver, so getting felix back proves that the added function ran
    // with the right object.
    EXPECT_EQ(send<id>(felix, "bark"_sel), felix);

    // A miss remembered for a subclass gives way to a method added to its superclass.
    id rex = objc_autorelease(zoo::make("Dog"));
    EXPECT_EQ(send<BOOL>(rex, "respondsToSelector:"_sel, "sit"_sel), NO);
    EXPECT_NE(raised([&] { send<id>(rex, "sit"_sel); }), "nothing raised");
    // The same function serves under a second selector, this time added to Animal, so that rex
    // reaches it through Dog's superclass.
    objc::addMethod<&zoo::bark>(zoo::cls("Animal"), "sit");
    EXPECT_EQ(send<BOOL>(rex, "respondsToSelector:"_sel, "sit"_sel), YES);
    EXPECT_EQ(send<id>(rex, "sit"_sel), rex);

    // Class methods added later answer on the class side only.
    EXPECT_EQ(send<BOOL>(cat, "respondsToSelector:"_sel, "meow"_sel), NO);
    // kingdomSize always answers 7, which makes the later send of meow easy to recognise.
    objc::addClassMethod<&zoo::kingdomSize>(cat, "meow");
    EXPECT_EQ(send<BOOL>(cat, "respondsToSelector:"_sel, "meow"_sel), YES);
    EXPECT_EQ(send<BOOL>(felix, "respondsToSelector:"_sel, "meow"_sel), NO);
    EXPECT_EQ(send<int>(cat, "meow"_sel), 7);
}

namespace {
// Takes no arguments and answers an int like zoo::legs, so it can stand in for it under the same
// signature.
int threeLegs(Animal*, SEL)
{
    return 3;
}
// Starts the lookup at Animal, so it adds one to whatever Animal's legs answers at that moment: 4
// gives 5, and 3 gives 4. An ordinary send to a dog would find this override again and recurse
// without end.
int superLegsPlusOne(Animal* a, SEL op)
{
    return objc::sendSuper<int>(objc_getClass("Animal"), a, op) + 1;
}
}  // namespace

TEST(Messaging, OverridesShadowCachedInheritedMethods)
{
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    EXPECT_EQ(send<int>(dog, "legs"_sel), 4);  // now cached in Dog from Animal
    // The send above has already resolved legs to Animal's method for Dog, so the new override
    // takes effect only if that remembered answer is dropped.
    objc::addMethod<&superLegsPlusOne>(zoo::cls("Dog"), "legs");
    EXPECT_EQ(send<int>(dog, "legs"_sel), 5);
    // Replacing a method in place reaches every receiver that inherits it.
    id cat = objc_autorelease(zoo::make("Cat"));
    EXPECT_EQ(send<int>(cat, "legs"_sel), 4);
    // Animal already has a legs method, so the answer is NO, yet the sends below reach threeLegs:
    // here the call also puts the new implementation in place. The raw function takes the thunk's
    // address and a matching signature, which addMethod otherwise supplies.
    EXPECT_FALSE(class_addMethod(zoo::cls("Animal"), "legs"_sel,
                                 reinterpret_cast<IMP>(&objc::detail::Thunk<&threeLegs>::call),
                                 objc::signature<int>()));
    EXPECT_EQ(send<int>(cat, "legs"_sel), 3);
    // Dog still runs its own override, which now adds one to Animal's 3.
    EXPECT_EQ(send<int>(dog, "legs"_sel), 4);
}

namespace {
// Each K makes a separate function with its own number, so the answer tells which method a send
// reached.
template <int K>
int answer(objc_object*, SEL)
{
    return K;
}

// K must be known at compile time while i is not, so the fold tries each K and adds the one equal
// to i % n. With seven answers, name 9 gets answer<2>.
template <int... K>
void addAnswers(Class c, const std::vector<std::string>& names, std::integer_sequence<int, K...>)
{
    constexpr int n = sizeof...(K);
    for (size_t i = 0; i < names.size(); ++i)
        ((int(i % n) == K ? objc::addMethod<&answer<K>>(c, names[i].c_str()) : void()), ...);
}
}  // namespace

TEST(Messaging, ManySelectorsInOneClassAllResolve)
{
    // Enough methods to grow the class's cache several times and make selectors share buckets;
    // neighbouring selectors answer different numbers, so a wrong bucket shows.
    Class c = objc::defineClass<objc_object>("Busy", objc_getClass("NSObject"));
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("m" + std::to_string(i));
    addAnswers(c, names, std::make_integer_sequence<int, 7>());
    id o = objc::createInstance(c);
    // Counts the wrong answers over the 900 sends, so a broken cache gives one failure with a
    // number instead of hundreds.
    int wrong = 0;
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < names.size(); ++i)
            wrong += send<int>(o, sel_registerName(names[i].c_str())) != int(i % 7);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(send<BOOL>(o, "respondsToSelector:"_sel, sel_registerName("m299")), YES);
    // m300 is one past the last name added, so it must miss however full the cache is.
    EXPECT_EQ(send<BOOL>(o, "respondsToSelector:"_sel, sel_registerName("m300")), NO);
    EXPECT_STREQ(sel_getName(sel_registerName("m7")), "m7");
    objc_release(o);
}

TEST(Messaging, SelectorsSharingACacheBucketEachReachTheirOwnMethod)
{
    // Selectors whose home bucket is the same in a new class's first cache.
    std::vector<SEL> same;
    // Drops the two low bits of the selector's address and keeps the next three, giving one of
    // eight buckets. An address ending in 0x34 gives 13 after the shift and bucket 5.
    auto bucket = [](SEL s) { return (reinterpret_cast<uintptr_t>(s) >> 2) & 7; };
    // The first selector fixes the bucket and later ones are kept only if they share it. Evenly
    // spread addresses would put about 32 of the 256 names in one bucket, and the loop stops at
    // four.
    for (int i = 0; same.size() < 4 && i < 256; ++i) {
        SEL s = sel_registerName(("shared" + std::to_string(i)).c_str());
        if (same.empty() || bucket(s) == bucket(same[0])) same.push_back(s);
    }
    ASSERT_EQ(same.size(), 4u);
    Class c = objc::defineClass<objc_object>("Crowded", objc_getClass("NSObject"));
    // Three of the four selectors get a method. The fourth stays without one, to show that a miss
    // in a crowded bucket is not taken for a neighbour's hit.
    objc::addMethod<&answer<10>>(c, sel_getName(same[0]));
    objc::addMethod<&answer<11>>(c, sel_getName(same[1]));
    objc::addMethod<&answer<12>>(c, sel_getName(same[2]));
    id o = objc::createInstance(c);
    std::string seen;
    for (int round = 0; round < 3; ++round) {
        // The order alternates between the selectors and returns to earlier ones, so each is
        // looked up again after another has used the same bucket.
        for (int k : {0, 1, 0, 2, 1, 2})
            seen += std::to_string(send<int>(o, same[k])) + " ";
        seen += send<BOOL>(o, "respondsToSelector:"_sel, same[3]) ? "yes " : "no ";
    }
    EXPECT_EQ(seen, "10 11 10 12 11 12 no 10 11 10 12 11 12 no 10 11 10 12 11 12 no ");
    objc_release(o);
}

struct OpaqueHandle;  // never completed, as host handles are not
// The fixed underlying type is what gives this enum the code I, as the last signature case
// expects.
enum class Mode : unsigned
{
    a = 1,
    b = 2
};

TEST(Messaging, SignaturesFollowTheArgumentTypes)
{
    struct Case
    {
        // The pointer itself is kept, since the loop compares it both as text and as an interned
        // address.
        const char* got;
        const char* want;
    } cases[] = {
        {objc::signature<void, float>(), "v@:f"},
        {objc::signature<void, double>(), "v@:d"},
        {objc::signature<BOOL, id, Class>(), "c@:@#"},
        {objc::signature<Vec4, unsigned, long long>(), "{Vec4=ffff}@:Iq"},
        {objc::signature<id, const char*, SEL>(), "@@:r*:"},
        {objc::signature<void, void*, OpaqueHandle*>(), "v@:^v^v"},
        {objc::signature<void, const Animal*, Animal*>(), "v@:@@"},
        {objc::signature<Mode, short>(), "I@:s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_STREQ(c.got, c.want);
        EXPECT_EQ(c.got, objc_internTypes(c.want));  // interned: equal text, equal pointer
    }
    // Nothing is known of what an opaque handle points to, so it has to be described exactly as a
    // plain void pointer is.
    EXPECT_EQ(objc::Encoding<OpaqueHandle*>::describe(nullptr),
              objc::Encoding<void*>::describe(nullptr));
}

namespace {
int copies = 0;
// Answers the receiver with one more reference, so the caller owns the result as it would own a
// real copy and has to release it.
id copyWithZone(Animal* self, SEL, void* zone)
{
    ++copies;
    EXPECT_EQ(zone, nullptr);
    return objc_retain(self);
}
}  // namespace

TEST(Messaging, CopyAsksForCopyWithZone)
{
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    // The send is copy but the reason names copyWithZone:, so the inherited copy was found and
    // failed in the message it sends on.
    EXPECT_EQ(
        raised([&] { send<id>(dog, "copy"_sel); }),
        "NSInvalidArgumentException|-[Dog copyWithZone:]: unrecognized selector sent to instance " +
            hex(dog));
    objc::addMethod<&copyWithZone>(zoo::cls("Dog"), "copyWithZone:");
    id copy = send<id>(dog, "copy"_sel);
    EXPECT_EQ(copy, dog);
    EXPECT_EQ(copies, 1);
    // Gives back the reference copyWithZone took; the pool still holds the first one.
    objc_release(copy);
}
