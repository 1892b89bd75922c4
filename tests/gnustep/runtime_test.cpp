// The runtime layer over the GNU runtime: typed sends, Objective-C exceptions carried through C++
// and back, classes whose instances are C++ types, autorelease pools.
#include <Foundation/Foundation.h>
#include <gtest/gtest.h>
#include <objc/testing.h>

#include <string>

namespace {

using namespace objc::literals;
using objc::send;

// The C++ exception carries the Objective-C object, so its name is fetched by an ordinary send.
// Callers keep a pool open for the strings this may autorelease.
std::string nameOf(const objc::Exception& e)
{
    return toStdString(send<NSString*>(e.object(), "name"_sel));
}

std::string reasonOf(const objc::Exception& e)
{
    return toStdString(send<NSString*>(e.object(), "reason"_sel));
}

TEST(GnustepRuntime, AnExceptionRaisedInsideGNUstepArrivesAsObjcException)
{
    objc::AutoreleasePool pool;
    NSString* s = NSStr("abc");
    try {
        // The valid indexes of "abc" are 0 to 2.
        send<unichar>(s, "characterAtIndex:"_sel, NSUInteger(7));
        FAIL() << "characterAtIndex: beyond the end raised nothing";
    } catch (const objc::Exception& e) {
        EXPECT_TRUE(e.isNSException());
        EXPECT_EQ(nameOf(e), "NSRangeException");
    }
}

TEST(GnustepRuntime, AnUnrecognizedSelectorRaisesNSInvalidArgumentException)
{
    objc::AutoreleasePool pool;
    try {
        send<id>(NSStr("abc"), "objectAtIndex:"_sel, NSUInteger(0));
        FAIL() << "an unrecognized selector raised nothing";
    } catch (const objc::Exception& e) {
        EXPECT_EQ(nameOf(e), "NSInvalidArgumentException");
    }
}

TEST(GnustepRuntime, MessagesToNilAnswerZero)
{
    // A structure result is the hard case: all four numbers must come back as zero, not just one
    // register's worth.
    NSRect r = send<NSRect>(nil, "rectValue"_sel);
    EXPECT_TRUE(NSEqualRects(r, NSZeroRect));
    EXPECT_EQ(send<NSInteger>(nil, "count"_sel), 0);
    EXPECT_EQ(send<id>(nil, "description"_sel), nil);
}

TEST(GnustepRuntime, StructuresAndFloatsTravelByValue)
{
    objc::AutoreleasePool pool;
    // The values are already rounded when they are stored in the rectangle, so the round trip
    // through NSValue can be compared exactly, even for 4e-3, which has no exact binary form.
    NSRect in = NSMakeRect(1.5f, -2.25f, 300.125f, 4e-3f);
    id value = send<id>("NSValue"_cls, "valueWithRect:"_sel, in);
    NSRect out = send<NSRect>(value, "rectValue"_sel);
    EXPECT_TRUE(NSEqualRects(in, out));
    id number = send<id>("NSNumber"_cls, "numberWithFloat:"_sel, 0.1f);
    EXPECT_EQ(send<float>(number, "floatValue"_sel), 0.1f);
    // Widening 0.1f gives about 0.100000001490116, not the double 0.1, so the expected value is
    // widened in the same way.
    EXPECT_EQ(send<double>(number, "doubleValue"_sel), double(0.1f));
}

// A class of the test's own whose instances are C++ objects.
int destroyed = 0;
// Deriving from objc_object lets a pointer to this type serve as an id. The initial 42 shows that
// the constructor ran, and the counter shows that the destructor did.
struct Counted : objc_object
{
    int value = 42;
    ~Counted() { ++destroyed; }
};

// A method is a plain function whose first two parameters are the receiver and the selector;
// typing the receiver as Counted gives direct access to its fields.
int valueOf(Counted* self, SEL)
{
    return self->value;
}

void raiseRange(Counted*, SEL)
{
    NSRaise(NSRangeException, "raised in C++");
}

Class countedClass()
{
    // A class name can be registered only once in a process, so the static initialiser runs on the
    // first call and the tests share the result.
    static Class cls = [] {
        Class c = objc::defineClass<Counted>("GSTestCounted", "NSObject"_cls);
        objc::addMethod<&valueOf>(c, "value");
        objc::addMethod<&raiseRange>(c, "raiseRange");
        return c;
    }();
    return cls;
}

TEST(GnustepRuntime, InstancesOfACxxTypeAreConstructedAndDestroyed)
{
    // The counter is shared by the tests in this file, so each test that checks it starts from
    // zero.
    destroyed = 0;
    auto* c = objc::create<Counted>(countedClass());
    EXPECT_EQ(send<int>(c, "value"_sel), 42);
    // Writing through the C++ pointer and reading by a send must reach the same memory.
    c->value = 7;
    EXPECT_EQ(send<int>(c, "value"_sel), 7);
    // The object is created with one reference owned by the caller, so a single release has to
    // destroy it.
    objc_release(c);
    EXPECT_EQ(destroyed, 1);
}

TEST(GnustepRuntime, AnAutoreleasePoolReleasesWhatItHolds)
{
    destroyed = 0;
    {
        objc::AutoreleasePool pool;
        // The only reference passes to the pool, so the object must survive until the inner scope
        // ends and be destroyed exactly then.
        objc_autorelease(objc::create<Counted>(countedClass()));
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

// The raise leaves a C++ method as an Objective-C exception, crosses GNUstep's own code
// (-performSelector:) and comes back to C++ with its name and reason.
TEST(GnustepRuntime, AnExceptionFromACxxMethodCrossesGNUstepBothWays)
{
    objc::AutoreleasePool pool;
    id c = objc_autorelease(objc::create<Counted>(countedClass()));
    try {
        // The selector travels as an argument, which puts GNUstep's own frames between this send
        // and the raise.
        send<id>(c, "performSelector:"_sel, "raiseRange"_sel);
        FAIL() << "the method's raise was lost";
    } catch (const objc::Exception& e) {
        EXPECT_EQ(nameOf(e), "NSRangeException");
        EXPECT_EQ(reasonOf(e), "raised in C++");
    }
}

TEST(GnustepRuntime, TheTraceRecordsEverySend)
{
    objc::AutoreleasePool pool;
    NSString* s = NSStr("abc");
    // Recording starts once the string exists and stops before the results are examined, so it
    // covers just the two sends between. A send to nil reaches no method but must be recorded too.
    objc::trace::start();
    send<NSUInteger>(s, "length"_sel);
    send<NSUInteger>(nil, "length"_sel);
    objc::trace::stop();
    std::vector<objc::TraceRecord> sent = objc::trace::of("length");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].receiver, static_cast<id>(s));
    EXPECT_EQ(sent[1].receiverClass, "nil");
}

}  // namespace
