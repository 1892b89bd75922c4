// Raising objects as Cocoa exceptions and telling NSException apart from other objects.
#include "zoo.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace objc::literals;
using objc::send;

namespace {

// Stand-ins for Foundation's class and a subclass of it, found by name as the real one is.
Class nsException()
{
    static Class c = [] {
        Class e = objc::defineClass<objc_object>("NSException", objc_getClass("NSObject"));
        objc::defineClass<objc_object>("NSRangeExceptionLike", e);
        return e;
    }();
    return c;
}

}  // namespace

TEST(Exceptions, HandlersTellNSExceptionFromOtherObjects)
{
    nsException();
    struct Case
    {
        const char* cls;
        bool isNSException;
    } cases[] = {
        {"NSException", true}, {"NSRangeExceptionLike", true}, {"Dog", false}, {"NSObject", false}};
    zoo::cls("Dog");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        id obj = objc::createInstance(objc_getClass(c.cls));
        bool caught = false;
        try {
            objc_exception_throw(obj);
        } catch (const objc::Exception& e) {
            caught = true;
            EXPECT_EQ(e.object(), obj);
            EXPECT_EQ(e.isNSException(), c.isNSException);
        }
        EXPECT_TRUE(caught);
        objc_release(obj);
    }
    // A class raised as an object is not an NSException, nor is nil.
    try {
        objc_exception_throw(reinterpret_cast<id>(nsException()));
    } catch (const objc::Exception& e) {
        EXPECT_FALSE(e.isNSException());
    }
    EXPECT_FALSE(objc::Exception(nullptr).isNSException());
}

TEST(Exceptions, WithoutFoundationNothingIsAnNSException)
{
    zoo::cls("Dog");
    id dog = zoo::make("Dog");
    objc::Exception e(dog);
    EXPECT_FALSE(e.isNSException());
    objc_release(dog);
}

TEST(Exceptions, TheRaisedObjectLivesWhileItTravels)
{
    zoo::cls("Dog");
    long base = objc::liveObjectCount();
    try {
        id dog = zoo::make("Dog");
        objc::Exception raised(dog);
        objc_release(dog);  // the exception now holds the only reference
        throw raised;
    } catch (const objc::Exception& e) {
        EXPECT_EQ(send<int>(e.object(), "legs"_sel), 4);
        EXPECT_EQ(objc::liveObjectCount(), base + 1);
    }
    EXPECT_EQ(objc::liveObjectCount(), base);
    EXPECT_EQ(Animal::deallocs, 1);
}

TEST(Exceptions, OtherCppExceptionsPassThroughCocoaHandlers)
{
    auto inner = [] {
        try {
            throw std::runtime_error("disk on fire");
        } catch (const objc::Exception&) {
            ADD_FAILURE() << "a Cocoa handler caught a C++ exception";
        }
    };
    EXPECT_THROW(inner(), std::runtime_error);
    // And a Cocoa exception is no std::exception.
    auto cocoa = [] {
        try {
            objc_exception_throw(nullptr);
        } catch (const std::exception&) {
            ADD_FAILURE() << "a std::exception handler caught a Cocoa exception";
        }
    };
    EXPECT_THROW(cocoa(), objc::Exception);
}
