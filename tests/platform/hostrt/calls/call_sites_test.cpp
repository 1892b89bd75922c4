// Call sites: the overload a site remembers is the one a call by name chooses, it is chosen again
// only when the kinds of the arguments (or the receiver's class) change, the libffi call
// interface is prepared once per declaration, and errors, exceptions and defaults come out of a
// remembered call as they do from a call by name.
#include "calls_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace hostrt;
using ::testing::HasSubstr;

namespace {

// Compares a site with a call by name made with the same receiver and arguments. The method
// pointers are compared as well as the values, so two overloads that happen to answer the same
// number are still told apart.
class CallSiteTest : public CallsTest
{
  protected:
    // What a call by name answers, and what the site answers for the same call, agree.
    static void expectSame(const CallResult& byName, const CallResult& bySite, const char* what)
    {
        EXPECT_EQ(bySite.called, byName.called) << what;
        EXPECT_EQ(bySite.error, byName.error) << what;
        EXPECT_EQ(bySite.method, byName.method) << what;
        EXPECT_EQ(bySite.value.kind(), byName.value.kind()) << what;
        EXPECT_EQ(bySite.value.number(), byName.value.number()) << what;
    }
};

}  // namespace

// Runs one table of calls both ways. Rows for the same method share a site, so their order
// matters: each row meets whatever choice the rows before it left behind, including the failed
// ones.
TEST_F(CallSiteTest, ASiteChoosesTheOverloadACallByNameChooses)
{
    Ref s = makeString("x");
    Ref other = makeObject("CallsQOB");
    Ref base = makeObject("BaseQOB");
    Ref leaf = makeObject("LeafQOB");
    Ref unrelated = makeObject("OtherQOB");
    struct Case
    {
        const char* what;
        const char* method;
        std::vector<Value> args;
    } cases[] = {
        {"integer", "pick", {int32_t(1)}},
        {"integer again", "pick", {int32_t(2)}},
        {"int64", "pick", {int64_t(1)}},
        {"double", "pick", {1.5}},
        {"single", "pick", {1.5f}},
        {"string", "pick", {Value(s)}},
        {"exact class", "pick", {Value(obj)}},
        {"another of the class", "pick", {Value(other)}},
        {"superclass", "pick", {Value(base)}},
        {"subclass", "pick", {Value(leaf)}},
        {"nil typed BaseQOB", "pick", {Value::nilOf("BaseQOB")}},
        {"nil typed LeafQOB", "pick", {Value::nilOf("LeafQOB")}},
        {"untyped nil is ambiguous", "pick", {nullptr}},
        {"unrelated class fits none", "pick", {Value(unrelated)}},
        {"boolean fits none", "pick", {true}},
        {"too many arguments", "pick", {int32_t(1), int32_t(2)}},
        {"integer after the failures", "pick", {int32_t(3)}},
        {"defaults filled in", "defaults", {int32_t(4)}},
        {"some defaults given", "defaults", {int32_t(1), 2.0, false, obj, int32_t(5)}},
        {"a parameter without default left out", "defaults", {}},
        {"defaults once more", "defaults", {int32_t(4)}},
        {"a whole declaration", "pick(o as BaseQOB) as integer", {Value(leaf)}},
        {"a whole declaration, nil", "pick(o as BaseQOB) as integer", {nullptr}},
    };
    std::map<std::string, CallSite> sites;
    for (const Case& c : cases) {
        // A site is added only the first time a method name appears; later rows get the existing
        // one back. A new site for each row would never exercise a remembered choice.
        auto [it, made] = sites.try_emplace(c.method, CallSite::method(c.method));
        CallResult byName = call(obj, c.method, c.args);
        CallResult bySite = it->second(obj, c.args);
        expectSame(byName, bySite, c.what);
    }
}

