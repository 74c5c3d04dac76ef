// The session's crowd and traffic: the density handed to the game from the knobs, the zone and
// the server's traffic, and which vanilla cars the quiet sweep may take after the density drops.
#include <algorithm>
#include <random>
#include <string>

#include "platform/engine/community_density.h"
#include "platform/engine/game_world.h"
#include "tests/sharedworld/world_rules_fixture.h"

namespace SharedWorld {
namespace {

// Sets the knobs, then calls SetZoneReady or SetServerTraffic on the world system and reads the
// density that came out, both from the script and from the engine. The trimming of cars is
// measured as a share: TrimVanillaCar is asked about many cars that differ only in their hash. A
// drop in density opens a trim that lasts for a time, so RunFrames moves the clock into it or past
// it.
class WorldDensity : public WorldRules {
protected:
    // The share of the cars with these hashes that the world system keeps now.
    double KeptShare(const std::vector<uint64_t>& hashes) {
        int kept = 0;
        // True means that the sweep may take the car, so only a false answer counts as kept.
        for (uint64_t hash : hashes) kept += CallMethod<bool>(World(), "TrimVanillaCar", CarWithHash(hash)) ? 0 : 1;
        return static_cast<double>(kept) / hashes.size();
    }

    static std::vector<uint64_t> Hashes(size_t count) {
        // The fixed seed gives the same hashes on every call and every run, so two measured shares
        // can be compared exactly.
        std::mt19937_64 random(48);
        std::vector<uint64_t> hashes(count);
        for (uint64_t& hash : hashes) hash = random();
        return hashes;
    }
};

TEST_F(WorldDensity, TheDensityFollowsTheKnobsTheZoneAndTheServerTraffic) {
    // The share is clamped to 0 to 1. The server's traffic brings it to 0 unless vanilla_traffic
    // is on, and vanilla_crowd replaces it with 0.5 before the zone is ready and 0.02 after,
    // whatever traffic_density says.
    const struct {
        const char* what;
        float vanillaCrowd, vanillaTraffic, trafficDensity;
        bool zoneReady, serverTraffic;
        float density;
    } cases[] = {
        {"the default share", 0, 0, 0.3f, false, false, 0.3f},
        {"a share above 1", 0, 0, 1.7f, false, false, 1.0f},
        {"a share below 0", 0, 0, -0.5f, false, false, 0.0f},
        {"the server's traffic", 0, 0, 0.3f, true, true, 0.0f},
        {"the game's traffic kept beside the server's", 0, 1, 0.6f, false, true, 0.6f},
        {"the game's crowd before the zone", 1, 0, 0.3f, false, true, 0.5f},
        {"the game's crowd in a ready zone", 1, 0, 0.3f, true, false, 0.02f},
    };
    for (const auto& c : cases) {
        // The rows share one world system, so each sets all three knobs and both flags and takes
        // nothing over from the row before.
        SetKnob("vanilla_crowd", c.vanillaCrowd);
        SetKnob("vanilla_traffic", c.vanillaTraffic);
        SetKnob("traffic_density", c.trafficDensity);
        CallMethodVoid(World(), "SetServerTraffic", c.serverTraffic);
        CallMethodVoid(World(), "SetZoneReady", c.zoneReady);
        EXPECT_FLOAT_EQ(CallMethod<float>(World(), "Modifier"), c.density) << c.what;
        EXPECT_FLOAT_EQ(Engine::CommunityDensity(), c.density) << c.what;
    }
}

TEST_F(WorldDensity, ADropFrom03To01KeepsAThirdOfTheCarsForThreeAndAHalfSeconds) {
    SetKnob("traffic_density", 0.3f);
    CallMethodVoid(World(), "SetZoneReady", true);
    const std::vector<uint64_t> hashes = Hashes(1000);
    SetKnob("traffic_density", 0.1f);
    CallMethodVoid(World(), "SetZoneReady", true);

    EXPECT_EQ(Logs().back(), "[traffic] density 0.30 -> 0.10, vanilla traffic cars around are cut to 33%");
    double share = KeptShare(hashes);
    // 0.1 / 0.3 keeps about 333 of the 1000 cars. The choice goes by hash, so the share is near a
    // third but not exactly that, and the bounds leave room for the scatter.
    EXPECT_GT(share, 0.28);
    EXPECT_LT(share, 0.39);
    RunFrames(3, 1.0);
    EXPECT_DOUBLE_EQ(KeptShare(hashes), share) << "the same cars, sweep after sweep";
    // 3 seconds were still inside the trim; 3.6 are past its three and a half, and no car is taken
    // any more.
    RunFrames(1, 0.6);
    EXPECT_DOUBLE_EQ(KeptShare(hashes), 1.0);
}

TEST_F(WorldDensity, ARiseOrASmallDropTrimsNoCars) {
    SetKnob("traffic_density", 0.3f);
    CallMethodVoid(World(), "SetZoneReady", true);
    RunFrames(4, 1.0);
    // The steps build on each other: 0.3 to 0.295 is a drop too small to trim for, and 0.295 to
    // 0.8 is a rise.
    for (float next : {0.295f, 0.8f}) {
        SetKnob("traffic_density", next);
        CallMethodVoid(World(), "SetZoneReady", true);
        EXPECT_DOUBLE_EQ(KeptShare(Hashes(200)), 1.0) << next;
    }
}

TEST_F(WorldDensity, TheServersTrafficLineTakesEveryVanillaCarAndSetsTheDensityToNothing) {
    // The order of the rows matters: the line without a value leaves the traffic on from the row
    // before, and "yes" then switches it off because it is not read as 1.
    const struct {
        const char* line;
        bool on;
    } cases[] = {
        {"TRAFFIC|1", true},
        {"TRAFFIC", true},  // dropped
        {"TRAFFIC|yes", false},
        {"TRAFFIC|1", true},
        {"TRAFFIC|0", false},
    };
    for (const auto& c : cases) {
        CallNetVoid("OnSyncPacket", Engine::String(c.line));
        EXPECT_EQ(CallMethod<bool>(World(), "ServerTraffic"), c.on) << c.line;
        EXPECT_FLOAT_EQ(Engine::CommunityDensity(), c.on ? 0.0f : 0.3f) << c.line;
        RunFrames(4, 1.0);  // past the trim that follows a drop
        EXPECT_DOUBLE_EQ(KeptShare(Hashes(100)), c.on ? 0.0 : 1.0) << c.line;
    }
    const std::vector<std::string> logs = Logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "[traffic] server traffic on"), logs.end());
}

TEST_F(WorldDensity, APlayerEnteringOutsideASessionGetsTheGamesOwnDensityBack) {
    ASSERT_FLOAT_EQ(Engine::CommunityDensity(), 0.3f);
    SetActive(false);
    Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1});
    // In a session this call would bring the density to 0; outside one it must leave the game's
    // own 1.0 alone.
    CallMethodVoid(World(), "SetServerTraffic", true);
    EXPECT_FLOAT_EQ(Engine::CommunityDensity(), 1.0f);
}

}  // namespace
}  // namespace SharedWorld
