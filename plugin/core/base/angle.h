#pragma once
// Angles in degrees.
namespace Vantorel {

// The signed difference b - a brought into [-180, 180].
float AngleDelta(float a, float b);

}  // namespace Vantorel
