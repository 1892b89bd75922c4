// Host exceptions raised by the plugin, the guarded call and the translation of Cocoa
// exceptions, and CocoaInit, with and without the sibling plugin.
#include <Foundation/Foundation.h>
#include <Foundation/FoundationTesting.h>
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>
#include <objc/testing.h>
#include <siblings/siblings.h>

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "balance.h"
#include "host/entries.h"
#include "host/exceptions.h"
#include "host/registration.h"
#include "host/siblings.h"
#include "host/wrappers.h"

namespace {

using namespace objc::literals;
using hostrt::Ref;
using objc::send;

// Drives the plugin's exception handling on a test host. RaiseException builds a host exception
// and hands it over, guarded() turns an NSException thrown by a Cocoa message into a log line and
// a host exception, and CocoaInit looks for the sibling plugin's support. A raised exception
// merely waits with the host, so tests read it back with raisedException() and must clear it
// before the next one. Injected faults make a chosen selector throw. Whether loadSiblings() ran
// first decides if the translation uses the siblings' exception class or falls back to
// RuntimeException.
class HostExceptions : public BalanceTest
{
  protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        gResolver = hostrt::resolver();
        NSLogSetEcho(false);
        NSLogClear();
    }
    void TearDown() override
    {
        // A fault left injected could make a later, unrelated message with the same selector
        // throw. The base tear-down comes last, the reverse of SetUp.
        objc::faults::clear();
        hostrt::clearRaisedException();  // the host would have raised it in the program by now
        BalanceTest::TearDown();
    }

    // Comes from a convenience constructor, so it is autoreleased and callers do not release it.
    // Its name and reason are the parts that reappear in the log line and in the fallback message.
    static id rangeException()
    {
        return send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                        NSStr("NSRangeException"), NSStr("index 3 beyond bounds"), nil);
    }

    // A guarded getter whose Cocoa message raises `exception`: [array count] answering non-zero.
    static bool guardedGetter(id exception)
    {
        id array = send<id>("NSMutableArray"_cls, "array"_sel);
        // With one element the count is 1 and the getter would answer true, so a false result can
        // only be the default that guarded() gives after a failure.
        send<void>(array, "addObject:"_sel, send<id>("NSNull"_cls, "null"_sel));
        objc::faults::inject("count", exception);
        return guarded(false, [&] { return send<NSUInteger>(array, "count"_sel) != 0; });
    }
};

TEST_F(HostExceptions, RaiseExceptionMakesTheNamedClassOrFallsBackToRuntimeException)
{
    // The rows cover a known class, an unknown one that falls back while keeping its message and
    // error number, and null and empty messages, which both leave the field nil.
    struct Case
    {
        const char* className;
        const char* message;
        unsigned long errorNumber;
        const char* raisedClass;
        bool messageIsNil;
    } cases[] = {
        {"NilObjectException", "window is nil", 0, "NilObjectException", false},
        {"NoSuchException", "window is nil", 0, "RuntimeException", false},
        {"NoSuchException", "kept", 7, "RuntimeException", false},
        {"IllegalCastException", nullptr, 0, "IllegalCastException", true},
        {"IllegalCastException", "", 0, "IllegalCastException", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " / " + (c.message ? c.message : "(null)"));
        // Starts the counts again for each row, so the build and unlock checks below speak of one
        // call to RaiseException.
        hostrt::resetEntryCounts();
        RaiseException(c.className, c.message, c.errorNumber);

        auto raised = hostrt::raisedException();
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ(raised->className, c.raisedClass);
        EXPECT_EQ(raised->messageIsNil, c.messageIsNil);
        if (!c.messageIsNil) {
            EXPECT_EQ(raised->message, c.message);
        }
        EXPECT_EQ(raised->errorNumber, int32_t(c.errorNumber));
        // No string is built for a null or empty message. Otherwise one is built and the plugin's
        // lock on it is given back once, leaving the exception's own reference.
        EXPECT_EQ(hostrt::callCount("REALBuildString"), c.messageIsNil ? 0 : 1);
        EXPECT_EQ(hostrt::callCount("REALUnlockString"), c.messageIsNil ? 0 : 1);
        // Without this, has_value() in the next row could be satisfied by this row's exception.
        hostrt::clearRaisedException();
    }
}

