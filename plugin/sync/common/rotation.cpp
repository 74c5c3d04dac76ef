/*
 * Blends headings and quaternions so that a copy turns the short way round. Each quaternion blend
 * first passes through Align, because q and -q are the same rotation and blending the wrong one of
 * the two would turn the long way. The dot product then chooses between sine weights and plain
 * linear weights, and NormalisedWhenLong finishes all of them but the sine path of QuatSlerp.
 */
#include "plugin/sync/common/rotation.h"

#include <algorithm>
#include <cmath>

#include "plugin/core/base/angle.h"

namespace Vantorel {
namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kNearlyEqual = 0.9995f;

using Engine::Quaternion;

float Dot(Quaternion a, Quaternion b) { return a.i * b.i + a.j * b.j + a.k * b.k + a.r * b.r; }

Quaternion Scaled(Quaternion q, float s) { return {q.i * s, q.j * s, q.k * s, q.r * s}; }

Quaternion Sum(Quaternion a, Quaternion b) { return {a.i + b.i, a.j + b.j, a.k + b.k, a.r + b.r}; }

Quaternion NormalisedWhenLong(Quaternion q) {
    float length = std::sqrt(Dot(q, q));
    // A zero quaternion comes back unchanged, since dividing by its length would give infinities
    // or NaN.
    return length > 1e-5f ? Scaled(q, 1 / length) : q;
}

// q1 turned to the same hemisphere as q0, with their dot product.
float Align(Quaternion q0, Quaternion& q1) {
    float dot = Dot(q0, q1);
    if (dot >= 0) return dot;
    q1 = Scaled(q1, -1);
    return -dot;
}

Quaternion SlerpWeighted(Quaternion q0, Quaternion q1, float t, float dot) {
    // The callers send nearly equal pairs elsewhere, so dot is at most 0.9995 here, w is at least
    // about 0.03 rad and s stays well away from zero.
    float w = std::acos(std::min(dot, 1.0f));
    float s = std::sin(w);
    return Sum(Scaled(q0, std::sin((1 - t) * w) / s), Scaled(q1, std::sin(t * w) / s));
}

Quaternion AboutVertical(float degrees) {
    float h = degrees / kDegreesPerRadian;
    return {0, 0, std::sin(h / 2), std::cos(h / 2)};
}

}  // namespace

float LerpAngleDeg(float a, float b, float c) { return a + AngleDelta(a, b) * c; }

float SlerpYawDeg(float a, float b, float c) {
    Quaternion q = QuatSlerpNormalized(AboutVertical(a), AboutVertical(b), c);
    // The half angles double back to the heading here. The components enter in pairs, so the sign
    // Align may have left on the quaternion does not change the result.
    return std::atan2(2 * (q.i * q.j + q.r * q.k), 1 - 2 * (q.j * q.j + q.k * q.k)) * kDegreesPerRadian;
}

Quaternion QuatSlerpNormalized(Quaternion q0, Quaternion q1, float t) {
    float dot = Align(q0, q1);
    if (dot >= kNearlyEqual) return NormalisedWhenLong(Sum(Scaled(q0, 1 - t), Scaled(q1, t)));
    return NormalisedWhenLong(SlerpWeighted(q0, q1, t, dot));
}

Quaternion QuatSlerp(Quaternion q0, Quaternion q1, float t) {
    float dot = Align(q0, q1);
    if (dot > kNearlyEqual) return QuatNlerp(q0, q1, t);
    return SlerpWeighted(q0, q1, t, dot);
}

Quaternion QuatNlerp(Quaternion q0, Quaternion q1, float t) {
    // Called for turning q1, not for the dot product; a q1 that QuatSlerp has already aligned
    // stays as it is.
    Align(q0, q1);
    return NormalisedWhenLong(Sum(q0, Scaled(Sum(q1, Scaled(q0, -1)), t)));
}

Quaternion QuatMul(Quaternion a, Quaternion b) {
    return {a.r * b.i + a.i * b.r + a.j * b.k - a.k * b.j, a.r * b.j - a.i * b.k + a.j * b.r + a.k * b.i,
            a.r * b.k + a.i * b.j - a.j * b.i + a.k * b.r, a.r * b.r - a.i * b.i - a.j * b.j - a.k * b.k};
}

}  // namespace Vantorel
