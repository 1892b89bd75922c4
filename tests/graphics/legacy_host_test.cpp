// A host that speaks the legacy definition layout: the plugin registers converted tables and
// its objects work as on a current host.
#include <gtest/gtest.h>

#include "graphics_fixture.h"

namespace graphics_test {
namespace {

class LegacyHostTest : public GraphicsTest
{
  protected:
    static void SetUpTestSuite()
    {
        hostrt::setHostVersion(2011.5);
        startPlugins();
    }
};

TEST_F(LegacyHostTest, ObjectsDrawAndReleaseThroughTheLegacyTables)
{
    const hostrt::RegisteredClass* cls = hostrt::registeredClass("NSGraphicsQOB");
    ASSERT_NE(cls, nullptr);
    ASSERT_TRUE(cls->legacyLayout) << "the plugin was started for a current host in this process";
    const Ref& g = bitmapGraphics(8, 8);
    EXPECT_TRUE(quiet(hostrt::call(g, "SetColorRGB", {0.0, 0.0, 1.0})));
    EXPECT_TRUE(quiet(hostrt::call(g, "fillRect", {rect(0, 0, 4, 4)})));
    EXPECT_EQ(pixel(1, 1), kBlue);
    EXPECT_EQ(pixel(5, 5), kClear);
    EXPECT_TRUE(quiet(hostrt::assign(g, "shouldAntialias", false)));
    EXPECT_FALSE(hostrt::call(g, "shouldAntialias").value.boolean());
    EXPECT_TRUE(quiet(hostrt::call(g, "invalidate")));
    EXPECT_FALSE(hostrt::readProperty(g, "Valid").value.boolean());
    EXPECT_TRUE(raisedNil(hostrt::call(g, "fillRect", {0.0, 0.0, 1.0, 1.0}),
                          "No target for this NSGraphics"));
}

}  // namespace
}  // namespace graphics_test
