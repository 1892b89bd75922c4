// The reference of the sibling classes: the checked-in docs/siblings.md is what the generator
// makes from the classes as the host registered them, the generator refuses tables that have
// drifted from the classes, and the facts the page states are what its examples print.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "docgen.h"
#include "docs_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace docs_test {
namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

TEST_F(DocsTest, CheckedInSiblingReferenceIsTheOneGeneratedFromTheRegisteredClasses)
{
    docgen::Reference ref = docgen::generateSiblingReference();
    ASSERT_THAT(ref.errors, IsEmpty()) << joined(ref.errors);
    EXPECT_TRUE(ref.markdown == readFile(SOURCE_DIR "/docs/siblings.md"))
        << "docs/siblings.md is not the generated reference of the sibling classes: run ./run "
           "reference";
}

TEST_F(DocsTest, SiblingTablesAndRegisteredClassesDescribeTheSameRows)
{
    const std::vector<docgen::RegisteredSibling> registered = docgen::registeredSiblings();
    auto named = [&](const std::string& name) {
        return std::any_of(registered.begin(), registered.end(),
                           [&](const docgen::RegisteredSibling& c) { return c.name == name; });
    };
    // The classes users draw with are there, and the plugin's own class is not.
    for (const char* name :
         {"NSColorQOB", "NSBezierPathQOB", "NSBitmapImageRepQOB", "NSRectQOB", "NSExceptionQOB"})
        EXPECT_TRUE(named(name)) << name;
    EXPECT_FALSE(named("NSGraphicsQOB"));
    EXPECT_THAT(
        docgen::unmatchedSiblings(registered, docgen::siblingClasses(), docgen::siblingMembers()),
        IsEmpty());

    std::vector<docgen::SiblingClass> classes = docgen::siblingClasses();
    std::vector<docgen::SiblingMember> members = docgen::siblingMembers();
    auto member = [&](const char* cls, const std::string& declaration) {
        return std::find_if(members.begin(), members.end(), [&](const docgen::SiblingMember& m) {
            return m.className == std::string(cls) && m.declaration == declaration;
        });
    };
    classes.erase(std::find_if(classes.begin(), classes.end(), [](const docgen::SiblingClass& c) {
        return c.name == std::string("CFDateQOB");
    }));
    classes.push_back({"NSSoundQOB", "a class no plugin registers"});
    members.erase(member("NSColorQOB", "setFill"));
    members.push_back(*member("NSColorQOB", "set"));  // described twice
    member("NSRectQOB", "X as Single")->section = docgen::Section::Method;
    docgen::SiblingMember paint = *member("NSBezierPathQOB", "fill");
    paint.declaration = "paint";
    members.push_back(paint);
    EXPECT_THAT(
        docgen::unmatchedSiblings(registered, classes, members),
        ElementsAre(
            "the registered method \"set\" of NSColorQOB is described 2 times",
            "the registered method \"setFill\" of NSColorQOB has no description",
            "the registered property \"X as Single\" of NSRectQOB has no description",
            "the registered class \"CFDateQOB\" has no description",
            "the description of the class \"NSSoundQOB\" matches no registered row",
            "the description of the method \"X as Single\" of NSRectQOB matches no registered "
            "row",
            "the description of the method \"paint\" of NSBezierPathQOB matches no registered "
            "row"));

    docgen::Reference ref = docgen::generateSiblingReference(classes, members);
    EXPECT_EQ(ref.errors.size(), 7u) << joined(ref.errors);
    EXPECT_EQ(ref.markdown, "");
}

TEST_F(DocsTest, SiblingReferenceRefusesAnExceptionClassTheHostDoesNotKnow)
{
    std::vector<docgen::SiblingException> exceptions = docgen::siblingExceptions();
    exceptions.push_back({"NSSoundException", "never"});
    docgen::Reference ref = docgen::generateSiblingReference(docgen::siblingClasses(),
                                                             docgen::siblingMembers(), exceptions);
    EXPECT_THAT(ref.errors,
                ElementsAre("the exception class \"NSSoundException\" is not known to the host"));
}

// The page's words on what users tripped on stand beside what its examples printed when it was
// made: a stand-in that changed would leave the words contradicting the output.
TEST_F(DocsTest, SiblingReferenceFactsAreWhatTheirExamplesPrint)
{
    docgen::Reference ref = docgen::generateSiblingReference();
    ASSERT_THAT(ref.errors, IsEmpty()) << joined(ref.errors);
    const std::string& md = ref.markdown;
    // Red drawn into the bottom row is row 3 of 4 counted from the top.
    EXPECT_THAT(md, HasSubstr("**`colorAtX` counts y from the top**"));
    EXPECT_THAT(md, HasSubstr("' the top row\n```\n\nPrints:\n\n```\n1\n0\n```"));
    // 0.1 comes back as the nearest 4-byte float; a bitmap sample as n/255 in one.
    EXPECT_THAT(md, HasSubstr("**Colour components read back are single precision.**"));
    EXPECT_THAT(md, HasSubstr("```\n0.100000001490116\nTrue\n26.0000003501773\n```"));
    EXPECT_THAT(md, HasSubstr("Print Str(Abs(r.X - 0.1) < 0.000001)\n```\n\nPrints:\n\n"
                              "```\nFalse\nTrue\n```"));
    EXPECT_THAT(md, HasSubstr("| `Constructor(path as string)` | Reads a PNG file into a new "
                              "image"));
}

}  // namespace
}  // namespace docs_test