// A step whose entry the host lacks is skipped and the steps after it still run.
struct MissingEntryCase
{
    const char* entry;
    // False just for the missing raise entry; a field that cannot be set does not stop the
    // exception.
    bool raised;
    bool messageIsNil;
    // The test asks for 7, so 0 in a raised case means that the step setting the number was
    // skipped.
    int32_t errorNumber;
};

void PrintTo(const MissingEntryCase& c, std::ostream* os)
{
    *os << c.entry;
}

// HostExceptions already brings in the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class RaiseExceptionWithout : public HostExceptions,
                              public ::testing::WithParamInterface<MissingEntryCase>
{
};

TEST_P(RaiseExceptionWithout, SkipsThatStepAndGivesEverythingBack)
{
    const MissingEntryCase& c = GetParam();
    hostrt::removeEntry(c.entry);
    RaiseException("NilObjectException", "message", 7);
    auto raised = hostrt::raisedException();
    ASSERT_EQ(raised.has_value(), c.raised);
    if (raised) {
        EXPECT_EQ(raised->className, "NilObjectException");
        EXPECT_EQ(raised->messageIsNil, c.messageIsNil);
        EXPECT_EQ(raised->errorNumber, c.errorNumber);
    }
    // Holds also when nothing was raised: the plugin's locks on the object and on the message are
    // given back once each, whichever step was skipped.
    EXPECT_EQ(hostrt::callCount("REALUnlockObject"), 1);
    EXPECT_EQ(hostrt::callCount("REALUnlockString"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RaiseExceptionWithout,
    ::testing::Values(MissingEntryCase{"RuntimeRaiseException", false, false, 0},
                      MissingEntryCase{"REALSetPropValueString", true, true, 7},
                      MissingEntryCase{"REALSetPropValueInt", true, false, 0}),
    [](const auto& info) { return std::string(info.param.entry); });

// A shared method that raises and then goes on: the code after RaiseException runs while the
// exception waits with the host, which raises it in the host program once the call returns.
bool pendingAfterRaise = false;
int32_t raiseThenGoOn()
{
    RaiseException("NilObjectException", "checked", 0);
    // Recorded inside the method, because once the call has returned the test sees only what the
    // host made of the exception.
    pendingAfterRaise = hostrt::raisedException().has_value();
    return 7;
}

TEST_F(HostExceptions, CallerGoesOnAfterRaiseAndTheHostRaisesOnceTheCallReturns)
{
    // Static, like the definition below, so the tables stay valid after registration whatever the
    // host keeps of them.
    static REALmethodEntry shared[] = {
        {reinterpret_cast<REALproc>(&raiseThenGoOn), nullptr, "Check() as Integer", 0x4, {}}};
    static REALclassDefinition d{};
    d.name = "RaiseThenGoOnQOB";
    d.sharedMethods = shared;
    d.sharedMethodCount = 1;
    // The plugin's version and the one announced to the host are set to the same 12 before
    // registering, since the definition is laid out and read by them.
    CurrentREALControlVersion = 12;
    RegisterPluginVersion(12);
    registerPluginClass(d);

    hostrt::CallResult r = hostrt::callShared("RaiseThenGoOnQOB", "Check");
    ASSERT_TRUE(r.called) << r.error;
    EXPECT_TRUE(pendingAfterRaise);
    // The return value arrives although an exception was raised: raising does not unwind the
    // method, so its code must return something sensible itself.
    EXPECT_EQ(r.value.integer(), 7);
    EXPECT_EQ(r.exceptionClass(), "NilObjectException");
    EXPECT_EQ(r.exceptionMessage(), "checked");
}

// The raised exception's "Message" string: its bytes and the encoding it is marked with.
std::pair<std::string, uint32_t> raisedMessage()
{
    auto raised = hostrt::raisedException();
    if (!raised) return {"(nothing raised)", 0};
    hostrt::PropValue message;
    if (!hostrt::getProperty(raised->object.object(), "Message", message) || !message.s)
        return {"(no message)", 0};
    Ref held = Ref::adopt(message.s);  // the read's reference
    return {hostrt::stringBytes(message.s), message.s->encoding};
}

TEST_F(HostExceptions, MessageIsMarkedAsciiOrUtf8ByWhatItHolds)
{
    RaiseException("RuntimeException", "plain text", 0);
    EXPECT_EQ(raisedMessage(),
              std::make_pair(std::string("plain text"), uint32_t(kCFStringEncodingASCII)));
    hostrt::clearRaisedException();
    // The literal is split before the e because a hex escape takes in all hex digits after it, and
    // e is one. Both non-ASCII letters take two bytes, which forces the UTF-8 mark.
    RaiseException("RuntimeException",
                   "Gr\xC3\xB6\xC3\x9F"
                   "e",
                   0);
    EXPECT_EQ(raisedMessage(), std::make_pair(std::string("Gr\xC3\xB6\xC3\x9F"
                                                          "e"),
                                              uint32_t(kCFStringEncodingUTF8)));
}

// Without the sibling support the fallback message carries the reason as Cocoa gives it.
TEST_F(HostExceptions, FallbackMessageWithANonAsciiReasonIsMarkedUtf8)
{
    // The number sign takes three UTF-8 bytes; the space after it ends the last hex escape, so
    // this literal needs no split.
    id exception = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                            NSStr("NSRangeException"), NSStr("Index \xE2\x84\x96 3"), nil);
    EXPECT_FALSE(guardedGetter(exception));
    EXPECT_EQ(raisedMessage(), std::make_pair(std::string("NSRangeException: Index \xE2\x84\x96 3"),
                                              uint32_t(kCFStringEncodingUTF8)));
}

// Marking the encoding is a step of its own: when its entry is missing, the bytes still reach the
// Message property.
TEST_F(HostExceptions, WithoutSetStringEncodingTheMessageIsStillSet)
{
    hostrt::removeEntry("REALSetStringEncoding");
    RaiseException("NilObjectException", "no encoding", 0);
    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->message, "no encoding");
}

