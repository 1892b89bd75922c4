// The language reference, docs/language.md, holds to the runner: every keyword the reader
// reserves appears on it, and its table of built-in functions names each built-in the runner
// has, with the numbers of arguments it takes, and no other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <hostlang/syntax.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace docs_test {
namespace {

// A file that cannot be opened reads as an empty string and nothing is thrown, so a test that
// depends on the text has to check that it is not empty, as the first test below does.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lower(std::string s)
{
    // The inner cast matters because std::tolower is undefined for a negative char, which a byte
    // of a UTF-8 character is where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The text of each `...` span.
std::vector<std::string> codeSpans(const std::string& text)
{
    std::vector<std::string> out;
    // Backticks are paired off from the start of the text, so a stray one shifts the spans after
    // it. A fence of three needs no case of its own: its first two give an empty span and its
    // third opens one that runs to the closing fence, so the fenced code counts as a span too.
    for (size_t at = text.find('`'); at != std::string::npos;) {
        size_t end = text.find('`', at + 1);
        if (end == std::string::npos) break;
        out.push_back(text.substr(at + 1, end - at - 1));
        at = text.find('`', end + 1);
    }
    return out;
}

// The section of the page under the heading, to the next heading of its level.
std::string section(const std::string& page, const std::string& heading)
{
    // The space after the two hashes keeps deeper headings from matching, so a subsection stays
    // within its section. When the heading is missing the result is empty, and disagreements()
    // then reports each built-in as undescribed.
    size_t at = page.find("\n## " + heading + "\n");
    if (at == std::string::npos) return "";
    size_t end = page.find("\n## ", at + 1);
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct Documented
{
    std::string spelled;
    // minArgs counts the parameters outside square brackets and maxArgs all the named ones; an
    // ellipsis adds to neither.
    int minArgs = 0, maxArgs = 0;
    bool more = false;  // "..."
};

// A signature as the page writes it: Name(a, b [, c]), Name [value], Name(a, ...).
Documented signature(const std::string& form)
{
    Documented d;
    size_t i = 0;
    while (i < form.size() && (std::isalnum(static_cast<unsigned char>(form[i])) || form[i] == '_'))
        ++i;
    d.spelled = form.substr(0, i);
    int depth = 0;
    // True from the first character of a parameter until the next comma, so a parameter of several
    // words counts once. In Join(strings [, delimiter]), strings raises both counts, while
    // delimiter stands at depth 1 and raises only maxArgs, which gives 1 to 2.
    bool inParam = false;
    for (; i < form.size(); ++i) {
        char c = form[i];
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ',') inParam = false;
        if (c == '.' && form.compare(i, 3, "...") == 0) {
            d.more = true;
            // Skips two of the three dots; the loop's own increment skips the last.
            i += 2;
            inParam = true;
            continue;
        }
        if (!inParam && (std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            inParam = true;
            ++d.maxArgs;
            if (depth == 0) ++d.minArgs;
        }
    }
    return d;
}

// The built-ins the page's table describes, by lower-case name: the first column's signatures.
std::map<std::string, Documented> documentedBuiltins(const std::string& page)
{
    std::map<std::string, Documented> out;
    std::istringstream lines(section(page, "Built-in functions"));
    for (std::string line; std::getline(lines, line);) {
        // Only rows whose first cell opens with a code span are signatures; this passes over
        // prose, the table's header and its rule.
        if (line.rfind("| `", 0) != 0) continue;
        std::string first = line.substr(1, line.find(" |", 1) - 1);
        // One cell may hold several signatures, and each becomes an entry. If a name occurs twice,
        // the later one replaces the earlier.
        for (const std::string& form : codeSpans(first)) {
            Documented d = signature(form);
            out[lower(d.spelled)] = d;
        }
    }
    return out;
}

std::vector<std::string> disagreements(const std::string& page)
{
    std::vector<std::string> out;
    // The keys are lower case, so the names from builtinSignatures() have to be lower case as well
    // to be found here.
    std::map<std::string, Documented> documented = documentedBuiltins(page);
    std::set<std::string> implemented;
    for (const hostlang::BuiltinSignature& b : hostlang::builtinSignatures()) {
        implemented.insert(b.name);
        auto it = documented.find(b.name);
        if (it == documented.end()) {
            out.push_back("the built-in " + b.name +
                          " is implemented but not described in docs/language.md's table of "
                          "built-in functions");
            continue;
        }
        const Documented& d = it->second;
        // With an ellipsis the runner must take more arguments than the page names: Name(a, ...)
        // reads as 1 to 1 or more and fits a built-in that takes 1 to 5, but not one that takes
        // exactly 1.
        bool fits =
            d.minArgs == b.minArgs && (d.more ? b.maxArgs > d.maxArgs : d.maxArgs == b.maxArgs);
        if (!fits)
            out.push_back("docs/language.md gives " + d.spelled + " " + std::to_string(d.minArgs) +
                          " to " + std::to_string(d.maxArgs) + (d.more ? " or more" : "") +
                          " argument(s), the runner takes " + std::to_string(b.minArgs) + " to " +
                          std::to_string(b.maxArgs));
    }
    for (const auto& [name, d] : documented)
        if (!implemented.count(name))
            out.push_back("docs/language.md describes the built-in " + d.spelled +
                          ", which the runner does not implement");
    std::set<std::string> words;
    for (const std::string& span : codeSpans(page)) {
        std::string word;
        // The added space ends the span's last word, which would otherwise not be stored. Words
        // are single runs of letters and digits, so a span such as "condition ... Wend" yields
        // condition and wend.
        for (char c : span + " ") {
            if (std::isalnum(static_cast<unsigned char>(c))) {
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            } else {
                if (!word.empty()) words.insert(word);
                word.clear();
            }
        }
    }
    std::vector<std::string> keywords(hostlang::keywords().begin(), hostlang::keywords().end());
    std::sort(keywords.begin(), keywords.end());
    // A keyword has to stand in a code span somewhere on the page; a mention in plain prose does
    // not count.
    for (const std::string& k : keywords)
        if (!words.count(k))
            out.push_back("the keyword " + k +
                          " is implemented but not described in docs/language.md");
    return out;
}

TEST(LanguageReference, DescribesEveryKeywordAndBuiltInOfTheRunnerAndNoOther)
{
    const std::string page = readFile(SOURCE_DIR "/docs/language.md");
    ASSERT_FALSE(page.empty());
    EXPECT_THAT(disagreements(page), ::testing::IsEmpty());
    EXPECT_NE(readFile(SOURCE_DIR "/README.md").find("(docs/language.md)"), std::string::npos)
        << "README does not link docs/language.md";
}

TEST(LanguageReference, CheckFindsWhatThePageMissesAndWhatTheRunnerLacks)
{
    std::string page = readFile(SOURCE_DIR "/docs/language.md");
    // Edits the copy in memory, at the first occurrence only. A failed ASSERT leaves just this
    // lambda, so the test goes on with the page unchanged and the final comparison is likely to
    // fail as well.
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = page.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        page.replace(at, from.size(), to);
    };
    // Each edit provokes one kind of message: a wrong argument count, a described name the runner
    // lacks, a missing row and a missing keyword.
    replace("| `Join(strings [, delimiter])` |", "| `Join(strings)` |");
    replace("| `Ticks` |", "| `Ticks`, `Frobnicate(x)` |");
    replace("| `Len(text)` | The number of characters. |\n", "");
    replace("condition ... Wend`", "condition ... Loop`");
    // The match is exact, so the page must agree with the runner apart from the four edits, and
    // wend must stand in no other code span.
    EXPECT_THAT(
        disagreements(page),
        ::testing::UnorderedElementsAre(
            "the built-in len is implemented but not described in docs/language.md's table of "
            "built-in functions",
            "docs/language.md gives Join 1 to 1 argument(s), the runner takes 1 to 2",
            "docs/language.md describes the built-in Frobnicate, which the runner does not "
            "implement",
            "the keyword wend is implemented but not described in docs/language.md"));
}

}  // namespace
}  // namespace docs_test
