// The local player's death as the game's scripts meet it: a hit past the health pool, god modes
// that hold it, the death menu the game asks for, and the resurrect decisions a script may answer.
#include <functional>
#include <string>

#include "platform/engine/blackboards.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/player_vitals.h"
#include "platform/engine/stat_pools.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// The fixture spawns the player with this id, so the health, god mode and blackboard calls below
// all address the same entity.
constexpr Engine::EntityID kPlayer{0x51};

// The game's own decisions only.
const char* kPlainScript = R"~(
module Test.Vitals
)~";

// A second heart that always beats.
const char* kResurrectScript = R"~(
module Test.Vitals

@wrapMethod(DeathDecisionsWithResurrection)
protected func ToResurrect(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) -> Bool {
  return true;
}
)~";

// Added to the second heart: a resurrect that never fails, which closes the death menu as it ends.
const char* kSafeResurrectWrappers = R"~(
@wrapMethod(ResurrectDecisions)
protected func ToDeath(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) -> Bool {
  return false;
}

@wrapMethod(ResurrectEvents)
protected func OnExit(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {
  wrappedMethod(stateContext, scriptInterface);
  let game = GetGameInstance();
  let board = GameInstance.GetBlackboardSystem(game).GetLocalInstanced(GetPlayer(game).GetEntityID(), n"PlayerStateMachine");
  board.SetBool(GetAllBlackboardDefs().PlayerStateMachine.DisplayDeathMenu, false);
}
)~";

// Each test calls Start with its script text first, then drives the engine from the host side and
// reads the outcome from the pool and the blackboard.
class PlayerVitals : public Testing::GameApiTest {
protected:
    void Start(const std::string& script) {
        // The file name carries the hash of the text, so different scripts are written under
        // different names.
        StartWith("r6/scripts/vitals_" + std::to_string(std::hash<std::string>{}(script)) + ".reds", script);
        // Ends Start before the spawn when loading the script failed fatally; a fatal failure in a
        // helper returns from that helper alone.
        ASSERT_FALSE(HasFatalFailure());
        Engine::SpawnLocalPlayer(kPlayer, {});
    }
    static float Health() { return Engine::StatPoolPercent(kPlayer, Engine::StatPool::Health); }
    // Needs the player spawned by Start, as the board's handle is used without a check.
    static bool DeathMenuWanted() {
        return Engine::LocalBlackboard(kPlayer, Engine::CName(Engine::kPlayerStateMachine))->GetInt(Engine::CName("DisplayDeathMenu")) != 0;
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) Engine::BeginFrame(0.05);
    }
};

TEST_F(PlayerVitals, AHitTakesHealthAsFarAsTheGodModesLet) {
    Start(kPlainScript);
    struct Case {
        const char* mode;
        float before, damage, after;
        Engine::Vitals vitals;
    };
    // The third case starts below the Immortal floor of 1 and must stay at 0.5, which a fixed
    // floor would lift to 1. The last repeats the damage of the second without a god mode, so the
    // mode alone makes the difference between 1 and 0.
    const Case cases[] = {
        {"", 100, 30, 70, Engine::Vitals::Alive},
        {"Immortal", 40, 500, 1, Engine::Vitals::Alive},
        {"Immortal", 0.5f, 10, 0.5f, Engine::Vitals::Alive},
        {"Invulnerable", 40, 500, 40, Engine::Vitals::Alive},
        {"", 40, 500, 0, Engine::Vitals::Dead},
    };
    for (const Case& c : cases) {
        // A new game instance for each case, so that none starts with the death, the health or the
        // god mode of the one before.
        Engine::DestroyGameInstance();
        Engine::CreateGameInstance();
        Engine::SpawnLocalPlayer(kPlayer, {});
        if (std::string(c.mode) == "Immortal") Engine::AddGodMode(kPlayer, Engine::GodMode::Immortal, Engine::CName("Test"));
        if (std::string(c.mode) == "Invulnerable") Engine::AddGodMode(kPlayer, Engine::GodMode::Invulnerable, Engine::CName("Test"));
        Engine::SetStatPoolPercent(kPlayer, Engine::StatPool::Health, c.before);
        Engine::HitLocalPlayer(c.damage);
        // The mode and the starting health in the message tell which row failed, as the loop goes
        // on after a failed expectation.
        EXPECT_FLOAT_EQ(Health(), c.after) << c.mode << " " << c.before;
        EXPECT_EQ(Engine::LocalPlayerVitals(), c.vitals) << c.mode << " " << c.before;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(PlayerVitals, TheGameShowsItsDeathMenuAfterTheDeathAndTheDeadStayDead) {
    Start(kPlainScript);
    Engine::HitLocalPlayer(100);
    EXPECT_TRUE(DeathMenuWanted());
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kIdleScenario) << "the menu comes after a delay";
    // Three frames of 0.05 s, 0.15 s in all, are enough for the delay event and the menu scenario
    // it leads to.
    Frames(3);
    EXPECT_EQ(Engine::CurrentMenuScenario(), "MenuScenario_DeathMenu");
    EXPECT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Dead) << "no second heart";
    // Vitals is Dead by now, so the hit returns before it touches the pool.
    Engine::HitLocalPlayer(10);
    EXPECT_FLOAT_EQ(Health(), 0) << "the dead take no hits";
    EXPECT_EQ(Errors(), "");
}

// The script wraps "ToResurrect" alone and answers true without asking the wrapped method. Frame
// one goes from Dead to Resurrect; health is refilled when a resurrect finishes, so in frame two
// "ToDeath" still finds 0 and the player is Dead again.
TEST_F(PlayerVitals, AResurrectWithHealthStillEmptyFallsBackToDeath) {
    Start(kResurrectScript);
    Engine::HitLocalPlayer(100);
    Frames(1);
    EXPECT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Resurrect);
    Frames(1);
    EXPECT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Dead) << "the game's own decision: health is empty";
    EXPECT_FLOAT_EQ(Health(), 0);
    EXPECT_EQ(Errors(), "");
}

TEST_F(PlayerVitals, AResurrectThatHoldsEndsAliveWithFullHealth) {
    Start(std::string(kResurrectScript) + kSafeResurrectWrappers);
    Engine::HitLocalPlayer(100);
    // Checked before the frames run, so that the false at the end shows the flag was cleared and
    // not that it was never set.
    ASSERT_TRUE(DeathMenuWanted());
    // Frame one enters the resurrect; frame two gets false from "ToDeath" and finishes it in the
    // same step.
    Frames(2);
    EXPECT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Alive);
    EXPECT_FLOAT_EQ(Health(), 100);
    EXPECT_FALSE(DeathMenuWanted()) << "the resurrect's exit ran with the script's wrapper";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptVM
