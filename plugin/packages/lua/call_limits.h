#pragma once
// The bounds of the script call now running: its instruction budget, its deadline on the live
// clock and the violation that ends it. The count hook, the allocator and the bounded library
// functions all answer to it, so every way of spending time meets the same limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/packages/lua/script_host.h"
#include "plugin/packages/lua/step_budget.h"

namespace Vantorel::Scripting {

inline constexpr const char* kInstructionLimitText = "the instruction limit of one call is exceeded";
inline constexpr const char* kTimeLimitText = "the time limit of one call is exceeded";
inline constexpr const char* kStoppingText = "the resource is stopping";

class CallLimits final : public StepBudget {
public:
    explicit CallLimits(const ScriptHost& scripts) : scripts_(scripts) {}

    // Starts the budget of an outermost call and clears its violation.
    void Begin(uint64_t instructions, double callTimeMs);
    // After the outermost call: allocations are no longer held to the deadline.
    void End() { armed_ = false; }

    // The count hook ran after `interval` instructions; true when the call must stop.
    bool CountInstructions(uint32_t interval);

    // Growth of the Lua heap while a call runs: refused once the call is past its deadline,
    // which is then flagged, so that work done in allocations cannot outlast the limit.
    bool RefuseGrowth(size_t bytes);

    // The first flagged violation stays until Clear.
    void Flag(const char* text);
    void Clear();
    bool Flagged() const { return flagged_; }
    const std::string& Text() const { return text_; }

    bool Exhausted() override;
    const char* LimitText() const override { return text_.c_str(); }

private:
    static constexpr size_t kBytesPerClockLook = 256 * 1024;
    static constexpr uint32_t kAllocationsPerClockLook = 256;

    bool PastDeadline() const { return scripts_.NowMs() > deadlineMs_; }

    const ScriptHost& scripts_;
    int64_t instructionsLeft_ = 0;
    double deadlineMs_ = 0;
    bool armed_ = false;
    bool overTime_ = false;
    size_t bytesSinceLook_ = 0;
    uint32_t allocationsSinceLook_ = 0;
    bool flagged_ = false;
    std::string text_;
};

}  // namespace Vantorel::Scripting