// Answers tell which overload ran, and the running count tells whether the site had to choose for
// it. Going from 1 to 7 keeps the count at 1, the double makes it 2, and going back to an integer
// makes it 3, because the site remembers only its latest choice.
TEST_F(CallSiteTest, ASiteChoosesAgainOnlyWhenTheArgumentKindsChange)
{
    Ref other = makeObject("CallsQOB");
    Ref leaf = makeObject("LeafQOB");
    CallSite pick = CallSite::method("pick");
    struct Step
    {
        const char* what;
        Value arg;
        int32_t answer;
        // The count can rise while the answer stays the same: an object of LeafQOB reaches the
        // overload that answers 4, as CallsQOB did, yet counts a fifth choice, since the
        // argument's class has changed. A typed nil likewise counts by the class it names.
        long choices;  // after the call
    } steps[] = {
        {"first call", int32_t(1), 1, 1},
        {"same kind", int32_t(7), 1, 1},
        {"a double", 2.5, 2, 2},
        {"a double again", 0.5, 2, 2},
        {"an integer again", int32_t(3), 1, 3},
        {"an object", Value(obj), 4, 4},
        {"another object of its class", Value(other), 4, 4},
        {"an object of a subclass", Value(leaf), 4, 5},
        {"nil of BaseQOB", Value::nilOf("BaseQOB"), 5, 6},
        {"nil of BaseQOB again", Value::nilOf("BaseQOB"), 5, 6},
        {"nil of LeafQOB", Value::nilOf("LeafQOB"), 4, 7},
    };
    for (const Step& s : steps) {
        CallResult r = pick(obj, {s.arg});
        ASSERT_TRUE(r.ok()) << s.what << ": " << r.error;
        EXPECT_EQ(r.value.integer(), s.answer) << s.what;
        EXPECT_EQ(pick.choiceCount(), s.choices) << s.what;
        // The remembered declaration must be the one that was really called, not just one with the
        // same answer.
        EXPECT_EQ(pick.chosen(), r.method) << s.what;
    }

    // A receiver of another class has members of its own to choose from.
    Ref base = makeObject("BaseQOB");
    // The method and its answer of 7 are the same for both receivers; only the receiver's class
    // differs, and that alone makes the site choose a second time.
    CallSite baseOnly = CallSite::method("baseOnly");
    EXPECT_EQ(baseOnly(obj).value.integer(), 7);
    EXPECT_EQ(baseOnly(obj).value.integer(), 7);
    EXPECT_EQ(baseOnly.choiceCount(), 1);
    EXPECT_EQ(baseOnly(base).value.integer(), 7);
    EXPECT_EQ(baseOnly.choiceCount(), 2);
}

TEST_F(CallSiteTest, TheCallInterfaceIsPreparedOncePerDeclarationAndWay)
{
    // All the expectations below are relative to this starting value, and each adds to the one
    // before it.
    long before = callInterfacesPrepared();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(call(obj, "integers", {int32_t(i), int32_t(1)}).ok());
    // Three calls by name and two through a site share one prepared interface, so together they
    // add 1.
    CallSite integers = CallSite::method("integers");
    ASSERT_TRUE(integers(obj, {int32_t(1), int32_t(2)}).ok());
    ASSERT_TRUE(integers(obj, {int32_t(3), int32_t(4)}).ok());
    EXPECT_EQ(callInterfacesPrepared(), before + 1);

    // Only the overload called is prepared.
    ASSERT_TRUE(call(obj, "pick", {1.5}).ok());
    EXPECT_EQ(callInterfacesPrepared(), before + 2);

    // The function and the setter of one row are two ways of calling it.
    ASSERT_TRUE(call(obj, "level").ok());
    // Reading level adds one and the first assignment another, which brings the total to 4; the
    // second assignment reuses the setter's.
    ASSERT_TRUE(assign(obj, "level", int32_t(3)).ok());
    ASSERT_TRUE(assign(obj, "level", int32_t(4)).ok());
    EXPECT_EQ(callInterfacesPrepared(), before + 4);

    // One argument or two, by name or by site, it is the same declaration of sum, so both calls
    // together add 1.
    ASSERT_TRUE(callShared("CallsQOB", "sum", {int32_t(1)}).ok());
    ASSERT_TRUE(CallSite::shared("CallsQOB", "sum")(nullptr, {int32_t(1), int32_t(2)}).ok());
    EXPECT_EQ(callInterfacesPrepared(), before + 5);
}

