// Calling plugin methods by declaration: C types of every parameter kind, overload choice,
// declared defaults, shared methods, constructors, assignment through a setter, properties,
// exceptions handed back, and the autorelease pool around each call.
#include "calls_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <objc/testing.h>

using namespace hostrt;
using ::testing::HasSubstr;

// Each call goes through the host to a C function of the fixture, which saves what it received in
// fixture::last. The checks then compare both ends: the result as the host sees it and the
// arguments as the plugin saw them. fixture::last keeps a single call, so it must be read before
// the next one. The kind is checked beside the number because 2.5 as a single and 2.5 as a double
// compare equal.
TEST_F(CallsTest, ScalarsCrossWithTheCTypesOfTheirDeclaration)
{
    // integers returns a * 100 + b, so 3 and 4 give 304, and swapped arguments would give 403.
    CallResult r = call(obj, "integers", {int32_t(3), int32_t(4)});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.kind(), Value::Kind::Integer);
    EXPECT_EQ(r.value.integer(), 304);
    EXPECT_EQ(fixture::last.self, obj.get());

    r = call(obj, "real", {2.5, 0.25f});
    EXPECT_EQ(r.value.kind(), Value::Kind::Double);
    EXPECT_EQ(r.value.number(), 2.25);
    EXPECT_EQ(fixture::last.f, 0.25f);

    r = call(obj, "scale", {1.25f});
    EXPECT_EQ(r.value.kind(), Value::Kind::Single);
    EXPECT_EQ(r.value.number(), 2.5);

    // 2^40 does not fit in 32 bits; cut to its low half it would be 0 and come back as 1.
    r = call(obj, "wide", {int64_t(1) << 40});
    EXPECT_EQ(r.value.kind(), Value::Kind::Int64);
    EXPECT_EQ(r.value.int64(), (int64_t(1) << 40) + 1);

    r = call(obj, "negate", {true});
    EXPECT_EQ(r.value.kind(), Value::Kind::Boolean);
    EXPECT_FALSE(r.value.boolean());
    EXPECT_EQ(fixture::last.b, 1);
}

TEST_F(CallsTest, MixedParametersKeepTheirOrderAndWidths)
{
    Ref s = makeString("text");
    // Parameters of different sizes sit next to each other, so a wrong width for one could spoil
    // those after it. 5000000000 also needs more than 32 bits.
    CallResult r = call(obj, "mixed", {int32_t(-7), 0.5, true, 2.25f, int64_t(5000000000), s});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(fixture::last.i, -7);
    EXPECT_EQ(fixture::last.d, 0.5);
    EXPECT_EQ(fixture::last.b, 1);
    EXPECT_EQ(fixture::last.f, 2.25f);
    EXPECT_EQ(fixture::last.l, 5000000000);
    EXPECT_EQ(fixture::last.p[0], s.get());
    EXPECT_EQ(r.value.number(), -7 + 0.5 + 1 + 2.25 + 5000000000.0);
}

TEST_F(CallsTest, NumbersConvertToTheDeclaredTypes)
{
    // A double for an integer is truncated; integers widen to double and single.
    EXPECT_EQ(call(obj, "integers", {2.9, int32_t(1)}).value.integer(), 201);
    // Truncation goes toward zero: -2.9 becomes -2, and -2 * 100 + 1 is -199, where rounding down
    // would give -299.
    EXPECT_EQ(call(obj, "integers", {-2.9, int64_t(1)}).value.integer(), -199);
    CallResult r = call(obj, "real", {int32_t(1), int32_t(2)});
    EXPECT_EQ(r.value.number(), -1.0);
    EXPECT_EQ(fixture::last.f, 2.0f);
    // Booleans and strings do not convert.
    EXPECT_FALSE(call(obj, "integers", {true, int32_t(1)}).called);
    EXPECT_FALSE(call(obj, "negate", {int32_t(1)}).called);
}

