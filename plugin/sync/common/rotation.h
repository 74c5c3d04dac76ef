#pragma once
// Angles in degrees and rotations as quaternions (x, y, z, w in Engine::Quaternion's i, j, k, r),
// as the histories blend them. Pure.
#include "platform/engine/value_types.h"

namespace Vantorel {

// a + c * (the signed difference b - a within [-180, 180]); the result is not wrapped.
float LerpAngleDeg(float a, float b, float c);

// The headings as rotations about the vertical axis, blended by QuatSlerpNormalized; the result
// in (-180, 180].
float SlerpYawDeg(float a, float b, float c);

// Spherical blend along the shorter arc (a linear blend when the two are within 0.9995 of each
// other), normalised when it is longer than 1e-5.
Engine::Quaternion QuatSlerpNormalized(Engine::Quaternion q0, Engine::Quaternion q1, float t);

// The same without normalising; nearly equal rotations blend by QuatNlerp.
Engine::Quaternion QuatSlerp(Engine::Quaternion q0, Engine::Quaternion q1, float t);

// Linear blend along the shorter arc, normalised when it is longer than 1e-5.
Engine::Quaternion QuatNlerp(Engine::Quaternion q0, Engine::Quaternion q1, float t);

// The Hamilton product a * b.
Engine::Quaternion QuatMul(Engine::Quaternion a, Engine::Quaternion b);

}  // namespace Vantorel
