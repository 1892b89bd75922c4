// The documentation tests' fixture.
#include "docs_fixture.h"

#include <AppKit/AppKitTesting.h>
#include <objc/runtime.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace docs_test {

// Gives each test a scratch folder named after the process id, so test processes running side by
// side do not share one. The base fixture is set up first and torn down last, with the folder made
// and removed in between.
void DocsTest::SetUp()
{
    BalanceTest::SetUp();
    scratch_ = (fs::temp_directory_path() / ("docs-test-" + std::to_string(getpid()))).string();
    fs::create_directories(scratch_);
}

void DocsTest::TearDown()
{
    fs::remove_all(scratch_);
    BalanceTest::TearDown();
}

long DocsTest::differingPixels(const std::string& drawn, const std::string& expected)
{
    NSImage* a = appkit_testing::loadPNG(drawn);
    NSImage* b = appkit_testing::loadPNG(expected);
    // A picture that fails to load must not count as 0, which the tests take to mean equal.
    long differing = a && b ? appkit_testing::differingPixels(a, b) : -1;
    if (a) objc_release(a);
    if (b) objc_release(b);
    return differing;
}

std::string DocsTest::readFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk; a file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace docs_test
