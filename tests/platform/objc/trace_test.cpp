// The message trace and fault injection.
#include "zoo.h"

#include <gtest/gtest.h>

using namespace objc::literals;
using objc::send;

namespace {
// Messages sent between start and stop must show up as trace records, and sends that match an
// injected fault must raise the chosen object. Tests switch a hook on, send, switch it off and
// then compare the records, whose argument texts this helper joins with commas. Trace, faults and
// describer are state shared by the whole process, so each test stops its trace, uses up or clears
// its faults and removes its describer before it ends.
std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& a : v)
        s += (s.empty() ? "" : ",") + a;
    return s;
}
}  // namespace

TEST(Trace, OffByDefaultAndRecordsEverySendWhenOn)
{
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    send<int>(dog, "legs"_sel);
    EXPECT_EQ(objc_hooksActive, 0);
    EXPECT_TRUE(objc::trace::records().empty());

    objc::trace::start();
    id none = nullptr;
    // Widened to a double before printing, this 0.1f would read 0.10000000149011612. Nine
    // significant digits are enough to tell any float from its neighbours.
    send<void>(dog, "setWeight:"_sel, 0.1f);
    send<void>(none, "drawAt:size:"_sel, 0.1, dog);
    send<int>(zoo::cls("Dog"), "kingdomSize"_sel);
    send<BOOL>(dog, "isKindOfClass:"_sel, zoo::cls("Cat"));
    objc::trace::stop();
    // Sent after the stop, as the first legs was sent before the start, so neither may appear in
    // the records.
    send<int>(dog, "legs"_sel);

    const auto& r = objc::trace::records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].receiver, dog);
    EXPECT_EQ(r[0].receiverClass, "Dog");
    EXPECT_FALSE(r[0].classSide);
    EXPECT_EQ(r[0].selector, "setWeight:");
    EXPECT_EQ(joined(r[0].args), "0.100000001");  // a float shows its own digits
    EXPECT_EQ(r[1].receiver, nullptr);
    EXPECT_EQ(r[1].receiverClass, "nil");
    EXPECT_EQ(r[1].selector, "drawAt:size:");
    EXPECT_EQ(joined(r[1].args), "0.10000000000000001," + objc::describe(dog));
    EXPECT_EQ(r[2].receiverClass, "Dog");
    // The class name is "Dog" for an instance and for the class itself, so this flag is what tells
    // the two apart.
    EXPECT_TRUE(r[2].classSide);
    EXPECT_EQ(joined(r[3].args), "Cat");

    ASSERT_EQ(objc::trace::of("kingdomSize").size(), 1u);
    EXPECT_TRUE(objc::trace::of("legs").empty());
    objc::trace::start();  // starts a fresh record
    EXPECT_TRUE(objc::trace::records().empty());
    objc::trace::stop();
}

namespace {
// Names dogs only; for any other object the trace falls back to objc::describe.
std::string describeDogs(id obj)
{
    return object_getClass(obj) == zoo::cls("Dog") ? "a dog" : "";
}
}  // namespace

TEST(Trace, AnInstalledDescriberNamesObjects)
{
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    id cat = objc_autorelease(zoo::make("Cat"));
    objc::setObjectDescriber(&describeDogs);
    objc::trace::start();
    send<BOOL>(cat, "isEqual:"_sel, dog);
    send<BOOL>(dog, "isEqual:"_sel, cat);
    objc::trace::stop();
    // The describer would otherwise stay installed for the tests that follow.
    objc::setObjectDescriber(nullptr);
    ASSERT_EQ(objc::trace::records().size(), 2u);
    EXPECT_EQ(joined(objc::trace::records()[0].args), "a dog");
    EXPECT_EQ(joined(objc::trace::records()[1].args), objc::describe(cat));  // fell back
}

