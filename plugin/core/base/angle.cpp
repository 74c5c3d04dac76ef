#include "plugin/core/base/angle.h"

#include <cmath>

namespace Vantorel {

float AngleDelta(float a, float b) {
    float c = std::fmod(b - a, 360.0f);  // keeps the sign of b - a
    if (c > 180) c -= 360;
    if (c < -180) c += 360;
    return c;
}

}  // namespace Vantorel
