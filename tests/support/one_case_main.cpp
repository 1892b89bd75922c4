// The main of the test programs whose cases each need a process of their own: the plugin's
// process-wide state (resolved entries, caches, one-time preparation) is never reset, so a
// second case in the same process would run on what the first left behind. Such a program
// refuses, with one line, to run more than one case; ctest runs each case alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

class OneCasePerProcess : public ::testing::EmptyTestEventListener
{
  public:
    explicit OneCasePerProcess(std::string program) : program_(std::move(program)) {}

    // Runs once the filter has chosen the cases, before any of them.
    void OnTestProgramStart(const ::testing::UnitTest& unit) override
    {
        int selected = unit.test_to_run_count();
        if (selected > 1)
            refuse(std::to_string(selected) +
                   " test cases selected, but each needs a process of its own: choose one with "
                   "--gtest_filter, or run them through ctest");
        if (GTEST_FLAG_GET(repeat) != 1)
            refuse("a test case runs once per process; --gtest_repeat cannot be used");
    }

  private:
    void refuse(const std::string& why) const
    {
        std::fprintf(stderr, "%s: %s\n", program_.c_str(), why.c_str());
        std::exit(2);
    }

    std::string program_;
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new OneCasePerProcess(argv[0]));
    return RUN_ALL_TESTS();
}
