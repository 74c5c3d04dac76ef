#pragma once
// The engine's one convention for rotations, which every conversion of the engine uses. Euler
// angles are degrees: yaw about z (0 faces +Y, 90 faces -X), pitch about x (positive looks up),
// roll about y; an orientation turns by the yaw, then the pitch, then the roll, each about the
// axes as the turns before left them. Quaternions are (i, j, k, r) with r the real part.
#include "platform/engine/value_types.h"

namespace Engine {

float ToDegrees(double radians);
float ToRadians(double degrees);

Quaternion ToQuaternion(const EulerAngles& angles);
// The inverse of ToQuaternion (pitch within -90..90, the others within -180..180).
EulerAngles QuaternionToEulerAngles(Quaternion q);
// The product a x b: b's turn, then a's.
Quaternion Multiply(const Quaternion& a, const Quaternion& b);
// The vector turned by a unit quaternion; W is kept.
Vector4 Rotate(const Quaternion& q, const Vector4& v);

}  // namespace Engine