TEST(Trace, CharactersAreQuotedWithEscapesSoEveryRecordStaysOneLine)
{
    const struct
    {
        const char* text;
        const char* traced;
    } cases[] = {
        {"plain text", R"("plain text")"},
        {"two\nlines\r\n", R"("two\nlines\r\n")"},
        {"a\tb", R"("a\tb")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"\x01\x1B\x1F\x7F", R"("\x01\x1B\x1F\x7F")"},
        {"caf\u00E9 \u2713", "\"caf\u00E9 \u2713\""},  // UTF-8 stays as it is
        {"", R"("")"},
    };
    objc::trace::start();
    // Nil is enough as the receiver: no class has to implement say:, and the arguments are
    // recorded all the same.
    for (const auto& c : cases)
        send<void>(nullptr, "say:"_sel, c.text);
    // The cast keeps the argument typed as a C string. Its null is traced without quotes, so it
    // cannot be confused with the text "NULL".
    send<void>(nullptr, "say:"_sel, static_cast<const char*>(nullptr));
    objc::trace::stop();
    const auto& r = objc::trace::records();
    ASSERT_EQ(r.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(joined(r[i].args), cases[i].traced) << cases[i].text;
    EXPECT_EQ(joined(r.back().args), "NULL");
}

TEST(Trace, MemoryMessagesAreRecordedInOrder)
{
    zoo::cls("Dog");
    objc::trace::start();
    {
        // The scope ends before the trace stops, so the release sent by the draining pool, and the
        // dealloc it leads to, are recorded too.
        objc::AutoreleasePool pool;
        id dog = zoo::make("Dog");
        objc_autorelease(dog);
    }
    objc::trace::stop();
    std::vector<std::string> sels;
    for (const auto& r : objc::trace::records())
        sels.push_back(r.selector);
    EXPECT_EQ(joined(sels), "alloc,init,autorelease,release,dealloc");
}

TEST(Faults, TheNextCountSendsRaiseThenNormalServiceResumes)
{
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    id boom = zoo::make("Cat");
    // Counted while boom is alive, so the total is one lower once the spent fault releases it.
    long base = objc::liveObjectCount();
    objc::faults::inject("legs", boom, 2);
    EXPECT_EQ(objc_hooksActive, 1);
    objc_release(boom);  // the armed fault keeps it
    int raisedCount = 0;
    // The fault covers two sends: the first two raise boom, and the third reaches the method and
    // returns 4.
    for (int i = 0; i < 3; ++i) {
        try {
            EXPECT_EQ(send<int>(dog, "legs"_sel), 4);
        } catch (const objc::Exception& e) {
            EXPECT_EQ(e.object(), boom);
            ++raisedCount;
        }
    }
    EXPECT_EQ(raisedCount, 2);
    // Using up the count switches the hook off by itself, with no call to clear().
    EXPECT_EQ(objc_hooksActive, 0);
    EXPECT_EQ(objc::liveObjectCount(), base - 1);  // spent, the fault let its object go
    EXPECT_EQ(send<id>(nullptr, "legs"_sel), nullptr);
}

TEST(Faults, ClassFilterMatchesTheClassItsSubclassesAndTheirInstances)
{
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    id cat = objc_autorelease(zoo::make("Cat"));
    id boom = objc_autorelease(zoo::make("Cat"));
    // Tells whether a send raised a Cocoa exception; any other kind of exception would escape and
    // fail the test.
    auto raises = [&](id receiver, auto sel) {
        try {
            send<int>(receiver, sel);
        } catch (const objc::Exception&) {
            return true;
        }
        return false;
    };
    objc::faults::inject("legs", boom, 5, zoo::cls("Dog"));
    EXPECT_FALSE(raises(cat, "legs"_sel));
    EXPECT_FALSE(raises(nullptr, "legs"_sel));  // nothing runs for nil
    EXPECT_TRUE(raises(dog, "legs"_sel));
    // The fault still has sends left out of its 5, so it is the clearing that lets the dog answer
    // again.
    objc::faults::clear();
    EXPECT_FALSE(raises(dog, "legs"_sel));

    objc::faults::inject("kingdomSize", boom, 5, zoo::cls("Animal"));
    // Here the receiver is the class itself, and the filter must accept both Animal and a subclass
    // of it.
    EXPECT_TRUE(raises(reinterpret_cast<id>(zoo::cls("Dog")), "kingdomSize"_sel));
    EXPECT_TRUE(raises(reinterpret_cast<id>(zoo::cls("Animal")), "kingdomSize"_sel));
    objc::faults::clear();
    EXPECT_EQ(objc_hooksActive, 0);
}

TEST(Faults, FaultedSendsAreTraced)
{
    objc::AutoreleasePool pool;
    id dog = objc_autorelease(zoo::make("Dog"));
    // The dog is both the receiver and the object raised, and a count of 1 leaves the later weight
    // send unaffected.
    objc::faults::inject("setWeight:", dog, 1);
    objc::trace::start();
    EXPECT_THROW(send<void>(dog, "setWeight:"_sel, 1.5f), objc::Exception);
    objc::trace::stop();
    // The send is recorded with its arguments even though the fault raised in place of the method.
    ASSERT_EQ(objc::trace::of("setWeight:").size(), 1u);
    EXPECT_EQ(joined(objc::trace::of("setWeight:")[0].args), "1.5");
    EXPECT_EQ(send<float>(dog, "weight"_sel), 0.0f);  // the method never ran
}
