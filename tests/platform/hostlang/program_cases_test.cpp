// The program cases: each programs/TOPIC/NAME.rbs runs through the runner's command line as
// NAME.rbs, with the options of NAME.args, and must print exactly NAME.out, report exactly
// NAME.err (nothing when absent) and end with the status of NAME.status (0 when absent), with
// the balance even. One test per file, named TOPIC_NAME.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace hostlang_test {
namespace {

namespace fs = std::filesystem;

// The cases, relative to PROGRAMS_DIR, as listed when the build was configured.
const std::vector<std::string> kCases = {
#include "program_cases.inc"
};

// The file's contents, or nothing when it does not exist.
std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

class ProgramCase : public ProgramTest
{
  public:
    explicit ProgramCase(fs::path program) : program_(std::move(program)) {}

    void TestBody() override
    {
        fs::path base = program_;
        base.replace_extension();
        auto expected = [&](const char* extension) {
            return readFile(fs::path(base).concat(extension));
        };
        std::optional<std::string> out = expected(".out");
        ASSERT_TRUE(out) << base.string() << ".out is missing";
        std::vector<std::string> args = words(expected(".args").value_or(""));
        args.push_back(program_.filename().string());

        Outcome o = runCommandLineIn(program_.parent_path(), args);
        EXPECT_EQ(o.out, *out);
        EXPECT_EQ(o.err, expected(".err").value_or(""));
        EXPECT_EQ(o.status, std::stoi(expected(".status").value_or("0")));
    }

  private:
    fs::path program_;
};

// TOPIC/NAME.rbs as TOPIC_NAME.
std::string testName(std::string relative)
{
    relative.resize(relative.size() - fs::path(relative).extension().string().size());
    for (char& c : relative)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return relative;
}

const bool kRegistered = [] {
    for (const std::string& c : kCases) {
        fs::path program = fs::path(PROGRAMS_DIR) / c;
        ::testing::RegisterTest("ProgramCase", testName(c).c_str(), nullptr, nullptr, __FILE__,
                                __LINE__,
                                [program]() -> ProgramTest* { return new ProgramCase(program); });
    }
    return true;
}();

}  // namespace
}  // namespace hostlang_test
