#pragma once
// The Play button: finds the project's game and starts it by the project's launch method. The
// multiplayer method first prepares the game folder (earlier session cleared, browser runtime
// ready, conflicting mods parked, bundle placed) and only then starts the game with the server's
// address and the player's login token; the watcher then follows the game. Launches in one
// launcher are serialised, and the preparation holds the game folder's lock from its first
// clean-up until the game has started or the folder is rolled back.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/app/config_defaults.h"
#include "launcher/app/json.h"

namespace game {

// {"ok": true, "method", "passwordCopied"} or {"ok": false, "reason"[, "error"]}.
using LaunchResult = util::Json;

using Placeholders = std::vector<std::pair<std::string, std::string>>;

// How long a launch with closeOnLaunch waits before it hides the launcher into the tray.
inline constexpr unsigned kCloseOnLaunchDelayMs = 1500;

// Blocks for the whole preparation, a browser runtime download included.
LaunchResult launch_project(const std::optional<std::string>& project_id);

// The project's argument template filled from its server's address, port and password; an
// element that fills to nothing is dropped, and so is an option together with its "{password}"
// value when there is no password.
std::vector<std::string> build_launch_args(const config::Project& project);

// Every "{name}" (letters, digits and "_") replaced by the first pair of that exact name, or by
// nothing when none has it; all other text, "{}" and unbalanced braces stay.
std::string fill_placeholders(std::string_view text, const Placeholders& values);

// Hands an http, https or steam address to the system's handler; true when one took it. Any
// other address is refused, since the configuration's remote overlay can set them.
bool open_target(std::string_view address);

}  // namespace game
