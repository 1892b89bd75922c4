// The sibling plugin: its classes with their layouts and superclasses, what its objects own, the
// class methods it adds to NSException and NSValue, and QOBREALobjectWrapper.
#include <Foundation/Foundation.h>
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>
#include <siblings/siblings.h>

#include <cstring>
#include <string>

#include "balance.h"

namespace {

using namespace objc::literals;
using hostrt::Ref;
using objc::send;

// Checks what the sibling plugin registers with the host, what its objects own, and what the class
// methods it adds to Cocoa classes answer. Most tests make an object with one of the siblings
// makers, then read back its bytes, its Cocoa retain count or its host reference count, often once
// inside a scope and once after it. The fixture loads the plugin after the base has taken its
// baselines, so a reference that is not given back also fails the balance check in TearDown. Raw
// host pointers from class methods arrive locked and have to be unlocked by the test.
class Siblings : public BalanceTest
{
  protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        ASSERT_TRUE(siblings::loadSiblings());
    }

    // Gives back, as a plugin does, the lock an entry or a class method handed out.
    static void unlockAsPlugin(hostrt::Object* o)
    {
        // The entry is looked up by name and called directly, not through a Ref, so the lock is
        // given back on the plugin's side of the balance. The cast has to match the entry's
        // signature.
        reinterpret_cast<void (*)(hostrt::Object*)>(hostrt_resolve("REALUnlockObject"))(o);
    }

    // The count includes references waiting in an autorelease pool, so exact numbers hold only for
    // objects that were never autoreleased.
    static unsigned retainCount(id o) { return send<unsigned>(o, "retainCount"_sel); }
};

// Uses no fixture, because the fixture would load the siblings. It holds only in a process where
// nothing has loaded them yet.
TEST(SiblingsNotLoaded, NeitherClassesNorClassMethodsExist)
{
    EXPECT_EQ(hostrt::findClass("NSRectQOB"), nullptr);
    // Asks NSException itself, which exists either way: the method must come with the plugin, not
    // with Foundation.
    EXPECT_FALSE(
        send<BOOL>("NSException"_cls, "respondsToSelector:"_sel, "NewNSExceptionQOB:"_sel));
    EXPECT_EQ(objc_getClass("QOBREALobjectWrapper"), nullptr);
}

