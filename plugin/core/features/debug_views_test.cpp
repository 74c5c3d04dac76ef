/*
 * Drives ObserveTick and WatchTick by hand in a simulated world and checks where the player ends
 * up, which log lines appear and which screenshots are requested. The modes are switched with
 * HandleCharacterText, as the server does it, and time passes only through the dt given to the
 * ticks. TeleportCount tells a placement from a player who merely stands in the right place.
 */
#include "plugin/core/features/debug_views.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/game_world.h"
#include "platform/engine/world.h"
#include "plugin/core/session/session_test_fixture.h"
#include "plugin/webui/shots/shots.h"

namespace Vantorel {
namespace {

using Engine::EntityID;
using Engine::Handle;
using Engine::Vector4;

class DebugViewTest : public Testing::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        Engine::ClearWorldEntities();
        // Taking the requests empties the list, which is shared state; a shot left from an earlier
        // test would otherwise show up in this one.
        Shots::TakeRequests();
        player_ = Engine::SpawnLocalPlayer(EntityID{1}, {0, 0, 0, 1});
    }

    // A remote player's copy, streamed in at the position, with a received profile.
    Handle<Engine::GameObject> AddCopy(uint64_t netId, EntityID entity, Vector4 position) {
        Handle<Engine::GameObject> copy = Engine::MakeHandle<Engine::GameObject>();
        copy->entityId = entity;
        copy->SetWorldPosition(position);
        Engine::AddWorldEntity(copy);
        // Both registry maps get the entity, and the profile makes the copy count as a remote
        // player, which the watch mode requires.
        System().registry.byNetId[netId] = entity;
        System().registry.entityByNetId[netId] = entity;
        System().remoteProfiles[netId] = 'm';
        return copy;
    }

    void Observe(float seconds, float dt = 0.05f) {
        // The small margin keeps rounding in t from adding a tick: 0.3 s at 0.05 s is 6 ticks,
        // even if the sum ends slightly below 0.3.
        for (float t = 0; t < seconds - 1e-4f; t += dt) ObserveTick(System(), dt);
    }

    float PlayerYaw() { return Engine::QuaternionToEulerAngles(player_->WorldOrientation()).Yaw; }

    void ExpectPlayerAt(float x, float y, float z) {
        EXPECT_NEAR(player_->WorldPosition().X, x, 1e-3);
        EXPECT_NEAR(player_->WorldPosition().Y, y, 1e-3);
        EXPECT_NEAR(player_->WorldPosition().Z, z, 1e-3);
    }

    Handle<Engine::PlayerPuppet> player_;
};

TEST_F(DebugViewTest, ObserveWalksAroundTheTargetFacingItAndShootsEachStep) {
    AddCopy(77, EntityID{500}, {100, 200, 10, 1});
    System().HandleCharacterText("OBSERVE|77");
    EXPECT_TRUE(Logged("[observe] target 77"));

    ObserveTick(System(), 0.05f);
    ExpectPlayerAt(104, 200, 10);
    EXPECT_NEAR(PlayerYaw(), 90, 1e-3);
    EXPECT_TRUE(Logged("[observe] step 0 at (104.0, 200.0, 10.0) yaw 90, target (100.0, 200.0, 10.0)"));

    // The step timer was set to 3 by the first tick, so 2.0 is left here, still above the 1.8 at
    // which the shot is due; 0.3 s more passes it.
    Observe(1.0f);
    EXPECT_TRUE(Shots::TakeRequests().empty()) << "the placement settles for 1.2 s first";
    Observe(0.3f);
    EXPECT_EQ(Shots::TakeRequests(), std::vector<std::string>{"observe_0"});
    EXPECT_TRUE(Logged(
        "[observe] step 0 shot: player (104.0, 200.0, 10.0) yaw 90, to target (-4.0, 0.0) dist 4.0 heading 90"));

    Observe(1.8f);  // 3 s after the first placement: the next step, 45 degrees on
    const float diagonal = 4 * std::cos(0.785398f);
    // At 45 degrees sine and cosine are equal, so x and y shift by the same 2.83 m. Looking back
    // from there gives atan2(2.83, -2.83), which is 135 degrees.
    ExpectPlayerAt(100 + diagonal, 200 + diagonal, 10);
    EXPECT_NEAR(PlayerYaw(), 135, 1e-2);
    Observe(1.2f);
    EXPECT_EQ(Shots::TakeRequests(), std::vector<std::string>{"observe_45"});
}

TEST_F(DebugViewTest, ObserveFollowsAMovingTargetFourTimesASecond) {
    Handle<Engine::GameObject> target = AddCopy(77, EntityID{500}, {100, 200, 10, 1});
    System().HandleCharacterText("OBSERVE|77");
    ObserveTick(System(), 0.05f);
    target->SetWorldPosition({110, 200, 10, 1});
    uint64_t teleports = Engine::TeleportCount();
    // Three ticks use 0.15 of the 0.25 s between placements, so the player has not moved yet; the
    // next three pass that limit once.
    Observe(0.15f);
    ExpectPlayerAt(104, 200, 10);
    Observe(0.15f);
    ExpectPlayerAt(114, 200, 10);
    EXPECT_EQ(Engine::TeleportCount(), teleports + 1);
}

