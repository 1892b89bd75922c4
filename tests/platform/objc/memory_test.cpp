// Reference counts, dealloc, live-object counting and nested autorelease pools.
#include "zoo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

namespace {
int gCountedRetains = 0;
id countedRetain(objc_object* self, SEL op)
{
    ++gCountedRetains;
    return objc::sendSuper<id>(objc_getClass("NSObject"), self, op);
}
}  // namespace

// The memory functions skip the send only while the class keeps the root's method and neither
// the trace nor a fault is on: an override runs, the trace sees each message, a fault raises.
TEST(Memory, MemoryFunctionsSendWheneverTheMessageMatters)
{
    Class counted = objc::defineClass<objc_object>("CountedRetains", objc_getClass("NSObject"));
    objc::addMethod<&countedRetain>(counted, "retain");
    id counter = objc::createInstance(counted);
    EXPECT_EQ(objc_retain(counter), counter);
    EXPECT_EQ(gCountedRetains, 1);
    EXPECT_EQ(send<unsigned>(counter, "retainCount"_sel), 2u);

    zoo::cls("Dog");
    id dog = zoo::make("Dog");
    objc::trace::start();
    objc_retain(dog);
    objc_release(dog);
    {
        objc::AutoreleasePool pool;
        objc_autorelease(objc_retain(dog));
    }
    objc::trace::stop();
    std::string seen;
    for (const objc::TraceRecord& r : objc::trace::records())
        seen += r.selector + " ";
    EXPECT_EQ(seen, "retain release retain autorelease release ");

    id boom = zoo::make("Cat");
    objc::faults::inject("release", boom, 1, zoo::cls("Dog"));
    objc_release(boom);  // a cat: not faulted; the armed fault keeps it
    EXPECT_THROW(objc_release(dog), objc::Exception);
    EXPECT_EQ(send<unsigned>(dog, "retainCount"_sel), 1u);  // the release never ran
    objc_release(dog);
    objc_release(counter);
    objc_release(counter);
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

namespace {
// Instances of several sizes, around and beyond the largest the small-object heap serves.
template <size_t N>
struct Payload : objc_object
{
    unsigned char bytes[N];
};

template <size_t N>
Class payloadClass()
{
    static Class cls = objc::defineClass<Payload<N>>(("Payload" + std::to_string(N)).c_str(),
                                                     objc_getClass("NSObject"));
    return cls;
}
}  // namespace

// Objects freed and made again, of sizes that share a size class and sizes that do not, never
// overlap: each keeps the bytes written into it.
TEST(Memory, ObjectsOfEverySizeKeepTheirOwnMemory)
{
    struct Made
    {
        id object;
        size_t size;
        unsigned char seed;
    };
    auto bytesOf = [](id o) { return reinterpret_cast<unsigned char*>(o) + sizeof(objc_object); };
    std::vector<Made> live;
    auto add = [&](Class cls, size_t n) {
        Made m{objc::createInstance(cls), n, static_cast<unsigned char>(live.size() * 7)};
        for (size_t i = 0; i < n; ++i)
            bytesOf(m.object)[i] = static_cast<unsigned char>(m.seed + i);
        live.push_back(m);
    };
    auto makeBatch = [&] {
        for (int k = 0; k < 40; ++k) {
            add(payloadClass<1>(), 1);
            add(payloadClass<7>(), 7);
            add(payloadClass<9>(), 9);
            add(payloadClass<120>(), 120);
            add(payloadClass<248>(), 248);
            add(payloadClass<1000>(), 1000);
        }
    };
    makeBatch();
    long base = objc::liveObjectCount() - long(live.size());
    std::vector<Made> kept;
    for (size_t j = 0; j < live.size(); ++j) {
        if (j % 2)  // every other one goes, so freed blocks lie between live ones
            kept.push_back(live[j]);
        else
            objc_release(live[j].object);
    }
    live = kept;
    makeBatch();
    for (const Made& m : live)
        for (size_t i = 0; i < m.size; ++i)
            ASSERT_EQ(bytesOf(m.object)[i], static_cast<unsigned char>(m.seed + i));
    EXPECT_EQ(objc::liveObjectCount(), base + long(live.size()));
    for (const Made& m : live)
        objc_release(m.object);
    EXPECT_EQ(objc::liveObjectCount(), base);
}
