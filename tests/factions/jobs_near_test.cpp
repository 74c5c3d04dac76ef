// Whom G means among the players of a NEAR answer: the one the camera points at, else the
// nearest in front of the player, and nobody otherwise.
#include "tests/factions/jobs_fixture.h"

namespace Factions {
namespace {

// Each case sends one NEAR text through a probe and reads back the id of the chosen player, or an
// empty string when nobody qualifies.
class JobsNear : public JobsSuite {
protected:
    // The records in near are joined by "~" and follow the NEAR tag. The view is passed with
    // whatever length the case gives it, from about 1 to 3.3, so it counts as a direction. The own
    // forward defaults to north.
    std::string Target(const std::string& near, Engine::Vector4 view, Engine::Vector4 own = {0, 1, 0, 0}) {
        return Probe<Engine::String>("TestJobsTarget", Engine::String("NEAR~" + near), Engine::Vector4{0, 0, 0, 1}, view, own).c_str();
    }
};

constexpr Engine::Vector4 kNorth{0, 1, 0, 0};

// Aim and ground are two separate rules with their own limits, so most cases sit just beside one
// of them. A player at 1.6|1.2 is 2 m away with a cosine of 1.2 / 2 = 0.6: too far aside when
// living, accepted when dead. In the case at the feet, B is nearer (0.95 m against 1 m), so A can
// win there by aim alone.
TEST_F(JobsNear, TheTargetFollowsTheViewAndTheGround) {
    struct Case {
        const char* name;
        std::string near;
        Engine::Vector4 view;
        const char* target;
    } cases[] = {
        {"aimed at the chest 3 m ahead", "1|A|0|3|0|0|0|0|0", {0, 3, -0.4f, 0}, "1"},
        {"aimed, beyond 3.2 m and beyond the ground's 2.5 m", "1|A|0|3.3|0|0|0|0|0", {0, 3.3f, -0.4f, 0}, ""},
        {"the better aim of two", "1|A|0.6|2|0|0|0|0|0~2|B|0|2|0|0|0|0|0", {0, 2, -0.4f, 0}, "2"},
        {"a dead player at the feet by the lower point", "1|A|0|1|0|0|0|1|0~2|B|0.3|0.9|0|0|0|0|0", {0, 1, -1.3f, 0}, "1"},
        {"a living player there is no aim: the nearer in front", "1|A|0|1|0|0|0|0|0~2|B|0.3|0.9|0|0|0|0|0", {0, 1, -1.3f, 0}, "2"},
        {"in front on the ground within 2.5 m", "1|A|0.5|2|0|0|0|0|0", {0, 1, 0.5f, 0}, "1"},
        {"in front, 2.6 m", "1|A|0|2.6|0|0|0|0|0", {0, 1, 0.6f, 0}, ""},
        {"in front but 2.1 m lower", "1|A|0|1|-2.1|0|0|0|0", {0, 1, 0.6f, 0}, ""},
        {"to the side: a cosine of 0.6", "1|A|1.6|1.2|0|0|0|0|0", {0, 1, 0.6f, 0}, ""},
        {"to the side, dead: a cosine of 0.6", "1|A|1.6|1.2|0|0|0|1|0", {0, 1, 0.6f, 0}, "1"},
        {"behind, closer than 0.8 m", "1|A|0|-0.7|0|0|0|0|0", {0, 1, 0.6f, 0}, "1"},
        {"behind, 0.9 m", "1|A|0|-0.9|0|0|0|0|0", {0, 1, 0.6f, 0}, ""},
        {"the nearest in front", "1|A|0|2|0|0|0|0|0~2|B|0.2|1.5|0|0|0|0|0", {0, 1, 0.6f, 0}, "2"},
        {"a record of 8 fields is skipped", "1|A|0|1|0|0|0|0", {0, 1, -0.3f, 0}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Target(c.near, c.view), c.target) << c.name;
    }
}

// A view of (0, 0, -1) has no horizontal part to measure an angle from. With the own forward along
// x the player at 2|0 has a cosine of 1 and is found; facing north it is 0 and nobody is.
TEST_F(JobsNear, LookingStraightDownTheGroundFollowsThePlayersOwnForward) {
    EXPECT_EQ(Target("1|A|2|0|0|0|0|0|0", {0, 0, -1, 0}, {1, 0, 0, 0}), "1");
    EXPECT_EQ(Target("1|A|2|0|0|0|0|0|0", {0, 0, -1, 0}, kNorth), "");
}

}  // namespace
}  // namespace Factions
