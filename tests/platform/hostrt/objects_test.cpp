// Host objects: the header and instance data, constructor and destructor callbacks, references,
// class references and class tests, and properties by name.
#include "host_test.h"

#include <cstdio>

#include <cstring>
#include <string>
#include <vector>

using namespace hosttest;

namespace {

// Host objects are driven both by direct hostrt calls and through entries resolved by name, as a
// plugin would use them. The class callbacks append lines to this shared list, so a test clears it
// just before the step it measures and then compares what that step added, order included. Shared
// test classes are registered on first use behind function-local statics, so a test that looks one
// up by name calls its accessor first. Ref drops its reference by itself, while raw pointers
// handed out by the entries have to be unlocked by hand.
std::vector<std::string> events;

void baseConstructor(Object* o)
{
    events.push_back("construct Base");
    // The data is zero-filled before any constructor runs.
    const auto* data = static_cast<const unsigned char*>(hostrt::instanceData(o));
    // Covers the 32 bytes that baseClass() declares. A nonzero byte adds an extra event, which
    // breaks the exact list comparison in the ordering test.
    for (int i = 0; i < 32; ++i)
        if (data[i]) events.push_back("dirty data");
    // Offset 0 is also the field of the Count property, so this 7 is what derivedConstructor
    // reports and what the property test reads first.
    static_cast<int32_t*>(hostrt::instanceData(o))[0] = 7;
}
void baseDestructor(Object*)
{
    events.push_back("destroy Base");
}
void derivedConstructor(Object* o)
{
    // The number tells whether the base constructor has already run: 7 if it has, 0 if this one
    // came first on zeroed data.
    events.push_back("construct Derived saw " +
                     std::to_string(static_cast<int32_t*>(hostrt::instanceData(o))[0]));
}
void derivedDestructor(Object* o)
{
    // The object is still whole while its destructors run.
    events.push_back("destroy Derived, references " + std::to_string(hostrt::references(o)) +
                     (hostrt::isLive(o) ? ", live" : ", freed"));
}

// A plugin-style class with fields at offsets, and a subclass.
hostrt::ClassInfo* baseClass()
{
    // The lambda runs once and the pointer is kept, because registering the same name a second
    // time yields null.
    static hostrt::ClassInfo* cls = [] {
        hostrt::ClassInfo info;
        info.name = "TestBase";
        info.dataSize = 32;
        info.constructor = &baseConstructor;
        info.destructor = &baseDestructor;
        // With kFieldAccessor as getter and setter, the number after them is a byte offset into
        // the instance data. Count takes bytes 0 to 3, Ratio 8 to 15 and Title a string pointer at
        // 16, all within the 32 bytes declared above.
        hostrt::PropertyInfo count{
            "Count", "Integer", hostrt::kFieldAccessor, hostrt::kFieldAccessor, 0, 0};
        hostrt::PropertyInfo ratio{
            "Ratio", "Double", hostrt::kFieldAccessor, hostrt::kFieldAccessor, 8, 0};
        hostrt::PropertyInfo title{
            "Title", "String", hostrt::kFieldAccessor, hostrt::kFieldAccessor, 16, 0};
        info.properties = {count, ratio, title};
        return hostrt::registerClass(std::move(info));
    }();
    return cls;
}

hostrt::ClassInfo* derivedClass()
{
    static hostrt::ClassInfo* cls = [] {
        hostrt::ClassInfo info;
        info.name = "TestDerived";
        // Calling the accessor here registers the superclass before the subclass that points to
        // it.
        info.superclass = baseClass();
        info.dataSize = 8;
        info.constructor = &derivedConstructor;
        info.destructor = &derivedDestructor;
        return hostrt::registerClass(std::move(info));
    }();
    return cls;
}

TEST_F(HostTest, ObjectHeaderIs24BytesWithInstanceDataAfterIt)
{
    // adopt takes over the reference that newInstance hands out instead of adding one, which is
    // why the count below is 1 and not 2.
    Ref obj = Ref::adopt(hostrt::newInstance(*baseClass()));
    Object* o = obj.object();
    EXPECT_EQ(o->cls, baseClass());
    EXPECT_EQ(o->storage, nullptr);
    EXPECT_EQ(o->references, 1);
    // The distance measured between the addresses and the offset recorded in the class must agree;
    // for this class, which sets no superclass, both are 24.
    EXPECT_EQ(static_cast<char*>(hostrt::instanceData(o)) - reinterpret_cast<char*>(o), 24);
    EXPECT_EQ(baseClass()->dataOffset, 24u);
}

TEST_F(HostTest, ConstructorsRunRootFirstOnZeroedDataAndDestructorsSubclassFirstBeforeFree)
{
    events.clear();
    Ref obj = Ref::adopt(hostrt::newInstance(*derivedClass()));
    EXPECT_EQ(events, (std::vector<std::string>{"construct Base", "construct Derived saw 7"}));
    // Drops the constructor events so that the next comparison sees destructor events alone.
    events.clear();
    // Kept without a reference, purely as an address to ask isLive about; it must not be
    // dereferenced once obj is emptied.
    Object* raw = obj.object();
    // Assigning an empty Ref drops the only reference, so the destructors run inside this
    // statement with the count already at 0.
    obj = Ref();
    EXPECT_EQ(events,
              (std::vector<std::string>{"destroy Derived, references 0, live", "destroy Base"}));
    EXPECT_FALSE(hostrt::isLive(raw));
}

TEST_F(HostTest, NewInstanceByClassNameHandsOutOneReferenceAndLocksAreReferences)
{
    events.clear();
    auto newInstance = entry<Object* (*)(const char*)>("PluginNewInstance");
    auto lock = entry<void (*)(Object*)>("REALLockObject");
    auto unlock = entry<void (*)(Object*)>("REALUnlockObject");

    // Registers TestBase in case no earlier test has, since the entry finds classes by name.
    baseClass();
    Object* o = newInstance("testbase");  // names ignore case
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->cls, baseClass());
    EXPECT_EQ(hostrt::references(o), 1);
    lock(o);
    EXPECT_EQ(hostrt::references(o), 2);
    events.clear();
    unlock(o);
    EXPECT_TRUE(events.empty()) << "still referenced";
    // Gives back the reference that came with the new object. The count has gone 1, 2 with the
    // lock, 1 with the first unlock, and now 0, which destroys it.
    unlock(o);
    EXPECT_EQ(events.back(), "destroy Base");
    EXPECT_FALSE(hostrt::isLive(o));
    EXPECT_EQ(newInstance("NoSuchClass"), nullptr);
    EXPECT_EQ(newInstance(nullptr), nullptr);
}

