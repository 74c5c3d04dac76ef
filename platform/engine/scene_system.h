#pragma once
// The game's scene system as the scripts reach it ("SceneSystem" from "GameInstance.GetSceneSystem",
// its "GetScriptInterface", a "SceneSystemInterface"): whether the playing scene may be
// fast-forwarded now ("IsFastForwardingAllowed"), whether it is ("IsFastForwardingActive"), and
// starting it ("FastForwardingActivate" with a "scnFastForwardMode"), which then stays on until
// the host ends it. No scene plays here: the host says what a scene would allow.
// The local player's scene tier is the integer "SceneTier" of his "PlayerStateMachine" blackboard
// (blackboards.h), a "GameplayTier": 1 full gameplay, 3 and above a scene that limits or takes
// the controls. Game thread.
#include <cstdint>
#include <vector>

namespace Engine {

class GameInstance;
class TypeSystem;

inline constexpr const char* kSceneTier = "SceneTier";

enum class GameplayTier : int32_t {
    Undefined = 0,
    FullGameplay = 1,
    StagedGameplay = 2,
    LimitedGameplay = 3,
    FppCinematic = 4,
    Cinematic = 5,
};

// Host side, for the current game instance (nothing without one; the tier also needs the local
// player). A new game instance allows no fast-forward and has none active.
void SetPlayerSceneTier(GameplayTier tier);
void SetFastForwardAllowed(bool allowed);
void SetFastForwardActive(bool active);
// The modes of each "FastForwardingActivate", in order.
std::vector<int32_t> FastForwardActivations();

void RegisterSceneSystemTypes(TypeSystem& types);
void CreateSceneSystem(GameInstance& instance);

}  // namespace Engine
