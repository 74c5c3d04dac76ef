#pragma once
// A rate limit: `ratePerSecond` tokens flow in up to `burst`; each allowed action takes one.
namespace Vantorel::Scripting {

struct TokenBucket {
    TokenBucket(double rate, double burstSize) : ratePerSecond(rate), burst(burstSize), tokens(burstSize) {}

    // Refills from the time passed since the last call (a clock that stands still adds nothing)
    // and takes one token when there is one.
    bool Take(double nowMs);

    double ratePerSecond;
    double burst;
    double tokens;
    double lastMs = -1;
};

}  // namespace Vantorel::Scripting
