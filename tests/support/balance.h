// BalanceTest: a fixture base that checks, when the test ends, that the plugin side gave back
// every reference it took on host objects and strings (or handed it to the host), returned every
// string data record, and that every Cocoa object made during the test was released once the
// test's autorelease pool drained.
//
// References held by the test itself (hostrt::Ref) are not the plugin's and do not count; Cocoa
// objects the host holds for live host values (ready strings, windows) do not count either.
// A fixture deriving from BalanceTest that overrides SetUp or TearDown calls the base's first
// (SetUp) or last (TearDown).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace objc {
class AutoreleasePool;
}

class BalanceTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Drains the test's autorelease pool now and opens a new one.
    void drainPool();

    // What is unbalanced so far, one line per leak; empty when nothing is.
    static std::string imbalanceReport();
    // Live Cocoa objects made since SetUp (host-held ones excluded).
    long cocoaObjectsMade() const;

  private:
    std::unique_ptr<objc::AutoreleasePool> pool_;
    long cocoaBaseline_ = 0;
    long stringDataBaseline_ = 0;
};
