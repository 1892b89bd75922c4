// Every registered method of the sibling classes, swept: over wrappers that hold nothing, over
// live wrappers with sample arguments, and every shared method, without a leak.
#include "sibling_methods.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// The classes whose objects wrap a Cocoa object.
constexpr const char* kWrapperClasses[] = {
    "NSColorQOB",          "NSBezierPathQOB",       "NSAffineTransformQOB",
    "NSFontQOB",           "NSAttributedStringQOB", "NSImageQOB",
    "NSBitmapImageRepQOB", "NSWindowQOB",           "NSViewQOB"};

// A live object of each wrapper class, made by its own methods.
Ref live(const std::string& cls)
{
    Ref text = hostrt::makeString("x");
    // The array is searched by class name. Makers and their arguments sit side by side because
    // some classes are made by a shared method and others only by New.
    const struct
    {
        const char* cls;
        const char* maker;  // a shared method, or null for New
        std::vector<Value> args;
    } makers[] = {
        {"NSColorQOB", "redColor", {}},
        {"NSBezierPathQOB", "bezierPathWithRect", {0.0, 0.0, 4.0, 4.0}},
        {"NSAffineTransformQOB", "transform", {}},
        {"NSFontQOB", "systemFontOfSize", {12.0}},
        {"NSAttributedStringQOB", nullptr, {text}},
        {"NSImageQOB", nullptr, {4.0, 4.0}},
        {"NSBitmapImageRepQOB", nullptr, {int32_t(4), int32_t(4)}},
        {"NSWindowQOB", nullptr, {0.0, 0.0, 10.0, 10.0}},
        {"NSViewQOB", nullptr, {0.0, 0.0, 5.0, 5.0}},
    };
    for (const auto& m : makers)
        if (hostrt::sameName(m.cls, cls))
            return m.maker ? hostrt::callShared(m.cls, m.maker, m.args).owned
                           : hostrt::newObject(m.cls, m.args).owned;
    // A class without a row gives an empty Ref, which sample() tests for before it uses the
    // result. A maker that fails is not reported here either, so callers check what they get.
    return {};
}

// A value of each parameter type that a host program could pass; wrapper classes get a live
// object when `wrappers` is set, else a nil of their type.
Value sample(const hostrt::Param& p, std::vector<Ref>& keep, bool wrappers = false)
{
    // Type names are compared in lower case, so the spelling in a declaration does not matter;
    // p.type keeps the original for the lookups below.
    std::string t = p.type;
    for (char& ch : t)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (t == "double") return Value(1.0);
    if (t == "integer") return Value(int32_t(1));
    if (t == "boolean") return Value(true);
    if (t == "string") {
        // The caller's keep list holds the object, so it outlives this function and lasts through
        // the call it is an argument of.
        keep.push_back(hostrt::makeString("x"));
        return Value(keep.back());
    }
    if (t == "dictionary") return Value::nilOf("Dictionary");
    // The value classes get a real instance in both modes, with or without `wrappers`.
    if (t == "nsrectqob" || t == "nssizeqob" || t == "nspointqob" || t == "nsrangeqob") {
        keep.push_back(hostrt::newInstance(p.type));
        return Value(keep.back());
    }
    if (wrappers) {
        keep.push_back(live(p.type));
        // A type that live() cannot make, such as an array, falls through to the typed nil.
        if (keep.back()) return Value(keep.back());
    }
    return Value::nilOf(p.type);  // a wrapper class
}