TEST_F(CallsTest, StringsObjectsWindowsAndDictionariesPassAsHandles)
{
    Ref s = makeString("abc");
    Ref other = makeObject("CallsQOB");
    Ref window = makeWindow(nullptr);
    Ref dict = makeDictionary({});
    CallResult r = call(obj, "objects", {s, other, window, dict});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(fixture::last.p[0], s.get());
    EXPECT_EQ(fixture::last.p[1], other.get());
    EXPECT_EQ(fixture::last.p[2], window.get());
    EXPECT_EQ(fixture::last.p[3], dict.get());

    // nil fits every object parameter.
    r = call(obj, "objects", {nullptr, nullptr, nullptr, nullptr});
    // The loop below needs this check first: a cleared record has null pointers too, so the nulls
    // prove something only once the call is known to have succeeded.
    ASSERT_TRUE(r.ok()) << r.error;
    for (void* p : fixture::last.p)
        EXPECT_EQ(p, nullptr);

    // An object of another class does not fit a window or a CallsQOB parameter.
    EXPECT_THAT(call(obj, "objects", {s, other, other, dict}).error, HasSubstr("no overload"));
    EXPECT_FALSE(call(obj, "objects", {s, dict, window, dict}).called);
}

TEST_F(CallsTest, OverloadsAreChosenByTheArgumentTypes)
{
    Ref s = makeString("x");
    Ref base = makeObject("BaseQOB");
    // LeafQOB derives from CallsQOB, which derives from BaseQOB, so a leaf object fits both class
    // overloads and the nearer one must win. A nil made with nilOf is expected to be ranked like
    // an object of the class it names.
    Ref leaf = makeObject("LeafQOB");
    // Each pick overload returns its own number: 1 integer, 2 double, 3 string, 4 CallsQOB, 5
    // BaseQOB. The answer therefore tells which function ran.
    struct Case
    {
        const char* what;
        Value arg;
        int32_t chosen;
    } cases[] = {
        {"integer", int32_t(1), 1},
        {"int64 prefers integer to double", int64_t(1), 1},
        {"double", 1.5, 2},
        {"single prefers double", 1.5f, 2},
        {"string", Value(s), 3},
        {"exact class", Value(obj), 4},
        {"superclass object", Value(base), 5},
        {"nearest superclass", Value(leaf), 4},
        {"nil typed BaseQOB", Value::nilOf("BaseQOB"), 5},
        {"nil typed LeafQOB", Value::nilOf("LeafQOB"), 4},
    };
    for (const Case& c : cases) {
        CallResult r = call(obj, "pick", {c.arg});
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error;
        EXPECT_EQ(r.value.integer(), c.chosen) << c.what;
    }
}

TEST_F(CallsTest, AnOverloadThatCannotBeChosenIsReportedAndNothingIsCalled)
{
    Ref other = makeObject("OtherQOB");
    // A bare nil names no class, so no object overload is nearer than another. The host must
    // refuse instead of picking one, and the error lists candidates by their declarations.
    CallResult r = call(obj, "pick", {nullptr});
    EXPECT_FALSE(r.called);
    EXPECT_THAT(r.error, HasSubstr("ambiguous"));
    EXPECT_THAT(r.error, HasSubstr("pick(o as BaseQOB) as integer"));
    EXPECT_THAT(call(obj, "pick", {other}).error, HasSubstr("no overload of \"pick\""));
    EXPECT_FALSE(call(obj, "pick", {true}).called);
    EXPECT_FALSE(call(obj, "pick", {int32_t(1), int32_t(2)}).called);
    EXPECT_THAT(call(obj, "nothing").error, HasSubstr("no method \"nothing\""));
    EXPECT_FALSE(call(Ref(), "pick", {int32_t(1)}).called);
    // The temporary Ref gives up the only reference at the end of this statement, so gone points
    // to an object that no longer exists. It is tried as the target and then as an argument, and
    // each must give its own error.
    Object* gone = makeObject("CallsQOB").object();
    EXPECT_THAT(call(gone, "pick", {int32_t(1)}).error, HasSubstr("gone"));
    EXPECT_THAT(call(obj, "pick", {gone}).error, HasSubstr("argument 1 is not a living"));
    // byRef shares its C function with negate, so the declaration alone makes it uncallable, and
    // the error must name that reason.
    CallResult byRef = call(obj, "byRef", {true});
    EXPECT_FALSE(byRef.called);
    EXPECT_THAT(byRef.error, HasSubstr("ByRef parameters are not supported"));
}

