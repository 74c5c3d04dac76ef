#pragma once
// Makes the game folder ready for a multiplayer session, after the previous install is gone, the
// browser runtime is ready and conflicting mods are parked: the maker's older mod folders are
// moved aside, the launcher's own plug-ins leave the loader's ignore list, the bundle is placed
// under the project's journal, and the loading-screen archive is built.
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/config_defaults.h"

namespace game {

struct OldModMove {
    std::string_view older;    // relative to the game folder
    std::string_view parking;  // the folder it moves into
    std::string_view moved_to;
};

// red4ext\plugins\Morrow and r6\scripts\Morrow.
const std::vector<OldModMove>& old_mod_moves();

// {"ok": true, "copied": n}, {"ok": false, "reason": "mod_missing"} (nothing touched), or
// {"ok": false, "reason": "mod_install_failed", "error": text or null}.
util::Json ensure_mod(const config::Project& project, std::string_view exe);

// Moves each older folder that exists to its place, replacing what an earlier run left there.
// The first failure's text.
util::Status migrate_old_mods(std::string_view game);

// The entries of an ignore list's inner text to keep: split at commas, trimmed, empty ones and
// "Codeware" and "VantorelMP" (quoted or not, letter case kept) dropped.
std::vector<std::string> split_config_ignored(std::string_view list);

// Takes the launcher's own plug-ins off the first "ignored = [...]" list of red4ext\config.ini,
// writing the file (atomically) only when it changes. A file that cannot be read, is not UTF-8 or
// has no list is left alone; a failed write is ignored.
void patch_loader_config(std::string_view game);

// The text with that edit; the text itself when there is nothing to edit.
std::string patched_loader_config(const std::string& text);

}  // namespace game
