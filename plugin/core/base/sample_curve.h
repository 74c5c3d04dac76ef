#pragma once
// Curves of 17 points over 0..1, as the engine's animation data gives them.
#include <array>

namespace Vantorel {

using Curve16 = std::array<float, 17>;

// The first parameter at or after `start` (clamped to 0..1) where the curve reaches
// `threshold`, reading the curve as straight segments between its points; 1 when it never does.
float SampleCurve16(const Curve16& curve, float threshold, float start);

}  // namespace Vantorel
