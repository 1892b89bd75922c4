// The fixture of the documentation tests: a scratch folder of the test's own, and the comparison
// of two PNG files pixel for pixel.
#pragma once

#include <objc/runtime.h>

#include <string>

#include "balance.h"

namespace docs_test {

class DocsTest : public BalanceTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A folder for what the test writes, removed when it ends.
    const std::string& scratch() const { return scratch_; }

    // The number of pixels in which the two PNG files differ; -1 when either cannot be read or
    // their sizes differ.
    static long differingPixels(const std::string& drawn, const std::string& expected);
    static std::string readFile(const std::string& path);

  private:
    std::string scratch_;
};

}  // namespace docs_test