TEST_F(HostExceptions, WhenNoExceptionCanBeMadeNothingIsRaisedAndTheMessageIsDropped)
{
    hostrt::removeEntry("PluginNewInstance");
    RaiseException("NilObjectException", "lost", 0);
    EXPECT_FALSE(hostrt::raisedException().has_value());
    EXPECT_EQ(hostrt::raiseCount(), 0);
    // The first request is for NilObjectException and the second for the RuntimeException
    // fallback. A failed lookup is not remembered, so both reach the resolver.
    EXPECT_EQ(hostrt::resolutionCount("PluginNewInstance"), 2) << "asked again for the fallback";
    // The message string had been built although no object came to hold it, so its lock has to be
    // given back on this path too.
    EXPECT_EQ(hostrt::callCount("REALUnlockString"), 1);
}

TEST_F(HostExceptions, GuardedGetterWithoutSiblingsRaisesRuntimeExceptionNamingTheException)
{
    EXPECT_FALSE(guardedGetter(rangeException()));

    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->className, "RuntimeException");
    EXPECT_EQ(raised->message, "NSRangeException: index 3 beyond bounds");
    EXPECT_EQ(raised->errorNumber, 0);
    // The log line has the name, the reason and the userInfo, which is nil here and therefore
    // prints as (null).
    EXPECT_EQ(NSLogLines(),
              std::vector<std::string>{"A NSRangeException: index 3 beyond bounds, Info: (null)"});
}

TEST_F(HostExceptions, GuardedGetterWithSiblingsRaisesTheSiblingsHostException)
{
    ASSERT_TRUE(siblings::loadSiblings());
    id exception = rangeException();
    // Started after the exception is made, so the messages that create it stay out of the record.
    objc::trace::start();
    EXPECT_FALSE(guardedGetter(exception));
    objc::trace::stop();

    // The translation's messages, in order: to the exception, then to the NSException class
    // (whose sibling support sends its own after that).
    std::vector<std::string> sent;
    for (const objc::TraceRecord& t : objc::trace::records()) {
        // The trace also holds the getter's array messages. Kept are those sent to this exception,
        // or to the NSException class itself as opposed to its instances.
        if (t.receiver != exception && !(t.classSide && t.receiverClass == "NSException")) continue;
        sent.push_back(t.selector);
        if (t.selector == "NewNSExceptionQOB:") break;
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"name", "reason", "userInfo", "NewNSExceptionQOB:"}));

    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->className, siblings::kExceptionClass);
    EXPECT_EQ(raised->message, "index 3 beyond bounds");
    EXPECT_TRUE(isInstanceOf(raised->object.as<REALobject>(), "RuntimeException"));
    // The host exception wraps the very object that was thrown, so the program can still reach the
    // Cocoa exception.
    EXPECT_EQ(siblings::wrappedObject(raised->object.object()), exception);
    EXPECT_EQ(NSLogLines().size(), 1u);
    // A third reference here would mean that the translation kept its own lock after raising.
    EXPECT_EQ(hostrt::references(raised->object), 2) << "the host's and this reader's";
}