// Liveness is kept per address through many makes and deaths in a scattered order, so that
// members of the same run of the live set come and go around each other.
TEST_F(HostTest, EveryObjectIsLivingUntilItDiesWhateverOthersDoMeanwhile)
{
    // Other objects may already be alive in the process, so every count below is taken relative to
    // this one.
    size_t before = hostrt::liveObjectCount();
    std::vector<Ref> refs;
    std::vector<Object*> objects;
    for (int i = 0; i < 3000; ++i) {
        refs.push_back(hostrt::newInstance("Dictionary"));
        objects.push_back(refs.back().object());
    }
    std::vector<bool> dead(objects.size(), false);
    // The first pass kills the 1000 multiples of 3, the second the 1000 even indices still left,
    // the third the 143 remaining multiples of 7. The living go from 3000 to 2000, 1000 and 857.
    for (size_t step : {3, 2, 7}) {
        for (size_t i = 0; i < refs.size(); i += step)
            if (!dead[i]) {
                refs[i] = Ref();
                dead[i] = true;
            }
        size_t living = 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            // Dead addresses are only looked up, not read. No host object is made during the
            // passes, so a dead address cannot be taken by a new object and appear live again.
            EXPECT_EQ(hostrt::isLive(objects[i]), !dead[i]) << "object " << i;
            living += !dead[i];
        }
        EXPECT_EQ(hostrt::liveObjectCount(), before + living);
    }
    refs.clear();
    EXPECT_EQ(hostrt::liveObjectCount(), before);
}

