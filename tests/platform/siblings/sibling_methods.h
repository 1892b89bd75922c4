// The fixture of the tests of the sibling classes' host-language methods: each test calls them
// through the host stand-in as a host program calls them, with the sibling plugin loaded and the
// balance of locks and Cocoa objects checked at its end.
#pragma once

#include <AppKit/AppKitTesting.h>
#include <gtest/gtest.h>
#include <hostrt/calls.h>
#include <hostrt/hostrt.h>
#include <objc/runtime.h>
#include <siblings/siblings.h>

#include <string>
#include <utility>
#include <vector>

#include "balance.h"

using namespace objc::literals;
using hostrt::CallResult;
using hostrt::Ref;
using hostrt::Value;
using objc::send;

class SiblingMethods : public BalanceTest
{
  protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        ASSERT_TRUE(siblings::loadSiblings());
    }

    // The result of a call that must run cleanly.
    static Ref ok(const CallResult& r)
    {
        EXPECT_TRUE(r.ok()) << r.error << r.exceptionClass() << ": " << r.exceptionMessage();
        return r.owned;
    }
    static Ref make(const char* cls, std::vector<Value> args = {})
    {
        return ok(hostrt::newObject(cls, std::move(args)));
    }
    static Ref shared(const char* cls, const char* name, std::vector<Value> args = {})
    {
        return ok(hostrt::callShared(cls, name, std::move(args)));
    }
    static Ref answer(const Ref& o, const char* name, std::vector<Value> args = {})
    {
        return ok(hostrt::call(o, name, std::move(args)));
    }
    static double number(const Ref& o, const char* name, std::vector<Value> args = {})
    {
        CallResult r = hostrt::call(o, name, std::move(args));
        EXPECT_TRUE(r.ok()) << name << ": " << r.error << r.exceptionMessage();
        return r.value.number();
    }
    static std::string text(const Ref& o, const char* name)
    {
        CallResult r = hostrt::call(o, name);
        EXPECT_TRUE(r.ok()) << name << ": " << r.error << r.exceptionMessage();
        return r.value.string() ? hostrt::stringBytes(r.value.string()) : "(nil)";
    }
    static std::string str(NSRect r) { return toStdString(NSStringFromRect(r)); }
    static NSRect rectOf(const Ref& o) { return siblings::valueOf<NSRect>(o.object()); }
    static NSRect boundsOf(const Ref& path) { return rectOf(answer(path, "bounds")); }
    static id cocoa(const Ref& o) { return siblings::wrappedObject(o.object()); }
    // The class and message of the host exception a call raised, "" when none.
    static std::string raised(const CallResult& r)
    {
        EXPECT_TRUE(r.called) << r.error;
        return r.raised() ? r.exceptionClass() + ": " + r.exceptionMessage() : "";
    }
};