// Once the sibling support exists, a nil from it does not lead to the RuntimeException fallback:
// the getter returns its default and the log line is the only trace.
TEST_F(HostExceptions, NilFromTheSiblingSupportIsLoggedAndSwallowed)
{
    ASSERT_TRUE(siblings::loadSiblings());
    hostrt::removeEntry("PluginNewInstance");  // the sibling support cannot make its object
    EXPECT_FALSE(guardedGetter(rangeException()));
    EXPECT_FALSE(hostrt::raisedException().has_value());
    EXPECT_EQ(NSLogLines().size(), 1u);
}

TEST_F(HostExceptions, EveryTranslatedExceptionWritesOneLogLine)
{
    ASSERT_TRUE(siblings::loadSiblings());
    for (int i = 0; i < 3; ++i) {
        // The getter's result does not matter here. Each round injects a new fault, and clearing
        // the raised exception keeps the rounds apart.
        guardedGetter(rangeException());
        hostrt::clearRaisedException();
    }
    EXPECT_EQ(NSLogLines().size(), 3u);
}

TEST_F(HostExceptions, MessagesAfterTheFailingOneAreNotSent)
{
    id array = send<id>("NSMutableArray"_cls, "array"_sel);
    objc::faults::inject("removeAllObjects", rangeException());
    objc::trace::start();
    int result = guarded(-1, [&] {
        // The array retains itself here, a cycle that autoreleasing it cannot end; it has to be
        // emptied later.
        send<void>(array, "addObject:"_sel, array);
        send<void>(array, "removeAllObjects"_sel);
        send<void>(array, "addObject:"_sel, array);
        return 1;
    });
    objc::trace::stop();
    EXPECT_EQ(result, -1);
    // The first addObject: ran before the fault and the second was skipped, so the exception left
    // the callable at once.
    EXPECT_EQ(objc::trace::of("addObject:").size(), 1u);
    EXPECT_TRUE(hostrt::raisedException().has_value());
    // Sent outside guarded(), so it relies on the injected fault having been used up by the
    // failure above.
    send<void>(array, "removeAllObjects"_sel);  // the array held itself
    // After a failure the next guarded call starts afresh and passes the callable's own value
    // through.
    EXPECT_EQ(guarded(-1, [] { return 7; }), 7);
}

TEST_F(HostExceptions, StructureResultOfAFailedGuardedCallIsTheWholeDefault)
{
    id array = send<id>("NSMutableArray"_cls, "array"_sel);
    objc::faults::inject("count", rangeException());
    // Differs in all four fields from the partial rectangle below, so any field that leaked out of
    // the failed call would show.
    const NSRect fallback{{-1, -1}, {-1, -1}};
    NSRect r = guarded(fallback, [&] {
        NSRect partial{{5, 6}, {7, 8}};  // built where the result goes
        // The throw comes after 5, 6, 7 and 8 are already stored, possibly in the caller's result,
        // which guarded() then has to replace entirely.
        partial.size.width = float(send<NSUInteger>(array, "count"_sel));
        return partial;
    });
    EXPECT_EQ(std::memcmp(&r, &fallback, sizeof r), 0)
        << r.origin.x << " " << r.origin.y << " " << r.size.width << " " << r.size.height;
}

