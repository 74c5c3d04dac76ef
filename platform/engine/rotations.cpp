/*
 * Converts between Euler angles in degrees and quaternions, and turns vectors. ToQuaternion
 * multiplies three single-axis turns, QuaternionToEulerAngles reads the angles back out of the
 * product, and both depend on the same axis order, so a change to one needs the matching change in
 * the other.
 */
#include "platform/engine/rotations.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

constexpr double kDegreesInRadian = 180.0 / 3.14159265358979323846;

Quaternion AboutAxis(int axis, double degrees) {
    // Quaternions carry half the angle: 90 degrees about z gives roughly (0, 0, 0.707, 0.707).
    float s = static_cast<float>(std::sin(degrees / kDegreesInRadian / 2));
    float c = static_cast<float>(std::cos(degrees / kDegreesInRadian / 2));
    if (axis == 0) return {s, 0, 0, c};
    if (axis == 1) return {0, s, 0, c};
    return {0, 0, s, c};
}

}  // namespace

float ToDegrees(double radians) { return static_cast<float>(radians * kDegreesInRadian); }

Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
    return {a.r * b.i + a.i * b.r + a.j * b.k - a.k * b.j, a.r * b.j - a.i * b.k + a.j * b.r + a.k * b.i,
            a.r * b.k + a.i * b.j - a.j * b.i + a.k * b.r, a.r * b.r - a.i * b.i - a.j * b.j - a.k * b.k};
}

float ToRadians(double degrees) { return static_cast<float>(degrees / kDegreesInRadian); }

Quaternion ToQuaternion(const EulerAngles& angles) {
    return Multiply(Multiply(AboutAxis(2, angles.Yaw), AboutAxis(0, angles.Pitch)), AboutAxis(1, angles.Roll));
}

EulerAngles QuaternionToEulerAngles(Quaternion q) {
    double x = q.i, y = q.j, z = q.k, w = q.r;
    // Rounding can push the sine slightly past 1, where asin would give NaN; the clamp prevents
    // that.
    double pitch = std::asin(std::clamp(2 * (w * x + y * z), -1.0, 1.0));
    double roll = std::atan2(2 * (w * y - x * z), 1 - 2 * (x * x + y * y));
    double yaw = std::atan2(2 * (w * z - x * y), 1 - 2 * (x * x + z * z));
    return {ToDegrees(roll), ToDegrees(pitch), ToDegrees(yaw)};
}

Vector4 Rotate(const Quaternion& q, const Vector4& v) {
    // Negating i, j and k gives the inverse only at unit length; another length would also scale
    // the vector. A yaw of 90 takes (0, 1, 0) to (-1, 0, 0).
    Quaternion turned = Multiply(Multiply(q, {v.X, v.Y, v.Z, 0}), {-q.i, -q.j, -q.k, q.r});
    return {turned.i, turned.j, turned.k, v.W};
}

}  // namespace Engine
