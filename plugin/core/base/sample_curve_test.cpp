#include "plugin/core/base/sample_curve.h"

#include <gtest/gtest.h>

namespace {

using Vantorel::Curve16;
using Vantorel::SampleCurve16;

Curve16 Ramp() {
    Curve16 curve;
    for (int i = 0; i <= 16; ++i) curve[i] = static_cast<float>(i) / 16;
    return curve;
}

TEST(SampleCurve16Test, FindsWhereTheCurveReachesTheThreshold) {
    Curve16 ramp = Ramp();
    EXPECT_FLOAT_EQ(SampleCurve16(ramp, 0.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(SampleCurve16(ramp, 0.3f, 0), 0.3f);
    EXPECT_FLOAT_EQ(SampleCurve16(ramp, 0.5f, 0.75f), 0.75f);  // already reached at the start
    EXPECT_FLOAT_EQ(SampleCurve16(ramp, 0.5f, -3), 0.5f);      // the start is clamped
    EXPECT_FLOAT_EQ(SampleCurve16(ramp, 2, 0), 1);             // never reached

    Curve16 flat{};
    EXPECT_FLOAT_EQ(SampleCurve16(flat, 0.1f, 0), 1);
    EXPECT_FLOAT_EQ(SampleCurve16(flat, 0, 0.2f), 0.2f);

    // A curve that rises, falls and rises again: the rise after the start counts.
    Curve16 twice{};
    twice[2] = 1;
    twice[12] = 1;
    EXPECT_FLOAT_EQ(SampleCurve16(twice, 0.5f, 0), 1.5f / 16);
    EXPECT_FLOAT_EQ(SampleCurve16(twice, 0.5f, 0.25f), 11.5f / 16);
    EXPECT_FLOAT_EQ(SampleCurve16(twice, 0.5f, 1), 1);
}

}  // namespace
