// FoundationTest: each test runs inside an autorelease pool, and at its end, once the pool has
// drained, no object it made may still be alive.
#pragma once

#include <Foundation/Foundation.h>
#include <gtest/gtest.h>
#include <objc/testing.h>

#include <memory>
#include <string>

using namespace objc::literals;
using objc::send;

class FoundationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        baseline_ = objc::liveObjectCount();
        pool_ = std::make_unique<objc::AutoreleasePool>();
    }
    void TearDown() override
    {
        pool_.reset();
        EXPECT_EQ(objc::liveObjectCount(), baseline_) << "objects left alive by the test";
    }

  private:
    long baseline_ = 0;
    std::unique_ptr<objc::AutoreleasePool> pool_;
};

// The UTF-16 code units of a Core Foundation string.
inline std::u16string unitsOf(CFStringRef s)
{
    std::u16string u(size_t(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRangeMake(0, CFIndex(u.size())),
                          reinterpret_cast<UniChar*>(u.data()));
    return u;
}

// The name and reason of the Cocoa exception that f raises; empty when it raises none.
template <class F>
std::pair<std::string, std::string> raisedBy(F f)
{
    try {
        f();
    } catch (const objc::Exception& e) {
        if (!e.isNSException()) return {"(not an NSException)", ""};
        return {toStdString(send<NSString*>(e.object(), "name"_sel)),
                toStdString(send<NSString*>(e.object(), "reason"_sel))};
    }
    return {};
}
