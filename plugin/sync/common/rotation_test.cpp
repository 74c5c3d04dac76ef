/*
 * Checks the blends against rotations about the vertical axis, where the expected angle can be
 * worked out by hand. The degree functions run over a table of wrapping cases, the quaternion ones
 * compare components with AboutZ of the expected heading. Degenerate zero input and the order of a
 * product have tests of their own.
 */
#include "plugin/sync/common/rotation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantorel {
namespace {

using Engine::Quaternion;

Quaternion AboutZ(float degrees) {
    float h = degrees * 3.14159265f / 180;
    return {0, 0, std::sin(h / 2), std::cos(h / 2)};
}

float Length(Quaternion q) { return std::sqrt(q.i * q.i + q.j * q.j + q.k * q.k + q.r * q.r); }

void ExpectNear(Quaternion a, Quaternion b) {
    EXPECT_NEAR(a.i, b.i, 1e-4);
    EXPECT_NEAR(a.j, b.j, 1e-4);
    EXPECT_NEAR(a.k, b.k, 1e-4);
    EXPECT_NEAR(a.r, b.r, 1e-4);
}

TEST(RotationTest, AnglesBlendAlongTheShorterWay) {
    struct Case {
        float a, b, c, lerp, slerp;
    };
    // For 720 to 30 the signed difference is 30, so the full blend gives 750 unwrapped, while the
    // slerp gives 30.
    const Case cases[] = {
        {350, 10, 0.5f, 360, 0},   // the lerp is not wrapped, the slerp is
        {10, 350, 0.5f, 0, 0},
        {0, 90, 0.25f, 22.5f, 22.5f},
        {-170, 170, 0.5f, -180, 180},
        {720, 30, 1, 750, 30},
        {45, 45, 0.3f, 45, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " -> " + std::to_string(c.b));
        EXPECT_NEAR(LerpAngleDeg(c.a, c.b, c.c), c.lerp, 1e-3);
        float slerp = SlerpYawDeg(c.a, c.b, c.c);
        // Compares modulo a full turn, so that -180 and 180 count as equal: -360 + 540 is 180, and
        // less 180 leaves 0.
        EXPECT_NEAR(std::fmod(slerp - c.slerp + 540.0f, 360.0f) - 180, 0, 1e-2);
        EXPECT_GT(slerp, -180.01f);
        EXPECT_LE(slerp, 180.01f);
    }
}

TEST(RotationTest, SlerpsStayOnTheShorterArcAndAtUnitLength) {
    Quaternion from = AboutZ(10);
    Quaternion to = AboutZ(110);
    Quaternion negated{-to.i, -to.j, -to.k, -to.r};  // the same rotation
    ExpectNear(QuatSlerpNormalized(from, to, 0.5f), AboutZ(60));
    ExpectNear(QuatSlerpNormalized(from, negated, 0.5f), AboutZ(60));
    // A quarter of the 100 degrees from 10 to 110 gives 35; without the sign change in Align the
    // blend would go the other way round.
    ExpectNear(QuatSlerp(from, negated, 0.25f), AboutZ(35));
    EXPECT_NEAR(Length(QuatSlerp(from, to, 0.7f)), 1, 1e-5);
    ExpectNear(QuatNlerp(from, from, 0.5f), from);
    // A nearly equal pair blends linearly and comes back normalised.
    ExpectNear(QuatSlerp(AboutZ(1), AboutZ(1.5f), 0.5f), AboutZ(1.25f));
    EXPECT_NEAR(Length(QuatNlerp(from, negated, 0.5f)), 1, 1e-5);
}

TEST(RotationTest, SlerpOfATooShortResultIsLeftAsItIs) {
    Quaternion zero{0, 0, 0, 0};
    EXPECT_EQ(QuatNlerp(zero, zero, 0.5f), zero);
    // The dot product is 0, so this takes the sine path with w at 90 degrees and finite weights;
    // the zero sum then skips the division by its length.
    EXPECT_EQ(QuatSlerpNormalized(zero, zero, 0.5f), zero);
}

TEST(RotationTest, ProductsComposeRotations) {
    ExpectNear(QuatMul(AboutZ(30), AboutZ(60)), AboutZ(90));
    Quaternion x{1, 0, 0, 0}, y{0, 1, 0, 0}, z{0, 0, 1, 0};
    ExpectNear(QuatMul(x, y), z);   // i j = k
    ExpectNear(QuatMul(y, x), Quaternion{0, 0, -1, 0});
}

}  // namespace
}  // namespace Vantorel
