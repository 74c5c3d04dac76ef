/*
 * Holds one script call to its instruction count and its deadline: Begin arms the limits, and
 * CountInstructions, RefuseGrowth and Exhausted report a breach through the shared Flag, which
 * keeps the first text.
 */
#include "plugin/packages/lua/call_limits.h"

namespace Vantorel::Scripting {

void CallLimits::Begin(uint64_t instructions, double callTimeMs) {
    instructionsLeft_ = static_cast<int64_t>(instructions);
    deadlineMs_ = scripts_.NowMs() + callTimeMs;
    armed_ = true;
    overTime_ = false;
    bytesSinceLook_ = 0;
    allocationsSinceLook_ = 0;
    Clear();
}

bool CallLimits::CountInstructions(uint32_t interval) {
    instructionsLeft_ -= interval;
    if (!flagged_) {
        if (instructionsLeft_ <= 0) {
            Flag(kInstructionLimitText);
        } else if (PastDeadline()) {
            Flag(kTimeLimitText);
        }
    }
    return flagged_;
}

bool CallLimits::RefuseGrowth(size_t bytes) {
    if (!armed_) return false;
    if (overTime_) return true;
    bytesSinceLook_ += bytes;
    // Reads the clock only on the 256th allocation or after 256 KiB since the last look, whichever
    // comes first.
    if (++allocationsSinceLook_ < kAllocationsPerClockLook && bytesSinceLook_ < kBytesPerClockLook) return false;
    bytesSinceLook_ = 0;
    allocationsSinceLook_ = 0;
    if (!PastDeadline()) return false;
    Flag(kTimeLimitText);
    // Clear does not reset this, so growth stays refused until End or the next Begin.
    overTime_ = true;
    return true;
}

void CallLimits::Flag(const char* text) {
    if (flagged_) return;
    flagged_ = true;
    text_ = text;
}

void CallLimits::Clear() {
    flagged_ = false;
    text_.clear();
}

bool CallLimits::Exhausted() {
    if (flagged_) return true;
    if (!armed_ || !PastDeadline()) return false;
    Flag(kTimeLimitText);
    return true;
}

}  // namespace Vantorel::Scripting
