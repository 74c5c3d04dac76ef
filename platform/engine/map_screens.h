#pragma once
// The map screens follow the mappin system's pins each frame, as the game's do: the open world
// map (script_api/world_map.reds) makes a controller for each new pin that gets a profile
// ("OnIntro" once) and updates them all ("OnUpdate"); the HUD's minimap and world markers
// (player_hud.h) ask a profile per pin and update what they draw. Without the mappin system (no
// scripts) there is nothing to follow. Game thread.

namespace Engine {

// Engine side: one frame of the map screens, early in the frame's start (BeginFrame).
void UpdateMapScreens();

}  // namespace Engine
