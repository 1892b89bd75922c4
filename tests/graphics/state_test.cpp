// Context state on the object's own context, and coordinate transforms on the current one.
#include <gtest/gtest.h>

#include "graphics_fixture.h"

using namespace objc::literals;
using objc::send;

namespace graphics_test {
namespace {

// At the start of each test the object's handle and the current context both belong to the same
// bitmap. Tests that must tell the two apart make a second context.
class StateTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        g = &bitmapGraphics(20, 20);
        ASSERT_TRUE(quiet(hostrt::call(*g, "SetColorRGB", {1.0, 0.0, 0.0})));
    }

    // The numbers are in the order m11, m12, m21, m22, tX, tY, so {1, 0, 0, 1, 4, 4} moves by 4 in
    // both directions. This sends "transform" itself, so a test that counts that selector must
    // call it before starting its trace.
    const Ref& transform(NSAffineTransformStruct m)
    {
        id t = send<id>("NSAffineTransform"_cls, "transform"_sel);
        send<void>(t, "setTransformStruct:"_sel, m);
        return wrap("NSAffineTransformQOB", t);
    }

    const Ref* g = nullptr;
};

// Once the object is invalidated, commands and setters do nothing, queries give false, 0 or nil,
// and the coordinate methods return quietly. SetTransform is the exception and raises.
TEST_F(StateTest, InvalidatedObjectAnswersDefaultsAndOnlySetTransformRaises)
{
    const Ref& t = transform({1, 0, 0, 1, 5, 5});
    ASSERT_TRUE(quiet(hostrt::call(*g, "invalidate")));
    for (const char* command : {"flushGraphics", "saveGraphicsState", "restoreGraphicsState"}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(quiet(hostrt::call(*g, command)));
    }
    EXPECT_TRUE(quiet(hostrt::assign(*g, "shouldAntialias", false)));
    EXPECT_TRUE(quiet(hostrt::assign(*g, "imageInterpolation", int32_t(3))));
    for (const char* query : {"isDrawingToScreen", "isFlipped", "shouldAntialias"}) {
        SCOPED_TRACE(query);
        CallResult r = hostrt::call(*g, query);
        EXPECT_TRUE(quiet(r));
        // The kind is checked as well, so a nil answer can't pass for false.
        EXPECT_EQ(r.value.kind(), Value::Kind::Boolean);
        EXPECT_FALSE(r.value.boolean());
    }
    CallResult interpolation = hostrt::call(*g, "imageInterpolation");
    EXPECT_TRUE(quiet(interpolation));
    EXPECT_EQ(interpolation.value.kind(), Value::Kind::Integer);
    EXPECT_EQ(interpolation.value.integer(), 0);
    CallResult port = hostrt::call(*g, "graphicsPort");
    EXPECT_TRUE(quiet(port));
    EXPECT_TRUE(port.value.isNil());

    // Started after the transform t was made, whose own "transform" message would otherwise appear
    // in the records.
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "ScaleCoordinates", {2.0, 2.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "TranslateCoordinates", {2.0, 2.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "ConcatTransform", {t})));
    EXPECT_TRUE(raisedNil(hostrt::call(*g, "SetTransform", {t}), "No target for this NSGraphics"));
    EXPECT_TRUE(objc::trace::of("concat").empty());
    EXPECT_TRUE(objc::trace::of("set").empty());
    // ScaleCoordinates and TranslateCoordinates build a transform of their own when there is a
    // target. None was made here, so they return before that step.
    EXPECT_TRUE(objc::trace::of("transform").empty());
}

// Changes the colour, the clip and the origin between save and restore, and one fill then tests
// all three. A blue left behind would show at (0, 0), the 5 by 5 clip would leave (19, 19) clear,
// and the shift by 10 would leave (0, 0) clear.
TEST_F(StateTest, SavedStateComesBackOnRestore)
{
    ASSERT_TRUE(quiet(hostrt::call(*g, "saveGraphicsState")));
    ASSERT_TRUE(quiet(hostrt::call(*g, "SetColorRGB", {0.0, 0.0, 1.0})));
    ASSERT_TRUE(quiet(hostrt::call(*g, "clipRect", {rect(0, 0, 5, 5)})));
    ASSERT_TRUE(quiet(hostrt::call(*g, "TranslateCoordinates", {10.0, 10.0})));
    ASSERT_TRUE(quiet(hostrt::call(*g, "restoreGraphicsState")));
    ASSERT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 20.0, 20.0})));
    EXPECT_EQ(pixel(0, 0), kRed);
    EXPECT_EQ(pixel(19, 19), kRed);
}