// Dying at zero takes no stack per object held: dropping the head of a long chain, each link
// holding the next, lets every link die.
TEST_F(HostTest, DroppingTheHeadOfALongChainOfDictionariesReleasesEveryLink)
{
    constexpr int kLinks = 200000;
    size_t before = hostrt::liveObjectCount();
    Ref head;
    // The new dictionary takes its reference to the old head before the assignment drops the one
    // held here, so each link ends up owned by the next alone. The first link holds an empty Ref.
    for (int i = 0; i < kLinks; ++i)
        head = hostrt::makeDictionary({{hostrt::makeVariantInt32(i), head}});
    EXPECT_EQ(hostrt::liveObjectCount(), before + 2 * kLinks) << "a dictionary and a key a link";
    head = Ref();
    EXPECT_EQ(hostrt::liveObjectCount(), before);
}

// A plugin-style node that holds up to two others, locked, and gives them back in its
// destructor callback: word 0 is its name, words 1 and 2 what it holds.
struct NodeData
{
    int32_t name;
    Object* held[2];
};

// Valid only for objects of class TestNode, as nothing here checks the class before the cast.
NodeData* nodeData(Object* o)
{
    return static_cast<NodeData*>(hostrt::instanceData(o));
}

void nodeDestructor(Object* o)
{
    NodeData* d = nodeData(o);
    std::string event = "destroy " + std::to_string(d->name);
    for (Object* held : d->held) {
        // Instance data starts zeroed and the class has no constructor callback, so a slot that
        // node() did not fill is null.
        if (!held) continue;
        hostrt::unlock(held);
        // The held object is looked at after its reference is gone on purpose: it must outlive
        // this callback. Asking isLive first means a freed node is reported instead of being read.
        event += hostrt::isLive(held) ? ", " + std::to_string(nodeData(held)->name) + " still whole"
                                      : ", a released node is gone";
    }
    events.push_back(event);
}

// Makes a node owned by the returned Ref. Each held object gets a lock here that nodeDestructor
// undoes, and the list may have two entries at most, the size of the held array.
Ref node(int32_t name, std::vector<Object*> held = {})
{
    static hostrt::ClassInfo* cls = [] {
        hostrt::ClassInfo info;
        info.name = "TestNode";
        info.dataSize = sizeof(NodeData);
        info.destructor = &nodeDestructor;
        return hostrt::registerClass(std::move(info));
    }();
    Ref n = Ref::adopt(hostrt::newInstance(*cls));
    nodeData(n.object())->name = name;
    for (size_t i = 0; i < held.size(); ++i) {
        hostrt::lock(held[i]);
        nodeData(n.object())->held[i] = held[i];
    }
    return n;
}

// What a dying object gives back dies once its destructor callbacks have all run, so none of
// them meets a freed object; then each released object dies, in the order released, with what
// it releases in turn before the next.
TEST_F(HostTest, ObjectsReleasedByADestructorDieAfterItInTheOrderReleased)
{
    Ref four = node(4);
    Ref two = node(2, {four.object()});
    Ref three = node(3);
    Ref one = node(1, {two.object(), three.object()});
    // After this, 2 and 3 live only through 1, and 4 only through 2, so dropping 1 brings down all
    // four.
    four = two = three = Ref();
    events.clear();
    // Node 1 releases 2 and 3 while both are whole. Then 2 dies and releases 4, and 4 goes before
    // 3 because what a node releases is finished before its next sibling.
    one = Ref();
    EXPECT_EQ(events,
              (std::vector<std::string>{"destroy 1, 2 still whole, 3 still whole",
                                        "destroy 2, 4 still whole", "destroy 4", "destroy 3"}));
}