TEST_F(SiblingMethods, EveryMethodOfAWrapperHoldingNothingRaisesNilObjectException)
{
    // Counting guards against an empty registry: with no methods to visit, the loops would pass
    // without having checked anything.
    int swept = 0;
    for (const char* name : kWrapperClasses) {
        const hostrt::RegisteredClass* cls = hostrt::registeredClass(name);
        ASSERT_NE(cls, nullptr) << name;
        for (const hostrt::MethodRow& m : cls->methods) {
            // A constructor fills an empty wrapper instead of failing on it, so it does not belong
            // in this sweep.
            if (hostrt::sameName(m.parsed.name, "Constructor")) continue;
            SCOPED_TRACE(m.declaration);
            Ref empty = siblings::makeWrapper(name, nil);
            std::vector<Ref> keep;
            std::vector<Value> args;
            for (const hostrt::Param& p : m.parsed.params)
                args.push_back(sample(p, keep));
            // The full declaration is passed and not the bare name, so that overloads sharing a
            // name, such as the point and double forms of moveToPoint, can be told apart.
            CallResult r = hostrt::call(empty, m.declaration, args);
            EXPECT_EQ(r.exceptionClass(), "NilObjectException") << r.error;
            EXPECT_TRUE(r.value.isNil() || r.value.number() == 0);
            ++swept;
        }
        for (const hostrt::PropertyRow& p : cls->properties) {
            SCOPED_TRACE(p.name);
            Ref empty = siblings::makeWrapper(name, nil);
            EXPECT_EQ(hostrt::readProperty(empty, p.name).exceptionClass(), "NilObjectException");
            ++swept;
        }
    }
    EXPECT_GT(swept, 60);
}

TEST_F(SiblingMethods, EveryMethodOfALiveWrapperRunsOnSampleArgumentsWithoutLeaking)
{
    // Drawing methods need a current context, so the whole sweep paints into one small bitmap.
    id bitmap = appkit_testing::makeBitmap(8, 8);
    id context =
        send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, bitmap);
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    int swept = 0;
    for (const char* name : kWrapperClasses) {
        const hostrt::RegisteredClass* cls = hostrt::registeredClass(name);
        ASSERT_NE(cls, nullptr) << name;
        // Constructors are not skipped here: run on a live wrapper, they replace the object it
        // holds, and the check for nil below covers the new one.
        for (const hostrt::MethodRow& m : cls->methods) {
            SCOPED_TRACE(m.declaration);
            // A fresh object for each method keeps the effects of one call, a closed window for
            // example, from reaching the next.
            Ref object = live(name);
            ASSERT_TRUE(object);
            std::vector<Ref> keep;
            std::vector<Value> args;
            for (const hostrt::Param& p : m.parsed.params)
                args.push_back(sample(p, keep, true));
            CallResult r = hostrt::call(object, m.declaration, args);
            // The call must be made, but a host exception is allowed, since sample values can be
            // out of range: lineDash with index 1 on a path without a dash raises. What may not
            // appear is a native Cocoa exception.
            EXPECT_TRUE(r.called) << r.error;
            EXPECT_FALSE(r.cocoaException);
            EXPECT_NE(cocoa(object), nil) << "it still holds an object";
            ++swept;
        }
    }
    EXPECT_GT(swept, 60);
    // The context is unset before the bitmap is released, so that no later test finds it current.
    send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, static_cast<id>(nil));
    objc_release(bitmap);
}

TEST_F(SiblingMethods, EverySharedMethodRunsOnSampleArgumentsWithoutLeaking)
{
    for (const hostrt::ClassInfo* info : hostrt::allClasses()) {
        const hostrt::RegisteredClass* cls = hostrt::registeredClass(info->name);
        // The host's class list is wider than the sibling classes, so entries that are not
        // registered or have no definition are passed over.
        if (!cls || cls->definition == nullptr) continue;
        for (const hostrt::MethodRow& m : cls->sharedMethods) {
            // No context is made current in this test, and the shared methods of NSGraphicsQOB are
            // left out of it.
            if (cls->name == "NSGraphicsQOB") continue;
            SCOPED_TRACE(m.declaration);
            std::vector<Ref> keep;
            std::vector<Value> args;
            for (const hostrt::Param& p : m.parsed.params)
                args.push_back(sample(p, keep, true));
            CallResult r = hostrt::callShared(cls->name, m.declaration, args);
            EXPECT_TRUE(r.called) << r.error;
            EXPECT_FALSE(r.cocoaException);
        }
    }
}

}  // namespace