// Nothing was saved before, so Cocoa itself raises. restoreGraphicsState is a guarded call, so the
// host gets an exception of the sibling class and no Cocoa exception escapes.
TEST_F(StateTest, UnmatchedRestoreReachesTheHostAsAnException)
{
    CallResult r = hostrt::call(*g, "restoreGraphicsState");
    ASSERT_TRUE(r.called);
    EXPECT_FALSE(r.cocoaException);
    EXPECT_EQ(r.exceptionClass(), siblings::kExceptionClass);
}

TEST_F(StateTest, PropertiesAreReadAndAssignedOnHandle)
{
    // Taken before the trace starts, to compare with the receiver: the setter has to reach this
    // context object itself.
    id handle = fieldsOf(*g).handle;
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::assign(*g, "imageInterpolation", int32_t(7))));
    std::vector<objc::TraceRecord> set = objc::trace::of("setImageInterpolation:");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].receiver, handle);
    // The number goes to Cocoa unchanged, and reading the property back gives the same 7.
    EXPECT_EQ(set[0].args.at(0), "7");
    EXPECT_EQ(hostrt::call(*g, "imageInterpolation").value.integer(), 7);

    // Antialiasing starts out switched on, so the false read after the assignment comes from the
    // assignment and is not a default.
    EXPECT_TRUE(hostrt::call(*g, "shouldAntialias").value.boolean());
    EXPECT_TRUE(quiet(hostrt::assign(*g, "shouldAntialias", false)));
    EXPECT_FALSE(hostrt::call(*g, "shouldAntialias").value.boolean());
    // Asks the Cocoa object directly, to show that the value is stored there and not in the host
    // object.
    EXPECT_FALSE(send<BOOL>(handle, "shouldAntialias"_sel));
    EXPECT_FALSE(hostrt::call(*g, "isFlipped").value.boolean());
    EXPECT_FALSE(hostrt::call(*g, "isDrawingToScreen").value.boolean());
}

TEST_F(StateTest, QueriesAnswerForTheHandleNotTheCurrentContext)
{
    CGContextRef port = appkit_testing::makeCGContext(4, 4);
    const Ref& holder = wrap("CGContextQOB", port);
    // The holder keeps a retain of its own, so the test can give up the one from making the port,
    // and the port lives on inside the holder.
    CGContextRelease(port);
    // The second argument asks for a flipped context. That gives two objects with different
    // answers, so a query that went to one shared context would get one of them wrong.
    CallResult flipped =
        hostrt::callShared("NSGraphicsQOB", "graphicsContextWithCGContext", {holder, true});
    ASSERT_TRUE(quiet(flipped));
    const Ref& other = hold(flipped.owned);
    EXPECT_TRUE(hostrt::call(other, "isFlipped").value.boolean());
    EXPECT_FALSE(hostrt::call(*g, "isFlipped").value.boolean());
}

TEST_F(StateTest, StateCommandsAndSettersGoToTheHandleNotTheCurrentContext)
{
    id handle = fieldsOf(*g).handle;
    NSBitmapImageRep* elsewhere = keep(appkit_testing::makeBitmap(4, 4));
    // A context on another bitmap becomes current after g was made. From here on, a message sent
    // to the current context would have the wrong receiver.
    id current =
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, elsewhere);
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, current);
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "saveGraphicsState")));
    EXPECT_TRUE(quiet(hostrt::call(*g, "restoreGraphicsState")));
    EXPECT_TRUE(quiet(hostrt::call(*g, "flushGraphics")));
    EXPECT_TRUE(quiet(hostrt::assign(*g, "shouldAntialias", false)));
    EXPECT_TRUE(quiet(hostrt::assign(*g, "imageInterpolation", int32_t(2))));
    // Ends the recording before the checks send messages of their own. The records stay readable.
    objc::trace::stop();
    for (const char* selector : {"saveGraphicsState", "restoreGraphicsState", "flushGraphics",
                                 "setShouldAntialias:", "setImageInterpolation:"}) {
        SCOPED_TRACE(selector);
        std::vector<objc::TraceRecord> sent = objc::trace::of(selector);
        ASSERT_FALSE(sent.empty());
        // Compares the first record only, so further sends of the same selector while the first
        // one is being handled do not matter.
        EXPECT_EQ(sent[0].receiver, handle);
    }
    // The other half of the proof: the context that was current during the assignment still has
    // antialiasing on, while the handle's is off.
    EXPECT_TRUE(send<BOOL>(current, "shouldAntialias"_sel));
    EXPECT_FALSE(send<BOOL>(handle, "shouldAntialias"_sel));
}

