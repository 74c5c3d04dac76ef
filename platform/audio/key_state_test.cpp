/*
 * Checks the two key queries against presses and releases set by hand. In both, 0x8000 means held;
 * the low bit means pressed since the last ask in GetAsyncKeyState, but flips with each press in
 * GetKeyState. Key state outlives a single test, so the fixture resets it before and after.
 */
#include "platform/win/key_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kN = 0x4E;

class KeyStateTest : public testing::Test {
protected:
    void SetUp() override { Win::ResetKeys(); }
    void TearDown() override { Win::ResetKeys(); }
};

bool Down(int16_t state) { return (state & 0x8000) != 0; }

TEST_F(KeyStateTest, AsyncStateShowsTheHeldKeyAndOnePressSinceTheLastAsk) {
    struct Step {
        const char* what;
        bool press;  // press or release before asking
        bool change;
        int16_t expected;
    };
    // The steps build on one another: the first ask after the press returns 0x8001 and uses up the
    // low bit, so the second returns 0x8000.
    const std::vector<Step> steps = {
        {"never pressed", false, false, 0},
        {"pressed", true, true, static_cast<int16_t>(0x8001)},
        {"still held, asked again", true, false, static_cast<int16_t>(0x8000)},
        {"released", false, true, 0},
    };
    for (const Step& step : steps) {
        if (step.change) Win::SetKeyDown(kN, step.press);
        EXPECT_EQ(Win::GetAsyncKeyState(kN), step.expected) << step.what;
    }
}

TEST_F(KeyStateTest, APressAndReleaseBetweenTwoAsksLeavesOnlyThePressedMark) {
    // The release clears the held bit but not the press mark, which the first ask then consumes.
    Win::SetKeyDown(kN, true);
    Win::SetKeyDown(kN, false);
    EXPECT_EQ(Win::GetAsyncKeyState(kN), 1);
    EXPECT_EQ(Win::GetAsyncKeyState(kN), 0);
}

TEST_F(KeyStateTest, KeyStateTogglesAtEachPressNotAtRepeatsOrReleases) {
    Win::SetKeyDown(kN, true);
    Win::SetKeyDown(kN, true);  // auto-repeat: still one press
    EXPECT_EQ(Win::GetKeyState(kN), static_cast<int16_t>(0x8001));
    Win::SetKeyDown(kN, false);
    EXPECT_EQ(Win::GetKeyState(kN), 1);
    // The second press flips the low bit back from 1 to 0.
    Win::SetKeyDown(kN, true);
    Win::SetKeyDown(kN, false);
    EXPECT_EQ(Win::GetKeyState(kN), 0);
    EXPECT_FALSE(Down(Win::GetAsyncKeyState(0x4C))) << "other keys are untouched";
}

TEST_F(KeyStateTest, CodesOutsideTheTableAreNeverDown) {
    // -1 and 256 lie just outside 0 to 255; setting them must have no effect.
    for (int code : {-1, 256, 100000}) {
        Win::SetKeyDown(code, true);
        EXPECT_EQ(Win::GetAsyncKeyState(code), 0) << code;
        EXPECT_EQ(Win::GetKeyState(code), 0) << code;
    }
}

}  // namespace
