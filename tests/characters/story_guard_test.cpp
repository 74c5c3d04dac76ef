// What a played character is spared of the base save's story: a scene that takes the controls
// is run to its end, and the game's own notices of the fresh start stay away for a while.
#include <string>
#include <vector>

#include "platform/engine/player_hud.h"
#include "platform/engine/player_items.h"
#include "platform/engine/scene_system.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

using Engine::GameplayTier;

class StoryGuard : public CharacterSuite {
protected:
    // The local player in the given scene, then the character chosen and the guard's first tick.
    void PlayIn(GameplayTier tier, bool allowed, bool active) {
        SpawnPlayer();
        Engine::SetPlayerSceneTier(tier);
        Engine::SetFastForwardAllowed(allowed);
        Engine::SetFastForwardActive(active);
        Server("SELECTED|4|Ann|Lee|f|||0");
        ForgetCalls();
        Step(0.6);
    }
    std::vector<std::string> SceneLogs() {
        std::vector<std::string> lines;
        for (const std::string& line : Logs()) {
            if (line.starts_with("story scene")) lines.push_back(line);
        }
        return lines;
    }
    int32_t ShownNotices() { return Bundle().CallMethod<int32_t>(Engine::PlayerItemNotices(), "GetShownNotices"); }
    void GainEverything() {
        Bundle().CallGlobalVoid("Vantorel.Tests.Characters.TestGainEverything");
        Step(0.05);  // the proficiency's event reaches the HUD at the next frame
    }
};

TEST_F(StoryGuard, ASceneThatLimitsTheControlsIsFastForwardedWhenItMayBeAndIsNotAlready) {
    const struct {
        GameplayTier tier;
        bool allowed;
        bool active;
        bool fastForwarded;
    } cases[] = {
        {GameplayTier::Undefined, true, false, false},
        {GameplayTier::FullGameplay, true, false, false},
        {GameplayTier::StagedGameplay, true, false, false},
        {GameplayTier::LimitedGameplay, true, false, true},
        {GameplayTier::FppCinematic, true, false, true},
        {GameplayTier::Cinematic, true, false, true},
        {GameplayTier::Cinematic, false, false, false},
        {GameplayTier::LimitedGameplay, true, true, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        const std::string label = "tier " + std::to_string(static_cast<int>(c.tier)) + (c.allowed ? " allowed" : "") + (c.active ? " active" : "");
        PlayIn(c.tier, c.allowed, c.active);
        EXPECT_EQ(Engine::FastForwardActivations(), c.fastForwarded ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << label;
        const bool limited = c.tier >= GameplayTier::LimitedGameplay;
        EXPECT_EQ(SceneLogs(), limited ? std::vector<std::string>{"story scene at tier " + std::to_string(static_cast<int>(c.tier))}
                                       : std::vector<std::string>{})
            << label;
    }
}

TEST_F(StoryGuard, OneFastForwardServesTheSceneUntilItEnds) {
    PlayIn(GameplayTier::Cinematic, true, false);
    Step(2.0);
    EXPECT_EQ(Engine::FastForwardActivations().size(), 1u) << "still running at the second tick";
    EXPECT_EQ(SceneLogs().size(), 2u) << "each tick logs the tier";
    Engine::SetFastForwardActive(false);
    Step(2.0);
    EXPECT_EQ(Engine::FastForwardActivations().size(), 2u) << "the scene still holds the player";
    Engine::SetPlayerSceneTier(GameplayTier::FullGameplay);
    Engine::SetFastForwardActive(false);
    Step(2.0);
    EXPECT_EQ(Engine::FastForwardActivations().size(), 2u) << "the scene is over";
    EXPECT_EQ(SceneLogs().size(), 3u);
}

TEST_F(StoryGuard, TheGamesNoticesOfGainsStayAwayForFiveSecondsAfterTheChoice) {
    OpenScreen();
    ASSERT_TRUE(Engine::PlayerItemNotices());
    GainEverything();
    EXPECT_EQ(ShownNotices(), 3) << "before any choice";
    Server("SELECTED|4|Ann|Lee|f|||0");
    Step(0.05);
    EXPECT_EQ(Engine::PlayerMoney(), 0) << "the wipe took the money";
    EXPECT_EQ(ShownNotices(), 3) << "the wipe and the reset show nothing";
    GainEverything();
    Step(4.8);
    GainEverything();
    EXPECT_EQ(ShownNotices(), 3);
    Step(0.15);
    GainEverything();
    EXPECT_EQ(ShownNotices(), 6);
}

}  // namespace
}  // namespace Characters
