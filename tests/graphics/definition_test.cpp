// The NSGraphicsQOB definition as the host reads it back, in the current and the legacy layout.
#include <hostrt/calls.h>
#include <hostrt/model.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics_fixture.h"
#define NSGRAPHICS_DEFINITION_HANDLERS
#include "nsgraphics_definition.h"

namespace graphics_test {
namespace {

// Works for the host's rows and for the record's, since it needs nothing but a declaration member.
template <class Row>
std::vector<std::string> declarationsOf(const std::vector<Row>& rows)
{
    std::vector<std::string> out;
    for (const Row& row : rows)
        out.push_back(row.declaration);
    return out;
}

// The registered rows are the record's, in its order, and each row found by its declaration
// holds the flags, the function and the setter the record names for it.
void expectRows(const std::vector<hostrt::MethodRow>& actual,
                const std::vector<nsgraphics_definition::MethodText>& expected)
{
    // With A, B, C recorded and A, X, C registered, the loop names X, the list comparison fails,
    // and B is reported below as not registered. A and C still get their fields checked, because
    // rows are matched by declaration and not by position.
    const std::vector<std::string> registered = declarationsOf(actual);
    const std::vector<std::string> recorded = declarationsOf(expected);
    for (const std::string& declaration : registered)
        if (std::find(recorded.begin(), recorded.end(), declaration) == recorded.end())
            ADD_FAILURE() << "\"" << declaration << "\" is registered but not in the record";
    EXPECT_EQ(registered, recorded) << "the registered rows are not the record's, in its order";
    for (const nsgraphics_definition::MethodText& text : expected) {
        SCOPED_TRACE(text.declaration);
        auto row = std::find_if(actual.begin(), actual.end(), [&](const hostrt::MethodRow& r) {
            return r.declaration == text.declaration;
        });
        // There is no row to compare here, and reading through the end iterator would be
        // undefined.
        if (row == actual.end()) {
            ADD_FAILURE() << "not registered";
            continue;
        }
        EXPECT_EQ(row->flags, text.flags);
        EXPECT_EQ(row->function, text.function.address)
            << "the function is not " << text.function.name;
        // A method without a setter has a null name in the record, so the message substitutes a
        // word for it.
        EXPECT_EQ(row->setter, text.setter.address)
            << "the setter is not " << (text.setter.name ? text.setter.name : "null");
    }
}

// One host to imitate, by its version, together with the control version and layout the plugin is
// expected to register for it.
struct Layout
{
    const char* name;
    double hostVersion;
    int32_t controlVersion;
    bool legacy;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the
// structure's raw bytes.
void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

class DefinitionTest : public ::testing::TestWithParam<Layout>
{
};

TEST_P(DefinitionTest, HostReadsEveryRowAsDefined)
{
    // The version must be set before the plugins start, because the definition they register
    // depends on it.
    hostrt::setHostVersion(GetParam().hostVersion);
    startPlugins();
    const hostrt::RegisteredClass* cls = hostrt::registeredClass("NSGraphicsQOB");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->legacyLayout, GetParam().legacy);
    EXPECT_EQ(cls->controlVersion, GetParam().controlVersion);
    // The legacy layout is four words shorter. The indexes used below, up to 20, exist in both
    // layouts.
    EXPECT_EQ(cls->words.size(), GetParam().legacy ? 25u : 29u);
    EXPECT_EQ(cls->words[0], uint32_t(GetParam().controlVersion));
    EXPECT_EQ(cls->name, "NSGraphicsQOB");
    EXPECT_EQ(cls->superclassName, "");
    EXPECT_EQ(cls->dataSize, 16u);
    EXPECT_EQ(cls->dataOffset, 24u);
    // Words are 32 bits wide, so only the low half of a 64-bit address can be compared:
    // 0x7f0012345678 becomes 0x12345678.
    EXPECT_EQ(cls->words[5], uint32_t(reinterpret_cast<uintptr_t>(&NSGraphicsConstructor)));
    EXPECT_EQ(cls->words[6], uint32_t(reinterpret_cast<uintptr_t>(&NSGraphicsDestructor)));
    EXPECT_EQ(cls->words[20], 4u);  // class flags
    EXPECT_EQ(cls->eventCount, 0);
    EXPECT_TRUE(cls->sharedProperties.empty());

    using namespace nsgraphics_definition;
    // A differing count ends the test here, which keeps the loop from indexing past the shorter
    // list.
    ASSERT_EQ(cls->properties.size(), kProperties.size());
    for (size_t i = 0; i < kProperties.size(); ++i) {
        SCOPED_TRACE(kProperties[i].name);
        EXPECT_EQ(cls->properties[i].name, kProperties[i].name);
        EXPECT_EQ(cls->properties[i].type, kProperties[i].type);
        EXPECT_EQ(cls->properties[i].flags, kProperties[i].flags);
        // Both accessors are the marker for direct field access instead of functions, so the
        // offset checked below is what decides which data a property reaches.
        EXPECT_EQ(cls->properties[i].getter, hostrt::kFieldAccessor);
        EXPECT_EQ(cls->properties[i].setter, hostrt::kFieldAccessor);
        EXPECT_EQ(cls->properties[i].fieldOffset, kProperties[i].fieldOffset);
    }

    // Instance and shared methods are held in separate lists, so a row registered in the wrong one
    // is reported as extra in one and absent from the other.
    expectRows(cls->methods, kMethods);
    expectRows(cls->sharedMethods, kSharedMethods);

    ASSERT_EQ(cls->constants.size(), kConstants.size());
    // Constants are compared by position, so a changed order fails as well as a changed text.
    for (size_t i = 0; i < kConstants.size(); ++i)
        EXPECT_EQ(cls->constants[i].declaration, kConstants[i]) << "constant " << i;
    // This catches problems the host noted while registering that leave no trace in the rows
    // compared above.
    EXPECT_TRUE(hostrt::registrationErrors().empty());
}

// Host version 2013.5 must give control version 12 and 29 words, and 2011.0 must give version 9
// and 25 words. The names become test name suffixes, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, DefinitionTest,
                         ::testing::Values(Layout{"Current", 2013.5, 12, false},
                                           Layout{"Legacy", 2011.0, 9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace graphics_test
