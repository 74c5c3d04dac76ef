#pragma once
// The easing curves of the game's ink animations: how far an interpolator has moved from its
// start value (0) to its end value (1) at a point of its duration (0 to 1, clamped). The types
// and modes are the game's "inkanimInterpolationType" and "inkanimInterpolationMode" values.
// Linear, quadratic and sinusoidal curves are played; the game's other types play linearly here.
#include <cstdint>

namespace Engine {

enum class InkEasingType : int32_t { Linear = 0, Quadratic = 1, Sinusoidal = 5 };
enum class InkEasingMode : int32_t { EasyIn = 0, EasyOut = 1, EasyInOut = 2 };

float InkEase(int32_t type, int32_t mode, float progress);

}  // namespace Engine