TEST_F(DebugViewTest, ATargetNotStreamedInIsApproachedAtItsLastPositionEveryThreeSeconds) {
    // There is no copy of 88, so the position in the text line is the only one known.
    System().HandleCharacterText("OBSERVE|88|x|10|20|5");
    const std::string warning = "[observe] target 88 not streamed in, moving to its last position (10.0, 20.0, 5.0)";
    ObserveTick(System(), 0.05f);
    ExpectPlayerAt(10, 16, 5.5f);
    EXPECT_NEAR(PlayerYaw(), 0, 1e-3);
    // Moved away by hand so that a second teleport to the same place can be seen.
    player_->SetWorldPosition({0, 0, 0, 1});
    Observe(2.8f);
    ExpectPlayerAt(0, 0, 0);
    Observe(0.4f);
    ExpectPlayerAt(10, 16, 5.5f);
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 2);
    // Screenshots belong to the steps around a live target, and no such step was started.
    EXPECT_TRUE(Shots::TakeRequests().empty());
}

TEST_F(DebugViewTest, ObserveOffMovesNothing) {
    AddCopy(77, EntityID{500}, {100, 200, 10, 1});
    System().HandleCharacterText("OBSERVE|77");
    System().HandleCharacterText("OBSERVE|0");
    Observe(2);
    ExpectPlayerAt(0, 0, 0);
    EXPECT_EQ(Engine::TeleportCount(), 0u);
}

TEST_F(DebugViewTest, WatchTurnsInPlaceToTheNearestCopyBeyondHalfAMetre) {
    player_->SetWorldPosition({5, 5, 2, 1});
    // The player is 2 m higher than this copy, yet it counts as 0.3 m away because the distance is
    // taken in the x-y plane.
    AddCopy(1, EntityID{501}, {5.3f, 5, 0, 1});   // 0.3 m: ignored
    AddCopy(2, EntityID{502}, {15, 5, 0, 1});     // 10 m in +x
    AddCopy(3, EntityID{503}, {5, -25, 0, 1});    // 30 m in -y
    System().HandleCharacterText("WATCH|1");
    WatchTick(System(), 0.1f);
    ExpectPlayerAt(5, 5, 2);
    EXPECT_NEAR(PlayerYaw(), -90, 1e-3);
    EXPECT_EQ(Engine::TeleportCount(), 1u);
}

TEST_F(DebugViewTest, WatchLeavesAHeadingWithinSixDegreesAlone) {
    struct Case {
        float yawOff;
        bool turns;
    };
    // Cases just inside and outside the tolerance on both sides, plus a player facing exactly
    // backwards, where the wrapped difference is -180.
    const Case cases[] = {{0, false}, {5.9f, false}, {-5.9f, false}, {6.1f, true}, {-6.1f, true}, {180, true}};
    AddCopy(2, EntityID{502}, {0, 10, 0, 1});  // straight ahead: heading 0
    System().HandleCharacterText("WATCH|1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yawOff);
        player_->SetWorldOrientation(Engine::ToQuaternion({0, 0, c.yawOff}));
        uint64_t before = Engine::TeleportCount();
        // Each call passes a full 0.1 s, so the timer is due in every case and only the angle
        // decides.
        WatchTick(System(), 0.1f);
        EXPECT_EQ(Engine::TeleportCount() - before, c.turns ? 1u : 0u);
        EXPECT_NEAR(PlayerYaw(), c.turns ? 0 : c.yawOff, 1e-3);
    }
}

TEST_F(DebugViewTest, WatchLooksTenTimesASecondOnlyWhileOnAndOnlyAtCopiesWithProfiles) {
    AddCopy(2, EntityID{502}, {10, 0, 0, 1});
    // The copy stays in the world and the registry; without a profile it is passed over all the
    // same.
    System().remoteProfiles.erase(2);
    System().HandleCharacterText("WATCH|1");
    WatchTick(System(), 0.1f);
    EXPECT_EQ(Engine::TeleportCount(), 0u);

    System().remoteProfiles[2] = 'f';
    WatchTick(System(), 0.05f);
    EXPECT_EQ(Engine::TeleportCount(), 0u) << "the next look is 0.1 s after the last";
    WatchTick(System(), 0.05f);
    EXPECT_EQ(Engine::TeleportCount(), 1u);

    // The copy is at heading -90, so facing 0 is far enough off that a watch still running would
    // turn the player and raise the count.
    player_->SetWorldOrientation(Engine::ToQuaternion({0, 0, 0}));
    System().HandleCharacterText("WATCH|");  // 6 characters: off
    WatchTick(System(), 0.2f);
    EXPECT_EQ(Engine::TeleportCount(), 1u);
    EXPECT_TRUE(Logged("[watch] off"));
}

}  // namespace
}  // namespace Vantorel
