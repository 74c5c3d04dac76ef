#include "plugin/core/base/sample_curve.h"

#include <algorithm>
#include <cmath>

namespace Vantorel {

float SampleCurve16(const Curve16& curve, float threshold, float start) {
    float t0 = std::clamp(start, 0.0f, 1.0f);
    int first = static_cast<int>(std::floor(16 * t0));
    int at = std::min(first, 15);
    float valueAtStart = curve[at] + (curve[at + 1] - curve[at]) * (16 * t0 - static_cast<float>(at));
    if (valueAtStart >= threshold) return t0;
    for (int i = std::clamp(first, 0, 15); i <= 15; ++i) {
        float from = curve[i];
        float to = curve[i + 1];
        if (to < threshold || to <= from) continue;
        float t = (std::clamp((threshold - from) / (to - from), 0.0f, 1.0f) + static_cast<float>(i)) / 16;
        if (t >= t0) return t;
    }
    return 1;
}

}  // namespace Vantorel
