// The NSGraphicsQOB definition as the host reads it back, in the current and the legacy layout.
#include <hostrt/calls.h>
#include <hostrt/model.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics_fixture.h"

namespace graphics_test {
namespace {

struct Row
{
    const char* declaration;
    void* function;
    void* setter;
    uint32_t flags;
};

template <class F>
void* fn(F* f)
{
    return reinterpret_cast<void*>(f);
}

// One row a line, as the definition lists them.
// clang-format off
const std::vector<Row>& expectedMethods()
{
    static const std::vector<Row> rows = {
        {"stroke(path as NSBezierPathQOB)", fn(stroke), nullptr, 0x4},
        {"fill(path as NSBezierPathQOB)", fn(fill), nullptr, 0x4},
        {"addClip(path as NSBezierPathQOB)", fn(addClip), nullptr, 0x4},
        {"setClip(path as NSBezierPathQOB)", fn(setClip), nullptr, 0x4},
        {"fillRect(r as NSRectQOB)", fn(fillRect), nullptr, 0x4},
        {"strokeRect(r as NSRectQOB)", fn(strokeRect), nullptr, 0x4},
        {"clipRect(r as NSRectQOB)", fn(clipRect), nullptr, 0x4},
        {"boundingRectWithSize(text as NSAttributedStringQOB, size as NSSizeQOB, options as integer = 0) as NSRectQOB", fn(boundingRectWithSize2), nullptr, 0x4},
        {"drawWithRect(text as NSAttributedStringQOB, rect as NSRectQOB, options as integer)", fn(drawWithRect), nullptr, 0x4},
        {"drawInRect(text as NSAttributedStringQOB, rect as NSRectQOB)", fn(drawInRect3), nullptr, 0x4},
        {"drawAtPoint(text as NSAttributedStringQOB, point as NSPointQOB)", fn(drawAtPoint3), nullptr, 0x4},
        {"DrawWindowBackground(x as double, y as double, w as double, h as double)", fn(rbNSDrawWindowBackground), nullptr, 0x4},
        {"fillRect(x as double, y as double, w as double, h as double, operation as integer)", fn(rbNSRectFillUsingOperation), nullptr, 0x4},
        {"drawInRect(text as string, rect as NSRectQOB, DicAttributes as dictionary = nil)", fn(drawInRect2), nullptr, 0x4},
        {"drawAtPoint(text as string, point as NSPointQOB, DicAttributes as dictionary = nil)", fn(drawAtPoint2), nullptr, 0x4},
        {"sizeWithAttributes(text as string, DicAttributes as dictionary = nil) as NSSizeQOB", fn(sizeWithAttributes), nullptr, 0x4},
        {"boundingRectWithSize(text as string, size as NSSizeQOB, options as integer = 0, DicAttributes as dictionary = nil) as NSRectQOB", fn(boundingRectWithSize), nullptr, 0x4},
        {"drawAtPoint(image as NSImageQOB, x as double, y as double, sx as double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)", fn(drawAtPoint), nullptr, 0x4},
        {"drawInRect(image as NSImageQOB, x as double, y as double, w as double, h as double, sx as double, sy as double, sw as double, sh as double, Operation as integer, fraction as double)", fn(drawInRect), nullptr, 0x4},
        {"fillRect(x as double, y as double, w as double, h as double)", fn(rbNSRectFill), nullptr, 0x4},
        {"drawRect(x as double, y as double, w as double, h as double)", fn(rbNSFrameRect), nullptr, 0x4},
        {"eraseRect(x as double, y as double, w as double, h as double)", fn(rbNSEraseRect), nullptr, 0x4},
        {"highlightRect(x as double, y as double, w as double, h as double)", fn(rbNSHighlightRect), nullptr, 0x4},
        {"SetColorBW(white as double, alpha as double = 1.0)", fn(setcolorWithDeviceWhite), nullptr, 0x4},
        {"SetColorHSV(hue as double, saturation as double, brightness as double, alpha as double = 1.0)", fn(setcolorWithDeviceHue), nullptr, 0x4},
        {"SetColorRGB(red as double, green as double, blue as double, alpha as double = 1.0)", fn(setcolorWithDeviceRed), nullptr, 0x4},
        {"SetColorCMYK(cyan as double, magenta as double, yellow as double, black as double, alpha as double = 1.0)", fn(setcolorWithDeviceCyan), nullptr, 0x4},
        {"setColor(c as NSColorQOB)", fn(setColor), nullptr, 0x4},
        {"setFillColor(c as NSColorQOB)", fn(setFill), nullptr, 0x4},
        {"setStrokeColor(c as NSColorQOB)", fn(setStroke), nullptr, 0x4},
        {"flushGraphics", fn(flushGraphics), nullptr, 0x4},
        {"saveGraphicsState", fn(saveGraphicsState), nullptr, 0x4},
        {"restoreGraphicsState", fn(restoreGraphicsState), nullptr, 0x4},
        {"isDrawingToScreen as boolean", fn(isDrawingToScreen), nullptr, 0x4},
        {"isFlipped as boolean", fn(isFlipped), nullptr, 0x4},
        {"graphicsPort as variant", fn(graphicsPort), nullptr, 0x4},
        {"shouldAntialias as boolean", fn(shouldAntialias), fn(setShouldAntialias), 0x4},
        {"imageInterpolation as integer", fn(imageInterpolation), fn(setImageInterpolation), 0x4},
        {"invalidate", fn(InvalidNSGraphics), nullptr, 0x4},
        {"Constructor", fn(Constructor), nullptr, 0x4},
        {"Constructor(targetWindow as NSWindowQOB)", fn(ConstructorNSWindow), nullptr, 0x4},
        {"Constructor(targetWindow as window)", fn(ConstructorWindow), nullptr, 0x100000},
        {"Constructor(targetView as NSViewQOB)", fn(ConstructorNSView), nullptr, 0x4},
        {"Constructor(targetImage as NSImageQOB)", fn(ConstructorNSImage), nullptr, 0x4},
        {"Constructor(targetImage as NSBitmapImageRepQOB)", fn(ConstructorNSBitmapImageRep), nullptr, 0x4},
        {"ScaleCoordinates(x as double, y as double)", fn(ScaleCoordinates), nullptr, 0x4},
        {"TranslateCoordinates(x as double, y as double)", fn(TranslateCoordinates), nullptr, 0x4},
        {"strokeLine(x1 as double, y1 as double, x2 as double, y2 as double)", fn(strokeLineFromPoint1), nullptr, 0x4},
        {"strokeLine(point1 as NSPointQOB, point2 as NSPointQOB)", fn(strokeLineFromPoint2), nullptr, 0x4},
        {"ConcatTransform(NSAffineTransform as variant)", fn(ConcatTransform), nullptr, 0x4},
        {"SetTransform(NSAffineTransform as variant)", fn(SetTransform), nullptr, 0x4},
    };
    return rows;
}

const std::vector<Row>& expectedSharedMethods()
{
    static const std::vector<Row> rows = {
        {"graphicsContext as NSGraphicsQOB", fn(graphicsContext), nullptr, 0x4},
        {"graphicsContextWithCGContext(targetCGContext as variant, initialFlippedState as boolean = false) as NSGraphicsQOB", fn(graphicsContextWithCGContext), nullptr, 0x4},
        {"graphicsContextWithNSWindow(targetNSWindow as NSWindowQOB) as NSGraphicsQOB", fn(graphicsContextWithNSWindow), nullptr, 0x4},
        {"graphicsContextWithWindow(targetWindow as window) as NSGraphicsQOB", fn(graphicsContextWithWindow), nullptr, 0x100000},
        {"graphicsContextWithNSView(targetView as NSViewQOB) as NSGraphicsQOB", fn(graphicsContextWithNSView), nullptr, 0x4},
        {"graphicsContextWithNSImage(targetImage as NSImageQOB) as NSGraphicsQOB", fn(graphicsContextWithNSImage), nullptr, 0x4},
        {"graphicsContextWithNSBitmapImageRep(targetImage as NSBitmapImageRepQOB) as NSGraphicsQOB", fn(graphicsContextWithNSBitmapImageRep), nullptr, 0x4},
    };
    return rows;
}

// clang-format on

const std::vector<std::string> kConstants = {
    "NSCompositeClear=0",
    "NSCompositeCopy=1",
    "NSCompositeSourceOver=2",
    "NSCompositeSourceIn=3",
    "NSCompositeSourceOut=4",
    "NSCompositeSourceAtop=5",
    "NSCompositeDestinationOver=6",
    "NSCompositeDestinationIn=7",
    "NSCompositeDestinationOut=8",
    "NSCompositeDestinationAtop=9",
    "NSCompositeXOR=10",
    "NSCompositePlusDarker=11",
    "NSCompositeHighlight=12",
    "NSCompositePlusLighter=13",
    "NSImageInterpolationDefault=0",
    "NSImageInterpolationNone=1",
    "NSImageInterpolationLow=2",
    "NSImageInterpolationHigh=3",
    "NSImageInterpolationMedium=4",
    "NSStringDrawingUsesLineFragmentOrigin = 1",
    "NSStringDrawingUsesFontLeading = 2",
    "NSStringDrawingDisableScreenFontSubstitution = 4",
    "NSStringDrawingUsesDeviceMetrics = 8",
    "NSStringDrawingOneShot = 16",
    "NSStringDrawingTruncatesLastVisibleLine = 32",
};

void expectRows(const std::vector<hostrt::MethodRow>& actual, const std::vector<Row>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + expected[i].declaration);
        EXPECT_EQ(actual[i].declaration, expected[i].declaration);
        EXPECT_EQ(actual[i].function, expected[i].function);
        EXPECT_EQ(actual[i].setter, expected[i].setter);
        EXPECT_EQ(actual[i].flags, expected[i].flags);
    }
}

