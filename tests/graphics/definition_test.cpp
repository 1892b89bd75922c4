// The NSGraphicsQOB definition as the host reads it back, in the current and the legacy layout.
#include <hostrt/calls.h>
#include <hostrt/model.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics_fixture.h"
#include "nsgraphics_definition.h"

namespace graphics_test {
namespace {

// Starts the plugin under a given host version and compares the class the host then holds with
// nsgraphics_definition: its words, properties, methods, shared methods and constants. The
// definition supplies the texts and flags, while the two tables here supply the function
// addresses, joined to the texts by position alone. expectRows walks both together with the host's
// rows. The one test runs for each Layout, and the version has to be set before the plugin starts.
template <class F>
void* fn(F* f)
{
    // C++ leaves the cast from a function pointer to void* to the platform; those that offer dlsym
    // support it.
    return reinterpret_cast<void*>(f);
}

// The addresses expected in one row, as untyped pointers so that functions of different signatures
// fit in one table.
struct Functions
{
    void* function;
    // Null where the row cannot be assigned to; in these tables just shouldAntialias and
    // imageInterpolation have one.
    void* setter;
};

// The handler (and setter) of each row of nsgraphics_definition::kMethods, in the same order.
const std::vector<Functions>& methodFunctions()
{
    // A row added in the middle of kMethods needs its handler at the same index here. The order
    // does not follow the numbers in the names: drawInRect3 is row 9, drawInRect2 row 13 and
    // drawInRect row 18.
    static const std::vector<Functions> rows = {
        {fn(stroke), nullptr},
        {fn(fill), nullptr},
        {fn(addClip), nullptr},
        {fn(setClip), nullptr},
        {fn(fillRect), nullptr},
        {fn(strokeRect), nullptr},
        {fn(clipRect), nullptr},
        {fn(boundingRectWithSize2), nullptr},
        {fn(drawWithRect), nullptr},
        {fn(drawInRect3), nullptr},
        {fn(drawAtPoint3), nullptr},
        {fn(rbNSDrawWindowBackground), nullptr},
        {fn(rbNSRectFillUsingOperation), nullptr},
        {fn(drawInRect2), nullptr},
        {fn(drawAtPoint2), nullptr},
        {fn(sizeWithAttributes), nullptr},
        {fn(boundingRectWithSize), nullptr},
        {fn(drawAtPoint), nullptr},
        {fn(drawInRect), nullptr},
        {fn(rbNSRectFill), nullptr},
        {fn(rbNSFrameRect), nullptr},
        {fn(rbNSEraseRect), nullptr},
        {fn(rbNSHighlightRect), nullptr},
        {fn(setcolorWithDeviceWhite), nullptr},
        {fn(setcolorWithDeviceHue), nullptr},
        {fn(setcolorWithDeviceRed), nullptr},
        {fn(setcolorWithDeviceCyan), nullptr},
        {fn(setColor), nullptr},
        {fn(setFill), nullptr},
        {fn(setStroke), nullptr},
        {fn(flushGraphics), nullptr},
        {fn(saveGraphicsState), nullptr},
        {fn(restoreGraphicsState), nullptr},
        {fn(isDrawingToScreen), nullptr},
        {fn(isFlipped), nullptr},
        {fn(graphicsPort), nullptr},
        {fn(shouldAntialias), fn(setShouldAntialias)},
        {fn(imageInterpolation), fn(setImageInterpolation)},
        {fn(InvalidNSGraphics), nullptr},
        {fn(Constructor), nullptr},
        {fn(ConstructorNSWindow), nullptr},
        {fn(ConstructorWindow), nullptr},
        {fn(ConstructorNSView), nullptr},
        {fn(ConstructorNSImage), nullptr},
        {fn(ConstructorNSBitmapImageRep), nullptr},
        {fn(ScaleCoordinates), nullptr},
        {fn(TranslateCoordinates), nullptr},
        {fn(strokeLineFromPoint1), nullptr},
        {fn(strokeLineFromPoint2), nullptr},
        {fn(ConcatTransform), nullptr},
        {fn(SetTransform), nullptr},
    };
    return rows;
}

// Pairs with kSharedMethods in the same way. No row has a setter, so expectRows also demands that
// none is marked assignable.
const std::vector<Functions>& sharedMethodFunctions()
{
    static const std::vector<Functions> rows = {
        {fn(graphicsContext), nullptr},
        {fn(graphicsContextWithCGContext), nullptr},
        {fn(graphicsContextWithNSWindow), nullptr},
        {fn(graphicsContextWithWindow), nullptr},
        {fn(graphicsContextWithNSView), nullptr},
        {fn(graphicsContextWithNSImage), nullptr},
        {fn(graphicsContextWithNSBitmapImageRep), nullptr},
    };
    return rows;
}

void expectRows(const std::vector<hostrt::MethodRow>& actual,
                const std::vector<nsgraphics_definition::MethodText>& texts,
                const std::vector<Functions>& functions)
{
    // One index serves all three lists, so their lengths must agree before the loop. A failed
    // ASSERT leaves this function alone; the calling test goes on.
    ASSERT_EQ(texts.size(), functions.size());
    ASSERT_EQ(actual.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + texts[i].declaration);
        EXPECT_EQ(actual[i].declaration, texts[i].declaration);
        EXPECT_EQ(actual[i].flags, texts[i].flags);
        EXPECT_EQ(actual[i].function, functions[i].function);
        EXPECT_EQ(actual[i].setter, functions[i].setter);
        // Ties the setter to the text's assignable mark: row 36, shouldAntialias, has a setter and
        // must be marked, while row 0, stroke, must not be.
        EXPECT_EQ(actual[i].setter != nullptr, texts[i].assignable);
    }
}

// One case: the host version to pretend, and what the registered class must then show.
struct Layout
{
    const char* name;
    double hostVersion;
    // Expected twice, in the class's own field and in word 0.
    int32_t controlVersion;
    bool legacy;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

class DefinitionTest : public ::testing::TestWithParam<Layout>
{
};

TEST_P(DefinitionTest, HostReadsEveryRowAsDefined)
{
    // Must precede the first startPlugins of the process, which does its work once; a version set
    // later misses the registration.
    hostrt::setHostVersion(GetParam().hostVersion);
    startPlugins();
    const hostrt::RegisteredClass* cls = hostrt::registeredClass("NSGraphicsQOB");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->legacyLayout, GetParam().legacy);
    EXPECT_EQ(cls->controlVersion, GetParam().controlVersion);
    // The legacy layout is 4 words shorter. The words read below, 0, 5, 6 and 20, lie within the
    // first 25, so the same indices serve both layouts.
    EXPECT_EQ(cls->words.size(), GetParam().legacy ? 25u : 29u);
    EXPECT_EQ(cls->words[0], uint32_t(GetParam().controlVersion));
    EXPECT_EQ(cls->name, "NSGraphicsQOB");
    EXPECT_EQ(cls->superclassName, "");
    // The size matches what fieldsOf in the graphics fixture reads: the last field starts at byte
    // 12 and takes 4, which makes 16.
    EXPECT_EQ(cls->dataSize, 16u);
    EXPECT_EQ(cls->dataOffset, 24u);
    // A word has 32 bits, so the address is cut to that width before it is compared.
    EXPECT_EQ(cls->words[5], uint32_t(reinterpret_cast<uintptr_t>(&NSGraphicsConstructor)));
    EXPECT_EQ(cls->words[6], uint32_t(reinterpret_cast<uintptr_t>(&NSGraphicsDestructor)));
    EXPECT_EQ(cls->words[20], 4u);  // class flags
    EXPECT_EQ(cls->eventCount, 0);
    EXPECT_TRUE(cls->sharedProperties.empty());

