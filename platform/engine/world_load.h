#pragma once
// A world load as the game streams a new world in: the mappin system's pins of the old world are
// gone (script_api/mappins.reds), as the game's are, so that pins registered before the load
// must be registered again. Game thread.

namespace Engine {

void LoadWorld();

}  // namespace Engine
