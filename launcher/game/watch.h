#pragma once
// Follows a launched game: a watcher thread polls for the game's program, starts the Discord
// presence when it shows up and, once it has gone, reads the exit reason the plug-in left, cleans
// the game folder up and reacts to "@version". One watch at a time: a newer one (or a
// cancellation) makes the older thread end at its next poll without touching anything. A periodic
// check finds games that run without a watch and folders that still hold the mod. Every wait
// runs on the machine's steady clock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/config_defaults.h"
#include "launcher/app/json.h"

namespace game {

inline constexpr std::uint32_t kWatchPollMs = 5000;
// A game not seen by then is given up (exactly this long still waits).
inline constexpr std::int64_t kWatchGiveUpMs = 300000;

// Starts a watch and replaces a running one. The folder is the game folder of a multiplayer
// launch (cleaned up when the game has gone), none for the other methods. A game found running
// already counts as seen: gone at the first poll, it has exited.
void start_watch(const config::Project& project, std::vector<std::string> names, std::optional<std::string> game_root,
                 bool found_running = false);

// Ends an active watch without clean-up; the caller takes the folder over.
void cancel_watch();

// True from a start until the watch has ended, its clean-up included.
bool watch_active();

// watch_active for a watch of that project's game.
bool watching_project(std::string_view project_id);

// Whether a watcher thread, a clean-up it runs or its exit-reason thread has not finished yet.
bool watch_work_pending();

// The start-up (at_start) and periodic check of every project: watches a game that runs without
// a watch and cleans up a folder that still holds the mod while no game runs (when the clean-up
// retry is due). Returns at once while another check runs.
void check_running_games(bool at_start);

// The main window's close request: true when it is to be refused because a multiplayer game is
// watched; the window then hides into the tray and the launcher quits after the game.
bool on_close_requested();

// The exit-reason reaction: logs it, and for "@version" asks for an update, brings the main
// window up and either offers the update to the page or explains in a message box.
void handle_version_message(const std::optional<std::string>& reason);

// The poll interval: 5000 ms, or in test mode VANTOREL_WATCH_MS when it is a decimal number.
std::uint32_t watch_poll_ms();

}  // namespace game
