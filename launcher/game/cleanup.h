#pragma once
// Between sessions the game folder holds none of the launcher's content. The clean-up keeps the
// session's logs, takes the bundle out by its journal, deletes the launcher's own save games and,
// once the bundle is out cleanly, brings the parked mods back. A clean-up that failed is retried
// later with a growing delay.
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/app/config_defaults.h"

namespace game {

// The logs of the last session that left any, in the launcher's data folder.
inline constexpr std::string_view kSessionLogFolder = "lastlogs";

// True when the bundle came out cleanly (and the parked mods were put back). Holds the game
// folder's lock throughout; false when it cannot be had.
bool restore_game_folder(const config::Project& project, std::string_view game);

// The name a kept log gets: its folder relative to the game folder with "\" turned into "_", then
// "_" and its name ("red4ext_logs_red4ext.log").
std::string session_log_name(std::string_view source_folder, std::string_view file_name);

// Clean-ups that failed in a row, and when (ms since 1970) the periodic check may try again.
struct CleanupRetry {
    std::uint32_t attempts = 0;
    std::uint64_t next_due_ms = 0;
};

CleanupRetry cleanup_retry_state();
void cleanup_retry_reset();
// One more failure: the next try is due 30 s << min(attempts, 5) from now, at most 600 s.
void cleanup_retry_backoff();

}  // namespace game
