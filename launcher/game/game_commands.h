#pragma once
// The bodies of the frontend commands about a project's game that are one call each elsewhere:
// game_detect and game_running here; game_readiness is readiness (readiness.h), game_launch is
// launch_project (launch.h) and sfx_game is extract_game_sounds (game_sfx.h). A missing or unknown
// id means the default project.
#include <optional>
#include <string>

#include "launcher/game/game_search.h"

namespace game {

GameInstall game_detect(const std::optional<std::string>& project_id);

// Whether the launcher still watches a session of the project's game (its clean-up included), or
// else a process of the game runs; false when the game is not found.
bool game_running(const std::optional<std::string>& project_id);

}  // namespace game
