// How the local double reads the player's movement: the moving flag's hysteresis, the direction
// of the step against the look with and without a weapon, and the gait, each with its hold.
#include <map>
#include <string>
#include <vector>

#include "tests/scriptface/bundle_machine.h"
#include "tests/thirdperson/double_fixture.h"

namespace ThirdPerson {
namespace {

// With steps of 0.01 s the frame counts in the tables read as hundredths of a second: 5 frames are
// 0.05 s, 25 are 0.25 s.
constexpr float kDriveFrame = 0.01f;

// Calls the script class directly with made-up speeds and angles, so no player has to move and no
// frames of the world run.
class DoubleDrive : public DoubleSuite {
protected:
    // A fresh drive under these knobs.
    Object Drive(const std::map<std::string, float>& knobs = {}) {
        // Knobs outlive the drive they are set for, so the tests that pass some clear them after
        // each case.
        for (const auto& [key, value] : knobs) SetKnob(key, value);
        return Bundle().CallStatic<Object>("Vantorel.Camera.VantorelDoubleDrive", "Create", Bundle().Network());
    }
};

// One stretch of equal frames: the averaged speed and the speed of the single frame, both in
// metres a second, which can disagree.
struct Speeds {
    float averaged;
    float frame;
    int frames;
};

TEST_F(DoubleDrive, MovingStartsAboveHalfAMetreASecondHeldFiftyMillisecondsAndStopsBelowTwoTenthsHeldFor120) {
    const struct {
        const char* what;
        std::vector<Speeds> steps;
        bool moving;
    } cases[] = {
        {"0.6 m/s for 0.04 s", {{0.6f, 0.6f, 4}}, false},
        {"0.6 m/s for 0.05 s", {{0.6f, 0.6f, 5}}, true},
        {"0.5 m/s for a second", {{0.5f, 0.5f, 100}}, false},
        {"a slower frame restarts the hold", {{0.6f, 0.6f, 4}, {0.4f, 0.4f, 1}, {0.6f, 0.6f, 4}}, false},
        {"below 0.2 m/s for 0.11 s", {{0.6f, 0.6f, 5}, {0.1f, 0.1f, 11}}, true},
        {"below 0.2 m/s for 0.12 s", {{0.6f, 0.6f, 5}, {0.1f, 0.1f, 12}}, false},
        {"the frame alone below 0.2 m/s for 0.12 s", {{0.6f, 0.6f, 5}, {0.5f, 0.1f, 12}}, false},
        {"the average alone below 0.2 m/s for 0.12 s", {{0.6f, 0.6f, 5}, {0.1f, 0.5f, 12}}, false},
        {"0.2 m/s for a second", {{0.6f, 0.6f, 5}, {0.2f, 0.2f, 100}}, true},
        {"a faster frame restarts the stop", {{0.6f, 0.6f, 5}, {0.1f, 0.1f, 11}, {0.3f, 0.3f, 1}, {0.1f, 0.1f, 11}}, true},
    };
    // Both limits are strict: exactly 0.5 m/s never starts and exactly 0.2 m/s never stops. To
    // stop, it is enough that one of the two speeds is below 0.2. A break starts a hold from zero:
    // 4 + 4 fast frames around a slower one do not start, and 11 + 11 slow ones around a faster
    // one do not stop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object drive = Drive();
        bool moving = false;
        for (const Speeds& step : c.steps) {
            // The drive keeps its hold between calls, so the steps of a case run on the same drive
            // and only the last answer counts.
            for (int i = 0; i < step.frames; ++i) moving = Bundle().CallMethod<bool>(drive, "UpdateMoving", step.averaged, step.frame, kDriveFrame);
        }
        EXPECT_EQ(moving, c.moving);
    }
}

struct Course {
    float relative;  // degrees of the course from the look, positive to the left
    float speed;
    int frames;
};

TEST_F(DoubleDrive, TheDirectionFollowsTheAngleBetweenCourseAndLookAndHoldsATenthOfASecond) {
    // The order gives the numbers UpdateDirection returns, from 0 for forward to 3 for right.
    enum { kForward, kBackwards, kLeft, kRight };
    const struct {
        const char* what;
        std::map<std::string, float> knobs;
        bool armed;
        bool crouch;
        std::vector<Course> steps;
        int direction;
    } cases[] = {
        {"empty hands: 126 degrees for 0.1 s", {}, false, false, {{126, 1, 10}}, kBackwards},
        {"empty hands: 126 degrees for 0.09 s", {}, false, false, {{126, 1, 9}}, kForward},
        {"empty hands: 124 degrees", {}, false, false, {{124, 1, 50}}, kForward},
        {"empty hands: backwards stays down to 101 degrees", {}, false, false, {{150, 1, 10}, {101, 1, 50}}, kBackwards},
        {"empty hands: backwards ends at 99 degrees", {}, false, false, {{150, 1, 10}, {99, 1, 10}}, kForward},
        {"empty hands without walking backwards", {{"copydrive_back_unarmed", 0}}, false, false, {{170, 1, 50}}, kForward},
        {"empty hands never step aside", {}, false, false, {{90, 1, 50}}, kForward},
        {"empty hands step aside with the strafe knob", {{"copydrive_strafe", 1}}, false, false, {{90, 1, 10}}, kLeft},
        {"but not crouching", {{"copydrive_strafe", 1}}, false, true, {{90, 1, 50}}, kForward},
        {"a weapon: 90 degrees to the left", {}, true, false, {{90, 1, 10}}, kLeft},
        {"a weapon: 90 degrees to the right", {}, true, false, {{-90, 1, 10}}, kRight},
        {"a weapon: 67 degrees", {}, true, false, {{67, 1, 50}}, kForward},
        {"a weapon: 68 degrees", {}, true, false, {{68, 1, 10}}, kLeft},
        {"a weapon: 113 degrees", {}, true, false, {{113, 1, 50}}, kForward},
        {"a weapon: 121 degrees", {}, true, false, {{121, 1, 10}}, kBackwards},
        {"a weapon: stepping too fast (1.5 x 1.3 m/s)", {}, true, false, {{90, 1.96f, 50}}, kForward},
        {"a weapon: stepping keeps on to 124 degrees", {}, true, false, {{90, 1, 10}, {124, 1, 50}}, kLeft},
        {"a weapon: stepping keeps on down to 56 degrees", {}, true, false, {{-90, 1, 10}, {-56, 1, 50}}, kRight},
        {"a weapon: stepping keeps on 1.2 times as fast", {}, true, false, {{90, 1, 10}, {90, 2.3f, 50}}, kLeft},
        {"a weapon: stepping ends at 126 degrees", {}, true, false, {{90, 1, 10}, {126, 1, 10}}, kBackwards},
        {"a weapon: stepping ends 1.25 times as fast", {}, true, false, {{90, 1, 10}, {90, 2.45f, 10}}, kForward},
        {"a weapon: backwards stays down to 106 degrees", {}, true, false, {{150, 3, 10}, {106, 3, 50}}, kBackwards},
        {"a weapon: backwards ends at 104 degrees", {}, true, false, {{150, 3, 10}, {104, 3, 10}}, kForward},
        {"a weapon without side steps", {{"tpp_strafe", 0}}, true, false, {{90, 1, 50}}, kForward},
    };
    // Each direction is harder to enter than to keep. Empty hands turn backwards between 124 and
    // 126 degrees and forward again between 101 and 99. With a weapon a side step starts at 68 but
    // lasts down to 56, and up to 124, although 113 is too far to start one. Its speed limit is
    // 1.5 x 1.3 = 1.95 m/s: 1.96 is too fast to start, 2.3 (below 1.2 x 1.95 = 2.34) keeps on,
    // 2.45 ends it. The backwards rows with a weapon run at 3 m/s, so that limit is not theirs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object drive = Drive(c.knobs);
        // No direction has this value, so a case passes only on an answer from the drive. A fresh
        // drive answers forward until a hold has run out.
        int32_t direction = -1;
        for (const Course& step : c.steps) {
            for (int i = 0; i < step.frames; ++i) {
                direction = Bundle().CallMethod<int32_t>(drive, "UpdateDirection", step.relative, step.speed, c.armed, c.crouch, kDriveFrame);
            }
        }
        EXPECT_EQ(direction, c.direction);
        // Without this a row would inherit the knobs of the rows before it, such as
        // copydrive_strafe, which lets empty hands step aside.
        ScriptFace::ClearKnobs();
    }
}