TEST_F(CallSiteTest, ASiteReportsWhatACallByNameReportsEachTime)
{
    Ref other = makeObject("CallsQOB");
    // The only reference is a temporary that ends with this statement, so the pointer names an
    // object that is no longer alive. It must only be passed on, never read through.
    Object* gone = makeObject("CallsQOB").object();
    struct Case
    {
        const char* what;
        const char* method;
        Object* receiver;
        std::vector<Value> args;
        const char* error;
    } cases[] = {
        {"nil receiver", "pick", nullptr, {int32_t(1)}, "called on nil"},
        {"receiver gone", "pick", gone, {int32_t(1)}, "gone"},
        {"no such method", "nothing", obj.object(), {}, "no method \"nothing\""},
        {"ambiguous", "pick", obj.object(), {nullptr}, "ambiguous"},
        {"no overload fits", "pick", obj.object(), {true}, "no overload of \"pick\""},
        {"argument gone", "pick", obj.object(), {gone}, "argument 1 is not a living"},
        {"ByRef", "byRef", obj.object(), {true}, "ByRef parameters are not supported"},
        {"unparsable declaration", "pick(o as", obj.object(), {nullptr}, "pick(o as"},
    };
    for (const Case& c : cases) {
        CallSite site = CallSite::method(c.method);
        // The second round uses a site that has already failed once. It must report the same error
        // again, neither calling anything nor answering from a half-made choice.
        for (int i = 0; i < 2; ++i) {
            CallResult byName = call(c.receiver, c.method, c.args);
            CallResult bySite = site(c.receiver, c.args);
            EXPECT_FALSE(bySite.called) << c.what;
            EXPECT_THAT(bySite.error, HasSubstr(c.error)) << c.what;
            expectSame(byName, bySite, c.what);
        }
    }

    // An argument that died after the site remembered its class is caught, not read.
    CallSite pick = CallSite::method("pick");
    ASSERT_TRUE(pick(obj, {other}).ok());
    // This object had the very class the site remembers for its argument, so matching classes are
    // not enough: whether the argument is alive has to be checked at every call. The call after it
    // shows that the failure leaves the site usable.
    Object* dying = makeObject("CallsQOB").object();
    EXPECT_THAT(pick(obj, {dying}).error, HasSubstr("argument 1 is not a living"));
    EXPECT_EQ(pick(obj, {other}).value.integer(), 4);
}

TEST_F(CallSiteTest, ARememberedCallHandsBackEachHostAndCocoaException)
{
    Ref message = makeString("boom");
    CallSite raise = CallSite::method("raiseNil");
    CallSite cocoa = CallSite::method("throwCocoa");
    for (int i = 0; i < 2; ++i) {
        // The method did run, so called is true although it raised. Callers must look at the
        // exception too before they use the value.
        CallResult r = raise(obj, {message});
        EXPECT_TRUE(r.called);
        EXPECT_EQ(r.exceptionClass(), "NilObjectException");
        EXPECT_EQ(r.exceptionMessage(), "boom");
        // The exception has moved into the result and is no longer pending, so the second round
        // cannot pick up the one from the first.
        EXPECT_FALSE(raisedException().has_value());
        EXPECT_NE(cocoa(obj).cocoaException, nullptr);
    }
    // Two calls and one choice: an exception does not make the site forget its overload.
    EXPECT_EQ(raise.choiceCount(), 1);
    drainPool();
}

TEST_F(CallSiteTest, EachRememberedCallGetsAStringOfItsOwnForAStringDefault)
{
    CallSite label = CallSite::method("label");
    Ref given = makeString("given");
    EXPECT_EQ(label(obj, {given}).value.integer(), 5);
    // A string that is given is passed as the same handle, not as a copy.
    EXPECT_EQ(fixture::last.p[0], given.get());
    for (int i = 0; i < 2; ++i) {
        CallResult r = label(obj);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.value.integer(), 4);                 // "none"
        EXPECT_FALSE(isLiveString(fixture::last.p[0]));  // made for the call, gone with it
    }
    // One choice with the argument given and one with it left out. The second call without it
    // reuses the remembered choice but still gets a fresh string, as the one from the first call
    // is already gone.
    EXPECT_EQ(label.choiceCount(), 2);
}

