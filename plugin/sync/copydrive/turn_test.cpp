/*
 * Steps TurnInPlace at a fixed rate with a fake source of clip lengths and checks the yaw, the
 * angle sent and the clip asked for. Turner feeds each returned yaw back in as the next current
 * one, so state builds up over frames as it would for a copy. All turns start from 10 degrees with
 * the default settings unless a test changes them.
 */
#include "plugin/sync/copydrive/turn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace Vantorel {
namespace {

// Tenths of a second, so frame counts read directly as clip time.
constexpr float kDt = 0.1f;

// Answers 0 for a name it does not hold, which TurnInPlace treats as an unknown clip. The last
// name asked is kept, and it stays empty when no clip was needed.
class TurnClips final : public ClipLengths {
public:
    std::map<std::string, float> lengths{{"idle_to_idle_090", 1.2f},
                                         {"idle_to_idle_270", 1.2f},
                                         {"idle_to_idle_180_l", 1.6f},
                                         {"idle_to_idle_180_r", 1.6f}};
    std::string asked;
    float Length(const char* clip) override {
        asked = clip;
        auto found = lengths.find(clip);
        return found == lengths.end() ? 0 : found->second;
    }
};

struct Turner {
    float Step(float target, bool look = false) {
        yaw = TurnInPlace(turn, 3, yaw, target, velocity, kDt, angle, look, settings, clips);
        return yaw;
    }
    TurnInPlaceState turn;
    TurnSettings settings;
    TurnClips clips;
    float yaw = 10, velocity = 0, angle = 0;
};

TEST(CopyTurn, ASixtyDegreeTurnPlaysOverItsClipAndEndsAtTheTargetAt92PercentOfIt) {
    Turner t;
    EXPECT_FLOAT_EQ(t.Step(70), 10) << "the turn starts where the copy faces";
    EXPECT_TRUE(t.turn.turning);
    EXPECT_FLOAT_EQ(t.angle, 60);
    EXPECT_EQ(t.clips.asked, "idle_to_idle_270");
    float previous = t.yaw;
    // Ten steps bring the elapsed time to 1.0 s; the step that started the turn does not count, as
    // it sets elapsed to 0.
    for (int frame = 1; frame <= 10; ++frame) {
        float yaw = t.Step(70);
        EXPECT_GE(yaw, previous) << frame;
        EXPECT_LE(yaw, 70.0001f) << frame;
        EXPECT_FLOAT_EQ(t.angle, 60) << "sent while the clip plays";
        previous = yaw;
    }
    // Eased over the middle of the 0.9 s span: at 0.5 s, u = (0.5 / 0.9 - 0.1) / 0.6.
    float u = (0.5f / 0.9f - 0.1f) / 0.6f;
    // A second turner stops at 0.5 s, where u is about 0.76 and the eased share about 0.854, which
    // gives a yaw near 61.2.
    Turner h;
    h.Step(70);
    for (int frame = 0; frame < 5; ++frame) h.Step(70);
    EXPECT_NEAR(h.yaw, 10 + 60 * u * u * (3 - 2 * u), 1e-3);

    EXPECT_TRUE(t.turn.turning) << "1.0 s < 0.92 x 1.2 s";
    // The end is at 0.92 x 1.2 = 1.104 s, so 1.1 s is just short of it and the next step finishes.
    t.Step(70);
    EXPECT_TRUE(t.turn.turning) << "1.1 s";
    EXPECT_FLOAT_EQ(t.Step(70), 70);
    EXPECT_FALSE(t.turn.turning) << "1.2 s";
    EXPECT_FLOAT_EQ(t.angle, 0);
}

// The turn starts with 60 degrees to go, and the target moving from 70 to 100 adds 30. The clip is
// not restarted, so the larger turn still ends at 1.2 s.
TEST(CopyTurn, ATargetThatMovesOnDuringTheTurnExtendsIt) {
    Turner t;
    t.Step(70);
    for (int frame = 0; frame < 5; ++frame) t.Step(70);
    for (int frame = 0; frame < 7; ++frame) t.Step(100);  // to 1.2 s
    EXPECT_FALSE(t.turn.turning);
    EXPECT_FLOAT_EQ(t.yaw, 100);
    EXPECT_FLOAT_EQ(t.turn.turnSoFar, 90);
}

TEST(CopyTurn, WhichClipATurnPlaysAndWhenItIsFollowedInstead) {
    struct Case {
        const char* what;
        float target;    // from 10 degrees
        bool look;
        float clip;      // length of the clip the turn asks for; 0 unknown
        bool turning;
        bool moved;
        const char* asked;
    };
    const Case cases[] = {
        {"left", 70, false, 1.2f, true, false, "idle_to_idle_270"},
        {"right", -50, false, 1.2f, true, false, "idle_to_idle_090"},
        {"about, left", 160, false, 1.6f, true, false, "idle_to_idle_180_l"},
        {"about, right", -140, false, 1.6f, true, false, "idle_to_idle_180_r"},
        {"clip too short", 70, false, 0.3f, false, true, "idle_to_idle_270"},
        {"clip unknown", 70, false, 0, false, true, "idle_to_idle_270"},
        {"small, followed softly", 30, false, 1.2f, false, true, ""},
        {"small, looking", 30, true, 1.2f, false, false, ""},
    };
    for (const Case& c : cases) {
        Turner t;
        // Only the expected clip has a length, so asking for another one would damp instead of
        // turning.
        t.clips.lengths = {{c.asked, c.clip}};
        // A leftover velocity shows that standing still while looking clears it.
        t.velocity = 50;
        float yaw = t.Step(c.target, c.look);
        EXPECT_EQ(t.turn.turning, c.turning) << c.what;
        // The frame that starts a turn returns the yaw unchanged, so turning rows count as not
        // moved.
        EXPECT_EQ(yaw != 10, c.moved) << c.what;
        EXPECT_EQ(t.clips.asked, c.asked) << c.what;
        if (!c.turning && c.moved) {
            EXPECT_LT(std::fabs(yaw - 10), std::fabs(c.target - 10)) << c.what << ": not past";
        }
        if (c.look) {
            EXPECT_FLOAT_EQ(t.velocity, 0) << c.what;
        }
        if (c.turning) {
            EXPECT_FLOAT_EQ(t.turn.clipDuration, c.clip) << c.what;
        }
    }
}

// The 20 degrees asked for are below the step of 40, so one turner uses the soft time of 0.3 s and
// the other, with clips switched off, the usual 0.11 s.
TEST(CopyTurn, SoftFollowingIsSlowerThanTheUsualDamping) {
    Turner soft, usual;
    usual.settings.step = 0;  // no turn clips: always the usual damping
    soft.Step(30);
    usual.Step(30);
    EXPECT_GT(soft.yaw, 10);
    EXPECT_GT(usual.yaw, soft.yaw);
    EXPECT_TRUE(usual.clips.asked.empty());
}

TEST(CopyTurn, ALongClipTurnsForAtMostThreeSeconds) {
    Turner t;
    // The cap applies to the length stored for the turn, which also sets when it ends.
    t.clips.lengths["idle_to_idle_270"] = 5;
    t.Step(70);
    EXPECT_FLOAT_EQ(t.turn.clipDuration, 3);
}

}  // namespace
}  // namespace Vantorel
