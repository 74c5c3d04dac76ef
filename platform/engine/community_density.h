#pragma once
// How many of the game's own pedestrians and traffic cars fill the streets, as the scripts set it
// ("CommunitySystem", from "GameInstance.GetCommunitySystem"): "SetDensityModifier" takes a share
// 0..1 (values outside are clamped), "GetDensityModifier" answers it; 1 until set. Each game
// instance has its own. Game thread.

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side; 1 without a game instance.
float CommunityDensity();

void RegisterCommunityDensityTypes(TypeSystem& types);
void CreateCommunitySystem(GameInstance& instance);

}  // namespace Engine
