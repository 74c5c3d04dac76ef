/*
 * Refills by the elapsed time first, then takes one whole token; a negative lastMs marks a bucket
 * not yet used.
 */
#include "plugin/packages/lua/token_bucket.h"

#include <algorithm>

namespace Vantorel::Scripting {

bool TokenBucket::Take(double nowMs) {
    if (lastMs >= 0 && nowMs > lastMs) tokens = std::min(burst, tokens + (nowMs - lastMs) * ratePerSecond / 1000);
    lastMs = nowMs;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
}

}  // namespace Vantorel::Scripting