TEST_F(CallsTest, AWholeDeclarationCallsThatOverload)
{
    CallResult r = call(obj, "pick(o as BaseQOB) as integer", {nullptr});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.integer(), 5);
    EXPECT_EQ(r.method->text, "pick(o as BaseQOB) as integer");
}

TEST_F(CallsTest, MissingArgumentsTakeTheDeclaredDefaults)
{
    CallResult r = call(obj, "defaults", {int32_t(4)});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(fixture::last.i, 4);
    EXPECT_EQ(fixture::last.d, 1.5);
    EXPECT_EQ(fixture::last.b, 1);
    EXPECT_EQ(fixture::last.p[0], nullptr);
    // defaults packs its last two parameters as n * 1000 + h, so the declared -3 and &h10 (16)
    // give -2984.
    EXPECT_EQ(fixture::last.l, -3 * 1000 + 16);

    r = call(obj, "defaults", {int32_t(1), 2.0, false, obj, int32_t(5)});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(fixture::last.b, 0);
    EXPECT_EQ(fixture::last.p[0], obj.get());
    EXPECT_EQ(fixture::last.l, 5 * 1000 + 16);

    // A parameter without a default cannot be left out.
    EXPECT_FALSE(call(obj, "defaults").called);
}

TEST_F(CallsTest, InheritedMethodsAreFoundThroughTheSuperclass)
{
    EXPECT_EQ(call(obj, "baseOnly").value.integer(), 7);
    Ref base = makeObject("BaseQOB");
    EXPECT_THAT(call(base, "integers", {int32_t(1), int32_t(2)}).error, HasSubstr("no method"));
}

TEST_F(CallsTest, SharedMethodsTakeOnlyTheirParametersAndTheirResultOwnsTheReference)
{
    CallResult r = callShared("CallsQOB", "make", {int32_t(5)});
    ASSERT_TRUE(r.ok()) << r.error;
    Object* made = r.value.object();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(className(made), "CallsQOB");
    EXPECT_EQ(fixture::data(made)->count, 5);
    // This is the one reference PluginNewInstance gave to make. If the host took another for the
    // result, the object would outlive r.owned.
    EXPECT_EQ(references(made), 1);
    EXPECT_EQ(r.owned.get(), made);

    EXPECT_EQ(callShared("CallsQOB", "sum", {int32_t(1)}).value.integer(), 3);
    EXPECT_THAT(callShared("NoSuchQOB", "sum").error, HasSubstr("no class"));
    EXPECT_FALSE(callShared("CallsQOB", "integers", {int32_t(1), int32_t(2)}).called);
}

TEST_F(CallsTest, AReturnedObjectPassesItsReferenceToTheCaller)
{
    Ref other = makeObject("CallsQOB");
    {
        CallResult r = call(obj, "anything", {other});
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.value.object(), other.object());
        // One reference belongs to other, and the second was taken by anything before it returned.
        // The end of the block destroys r, which must release that second one.
        EXPECT_EQ(references(other), 2);
    }
    EXPECT_EQ(references(other), 1);
}

TEST_F(CallsTest, AScalarForAVariantParameterTravelsInAVariant)
{
    // anything returns its argument, so the result is the very object the host built to carry the
    // 9 to the plugin.
    CallResult r = call(obj, "anything", {int32_t(9)});
    ASSERT_TRUE(r.ok()) << r.error;
    Object* v = r.value.object();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(getInt32(v, "Type"), std::optional<int32_t>(kTypeInteger));
    EXPECT_EQ(getInt32(v, "Int32Value"), std::optional<int32_t>(9));
}