TEST_F(HostTest, ClassTestsFollowSuperclasses)
{
    // Registers TestDerived and, through it, TestBase, so the lookups by name below can find both.
    derivedClass();
    auto classRef = entry<void* (*)(const char*)>("pluginObjectType");
    auto isa = entry<unsigned char (*)(Object*, void*)>("RuntimeObjectIsa");
    Ref d = hostrt::newInstance("TestDerived");
    Ref nilException = hostrt::newInstance("NilObjectException");

    EXPECT_EQ(classRef("TestBase"), baseClass());
    EXPECT_EQ(classRef("Dictionary"), hostrt::findClass("Dictionary"));
    EXPECT_EQ(classRef("NotLoadedQOB"), nullptr);
    EXPECT_TRUE(isa(d.object(), classRef("TestBase")));
    EXPECT_TRUE(isa(d.object(), classRef("TestDerived")));
    EXPECT_FALSE(isa(d.object(), classRef("Dictionary")));
    EXPECT_TRUE(isa(nilException.object(), classRef("RuntimeException")));
    EXPECT_FALSE(isa(nilException.object(), classRef("IllegalCastException")));
    EXPECT_FALSE(isa(nullptr, classRef("TestBase")));
    EXPECT_FALSE(isa(d.object(), nullptr));
}

// Plugins pass literal names, but the entry answers by the text: a buffer used again with
// another name, and a name registered after it was asked for, get their own answer.
TEST_F(HostTest, ClassReferenceFollowsTheTextOfAReusedNameAndLaterRegistrations)
{
    auto classRef = entry<void* (*)(const char*)>("pluginObjectType");
    // One buffer serves every lookup, so the pointer stays the same while the text changes. An
    // answer remembered by address alone would return TestBase for "dictionary".
    char name[32];
    std::snprintf(name, sizeof name, "%s", "TestBase");
    EXPECT_EQ(classRef(name), baseClass());
    std::snprintf(name, sizeof name, "%s", "dictionary");
    EXPECT_EQ(classRef(name), hostrt::findClass("Dictionary"));
    std::snprintf(name, sizeof name, "%s", "LaterQOB");
    // This miss must not stick: the same text is asked again below once the class is registered.
    EXPECT_EQ(classRef(name), nullptr);
    hostrt::ClassInfo info;
    info.name = "LaterQOB";
    hostrt::ClassInfo* later = hostrt::registerClass(std::move(info));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(classRef(name), later);
    EXPECT_EQ(classRef("LATERqob"), later);
}

TEST_F(HostTest, FieldPropertiesAreReadAndWrittenAtTheirOffsets)
{
    auto getInt = entry<unsigned char (*)(Object*, const char*, int32_t*)>("REALGetPropValueInt");
    auto setInt = entry<unsigned char (*)(Object*, const char*, int32_t)>("REALSetPropValueInt");
    auto getDouble =
        entry<unsigned char (*)(Object*, const char*, double*)>("REALGetPropValueDouble");
    auto getString =
        entry<unsigned char (*)(Object*, const char*, String**)>("REALGetPropValueString");
    auto setString =
        entry<unsigned char (*)(Object*, const char*, String*)>("REALSetPropValueString");
    auto unlockString = entry<void (*)(String*)>("REALUnlockString");
    Ref obj = Ref::adopt(hostrt::newInstance(*baseClass()));
    auto* data = static_cast<char*>(hostrt::instanceData(obj.object()));

    int32_t n = 0;
    EXPECT_TRUE(getInt(obj.object(), "count", &n));
    EXPECT_EQ(n, 7);  // written by the constructor
    EXPECT_TRUE(setInt(obj.object(), "Count", -3));
    EXPECT_EQ(*reinterpret_cast<int32_t*>(data), -3);
    double ratio = 1;
    // The 2 has to arrive as the double 2.0; copying the integer's bits into the field would read
    // back as something else.
    EXPECT_TRUE(setInt(obj.object(), "Ratio", 2));  // integers convert to the field's kind
    EXPECT_TRUE(getDouble(obj.object(), "Ratio", &ratio));
    EXPECT_EQ(ratio, 2.0);

    Ref title = hostrt::makeString("hello");
    EXPECT_TRUE(setString(obj.object(), "Title", title.string()));
    // The field at offset 16 holds the very string that was passed in, not a copy of it.
    EXPECT_EQ(*reinterpret_cast<String**>(data + 16), title.string());
    EXPECT_EQ(hostrt::references(title), 2) << "the field holds its own reference";
    String* read = nullptr;
    EXPECT_TRUE(getString(obj.object(), "Title", &read));
    EXPECT_EQ(read, title.string());
    EXPECT_EQ(hostrt::references(title), 3) << "a string read carries a reference for the caller";
    // Takes the count from 3 back to 2, the test's own reference and the field's, which the last
    // check depends on.
    unlockString(read);

    EXPECT_FALSE(getInt(obj.object(), "Missing", &n));
    EXPECT_FALSE(getInt(obj.object(), "Title", &n)) << "a string is no integer";
    // Writing null empties the field and releases the reference it held, so the count falls from 2
    // to 1.
    EXPECT_TRUE(setString(obj.object(), "Title", nullptr));
    EXPECT_EQ(hostrt::references(title), 1);
}

}  // namespace

