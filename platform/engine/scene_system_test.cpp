// The scene system and the player's scene tier as the game's scripts read them: what the host says
// a scene allows, and each fast-forward the scripts start, kept with its mode.
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/scene_system.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// Read leaves the tier at -1 when there is no player or no blackboard for him, so a missing tier
// can't be mistaken for a real one, the lowest being 0. Each Read sends a single text to Note with
// all three answers, which lets a test compare the whole state in one string.
const char* kScenesScript = R"~(
module Test.Scenes

public static native func Note(text: String);

public func Yes(value: Bool) -> String {
  return value ? "yes" : "no";
}

public func Read() {
  let game = GetGameInstance();
  let scene = GameInstance.GetSceneSystem(game).GetScriptInterface();
  let player = GetPlayer(game);
  let tier = -1;
  let states = IsDefined(player) ? GameInstance.GetBlackboardSystem(game).GetLocalInstanced(player.GetEntityID(), n"PlayerStateMachine") : null;
  if IsDefined(states) {
    tier = states.GetInt(n"SceneTier");
  }
  Note("tier " + IntToString(tier) + " allowed " + Yes(scene.IsFastForwardingAllowed()) + " active " + Yes(scene.IsFastForwardingActive()));
}

public func Activate(review: Bool) {
  let scene = GameInstance.GetSceneSystem(GetGameInstance()).GetScriptInterface();
  scene.FastForwardingActivate(review ? scnFastForwardMode.GameplayReview : scnFastForwardMode.Default);
}
)~";

class Scenes : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/scenes.reds", kScenesScript);
        ASSERT_FALSE(HasFatalFailure());
    }
    // The newest note is returned, so a test may call this several times as the state changes. A
    // run that noted nothing gives an empty string, which none of the expected texts match.
    std::string Read() {
        EXPECT_TRUE(CallVoid("Test.Scenes.Read"));
        std::vector<std::string> notes = Notes();
        return notes.empty() ? "" : notes.back();
    }
};

TEST_F(Scenes, ANewGameHasNoSceneAndTheHostSetsWhatOneWouldAllow) {
    // Set before a player exists, so there is no blackboard to hold the tier and the script still
    // reports -1.
    Engine::SetPlayerSceneTier(Engine::GameplayTier::Cinematic);
    EXPECT_EQ(Read(), "tier -1 allowed no active no") << "no player, no tier";
    Engine::SpawnLocalPlayer({0x51}, {});
    Engine::SetPlayerSceneTier(Engine::GameplayTier::LimitedGameplay);
    Engine::SetFastForwardAllowed(true);
    EXPECT_EQ(Read(), "tier 3 allowed yes active no");
    Engine::SetPlayerSceneTier(Engine::GameplayTier::FullGameplay);
    EXPECT_EQ(Read(), "tier 1 allowed yes active no");
    EXPECT_EQ(Errors(), "");
}

TEST_F(Scenes, AFastForwardStaysOnUntilTheHostEndsItAndEachIsKeptWithItsMode) {
    Engine::SetFastForwardAllowed(true);
    ASSERT_TRUE(CallVoid("Test.Scenes.Activate", false));
    EXPECT_EQ(Read(), "tier -1 allowed yes active yes");
    // A frame passes between the two reads to show that time alone does not end the fast-forward.
    Engine::BeginFrame(0.05);
    EXPECT_EQ(Read(), "tier -1 allowed yes active yes");
    Engine::SetFastForwardActive(false);
    EXPECT_EQ(Read(), "tier -1 allowed yes active no");
    ASSERT_TRUE(CallVoid("Test.Scenes.Activate", true));
    // Default is recorded as 0 and GameplayReview as 1. Ending the first fast-forward in between
    // did not remove its entry.
    EXPECT_EQ(Engine::FastForwardActivations(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Errors(), "");
}

TEST_F(Scenes, EachGameStartsWithoutAScene) {
    Engine::SetFastForwardAllowed(true);
    // All three pieces of state are filled before the game instance is replaced, so the defaults
    // read afterwards must come from the new instance.
    Engine::SetFastForwardActive(true);
    ASSERT_TRUE(CallVoid("Test.Scenes.Activate", false));
    Engine::DestroyGameInstance();
    Engine::CreateGameInstance();
    EXPECT_EQ(Read(), "tier -1 allowed no active no");
    EXPECT_TRUE(Engine::FastForwardActivations().empty());
}

}  // namespace
}  // namespace ScriptVM