    using namespace nsgraphics_definition;
    ASSERT_EQ(cls->properties.size(), kProperties.size());
    for (size_t i = 0; i < kProperties.size(); ++i) {
        SCOPED_TRACE(kProperties[i].name);
        EXPECT_EQ(cls->properties[i].name, kProperties[i].name);
        EXPECT_EQ(cls->properties[i].type, kProperties[i].type);
        EXPECT_EQ(cls->properties[i].flags, kProperties[i].flags);
        // No property has a plugin function as accessor, so the field offset checked below is what
        // leads to its value.
        EXPECT_EQ(cls->properties[i].getter, hostrt::kFieldAccessor);
        EXPECT_EQ(cls->properties[i].setter, hostrt::kFieldAccessor);
        EXPECT_EQ(cls->properties[i].fieldOffset, kProperties[i].fieldOffset);
    }

    expectRows(cls->methods, kMethods, methodFunctions());
    expectRows(cls->sharedMethods, kSharedMethods, sharedMethodFunctions());

    ASSERT_EQ(cls->constants.size(), kConstants.size());
    for (size_t i = 0; i < kConstants.size(); ++i)
        EXPECT_EQ(cls->constants[i].declaration, kConstants[i]) << "constant " << i;
    // Checked again here because a failed ASSERT inside startPlugins returns from that helper
    // without ending this test.
    EXPECT_TRUE(hostrt::registrationErrors().empty());
}

// Host version 2013.5 expects control version 12 and 29 words; 2011.0 expects 9 and 25.
INSTANTIATE_TEST_SUITE_P(Layouts, DefinitionTest,
                         ::testing::Values(Layout{"Current", 2013.5, 12, false},
                                           Layout{"Legacy", 2011.0, 9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace graphics_test
