#pragma once
// Long work inside one library call (pattern matching, sorting) cannot be seen by the
// instruction hook, so it counts its steps here and stops when the script call is out of time.
#include <lua.hpp>

#include <cstdint>

namespace Vantorel::Scripting {

class StepBudget {
public:
    // Steps between two looks at the limit.
    static constexpr uint32_t kStepsPerCheck = 4096;

    virtual ~StepBudget() = default;
    // True when the call must stop; the limit is then flagged as the call's violation.
    virtual bool Exhausted() = 0;
    // The text the stopped call raises.
    virtual const char* LimitText() const = 0;

    // Counts steps; every kStepsPerCheck of them, raises the limit in L when it is reached.
    void Step(lua_State* L, uint32_t count = 1) {
        steps_ += count;
        if (steps_ < kStepsPerCheck) return;
        steps_ = 0;
        if (!Exhausted()) return;
        lua_pushstring(L, LimitText());
        lua_error(L);
    }

private:
    uint32_t steps_ = 0;
};

// A budget that never runs out, for states without limits.
class UnlimitedSteps final : public StepBudget {
public:
    bool Exhausted() override { return false; }
    const char* LimitText() const override { return ""; }
};

}  // namespace Vantorel::Scripting
