/*
 * Turns a point of an animation's duration into eased progress, building ease-out and ease-in-out
 * by mirroring the ease-in curve.
 */
#include "platform/engine/ink_easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {
namespace {

// The curve eased in (slow start); the other modes are built from it.
float EaseIn(InkEasingType type, float t) {
    if (type == InkEasingType::Quadratic) return t * t;
    if (type == InkEasingType::Sinusoidal) return 1.0f - std::cos(t * std::numbers::pi_v<float> / 2);
    return t;
}

}  // namespace

float InkEase(int32_t type, int32_t mode, float progress) {
    // NaN needs its own test, since std::clamp would pass it through.
    float t = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    auto curve = static_cast<InkEasingType>(type);
    switch (static_cast<InkEasingMode>(mode)) {
        // Quadratic at 0.2 gives 1 - 0.8 * 0.8 = 0.36.
        case InkEasingMode::EasyOut: return 1.0f - EaseIn(curve, 1.0f - t);
        case InkEasingMode::EasyInOut:
            if (t < 0.5f) return EaseIn(curve, 2 * t) / 2;
            return 1.0f - EaseIn(curve, 2 * (1.0f - t)) / 2;
        default: return EaseIn(curve, t);
    }
}

}  // namespace Engine
