#pragma once
// Taking the game-side bundle out of the game folder after a session, by the install journal:
// placed files that are still as the system left them are deleted, originals are put back, the
// system's folders, the run-time files and the created folders go, and the base save leaves the
// game's save folder. A file someone changed after it was placed is kept and reported. When
// everything is done the journal is deleted; otherwise it is rewritten with what is left, so
// that the next removal tries again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/result.h"
#include "launcher/game/journal.h"

namespace projection {

struct UnprojectOutcome {
    std::uint32_t deleted = 0;   // placed files deleted
    std::uint32_t restored = 0;  // originals moved back from the backup folder
    std::uint32_t kept = 0;      // placed files left because someone changed them
    std::uint32_t left = 0;      // journal entries that stay for the next removal
    bool clean = false;          // nothing left to do; the journal file is gone
    bool nothing_installed = false;
};

using LogFunction = std::function<void(std::string_view line)>;

// Removes the bundle by the journal at `journal_path`. Without a journal, and with `game` and
// `source` given, an install found there is adopted first. Blocking; holds the lock of the
// journal's game folder. `saves_dir` is the game's save folder (util::game_saves_dir when not
// given): the journal's saves are removed only from there.
UnprojectOutcome unproject_bundle(std::string_view journal_path, const std::optional<std::string>& game,
                                  const std::optional<std::string>& source,
                                  const std::optional<std::string>& saves_dir, const LogFunction& log);

// A missing path succeeds; a real folder is refused; anything else goes to util::remove_path.
util::Status remove_file_entry(std::string_view path);

// Removes the journal's save folders from `saves_dir`, logging each; a journal that names
// another save folder is left alone (and logged), since its names were placed elsewhere.
void remove_saves(const Saves& saves, std::string_view saves_dir, const LogFunction& log);

}  // namespace projection
