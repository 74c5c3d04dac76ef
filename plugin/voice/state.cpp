/*
 * Holds the one voice state behind a replaceable slot, and measures time from the first call of
 * Clock.
 */
#include "plugin/voice/state.h"

#include <memory>

#include "platform/win/clock.h"
#include "plugin/voice/voice.h"

namespace Voice {
namespace {

std::unique_ptr<VoiceState>& Slot() {
    static auto* slot = new std::unique_ptr<VoiceState>(std::make_unique<VoiceState>());  // device threads may outlive static destruction
    return *slot;
}

}  // namespace

VoiceState& State() { return *Slot(); }

void ResetState() {
    // Must come first, since replacing the slot destroys the state that open devices still use.
    Shutdown();
    Slot() = std::make_unique<VoiceState>();
}

double Clock() {
    static const int64_t first = Win::SteadyClockNs();
    return static_cast<double>(Win::SteadyClockNs() - first) / 1e9;
}

}  // namespace Voice