TEST_F(CallsTest, NewRunsTheConstructorCallbackAndConstructorTheChosenOverload)
{
    // The constructor callback sets scale, and the Constructor without parameters would set count
    // to 1. A scale of 1.5 with a count of 0 shows that making the object ran the callback alone.
    EXPECT_EQ(fixture::data(obj.get())->scale, 1.5f);
    EXPECT_EQ(fixture::data(obj.get())->count, 0);

    EXPECT_TRUE(construct(obj).ok());
    EXPECT_EQ(fixture::data(obj.get())->count, 1);
    EXPECT_TRUE(construct(obj, {int32_t(9)}).ok());
    EXPECT_EQ(fixture::data(obj.get())->count, 9);

    // A CallsQOB argument selects the copying overload, which carries the count of 9 over to the
    // new object.
    CallResult made = newObject("CallsQOB", {obj});
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_EQ(fixture::data(made.value.object())->count, 9);
    EXPECT_EQ(made.method->text, "Constructor(other as CallsQOB)");
    EXPECT_FALSE(makeObject("NoSuchQOB"));
}

TEST_F(CallsTest, AClassWithoutConstructorsIsMadeByNewAlone)
{
    Ref other = makeObject("OtherQOB");
    // OtherQOB has no Constructor row. Without arguments that counts as success and method stays
    // null; with an argument nothing can take it, so it is an error.
    CallResult r = construct(other);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.method, nullptr);
    EXPECT_THAT(construct(other, {int32_t(1)}).error, HasSubstr("no method \"Constructor\""));
}

TEST_F(CallsTest, TheDestructorCallbackRunsWhenTheLastReferenceGoes)
{
    // The counter runs over the whole process, so only the difference counts. obj holds the only
    // reference to its object.
    int before = fixture::destroyed;
    obj = Ref();
    EXPECT_EQ(fixture::destroyed, before + 1);
}

TEST_F(CallsTest, AssignmentGoesThroughTheSetterOfTheMethodRow)
{
    CallResult r = assign(obj, "level", int32_t(6));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(fixture::last.method, "setLevel");
    EXPECT_EQ(call(obj, "level").value.integer(), 6);
    EXPECT_TRUE(assign(obj, "Level", 2.7).ok());  // names ignore case; the double is truncated
    EXPECT_EQ(fixture::data(obj.get())->level, 2);

    EXPECT_THAT(assign(obj, "level", true).error, HasSubstr("cannot assign"));
    // The pooled row has a null setter, which gives a different error from a value of the wrong
    // type, as in the line above.
    EXPECT_THAT(assign(obj, "pooled", int32_t(1)).error, HasSubstr("cannot be assigned"));
}

TEST_F(CallsTest, FieldPropertiesAreReadAndWrittenAtTheirOffsets)
{
    fixture::Data* d = fixture::data(obj.get());
    // The host writes into the object's data at the offset given in the property row, so d sees
    // the new values without a plugin function running.
    ASSERT_TRUE(writeProperty(obj, "count", int32_t(12)).ok());
    ASSERT_TRUE(writeProperty(obj, "flag", true).ok());
    ASSERT_TRUE(writeProperty(obj, "ratio", 0.75).ok());
    EXPECT_EQ(d->count, 12);
    EXPECT_EQ(d->flag, 1);
    EXPECT_EQ(d->ratio, 0.75);
    d->count = 13;
    EXPECT_EQ(readProperty(obj, "count").value.integer(), 13);
    EXPECT_TRUE(readProperty(obj, "flag").value.boolean());
    EXPECT_EQ(readProperty(obj, "ratio").value.number(), 0.75);

    // An object field holds its own reference.
    Ref other = makeObject("CallsQOB");
    ASSERT_TRUE(writeProperty(obj, "owner", other).ok());
    EXPECT_EQ(d->owner, other.get());
    EXPECT_EQ(references(other), 2);
    EXPECT_EQ(readProperty(obj, "owner").value.object(), other.object());
    ASSERT_TRUE(writeProperty(obj, "owner", nullptr).ok());
    EXPECT_EQ(references(other), 1);

    EXPECT_THAT(readProperty(obj, "missing").error, HasSubstr("no property"));
    EXPECT_THAT(writeProperty(obj, "flag", makeString("no")).error, HasSubstr("cannot assign"));
}