TEST_F(HostExceptions, OtherExceptionObjectsPassThroughTheGuardedCallUntouched)
{
    ASSERT_TRUE(siblings::loadSiblings());
    // Thrown like an exception but not an NSException, so it has no name or reason to translate.
    id notAnException = send<id>(send<id>("NSObject"_cls, "new"_sel), "autorelease"_sel);
    id array = send<id>("NSMutableArray"_cls, "array"_sel);
    objc::faults::inject("count", notAnException);
    try {
        guarded([&] { send<NSUInteger>(array, "count"_sel); });
        // Reached only if guarded() swallowed the object; the catch below then checks that the
        // same object came out.
        ADD_FAILURE() << "the exception object did not come out";
    } catch (const objc::Exception& e) {
        EXPECT_EQ(e.object(), notAnException);
    }
    EXPECT_TRUE(NSLogLines().empty());
    EXPECT_EQ(hostrt::raiseCount(), 0);

    EXPECT_THROW(guarded([] { throw std::runtime_error("not Cocoa"); }), std::runtime_error);
    // The lambda needs its written return type: with nothing but a throw in it, void would be
    // deduced and the value-returning form would not be tested.
    EXPECT_THROW(guarded(0, []() -> int { throw std::runtime_error("not Cocoa"); }),
                 std::runtime_error);
}

TEST_F(HostExceptions, ValueReturningGuardedCallLetsOtherExceptionObjectsPassUnlogged)
{
    id notAnException = send<id>(send<id>("NSObject"_cls, "new"_sel), "autorelease"_sel);
    try {
        guardedGetter(notAnException);
        ADD_FAILURE() << "the exception object did not come out";
    } catch (const objc::Exception& e) {
        EXPECT_EQ(e.object(), notAnException);
    }
    EXPECT_TRUE(NSLogLines().empty());
    EXPECT_EQ(hostrt::raiseCount(), 0);
}

TEST_F(HostExceptions, ValueReturningGuardedCallTranslatesAnNSExceptionSubclass)
{
    // The class is built at run time and must be registered before an instance of it is made.
    Class subclass = objc_allocateClassPair("NSException"_cls, "QOBTestException", 0);
    objc_registerClassPair(subclass);
    id exception =
        send<id>(send<id>(send<id>(subclass, "alloc"_sel), "initWithName:reason:userInfo:"_sel,
                          NSStr("QOBTestException"), NSStr("a subclass"), nil),
                 "autorelease"_sel);
    // Makes sure the object really has the subclass. A plain NSException would pass the checks
    // below without testing the subclass at all.
    ASSERT_EQ(object_getClass(exception), subclass);
    EXPECT_FALSE(guardedGetter(exception));
    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->className, "RuntimeException");
    EXPECT_EQ(raised->message, "QOBTestException: a subclass");
    EXPECT_EQ(NSLogLines(),
              std::vector<std::string>{"A QOBTestException: a subclass, Info: (null)"});
}

TEST_F(HostExceptions, CocoaInitPreparesTheSiblingSupportOncePerProcess)
{
    ASSERT_TRUE(siblings::loadSiblings());
    objc::trace::start();
    for (int i = 0; i < 3; ++i)
        CocoaInit();
    objc::trace::stop();
    // Three calls send each preparation message once, because the results are kept in
    // ExceptionsInitialized and instances.
    EXPECT_EQ(objc::trace::of("PrepareNSExceptionQOB").size(), 1u);
    EXPECT_EQ(objc::trace::of("GetInstancesDictionaryQOB").size(), 1u);
    EXPECT_TRUE(ExceptionsInitialized);
    EXPECT_NE(instances, nil);
}

// An instances dictionary that the NSException class has only from its second asking on.
int instancesAsked = 0;
id instancesFromTheSecondAsking(objc_class*, SEL)
{
    // The first asking gives nil and the second NSNull's shared instance, which is non-nil and can
    // be compared by pointer.
    return ++instancesAsked < 2 ? nil : send<id>("NSNull"_cls, "null"_sel);
}

TEST_F(HostExceptions, CocoaInitAsksForTheInstancesDictionaryUntilItGetsOne)
{
    objc::addClassMethod<&instancesFromTheSecondAsking>("NSException"_cls,
                                                        "GetInstancesDictionaryQOB");
    CocoaInit();
    EXPECT_EQ(instances, nil);
    CocoaInit();
    EXPECT_EQ(instances, send<id>("NSNull"_cls, "null"_sel));
    CocoaInit();
    // The first two calls ask and the third does not, since the second got a dictionary. A nil
    // answer is not taken as final.
    EXPECT_EQ(instancesAsked, 2);
}

