// Reference counts, dealloc, live-object counting and nested autorelease pools.
#include "zoo.h"

#include <gtest/gtest.h>

#include <thread>

using namespace objc::literals;
using objc::send;

TEST(Memory, RetainReleaseDeallocsAtZero)
{
    zoo::cls("Dog");
    long base = objc::liveObjectCount();
    id dog = zoo::make("Dog");
    EXPECT_EQ(objc::liveObjectCount(), base + 1);
    EXPECT_EQ(send<unsigned>(dog, "retainCount"_sel), 1u);
    EXPECT_EQ(objc_retain(dog), dog);
    EXPECT_EQ(send<id>(dog, "retain"_sel), dog);
    EXPECT_EQ(send<unsigned>(dog, "retainCount"_sel), 3u);
    objc_release(dog);
    send<void>(dog, "release"_sel);
    EXPECT_EQ(Animal::deallocs, 0);
    EXPECT_EQ(objc::liveObjectCount(), base + 1);
    objc_release(dog);  // the subclass's dealloc runs, then the root's frees the object
    EXPECT_EQ(Animal::deallocs, 1);
    EXPECT_EQ(objc::liveObjectCount(), base);
    // Retain and release of nil do nothing.
    EXPECT_EQ(objc_retain(nullptr), nullptr);
    objc_release(nullptr);
}

TEST(Memory, NewIsAllocInit)
{
    long base = objc::liveObjectCount();
    id dog = send<id>(zoo::cls("Dog"), "new"_sel);
    EXPECT_EQ(object_getClass(dog), zoo::cls("Dog"));
    EXPECT_EQ(send<int>(dog, "legs"_sel), 4);
    EXPECT_EQ(objc::liveObjectCount(), base + 1);
    objc_release(dog);
    EXPECT_EQ(objc::liveObjectCount(), base);
}

TEST(Memory, ImmortalObjectsAndClassesAreNotCountedOrFreed)
{
    long base = objc::liveObjectCount();
    zoo::cls("Dog");
    Class fresh = objc_allocateClassPair(zoo::cls("Dog"), "Terrier", 0);
    objc_registerClassPair(fresh);
    EXPECT_EQ(objc::liveObjectCount(), base);

    static id forever = zoo::make("Cat");  // held for the life of the process, as singletons are
    EXPECT_EQ(objc::makeImmortal(forever), forever);
    EXPECT_EQ(objc::liveObjectCount(), base);
    objc_release(forever);
    objc_release(forever);
    EXPECT_EQ(Animal::deallocs, 0);
    EXPECT_EQ(send<unsigned>(forever, "retainCount"_sel), 0xFFFFFFFFu);
    objc::AutoreleasePool pool;
    EXPECT_EQ(objc_autorelease(forever), forever);
}

// Each thread keeps its own share of the count, so an object made on one thread and freed on
// another, and the shares of threads that have ended, must still add up.
TEST(Memory, LiveCountAddsUpAcrossThreads)
{
    zoo::cls("Dog");
    long base = objc::liveObjectCount();
    id madeHere = zoo::make("Dog");
    id madeThere = nullptr;
    std::thread([&] {
        madeThere = zoo::make("Cat");
        objc_release(madeHere);
        objc::AutoreleasePool pool;  // a pool of the thread's own, drained on the thread
        objc_autorelease(zoo::make("Dog"));
    }).join();
    EXPECT_EQ(objc::liveObjectCount(), base + 1);
    EXPECT_EQ(Animal::deallocs, 2);
    std::thread([&] { EXPECT_EQ(objc::liveObjectCount(), base + 1); }).join();
    objc_release(madeThere);
    EXPECT_EQ(objc::liveObjectCount(), base);
}

TEST(Memory, NestedPoolsDrainInnermostFirst)
{
    zoo::cls("Dog");
    long base = objc::liveObjectCount();
    id kept = nullptr;
    {
        objc::AutoreleasePool outer;
        id a = objc_autorelease(zoo::make("Dog"));
        kept = objc_retain(a);  // survives both pools by one retain
        {
            objc::AutoreleasePool inner;
            objc_autorelease(zoo::make("Dog"));
            objc_autorelease(zoo::make("Cat"));
            EXPECT_EQ(objc::liveObjectCount(), base + 3);
        }
        EXPECT_EQ(objc::liveObjectCount(), base + 1);
        EXPECT_EQ(Animal::deallocs, 2);
        // An object autoreleased twice is released twice.
        objc_autorelease(objc_retain(kept));
    }
    EXPECT_EQ(objc::liveObjectCount(), base + 1);
    EXPECT_EQ(Animal::deallocs, 2);
    objc_release(kept);
    EXPECT_EQ(objc::liveObjectCount(), base);
}

TEST(Memory, PoppingAnOuterPoolDrainsTheInnerOnes)
{
    zoo::cls("Dog");
    long base = objc::liveObjectCount();
    void* outer = objc_autoreleasePoolPush();
    objc_autorelease(zoo::make("Dog"));
    void* inner = objc_autoreleasePoolPush();
    objc_autorelease(zoo::make("Dog"));
    (void)inner;
    objc_autoreleasePoolPop(outer);
    EXPECT_EQ(objc::liveObjectCount(), base);
    // The inner token is gone with its pool; popping it again does nothing.
    objc_autoreleasePoolPop(inner);
    EXPECT_EQ(Animal::deallocs, 2);
}

namespace {
struct Owner : objc_object
{
    id held = nullptr;
};
// Hands its held object to the pool being drained while it is deallocated.
void ownerDealloc(Owner* self, SEL op)
{
    objc_autorelease(self->held);
    objc::sendSuper<void>(objc_getClass("NSObject"), self, op);
}
}  // namespace

TEST(Memory, ObjectsAutoreleasedDuringADrainGoWithThatPool)
{
    zoo::cls("Dog");
    Class owner = objc::defineClass<Owner>("Owner", objc_getClass("NSObject"));
    objc::addMethod<&ownerDealloc>(owner, "dealloc");
    long base = objc::liveObjectCount();
    {
        objc::AutoreleasePool pool;
        auto* o = objc::create<Owner>(owner);
        o->held = zoo::make("Dog");
        objc_autorelease(o);
    }
    EXPECT_EQ(objc::liveObjectCount(), base);
    EXPECT_EQ(Animal::deallocs, 1);
}