TEST_F(Siblings, RegistersEveryClassWithItsLayoutAndCocoasSuperclasses)
{
    struct Case
    {
        const char* name;
        // Empty for a class registered without a superclass.
        const char* superclass;
        // Bytes of data for each instance. Wrappers need 4, one pointer; NSRectQOB needs 16, four
        // 4-byte floats. The time classes nest: CMTimeQOB is 24, a range of two is 48, and a
        // mapping of two ranges is 96.
        uint32_t dataSize;
    } cases[] = {
        {"NSResponderQOB", "", 4},
        {"NSViewQOB", "NSResponderQOB", 4},
        {"NSWindowQOB", "NSResponderQOB", 4},
        {"NSImageRepQOB", "", 4},
        {"NSBitmapImageRepQOB", "NSImageRepQOB", 4},
        {"NSBezierPathQOB", "", 4},
        {"NSColorQOB", "", 4},
        {"NSImageQOB", "", 4},
        {"NSFontQOB", "", 4},
        {"NSAffineTransformQOB", "", 4},
        {"NSAttributedStringQOB", "", 4},
        {"CGContextQOB", "", 4},
        {"QuartzFilterQOB", "", 4},
        {"NSIndexSetQOB", "", 4},
        {"NSToolbarItemQOB", "", 4},
        {"NSToolbarQOB", "", 4},
        {"NSURLRequestQOB", "", 4},
        {"NSCharacterSetQOB", "", 4},
        {"NSParagraphStyleQOB", "", 4},
        {"NSTextContainerQOB", "", 4},
        {"WebUIDelegateQOB", "", 4},
        {"WebResourceLoadDelegateQOB", "", 4},
        {"WebFrameLoadDelegateQOB", "", 4},
        {"WebDownloadDelegateQOB", "", 4},
        {"WebPolicyDelegateQOB", "", 4},
        {"DRBurnQOB", "", 4},
        {"PDFAnnotationQOB", "", 4},
        {"PDFActionQOB", "", 4},
        {"NSRectQOB", "", 16},
        {"NSSizeQOB", "", 8},
        {"NSPointQOB", "", 8},
        {"NSRangeQOB", "", 8},
        {"QTKitTimeQOB", "", 16},
        {"QTKitTimeRangeQOB", "", 32},
        {"CMTimeQOB", "", 24},
        {"CMTimeRangeQOB", "", 48},
        {"CMTimeMappingQOB", "", 96},
        {"CFStringQOB", "", 12},
        {"CFNumberQOB", "", 12},
        {"CFBinaryDataQOB", "", 12},
        {"CFURLQOB", "", 12},
        {"CFArrayQOB", "", 12},
        {"CFDictionaryQOB", "", 12},
        {"CFDateQOB", "", 12},
        {"NSExceptionQOB", "RuntimeException", 4},
    };
    // Looks at all registrations together, so an error on a class that the table does not list
    // fails too.
    EXPECT_TRUE(hostrt::registrationErrors().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const hostrt::RegisteredClass* r = hostrt::registeredClass(c.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->superclassName, c.superclass);
        EXPECT_EQ(r->dataSize, c.dataSize);
        // A subclass has the same offset as its superclass: the data of NSViewQOB is not placed
        // after the four bytes of NSResponderQOB.
        EXPECT_EQ(r->dataOffset, 24u);
    }

    // Only the class matters to isa, so the wrappers need no Cocoa object.
    Ref view = siblings::makeWrapper("NSViewQOB", nil);
    Ref bitmap = siblings::makeWrapper("NSBitmapImageRepQOB", nil);
    EXPECT_TRUE(hostrt::isa(view.object(), hostrt::findClass("NSResponderQOB")));
    EXPECT_TRUE(hostrt::isa(bitmap.object(), hostrt::findClass("NSImageRepQOB")));
    // The counterexample: without it, an isa that always answered true would pass.
    EXPECT_FALSE(hostrt::isa(view.object(), hostrt::findClass("NSImageRepQOB")));
}

TEST_F(Siblings, WrappersAndHoldersOwnOneRetainOfWhatTheyHold)
{
    // Plain NSObjects will do, since only their counts are looked at. There is one for each
    // wrapper or holder, so that each count shows the effect of a single owner.
    id object = send<id>("NSObject"_cls, "new"_sel);
    id view = send<id>("NSObject"_cls, "new"_sel);
    id cf = send<id>("NSObject"_cls, "new"_sel);
    {
        Ref wrapper = siblings::makeWrapper("NSColorQOB", object);
        // The destructors of NSViewQOB and of its superclass NSResponderQOB both run.
        Ref subclassWrapper = siblings::makeWrapper("NSViewQOB", view);
        Ref holder = siblings::makeCFHolder("CFNumberQOB", cf);
        EXPECT_EQ(siblings::wrappedObject(wrapper.object()), object);
        // One reference from new and one from the wrapper make 2.
        EXPECT_EQ(retainCount(object), 2u);
        EXPECT_EQ(retainCount(view), 2u);
        EXPECT_EQ(retainCount(cf), 2u);
    }
    EXPECT_EQ(retainCount(object), 1u);
    // Two destructors have run on this wrapper, yet the count fell by one only. If each had
    // released the view, 2 would have become 0 and the object would be gone.
    EXPECT_EQ(retainCount(view), 1u);
    EXPECT_EQ(retainCount(cf), 1u);
    // Gives back the reference from new; otherwise the base's TearDown would report the object as
    // still alive.
    objc_release(object);
    objc_release(view);
    objc_release(cf);
}

