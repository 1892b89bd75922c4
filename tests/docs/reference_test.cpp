// The reference: the checked-in docs/NSGraphicsQOB.md and its pictures are what the generator
// makes from the class as the host registered it, and the generator refuses a table that has
// drifted from the class or a row whose probe contradicts it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "docgen.h"
#include "docs_fixture.h"

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace docs_test {
namespace {

// The two literals are joined by the compiler, so SOURCE_DIR has to be defined as a string
// literal.
const std::string kDocs = SOURCE_DIR "/docs";

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

docgen::Entry& entryOf(std::vector<docgen::Entry>& table, const std::string& declaration)
{
    // The declaration must match character for character. The result refers into the table, so it
    // has to be used before the table grows or loses rows.
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const docgen::Entry& e) { return e.declaration == declaration; });
    // Throwing makes a test fail with the name of the row when a declaration has been reworded,
    // instead of dereferencing end().
    if (it == table.end()) throw std::runtime_error("no row " + declaration);
    return *it;
}

TEST_F(DocsTest, CheckedInReferenceIsTheOneGeneratedFromTheRegisteredClass)
{
    // The generated pictures are named reference/x.png relative to the output folder, so their
    // subfolder is made before the generator runs.
    fs::create_directories(scratch() + "/reference");
    docgen::Reference ref = docgen::generateReference(scratch());
    ASSERT_THAT(ref.errors, IsEmpty()) << joined(ref.errors);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both documents in full.
    EXPECT_TRUE(ref.markdown == readFile(kDocs + "/NSGraphicsQOB.md"))
        << "docs/NSGraphicsQOB.md is not the generated reference: run ./run reference";

    // Lists what is really in the folder, so a picture left behind by a removed row fails the test
    // just as a missing one does. Both lists are sorted because a directory is iterated in no
    // specified order.
    std::vector<std::string> checkedIn;
    for (const fs::directory_entry& e : fs::directory_iterator(kDocs + "/reference"))
        if (e.path().extension() == ".png")
            checkedIn.push_back("reference/" + e.path().filename().string());
    std::sort(checkedIn.begin(), checkedIn.end());
    std::vector<std::string> made = ref.pictures;
    std::sort(made.begin(), made.end());
    EXPECT_EQ(checkedIn, made) << "run ./run reference";
    // differingPixels() gives -1 for an unreadable file or a different size, so those cases fail
    // here too.
    for (const std::string& p : made)
        EXPECT_EQ(differingPixels(scratch() + "/" + p, kDocs + "/" + p), 0) << p;
}

TEST_F(DocsTest, TableAndRegisteredClassDescribeTheSameRows)
{
    const std::vector<docgen::Row> rows = docgen::registeredRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_THAT(docgen::unmatched(rows, docgen::entries()), IsEmpty());

    // A copy of the table is now spoiled in four ways: a row removed, one added, one respelled and
    // one doubled.
    std::vector<docgen::Entry> table = docgen::entries();
    table.erase(table.begin() + 3);  // the first method, stroke
    // After the erase, index 3 holds the row that followed stroke. Copying it gives paint a row of
    // the method section, which is why the report calls it a method.
    docgen::Entry paint = table[3];
    paint.declaration = "paint(path as NSBezierPathQOB)";
    table.push_back(paint);
    // Only the spaces differ, yet this yields two messages: the registered constant loses its
    // description, and the description loses its constant.
    entryOf(table, "NSStringDrawingOneShot = 16").declaration = "NSStringDrawingOneShot=16";
    table.push_back(entryOf(table, "invalidate"));  // described twice
    // The order is part of the check: first the registered rows with a wrong number of
    // descriptions, then the descriptions without a row. The respelled constant precedes paint
    // because it kept its place while paint was appended.
    EXPECT_THAT(
        docgen::unmatched(rows, table),
        ElementsAre("the registered method \"stroke(path as NSBezierPathQOB)\" has no description",
                    "the registered method \"invalidate\" is described 2 times",
                    "the registered constant \"NSStringDrawingOneShot = 16\" has no description",
                    "the description of the constant \"NSStringDrawingOneShot=16\" matches no "
                    "registered row",
                    "the description of the method \"paint(path as NSBezierPathQOB)\" matches no "
                    "registered row"));
}

TEST_F(DocsTest, ReadmeCountsTheRegisteredClassesRows)
{
    const std::string readme = readFile(SOURCE_DIR "/README.md");
    // withClassCounts() returns the text with the counts put in, so getting README back unchanged
    // means that its numbers are right.
    EXPECT_EQ(docgen::withClassCounts(readme, docgen::registeredRows()), readme)
        << "README.md's counts are not those of the registered class: run ./run reference";

    // Two methods, one shared method and no row of the other sections must turn 3, 51, 25 and 7
    // into 0, 2, 0 and 1, with the line break inside the sentence kept.
    const std::vector<docgen::Row> rows = {{docgen::Section::Method, "a"},
                                           {docgen::Section::SharedMethod, "b"},
                                           {docgen::Section::Method, "c"}};
    EXPECT_EQ(docgen::withClassCounts("Its 3 properties, 51 methods,\n25 constants and 7 shared "
                                      "methods, each.",
                                      rows),
              "Its 0 properties, 2 methods,\n0 constants and 1 shared methods, each.");
    // A sentence that lacks some of the counts gives an empty string, so rewording README's this
    // way would fail the comparison above.
    EXPECT_EQ(docgen::withClassCounts("Its 3 properties and 51 methods.", rows), "");
}

TEST_F(DocsTest, RowsWhoseProbeOrSnippetContradictsThemAreReported)
{
    std::vector<docgen::Entry> table = docgen::entries();
    // Each of the four rows gets one false statement: stroke claims to be quiet without a target,
    // drawAtPoint to raise, ConcatTransform to raise nothing on nil, and setColor's snippet passes
    // two arguments that no overload takes.
    entryOf(table, "stroke(path as NSBezierPathQOB)").noTarget = docgen::NoTarget::Quiet;
    entryOf(table,
            "drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = "
            "nil)")
        .noTarget = docgen::NoTarget::Raises;
    entryOf(table, "ConcatTransform(NSAffineTransform as variant)").onNil = "";
    entryOf(table, "setColor(c as NSColorQOB)").snippet = "g.setColor 1, 2";
    fs::create_directories(scratch() + "/reference");
    docgen::Reference ref = docgen::generateReference(scratch(), table);
    // Exactly four errors may come back, so the untouched rows must still pass their probes. The
    // numbers are positions among the methods, with stroke as 0; adding or moving a method ahead
    // of one of these rows shifts its number.
    EXPECT_THAT(
        ref.errors,
        UnorderedElementsAre(
            AllOf(HasSubstr("method 0 \"stroke(path as NSBezierPathQOB)\""),
                  HasSubstr("without a target the probe raises `NilObjectException` \"No target "
                            "for this NSGraphics\", which its row does not say")),
            AllOf(HasSubstr("method 14 \"drawAtPoint(text as string"),
                  HasSubstr("without a target the probe raises nothing, which its row does not "
                            "say")),
            AllOf(HasSubstr("method 49 \"ConcatTransform"),
                  HasSubstr("the probe raises `NilObjectException` \"Transform is not a "
                            "NSAffineTransformQOB object!\", its row says it raises nothing")),
            AllOf(HasSubstr("method 27 \"setColor(c as NSColorQOB)\": the snippet failed"),
                  HasSubstr("no overload of \"setColor\""))))
        << joined(ref.errors);
}

}  // namespace
}  // namespace docs_test