TEST_F(CallSiteTest, SitesMakeObjectsAndAssignAndReadAndWriteProperties)
{
    CallSite make = CallSite::newObject("CallsQOB");
    for (int32_t n : {3, 8}) {
        // Making an object needs no receiver, so null is passed here where a method call would
        // fail as called on nil.
        CallResult made = make(nullptr, {n});
        ASSERT_TRUE(made.ok()) << made.error;
        EXPECT_EQ(fixture::data(made.value.object())->count, n);
        // The result holds the only reference to the new object; a higher count would mean that
        // one was left behind while making it.
        EXPECT_EQ(references(made.owned), 1);
    }
    EXPECT_THAT(CallSite::newObject("NoSuchQOB")(nullptr).error,
                HasSubstr("cannot make an object of class \"NoSuchQOB\""));

    CallSite construct = CallSite::constructor();
    ASSERT_TRUE(construct(obj, {int32_t(9)}).ok());
    EXPECT_EQ(fixture::data(obj.get())->count, 9);
    EXPECT_TRUE(construct(makeObject("OtherQOB")).ok());  // no Constructor: New alone

    // The same site takes an integer, then a double, then a boolean that it refuses, so it has to
    // judge each kind anew. After the refusal of a boolean it also refuses a call with no value at
    // all.
    CallSite setLevel = CallSite::assignment("level");
    ASSERT_TRUE(setLevel(obj, {int32_t(6)}).ok());
    ASSERT_TRUE(setLevel(obj, {2.7}).ok());  // truncated, as by assign
    EXPECT_EQ(fixture::data(obj.get())->level, 2);
    EXPECT_EQ(setLevel(obj, {true}).error, assign(obj, "level", true).error);
    EXPECT_THAT(setLevel(obj, {}).error, HasSubstr("takes one value"));

    CallSite readCount = CallSite::propertyRead("count");
    CallSite writeCount = CallSite::propertyWrite("count");
    // Taken before the loop, whose two rounds each write once and read once. The total rises by 2,
    // so writes are not counted as reads.
    long reads = propertyReadCount("count");
    for (int32_t n : {12, 13}) {
        ASSERT_TRUE(writeCount(obj, {n}).ok());
        EXPECT_EQ(readCount(obj).value.integer(), n);
    }
    EXPECT_EQ(propertyReadCount("count"), reads + 2);
    Ref base = makeObject("BaseQOB");
    // The site last read from a CallsQOB object; with a BaseQOB receiver it must look the name up
    // again instead of using the property it remembers.
    EXPECT_EQ(readCount(base).error, readProperty(base, "count").error);
    EXPECT_THAT(readCount(base).error, HasSubstr("BaseQOB has no property \"count\""));
    EXPECT_EQ(writeCount(obj, {makeString("no")}).error,
              writeProperty(obj, "count", makeString("no")).error);
}

TEST_F(CallSiteTest, AMemberSiteFindsThePropertyOrElseTheMethodInEachReceiversClass)
{
    // "count" is a property of CallsQOB, "level" a method with a setter; BaseQOB has neither.
    CallSite readCount = CallSite::memberRead("count");
    CallSite writeCount = CallSite::memberWrite("count");
    CallSite readLevel = CallSite::memberRead("level");
    CallSite writeLevel = CallSite::memberWrite("level");
    Ref base = makeObject("BaseQOB");
    // Each round goes from CallsQOB to BaseQOB, so the second one starts with sites that last
    // found nothing and have to find the member again.
    for (int32_t n : {5, 6}) {
        ASSERT_TRUE(writeCount(obj, {n}).ok());
        CallResult count = readCount(obj);
        EXPECT_EQ(count.value.integer(), n);
        // Exactly one of property and method is set in a successful result, which tells the caller
        // how the member was found.
        EXPECT_TRUE(count.property && count.property->name == "count");
        EXPECT_EQ(count.method, nullptr);

        // The level is set 10 above the count, 15 against 5 and then 16 against 6, so a site that
        // reached the wrong member would give a wrong number.
        ASSERT_TRUE(writeLevel(obj, {n + 10}).ok());
        CallResult level = readLevel(obj);
        EXPECT_EQ(level.value.integer(), n + 10);
        EXPECT_EQ(level.property, nullptr);
        EXPECT_TRUE(level.method && level.method->decl.name == "level");

        // A class without the member answers so, and the site finds it again in CallsQOB.
        for (CallSite* s : {&readCount, &readLevel}) {
            CallResult none = (*s)(base);
            EXPECT_FALSE(none.called);
            EXPECT_TRUE(none.noMember);
        }
        EXPECT_TRUE(writeCount(base, {n}).noMember);
        EXPECT_TRUE(writeLevel(base, {n}).noMember);
    }
    // The property exists but the value does not fit it, so the error is the one a write by name
    // gives and not that of a missing member.
    EXPECT_THAT(writeCount(obj, {makeString("no")}).error,
                HasSubstr(writeProperty(obj, "count", makeString("no")).error));
    // A method site tells a missing member from an overload that does not fit.
    EXPECT_TRUE(CallSite::method("nothing")(obj).noMember);
    // The name exists, so although nothing is called noMember stays false; a caller that tries
    // something else when a member is missing must not do so here.
    CallResult noFit = CallSite::method("pick")(obj, {Value()});
    EXPECT_FALSE(noFit.called);
    EXPECT_FALSE(noFit.noMember);
}