TEST_F(Siblings, ValueObjectsAndHoldersKeepTheirBytes)
{
    Ref rect = siblings::makeRect(NSRect{{1, 2}, {3, 4}});
    NSRect r = siblings::valueOf<NSRect>(rect.object());
    EXPECT_EQ(r.origin.y, 2.0f);
    EXPECT_EQ(r.size.width, 3.0f);
    Ref range = siblings::makeRange(NSRange{5, 6});
    EXPECT_EQ(siblings::valueOf<NSRange>(range.object()).length, 6u);

    Ref good = siblings::makeCFHolder("CFStringQOB", NSStr("s"));
    // The last argument makes a holder with a wrong tag around the same kind of string, so the tag
    // is what tells the two apart.
    Ref bad = siblings::makeCFHolder("CFStringQOB", NSStr("s"), false);
    EXPECT_EQ(siblings::valueOf<siblings::CFHolderData>(good.object()).tag, siblings::kCFHolderTag);
    EXPECT_NE(siblings::valueOf<siblings::CFHolderData>(bad.object()).tag, siblings::kCFHolderTag);
}

TEST_F(Siblings, MakersRefuseAClassWhoseDataCannotHoldWhatTheyWrite)
{
    // The control: the same rectangle fits NSRectQOB, so the refusal below comes from the size, 16
    // bytes into the 8 of NSSizeQOB.
    EXPECT_TRUE(siblings::makeRect(NSRect{{1, 2}, {3, 4}}));
    EXPECT_FALSE(siblings::makeValue("NSSizeQOB", NSRect{{1, 2}, {3, 4}}));
    // A holder's data takes 12 bytes, and NSColorQOB has 4.
    EXPECT_FALSE(siblings::makeCFHolder("NSColorQOB", NSStr("s")));
    EXPECT_FALSE(siblings::makeWrapper("NoSuchQOB", nil));
}

TEST_F(Siblings, NewNSExceptionAnswersAHostExceptionLockedOnceForTheCaller)
{
    id exception = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                            NSStr("NSGenericException"), NSStr("it broke"), nil);
    // The answer is a raw pointer with a lock that belongs to the caller, so no Ref gives it back;
    // unlockAsPlugin does so below.
    auto* host = send<hostrt::Object*>("NSException"_cls, "NewNSExceptionQOB:"_sel, exception);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(hostrt::className(host), "NSExceptionQOB");
    EXPECT_TRUE(hostrt::isa(host, hostrt::findClass("RuntimeException")));
    EXPECT_EQ(hostrt::references(host), 1);
    EXPECT_EQ(hostrt::getStringBytes(host, "Message"), "it broke");
    EXPECT_EQ(hostrt::getInt32(host, "ErrorNumber"), 0);
    EXPECT_EQ(siblings::wrappedObject(host), exception) << "it keeps the exception and its name";
    // Read just before the unlock and compared as a difference, because the autoreleased exception
    // carries references whose number the test does not fix. The pool stays open until TearDown,
    // so the exception outlives its host object and can still be asked.
    unsigned held = retainCount(exception);
    unlockAsPlugin(host);
    EXPECT_EQ(retainCount(exception), held - 1);
}

TEST_F(Siblings, NewNSExceptionWithoutAReasonHasANilMessage)
{
    id exception = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                            NSStr("NSGenericException"), nil, nil);
    auto* host = send<hostrt::Object*>("NSException"_cls, "NewNSExceptionQOB:"_sel, exception);
    ASSERT_NE(host, nullptr);
    hostrt::PropValue message;
    // Reads the property itself, to see the null pointer and tell a nil message from an empty
    // string.
    ASSERT_TRUE(hostrt::getProperty(host, "Message", message));
    EXPECT_EQ(message.s, nullptr);
    unlockAsPlugin(host);
}

TEST_F(Siblings, InstancesDictionaryIsOneObjectForTheProcess)
{
    id a = send<id>("NSException"_cls, "GetInstancesDictionaryQOB"_sel);
    id b = send<id>("NSException"_cls, "GetInstancesDictionaryQOB"_sel);
    // Needed beside the comparison below, since two nil answers would be equal as well.
    EXPECT_NE(a, nil);
    EXPECT_EQ(a, b);
    send<void>("NSException"_cls, "PrepareNSExceptionQOB"_sel);  // answers nothing
}