struct Layout
{
    const char* name;
    double hostVersion;
    int32_t controlVersion;
    bool legacy;
};

void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

class DefinitionTest : public ::testing::TestWithParam<Layout>
{
};

TEST_P(DefinitionTest, HostReadsEveryRowAsDefined)
{
    hostrt::setHostVersion(GetParam().hostVersion);
    startPlugins();
    const hostrt::RegisteredClass* cls = hostrt::registeredClass("NSGraphicsQOB");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->legacyLayout, GetParam().legacy);
    EXPECT_EQ(cls->controlVersion, GetParam().controlVersion);
    EXPECT_EQ(cls->words.size(), GetParam().legacy ? 25u : 29u);
    EXPECT_EQ(cls->words[0], uint32_t(GetParam().controlVersion));
    EXPECT_EQ(cls->name, "NSGraphicsQOB");
    EXPECT_EQ(cls->superclassName, "");
    EXPECT_EQ(cls->dataSize, 16u);
    EXPECT_EQ(cls->dataOffset, 24u);
    EXPECT_EQ(cls->words[5], uint32_t(reinterpret_cast<uintptr_t>(&NSGraphicsConstructor)));
    EXPECT_EQ(cls->words[6], uint32_t(reinterpret_cast<uintptr_t>(&NSGraphicsDestructor)));
    EXPECT_EQ(cls->words[20], 4u);  // class flags
    EXPECT_EQ(cls->eventCount, 0);
    EXPECT_TRUE(cls->sharedProperties.empty());

    const struct
    {
        const char* name;
        const char* type;
        int32_t offset;
    } properties[] = {{"Handle", "Integer", 0}, {"Valid", "Boolean", 4}, {"Owner", "Variant", 8}};
    ASSERT_EQ(cls->properties.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(properties[i].name);
        EXPECT_EQ(cls->properties[i].name, properties[i].name);
        EXPECT_EQ(cls->properties[i].type, properties[i].type);
        EXPECT_EQ(cls->properties[i].flags, 0x6u);
        EXPECT_EQ(cls->properties[i].getter, hostrt::kFieldAccessor);
        EXPECT_EQ(cls->properties[i].setter, hostrt::kFieldAccessor);
        EXPECT_EQ(cls->properties[i].fieldOffset, properties[i].offset);
    }

    expectRows(cls->methods, expectedMethods());
    expectRows(cls->sharedMethods, expectedSharedMethods());

    ASSERT_EQ(cls->constants.size(), kConstants.size());
    for (size_t i = 0; i < kConstants.size(); ++i)
        EXPECT_EQ(cls->constants[i].declaration, kConstants[i]) << "constant " << i;
    EXPECT_TRUE(hostrt::registrationErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, DefinitionTest,
                         ::testing::Values(Layout{"Current", 2013.5, 12, false},
                                           Layout{"Legacy", 2011.0, 9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace graphics_test