// The reference an object field holds is the class's: the one the class took is given back when
// the host replaces the value, and the one the host took for the new value is the class's to
// give back.
TEST_F(CallsTest, AnObjectFieldTheHostWritesKeepsTheClassesReferencesBalanced)
{
    auto lock = reinterpret_cast<void (*)(Object*)>(resolver()("REALLockObject"));
    auto unlock = reinterpret_cast<void (*)(Object*)>(resolver()("REALUnlockObject"));
    fixture::Data* d = fixture::data(obj.get());
    Ref first = makeObject("OtherQOB"), second = makeObject("OtherQOB");
    lock(first.object());  // stored with a lock, as a constructor stores its owner
    d->owner = first.get();
    // first has two references here, the test's and the field's. Replacing the value must release
    // the field's reference and take one on second, so first falls to 1 and second rises to 2.
    ASSERT_TRUE(writeProperty(obj, "owner", second).ok());
    EXPECT_EQ(references(first), 1);
    unlock(static_cast<Object*>(d->owner));  // given back, as a destructor does
    // The fixture's destructor callback does not touch owner, so the test empties the field itself
    // once its reference is given back.
    d->owner = nullptr;
    EXPECT_EQ(references(second), 1);
    EXPECT_EQ(imbalanceReport(), "");
}

TEST_F(CallsTest, PropertiesWithFunctionsGoThroughThemWithTheirParameter)
{
    fixture::data(obj.get())->count = 4;
    CallResult r = readProperty(obj, "doubled");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.integer(), 8);
    EXPECT_EQ(fixture::last.method, "doubledGet");
    // 77 is the offset word of the property row, handed to the function as its parameter because
    // the row names functions instead of field access.
    EXPECT_EQ(fixture::last.i, 77);
    ASSERT_TRUE(writeProperty(obj, "doubled", int32_t(20)).ok());
    EXPECT_EQ(fixture::last.method, "doubledSet");
    EXPECT_EQ(fixture::data(obj.get())->count, 10);
}

TEST_F(CallsTest, AHostExceptionRaisedDuringTheCallIsHandedBackAndCleared)
{
    Ref message = makeString("boom");
    CallResult r = call(obj, "raiseNil", {message});
    EXPECT_TRUE(r.called);
    ASSERT_TRUE(r.raised());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.exceptionClass(), "NilObjectException");
    EXPECT_EQ(r.exceptionMessage(), "boom");
    EXPECT_EQ(r.exception->errorNumber, 0);
    EXPECT_EQ(fixture::last.i, 1);  // the plugin went on after raising
    // The pending exception must be gone once it is handed back, or the next call would report it
    // again; the integers call below checks that.
    EXPECT_FALSE(raisedException().has_value());

    EXPECT_FALSE(call(obj, "integers", {int32_t(1), int32_t(1)}).raised());
}

TEST_F(CallsTest, ACocoaExceptionLeavingThePluginIsHandedBack)
{
    long live = objc::liveObjectCount();
    {
        CallResult r = call(obj, "throwCocoa");
        EXPECT_TRUE(r.called);
        ASSERT_NE(r.cocoaException, nullptr);
        EXPECT_FALSE(r.ok());
        // The plugin autoreleased this object before throwing it, yet it must still be usable
        // after the call has returned, so the result has to keep it alive.
        EXPECT_STREQ(object_getClassName(r.cocoaException->object()), "NSObject");
    }
    // The result ended with the block above. Anything left in the test's own pool goes here, and
    // the thrown object must then be gone.
    drainPool();
    EXPECT_EQ(objc::liveObjectCount(), live);
}

TEST_F(CallsTest, EachCallRunsInsideItsOwnAutoreleasePool)
{
    long live = objc::liveObjectCount();
    ASSERT_TRUE(call(obj, "pooled").ok());
    // pooled counts after autoreleasing its object, so the extra one shows that the object stays
    // alive until the function has returned.
    EXPECT_EQ(fixture::last.liveDuring, live + 1);
    // Drained when the call returned, not by the test's pool.
    EXPECT_EQ(objc::liveObjectCount(), live);
}