TEST_F(HostExceptions, CocoaInitWithoutSiblingsSendsNothingButTheTests)
{
    objc::trace::start();
    for (int i = 0; i < 3; ++i)
        CocoaInit();
    objc::trace::stop();
    EXPECT_TRUE(objc::trace::of("PrepareNSExceptionQOB").empty());
    // Two respondsToSelector: tests per call over three calls make 6: as nothing was found,
    // nothing is kept and both are asked again.
    EXPECT_EQ(objc::trace::of("respondsToSelector:").size(), 6u);
    EXPECT_FALSE(ExceptionsInitialized);
    EXPECT_EQ(instances, nil);
}

// ---------------------------------------------------------------------------------------------
// Hosts that lack the entries of the later steps.

TEST_F(HostExceptions, WithoutBuildStringTheExceptionIsRaisedWithANilMessage)
{
    hostrt::removeEntry("REALBuildString");
    RaiseException("NilObjectException", "unbuilt", 3);
    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->className, "NilObjectException");
    EXPECT_TRUE(raised->messageIsNil);
    EXPECT_EQ(raised->errorNumber, 3);
    // With no string there is nothing to mark or unlock, while the later error number step still
    // runs.
    EXPECT_EQ(hostrt::callCount("REALSetStringEncoding"), 0);
    EXPECT_EQ(hostrt::callCount("REALUnlockString"), 0);
}

// Without the unlock entry the exception is still raised; its lock cannot be given back.
TEST_F(HostExceptions, WithoutUnlockObjectTheExceptionIsStillRaised)
{
    hostrt::removeEntry("REALUnlockObject");
    RaiseException("NilObjectException", "kept", 0);
    // The failed lookup was not kept, so the wrapper finds the restored entry when the test itself
    // unlocks the object below.
    hostrt::restoreEntry("REALUnlockObject");
    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->message, "kept");
    EXPECT_EQ(hostrt::callCount("REALUnlockString"), 1);
    REALUnlockObject(raised->object.as<REALobject>());  // the lock the plugin could not give back
}

TEST_F(HostExceptions, WithoutUnlockStringTheMessageIsStillSet)
{
    hostrt::removeEntry("REALUnlockString");
    RaiseException("NilObjectException", "held", 0);
    // Has to come back before the test's own unlock at the end, or the plugin's leftover lock
    // could not be released.
    hostrt::restoreEntry("REALUnlockString");
    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->message, "held");
    hostrt::PropValue message;
    ASSERT_TRUE(hostrt::getProperty(raised->object.object(), "Message", message) && message.s);
    Ref read = Ref::adopt(message.s);  // the read's reference
    EXPECT_EQ(hostrt::references(read), 3) << "the field's, the plugin's and this reader's";
    REALUnlockString(read.as<REALstring>());  // the lock the plugin could not give back
}

TEST_F(HostExceptions, TranslationWithoutRaiseEntryGivesTheSiblingsObjectBack)
{
    ASSERT_TRUE(siblings::loadSiblings());
    hostrt::removeEntry("RuntimeRaiseException");
    EXPECT_FALSE(guardedGetter(rangeException()));
    hostrt::restoreEntry("RuntimeRaiseException");
    EXPECT_FALSE(hostrt::raisedException().has_value());
    // The translation owns the object it got from the sibling support and unlocks it once even
    // though it could not be raised.
    EXPECT_EQ(hostrt::callCount("REALUnlockObject"), 1);
    // The log line does not depend on the raise succeeding.
    EXPECT_EQ(NSLogLines().size(), 1u);
}

TEST_F(HostExceptions, TranslationWithoutUnlockEntryStillRaises)
{
    ASSERT_TRUE(siblings::loadSiblings());
    // Removed before the translation first unlocks anything, because an entry already found would
    // be kept and the removal would change nothing.
    hostrt::removeEntry("REALUnlockObject");
    EXPECT_FALSE(guardedGetter(rangeException()));
    hostrt::restoreEntry("REALUnlockObject");
    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->className, siblings::kExceptionClass);
    REALUnlockObject(raised->object.as<REALobject>());  // the lock the plugin could not give back
}

}  // namespace