// For these queries the plugin turns a Cocoa exception into a host exception and still returns the
// default value along with it.
TEST_F(StateTest, GuardedQueriesAnswerDefaultsAfterACocoaException)
{
    const char* queries[] = {"isDrawingToScreen", "isFlipped", "shouldAntialias",
                             "imageInterpolation"};
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        // Each name is the host method and the Cocoa selector at once. The fault is used up by the
        // call below, which is why the shouldAntialias check after the loop gets a real answer
        // again.
        injectNSException(query, "no answer");
        CallResult r = hostrt::call(*g, query);
        EXPECT_TRUE(translated(r, "no answer"));
        // integer() is read for the Boolean queries too, so that false and 0 pass the same check.
        EXPECT_EQ(r.value.integer(), 0);
    }
    // shouldAntialias would have answered true.
    EXPECT_TRUE(hostrt::call(*g, "shouldAntialias").value.boolean());
    injectNSException("flushGraphics", "flush failed");
    EXPECT_TRUE(translated(hostrt::call(*g, "flushGraphics"), "flush failed"));
    injectNSException("setShouldAntialias:", "cannot set");
    EXPECT_TRUE(translated(hostrt::assign(*g, "shouldAntialias", false), "cannot set"));
}

// The counterpart of the guarded queries: these methods translate nothing. The Cocoa exception
// passes through the plugin and the call ends without a host exception.
TEST_F(StateTest, PortAndTransformsLetCocoaExceptionsPass)
{
    const Ref& t = transform({1, 0, 0, 1, 0, 0});
    // The selector is the message inside the method that fails. For TranslateCoordinates it is
    // "concat", so its transform has already been made when the exception comes.
    struct Case
    {
        const char* selector;
        const char* method;
        std::vector<Value> args;
    } cases[] = {
        {"graphicsPort", "graphicsPort", {}},
        {"scaleXBy:yBy:", "ScaleCoordinates", {2.0, 2.0}},
        {"concat", "TranslateCoordinates", {2.0, 2.0}},
        {"concat", "ConcatTransform", {t}},
        {"set", "SetTransform", {t}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        injectNSException(c.selector, "unguarded");
        CallResult r = hostrt::call(*g, c.method, c.args);
        ASSERT_TRUE(r.called);
        EXPECT_TRUE(r.cocoaException);
        EXPECT_FALSE(r.raised());
    }
}

TEST_F(StateTest, GraphicsPortGivesANewHolderEachTime)
{
    auto port = static_cast<CGContextRef>(send<void*>(fieldsOf(*g).handle, "graphicsPort"_sel));
    ASSERT_NE(port, nullptr);
    // Read before the first call, as each answer adds a retain to the same port.
    long before = port->retainCount_;
    CallResult first = hostrt::call(*g, "graphicsPort");
    CallResult second = hostrt::call(*g, "graphicsPort");
    ASSERT_TRUE(quiet(first));
    ASSERT_TRUE(quiet(second));
    EXPECT_EQ(hostrt::className(first.value.object()), "CGContextQOB");
    // Two calls give two holder objects around one port, so the count rises by exactly 2, for
    // example from 1 to 3.
    EXPECT_NE(first.value.object(), second.value.object());
    EXPECT_EQ(siblings::wrappedObject(first.value.object()), static_cast<id>(port));
    EXPECT_EQ(siblings::wrappedObject(second.value.object()), static_cast<id>(port));
    EXPECT_EQ(port->retainCount_, before + 2);
    // Each holder gives its retain back when it dies.
    first = CallResult();
    // Overwriting the result drops the last reference to its holder, and the count can only return
    // to its start if both holders are gone.
    second = CallResult();
    EXPECT_EQ(port->retainCount_, before);
}

// A graphicsPort answer of another Core Foundation type is no Core Graphics context.
void* stringAsPort(objc_object*, SEL)
{
    // A constant string is never freed, so no retain has to be balanced. The casts are needed
    // because the string pointer is const and the port is passed as a plain void pointer.
    return const_cast<void*>(static_cast<const void*>(CFSTR("not a context")));
}

TEST_F(StateTest, GraphicsPortOfAnotherTypeGivesNil)
{
    // Puts the function in place of the class's own graphicsPort, so the handle of g, made in
    // SetUp, answers with the string.
    objc::addMethod<&stringAsPort>("NSGraphicsContext"_cls, "graphicsPort");
    // Clears what the setup has counted, so the zero below speaks for this one call.
    hostrt::resetEntryCounts();
    CallResult port = hostrt::call(*g, "graphicsPort");
    EXPECT_TRUE(quiet(port));
    EXPECT_TRUE(port.value.isNil());
    // The type is tested before a holder is made. A holder created first and then thrown away
    // would also give nil, but it would be counted here.
    EXPECT_EQ(hostrt::callCount("PluginNewInstance"), 0);
}

// Each call makes a transform of its own and adds it to the current one, so two scalings by 2 give
// 4. The 2 by 2 square then covers pixels 0 to 7, and (8, 8) is the first outside. If the second
// call replaced the first, the red would end at 3.
TEST_F(StateTest, ScalingTwiceConcatenatesTwoTransforms)
{
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "ScaleCoordinates", {2.0, 2.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "ScaleCoordinates", {2.0, 2.0})));
    std::vector<objc::TraceRecord> made = objc::trace::of("transform");
    std::vector<objc::TraceRecord> scaled = objc::trace::of("scaleXBy:yBy:");
    std::vector<objc::TraceRecord> concat = objc::trace::of("concat");
    ASSERT_EQ(made.size(), 2u);
    ASSERT_EQ(scaled.size(), 2u);
    ASSERT_EQ(concat.size(), 2u);
    // The factor sent is the 2 of this call and not the product so far: adding up is left to
    // Cocoa.
    EXPECT_EQ(scaled[0].args, (std::vector<std::string>{"2", "2"}));
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 2.0, 2.0})));
    EXPECT_EQ(pixel(7, 7), kRed);
    EXPECT_EQ(pixel(8, 8), kClear);
}