TEST_F(Siblings, NSValueClassMethodsAnswerTheStructureOfTheHostObject)
{
    siblings::CMTime start{1200, 600, 1, 0};
    siblings::CMTime length{300, 600, 1, 0};
    siblings::CMTimeRange range{start, length};
    // The second range swaps start and length, so a mapping that copied its first range twice
    // would not match. The times above differ in value for the same reason.
    siblings::CMTimeMapping mapping{range, {length, start}};
    siblings::QTTime qt{42, 10, 0};
    siblings::QTTimeRange qtRange{qt, {7, 10, 0}};
    struct Case
    {
        const char* className;
        const char* selector;
        const void* bytes;
        size_t size;
        const char* encoding;
    } cases[] = {
        {"QTKitTimeQOB", "valueWithQTTimeQOB:", &qt, sizeof qt, siblings::kQTTimeEncoding},
        {"QTKitTimeRangeQOB", "valueWithQTTimeRangeQOB:", &qtRange, sizeof qtRange,
         siblings::kQTTimeRangeEncoding},
        {"CMTimeQOB", "valueWithCMTimeQOB:", &start, sizeof start, siblings::kCMTimeEncoding},
        {"CMTimeRangeQOB", "valueWithCMTimeRangeQOB:", &range, sizeof range,
         siblings::kCMTimeRangeEncoding},
        {"CMTimeMappingQOB", "valueWithCMTimeMappingQOB:", &mapping, sizeof mapping,
         siblings::kCMTimeMappingEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        Ref object = siblings::makeValueObject(c.className, c.bytes, c.size);
        // The selector comes from the table at run time, so it is registered by name and not
        // written as a literal.
        id value = send<id>("NSValue"_cls, sel_registerName(c.selector), object.object());
        ASSERT_NE(value, nil);
        EXPECT_STREQ(send<const char*>(value, "objCType"_sel), c.encoding);
        // Sized for the largest row, the 96 bytes of CMTimeMapping, because getValue: writes as
        // many bytes as the value holds and is told no limit. Smaller rows fill only the front,
        // and the comparison stops at their size.
        unsigned char out[sizeof(siblings::CMTimeMapping)] = {};
        send<void>(value, "getValue:"_sel, static_cast<void*>(out));
        EXPECT_EQ(std::memcmp(out, c.bytes, c.size), 0);
    }
}

TEST_F(Siblings, ObjectWrapperHoldsOneLockUntilItIsDeallocated)
{
    Ref dictionary = hostrt::makeDictionary({});
    Class wrapperClass = objc_getClass("QOBREALobjectWrapper");
    ASSERT_NE(wrapperClass, nullptr);
    {
        // The inner pool decides when the wrapper dies: it is autoreleased, so closing this scope
        // deallocates it and gives back its lock.
        objc::AutoreleasePool pool;
        id wrapper = send<id>(wrapperClass, "wrap:"_sel, dictionary.object());
        ASSERT_NE(wrapper, nil);
        EXPECT_EQ(send<hostrt::Object*>(wrapper, "hostObject"_sel), dictionary.object());
        // One reference is the test's Ref and the other the wrapper's lock.
        EXPECT_EQ(hostrt::references(dictionary), 2);
    }
    EXPECT_EQ(hostrt::references(dictionary), 1);
    // A null object gets no wrapper. The cast gives the argument the pointer type that send passes
    // on.
    EXPECT_EQ(send<id>(wrapperClass, "wrap:"_sel, static_cast<hostrt::Object*>(nullptr)), nil);
}

TEST_F(Siblings, ObjectWrapperWithoutALockGivesNoneBack)
{
    Ref dictionary = hostrt::makeDictionary({});
    // REALUnlockObject stays available, so a wrapper that unlocked without having locked would
    // take the count from 1 to 0.
    hostrt::removeEntry("REALLockObject");
    {
        objc::AutoreleasePool pool;
        id wrapper =
            send<id>(objc_getClass("QOBREALobjectWrapper"), "wrap:"_sel, dictionary.object());
        ASSERT_NE(wrapper, nil);
        EXPECT_EQ(send<hostrt::Object*>(wrapper, "hostObject"_sel), dictionary.object());
    }
    // Put back only after the pool has drained, so that both the wrapping and the deallocation run
    // without the entry.
    hostrt::restoreEntry("REALLockObject");
    EXPECT_EQ(hostrt::references(dictionary), 1) << "the test's own reference is untouched";
}

}  // namespace