namespace {

int32_t lastParam = 0;
double stored = 0;
// Both Scale accessors ignore the object and work on these globals, which lets the test see that
// they were called and with which param.
double getScale(Object*, int32_t param)
{
    lastParam = param;
    return stored;
}
void setScale(Object*, int32_t param, double v)
{
    lastParam = param;
    stored = v;
}
// A string getter hands its string to the host with a reference.
String* getName(Object*, int32_t)
{
    // The built string comes with one reference, which getName passes on by returning it without
    // unlocking.
    auto build = entry<String* (*)(const char*, int32_t)>("REALBuildString");
    return build("made", 4);
}

TEST_F(HostTest, AccessorPropertiesCallThePluginsFunctionsWithTheirParam)
{
    hostrt::ClassInfo info;
    info.name = "TestAccessors";
    // With real functions in the accessor places, the number after them is handed to each call as
    // its param, 42 for Scale. A null setter makes Name read-only.
    info.properties = {
        {"Scale", "Double", reinterpret_cast<void*>(&getScale), reinterpret_cast<void*>(&setScale),
         42, 0},
        {"Name", "String", reinterpret_cast<void*>(&getName), nullptr, 0, 0},
    };
    hostrt::ClassInfo* cls = hostrt::registerClass(std::move(info));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(hostrt::registerClass(hostrt::ClassInfo{.name = "testaccessors"}), nullptr)
        << "a name is registered once, whatever its case";
    auto getDouble =
        entry<unsigned char (*)(Object*, const char*, double*)>("REALGetPropValueDouble");
    auto getString =
        entry<unsigned char (*)(Object*, const char*, String**)>("REALGetPropValueString");
    auto setString =
        entry<unsigned char (*)(Object*, const char*, String*)>("REALSetPropValueString");
    auto unlockString = entry<void (*)(String*)>("REALUnlockString");
    Ref obj = hostrt::newInstance("TestAccessors");

    EXPECT_TRUE(
        hostrt::setProperty(obj.object(), "scale",
                            hostrt::PropValue{.kind = hostrt::PropValue::Kind::Double, .d = 1.25}));
    EXPECT_EQ(stored, 1.25);
    EXPECT_EQ(lastParam, 42);
    double d = 0;
    EXPECT_TRUE(getDouble(obj.object(), "Scale", &d));
    EXPECT_EQ(d, 1.25);

    String* s = nullptr;
    EXPECT_TRUE(getString(obj.object(), "Name", &s));
    EXPECT_EQ(hostrt::stringBytes(s), "made");
    // A count of 2 would mean the host had added a reference of its own that nobody gives back.
    EXPECT_EQ(hostrt::references(s), 1)
        << "the getter's reference passed through the host to the caller";
    unlockString(s);
    Ref other = hostrt::makeString("x");
    EXPECT_FALSE(setString(obj.object(), "Name", other.string())) << "no setter: read only";
}

}  // namespace