// Different shifts in x and y would show exchanged arguments, and the unchanged 2 by 2 size shows
// that nothing was scaled.
TEST_F(StateTest, TranslateMovesTheOrigin)
{
    EXPECT_TRUE(quiet(hostrt::call(*g, "TranslateCoordinates", {5.0, 6.0})));
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 2.0, 2.0})));
    EXPECT_TRUE(sameRect(appkit_testing::inkBounds(bitmap(), kClear), NSMakeRect(5, 6, 2, 2)));
}

// The same shift by 4 goes through both methods after a move by 10. ConcatTransform adds to it, so
// the square lands at 14, while SetTransform drops all that came before and the square lands at 4.
TEST_F(StateTest, ConcatAddsToTheTransformAndSetReplacesIt)
{
    const Ref& shift = transform({1, 0, 0, 1, 4, 4});
    EXPECT_TRUE(quiet(hostrt::call(*g, "TranslateCoordinates", {10.0, 10.0})));
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "ConcatTransform", {shift})));
    EXPECT_EQ(objc::trace::of("concat").size(), 1u);
    EXPECT_TRUE(objc::trace::of("set").empty());
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 1.0, 1.0})));
    EXPECT_EQ(pixel(14, 14), kRed);

    // Starts over so that the "concat" of the previous step is gone and the empty list below is
    // about SetTransform alone.
    objc::trace::start();
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetTransform", {shift})));
    EXPECT_EQ(objc::trace::of("set").size(), 1u);
    EXPECT_TRUE(objc::trace::of("concat").empty());
    EXPECT_TRUE(quiet(hostrt::call(*g, "fillRect", {0.0, 0.0, 1.0, 1.0})));
    EXPECT_EQ(pixel(4, 4), kRed);
    // An NSAffineTransformQOB holding no transform is a message to nil.
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetTransform", {wrap("NSAffineTransformQOB", nil)})));
}

// Here the sibling class exists, and still nil and an object of another sibling class are refused
// with the same message.
TEST_F(StateTest, TransformArgumentsMustBeNSAffineTransformQOB)
{
    const Ref& colour = color(1, 0, 0);
    for (const char* method : {"ConcatTransform", "SetTransform"}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(raisedNil(hostrt::call(*g, method, {Value()}),
                              "Transform is not a NSAffineTransformQOB object!"));
        EXPECT_TRUE(raisedNil(hostrt::call(*g, method, {colour}),
                              "Transform is not a NSAffineTransformQOB object!"));
    }
}

TEST_F(StateTest, TransformTestWithoutIsaEntryRaises)
{
    // Before the plugin first resolves "RuntimeObjectIsa" in this process.
    const Ref& t = transform({1, 0, 0, 1, 0, 0});
    // Without this host entry the plugin has no way to test an object's class, so even a real
    // transform is refused instead of being used unchecked.
    hostrt::removeEntry("RuntimeObjectIsa");
    CallResult r = hostrt::call(*g, "SetTransform", {t});
    // Put back before the first check, so that the call below and later tests find the entry
    // again.
    hostrt::restoreEntry("RuntimeObjectIsa");
    EXPECT_TRUE(raisedNil(r, "Transform is not a NSAffineTransformQOB object!"));
    // The same object is accepted now, so the failed lookup was not remembered as a final answer.
    EXPECT_TRUE(quiet(hostrt::call(*g, "SetTransform", {t})));
}

}  // namespace
}  // namespace graphics_test
