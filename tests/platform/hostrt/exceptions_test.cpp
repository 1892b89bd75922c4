// Raising host exceptions: the built-in exception classes and "RuntimeRaiseException".
#include "host_test.h"

using namespace hosttest;

namespace {

// The entries a plugin needs to raise an exception, each resolved by name whenever a Plugin is
// built. The pointers are raw and own nothing, so a test must unlock each object and string it
// gets through them.
struct Plugin
{
    Object* (*newInstance)(const char*) = entry<Object* (*)(const char*)>("PluginNewInstance");
    String* (*build)(const char*,
                     int32_t) = entry<String* (*)(const char*, int32_t)>("REALBuildString");
    unsigned char (*setString)(Object*, const char*, String*) =
        entry<unsigned char (*)(Object*, const char*, String*)>("REALSetPropValueString");
    unsigned char (*setInt)(Object*, const char*, int32_t) =
        entry<unsigned char (*)(Object*, const char*, int32_t)>("REALSetPropValueInt");
    void (*raise)(Object*) = entry<void (*)(Object*)>("RuntimeRaiseException");
    void (*unlock)(Object*) = entry<void (*)(Object*)>("REALUnlockObject");
    void (*unlockString)(String*) = entry<void (*)(String*)>("REALUnlockString");
};

TEST_F(HostTest, RaisedExceptionIsKeptWithItsClassMessageAndErrorNumber)
{
    Plugin p;
    Object* e = p.newInstance("NilObjectException");
    // The length is passed explicitly: 13 is the number of bytes in the text, without the
    // terminator.
    String* m = p.build("window is nil", 13);
    EXPECT_TRUE(p.setString(e, "Message", m));
    EXPECT_TRUE(p.setInt(e, "ErrorNumber", 12));
    p.raise(e);
    // The test lets go of the exception and its message before reading them back. What follows can
    // only hold if the host took its own reference in raise, and the exception kept the message.
    p.unlock(e);
    p.unlockString(m);

    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "NilObjectException");
    EXPECT_EQ(raised->message, "window is nil");
    EXPECT_FALSE(raised->messageIsNil);
    EXPECT_EQ(raised->errorNumber, 12);
    EXPECT_EQ(hostrt::references(raised->object), 2) << "the host's own and the one just read";
    EXPECT_EQ(hostrt::raiseCount(), 1);
    // Kept as a bare address, because the Ref it comes from is about to go. It is only handed to
    // isLive and never dereferenced.
    Object* raw = raised->object.object();
    // The copy just read has to go first. It holds one of the two references, so clearing the
    // host's alone would leave the object alive and the last check would fail.
    raised.reset();
    hostrt::clearRaisedException();
    EXPECT_FALSE(hostrt::raisedException());
    EXPECT_FALSE(hostrt::isLive(raw)) << "clearing drops the host's reference";
}

TEST_F(HostTest, ExceptionWithoutMessageHasANilMessage)
{
    Plugin p;
    Object* e = p.newInstance("RuntimeException");
    // Null is accepted as a string value and is reported through messageIsNil, which keeps it
    // distinct from a message that is present.
    EXPECT_TRUE(p.setString(e, "Message", nullptr));
    p.raise(e);
    p.unlock(e);
    auto raised = hostrt::raisedException();
    ASSERT_TRUE(raised);
    EXPECT_TRUE(raised->messageIsNil);
    // ErrorNumber was never set here, so this is the value a new exception starts with.
    EXPECT_EQ(raised->errorNumber, 0);
    raised.reset();
    hostrt::clearRaisedException();
}

TEST_F(HostTest, ALaterRaiseReplacesTheEarlierOne)
{
    Plugin p;
    Object* first = p.newInstance("IllegalCastException");
    Object* second = p.newInstance("RuntimeException");
    p.raise(first);
    // Leaves the host's reference as the only one on first. The second raise drops it, which is
    // why first is expected to be dead below.
    p.unlock(first);
    p.raise(second);
    p.unlock(second);
    EXPECT_FALSE(hostrt::isLive(first));
    EXPECT_EQ(hostrt::raisedException()->className, "RuntimeException");
    EXPECT_EQ(hostrt::raiseCount(), 2);
    // The count staying at 2 shows that a null raise is not recorded as one.
    p.raise(nullptr);
    EXPECT_EQ(hostrt::raiseCount(), 2) << "nil raises nothing";
    hostrt::clearRaisedException();
}

TEST_F(HostTest, ExceptionClassesDeriveFromRuntimeException)
{
    for (const char* name :
         {"NilObjectException", "IllegalCastException", "OutOfBoundsException",
          "InvalidArgumentException", "UnsupportedOperationException", "IOException"}) {
        hostrt::ClassInfo* cls = hostrt::findClass(name);
        ASSERT_NE(cls, nullptr) << name;
        // Compares with the superclass field itself, so each class must derive directly from
        // RuntimeException; a class in between would fail here.
        EXPECT_EQ(cls->superclass, hostrt::findClass("RuntimeException")) << name;
        Ref e = hostrt::newInstance(name);
        // A default PropValue is not a string, and the setter must refuse it by returning false
        // rather than convert it.
        EXPECT_TRUE(hostrt::setProperty(e.object(), "Message", hostrt::PropValue{}) == false)
            << "Message takes a string";
        EXPECT_EQ(hostrt::getInt32(e.object(), "ErrorNumber"), 0);
    }
}

}  // namespace
