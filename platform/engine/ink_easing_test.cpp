/*
 * Checks InkEase against fixed values for each curve and mode, then at and beyond the ends of the
 * duration.
 */
#include "platform/engine/ink_easing.h"

#include <gtest/gtest.h>

#include <limits>

namespace Engine {
namespace {

// Plain integers, as InkEase takes them. 7 has no InkEasingType value, so it exercises the
// fallback to linear.
constexpr int32_t kLinear = 0, kQuadratic = 1, kSinusoidal = 5, kElastic = 7;
constexpr int32_t kIn = 0, kOut = 1, kInOut = 2;

TEST(InkEasing, CurvesAtChosenPoints) {
    const struct {
        int32_t type, mode;
        float progress;
        float expected;
    } cases[] = {
        {kLinear, kIn, 0.3f, 0.3f},
        {kLinear, kOut, 0.3f, 0.3f},
        {kLinear, kInOut, 0.8f, 0.8f},
        {kQuadratic, kIn, 0.5f, 0.25f},
        {kQuadratic, kOut, 0.5f, 0.75f},      // 1 - (1 - p)^2
        {kQuadratic, kOut, 0.2f, 0.36f},
        {kQuadratic, kOut, 0.9f, 0.99f},
        {kQuadratic, kInOut, 0.25f, 0.125f},  // 2p^2, then mirrored
        {kQuadratic, kInOut, 0.75f, 0.875f},
        {kSinusoidal, kIn, 0.5f, 0.292893f},  // 1 - cos(p pi / 2)
        {kSinusoidal, kOut, 0.5f, 0.707107f}, // sin(p pi / 2)
        {kSinusoidal, kInOut, 0.25f, 0.146447f},  // (1 - cos(p pi)) / 2
        {kSinusoidal, kInOut, 0.5f, 0.5f},
        {kSinusoidal, kInOut, 0.75f, 0.853553f},
        {kSinusoidal, kInOut, 0.9f, 0.975528f},
        {kElastic, kOut, 0.3f, 0.3f},  // a curve the stand-in does not play: linear
    };
    // Quadratic in-out at 0.75 lies in the second half: 1 - (2 * 0.25)^2 / 2 = 0.875, the mirror
    // of 0.125 at 0.25. The tolerance covers float rounding and the six-digit expected values.
    for (const auto& c : cases) {
        EXPECT_NEAR(InkEase(c.type, c.mode, c.progress), c.expected, 1e-5)
            << "type " << c.type << " mode " << c.mode << " at " << c.progress;
    }
}

TEST(InkEasing, EveryCurveStartsAtZeroAndEndsAtOneOutsideItsDuration) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t type : {kLinear, kQuadratic, kSinusoidal}) {
        for (int32_t mode : {kIn, kOut, kInOut}) {
            EXPECT_NEAR(InkEase(type, mode, 0), 0, 1e-6) << type << "/" << mode;
            EXPECT_NEAR(InkEase(type, mode, 1), 1, 1e-6) << type << "/" << mode;
            EXPECT_NEAR(InkEase(type, mode, -0.5f), 0, 1e-6) << "before its start " << type << "/" << mode;
            EXPECT_NEAR(InkEase(type, mode, 7), 1, 1e-6) << "after its end " << type << "/" << mode;
            // NaN counts as no progress; without its own test in InkEase the result would be NaN,
            // and EXPECT_NEAR fails on that.
            EXPECT_NEAR(InkEase(type, mode, nan), 0, 1e-6) << "no progress " << type << "/" << mode;
        }
    }
}

}  // namespace
}  // namespace Engine
