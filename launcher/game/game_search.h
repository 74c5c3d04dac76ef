#pragma once
// Where a project's game is: the folder the player picked, the GOG installations, Steam's
// registry entries with its library folders and the project's install folder names, in this
// order. Nothing is cached and nothing is written: every call looks afresh.
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/config_defaults.h"

namespace game {

// {"installed", "exe", "source", "steam"}: which keys are present depends on how the search ended
// ("manual", "gog", "steam", "steam-dir", or not found).
using GameInstall = util::Json;

GameInstall find_game(const config::Project& project);

// util::join_normalized of the two when something exists there; with an empty part the base
// itself when it exists.
std::optional<std::string> join_game_path(std::string_view base, std::string_view part);

// The game folder of a program path: two levels above its folder, made absolute.
std::string game_root_of_exe(std::string_view exe);

// The bundle's source folder: <exe dir>\resources\<launch.modDir, "mod" when empty>\<project
// id>; when it is missing and VANTOREL_MOD_DIR is set, <VANTOREL_MOD_DIR>\<project id>.
std::string mod_source_dir(const config::Project& project);

}  // namespace game
