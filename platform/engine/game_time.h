#pragma once
// The game's clock of day and night ("TimeSystem" from "GameInstance.GetTimeSystem"): game time
// in seconds since the first midnight of the game, running with the simulation time from noon
// of the first day; "GetGameTimeStamp" answers it, "SetGameTimeBySeconds" (seconds) sets it.
// Each game instance has its own. Game thread.

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side; 0 without a game instance.
double GameTimeSeconds();
void SetGameTimeSeconds(double seconds);

void RegisterGameTimeTypes(TypeSystem& types);
void CreateTimeSystem(GameInstance& instance);

}  // namespace Engine