struct Gait {
    float speed;
    bool sprint;
    bool air;
    int frames;
};

TEST_F(DoubleDrive, TheGaitSprintsOnTheFlagOverFourMetresASecondWalksBelow2Point5AndRunsOver3Point3) {
    // The values are the numbers UpdateGait returns. A fresh drive answers kWalk, which is why
    // rows where nothing may change expect it.
    enum { kWalk = 2, kRun = 3, kSprint = 4 };
    const struct {
        const char* what;
        std::map<std::string, float> knobs;
        std::vector<Gait> steps;
        int gait;
    } cases[] = {
        {"3.4 m/s for 0.24 s", {}, {{3.4f, false, false, 24}}, kWalk},
        {"3.4 m/s for 0.25 s", {}, {{3.4f, false, false, 25}}, kRun},
        {"3.3 m/s", {}, {{3.3f, false, false, 100}}, kWalk},
        {"running on at 2.5 m/s", {}, {{3.4f, false, false, 25}, {2.5f, false, false, 100}}, kRun},
        {"running, 2.4 m/s for 0.25 s", {}, {{3.4f, false, false, 25}, {2.4f, false, false, 25}}, kWalk},
        {"4.1 m/s without the sprint flag", {}, {{4.1f, false, false, 100}}, kRun},
        {"4.1 m/s with the sprint flag", {}, {{4.1f, true, false, 25}}, kSprint},
        {"4.0 m/s with the sprint flag", {}, {{4.0f, true, false, 100}}, kRun},
        {"sprinting, the flag gone at 3 m/s", {}, {{4.1f, true, false, 25}, {3.0f, false, false, 25}}, kRun},
        {"sprinting, 2.4 m/s", {}, {{4.1f, true, false, 25}, {2.4f, false, false, 25}}, kWalk},
        {"in the air nothing changes", {}, {{6.0f, true, true, 100}}, kWalk},
        {"in the air with a fast run start: over 5.3 m/s", {{"run_start_fast", 1}}, {{5.4f, false, true, 5}}, kSprint},
        {"in the air with a fast run start: over 3.3 m/s", {{"run_start_fast", 1}}, {{3.4f, false, true, 5}}, kRun},
        {"with intent the flag sprints at once", {{"gait_intent", 1}}, {{1.0f, true, false, 5}}, kSprint},
        {"with intent, rising still holds 0.05 s", {{"gait_intent", 1}}, {{1.0f, true, false, 4}}, kWalk},
        {"with intent, falling holds 0.25 s", {{"gait_intent", 1}}, {{3.4f, false, false, 5}, {2.0f, false, false, 24}}, kRun},
    };
    // Running starts above 3.3 m/s and ends below 2.5, so a speed between the two keeps the gait
    // it had. Sprinting needs the flag and more than 4.0 m/s; when it ends, the speed picks the
    // next gait, running at 3.0 and walking at 2.4. Changes hold for 0.25 s. The knob
    // run_start_fast lets speed alone decide in the air, within 5 frames. With gait_intent the
    // flag is enough even at 1 m/s, and only rising is quicker (0.05 s): at 2.0 m/s for 24 frames
    // the run still lasts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object drive = Drive(c.knobs);
        int32_t gait = -1;
        for (const Gait& step : c.steps) {
            // As with the moving flag, the hold builds up over the calls, so a case one frame
            // short, 24 instead of 25, still gives the old gait.
            for (int i = 0; i < step.frames; ++i) gait = Bundle().CallMethod<int32_t>(drive, "UpdateGait", step.speed, step.sprint, step.air, kDriveFrame);
        }
        EXPECT_EQ(gait, c.gait);
        ScriptFace::ClearKnobs();
    }
}

}  // namespace
}  // namespace ThirdPerson
