// NSAffineTransformQOB: transforms compose as Cocoa documents them, and the matrix entries are
// properties.
#include "sibling_methods.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Builds one shared transform step by step and checks its matrix and the points it maps, then
// copies, inverts, rotates and combines it with others. The later parts reuse t, so its value 2 0
// 0 3 10 20 must stay unchanged to the end.
TEST_F(SiblingMethods, TransformsComposeAsCocoaDocumentsThem)
{
    // Rounding to six decimals hides the float noise a rotation leaves, and adding 0.0 turns a
    // negative zero into 0, so -4e-8 prints as "0" and not "-0". tX and tY are not rounded beyond
    // what %g does.
    auto matrix = [](const Ref& t) {
        auto m = send<NSAffineTransformStruct>(cocoa(t), "transformStruct"_sel);
        char b[96];
        std::snprintf(b, sizeof b, "%g %g %g %g %g %g", std::round(m.m11 * 1e6) / 1e6 + 0.0,
                      std::round(m.m12 * 1e6) / 1e6 + 0.0, std::round(m.m21 * 1e6) / 1e6 + 0.0,
                      std::round(m.m22 * 1e6) / 1e6 + 0.0, m.tX, m.tY);
        return std::string(b);
    };
    Ref t = shared("NSAffineTransformQOB", "transform");
    EXPECT_EQ(matrix(t), "1 0 0 1 0 0");
    ok(hostrt::call(t, "translateXBy", {10.0, 20.0}));
    ok(hostrt::call(t, "scaleXBy", {2.0, 3.0}));
    EXPECT_EQ(matrix(t), "2 0 0 3 10 20") << "the scale applies before the translation";
    // Scale first, then translation: 1*2+10 = 12 and 1*3+20 = 23. The opposite order would give 22
    // and 63.
    Ref p = answer(t, "transformPoint", {1.0, 1.0});
    EXPECT_EQ(siblings::valueOf<NSPoint>(p.object()).x, 12.0f);
    EXPECT_EQ(siblings::valueOf<NSPoint>(p.object()).y, 23.0f);
    Ref s = answer(t, "transformSize", {make("NSSizeQOB", {1.0, 1.0})});
    EXPECT_EQ(siblings::valueOf<NSSize>(s.object()).height, 3.0f) << "sizes are not translated";

    // Inverting undoes x' = 2x+10 and y' = 3y+20, which gives x = 0.5x'-5 and y = y'/3-20/3, hence
    // -6.66667. The second check on t shows that the constructor did not share its matrix.
    Ref copy = make("NSAffineTransformQOB", {t});
    ok(hostrt::call(copy, "invert"));
    EXPECT_EQ(matrix(copy), "0.5 0 0 0.333333 -5 -6.66667");
    EXPECT_EQ(matrix(t), "2 0 0 3 10 20") << "the copy is its own";

    Ref r = make("NSAffineTransformQOB");
    ok(hostrt::call(r, "rotateByDegrees", {90.0}));
    EXPECT_EQ(matrix(r), "0 1 -1 0 0 0");
    ok(hostrt::call(r, "appendTransform", {t}));
    // The quarter turn takes (1,0) to (0,1), then t gives 0*2+10 = 10 and 1*3+20 = 23. The sine
    // and cosine are inexact, so the comparison allows a small error.
    Ref q = answer(r, "transformPoint", {make("NSPointQOB", {1.0, 0.0})});
    EXPECT_NEAR(siblings::valueOf<NSPoint>(q.object()).x, 10.0f, 1e-5) << "rotated, then t";
    EXPECT_NEAR(siblings::valueOf<NSPoint>(q.object()).y, 23.0f, 1e-5);
    Ref pre = make("NSAffineTransformQOB");
    ok(hostrt::call(pre, "rotateByRadians", {M_PI}));
    // Prepending makes t act first: (0,0) goes to (10,20), and the half turn makes that (-10,-20).
    ok(hostrt::call(pre, "prependTransform", {t}));
    Ref q2 = answer(pre, "transformPoint", {0.0, 0.0});
    EXPECT_NEAR(siblings::valueOf<NSPoint>(q2.object()).x, -10.0f, 1e-5) << "t, then rotated";
}

TEST_F(SiblingMethods, TransformMatrixEntriesAreProperties)
{
    Ref t = make("NSAffineTransformQOB");
    // Six different values, 1 to 6, so that two entries swapped between the property and the
    // struct would show.
    const char* entries[] = {"m11", "m12", "m21", "m22", "tX", "tY"};
    for (int i = 0; i < 6; ++i)
        ok(hostrt::writeProperty(t, entries[i], Value(double(i + 1))));
    auto m = send<NSAffineTransformStruct>(cocoa(t), "transformStruct"_sel);
    EXPECT_EQ(m.m11, 1.0f);
    EXPECT_EQ(m.m12, 2.0f);
    EXPECT_EQ(m.m21, 3.0f);
    EXPECT_EQ(m.m22, 4.0f);
    EXPECT_EQ(m.tX, 5.0f);
    EXPECT_EQ(m.tY, 6.0f);
    EXPECT_EQ(hostrt::readProperty(t, "m21").value.number(), 3.0);

    // The determinant was 1*4-2*3 = -2; scaling by zero makes it 0, so no inverse exists and
    // Cocoa's own exception comes back translated.
    ok(hostrt::call(t, "scaleBy", {0.0}));
    CallResult singular = hostrt::call(t, "invert");
    EXPECT_EQ(raised(singular),
              "NSExceptionQOB: -[NSAffineTransform invert]: the matrix is not invertible");
    EXPECT_EQ(raised(hostrt::call(t, "appendTransform", {Value::nilOf("NSAffineTransformQOB")})),
              "NilObjectException: transform is nil");
}

}  // namespace
