#pragma once
// Placing the game-side bundle into the game folder before a session. Every bundle file is
// copied to its relative path, every original it would replace is moved to _vantorel_backup,
// the base save goes into the game's save folder, and all of it is recorded in the install
// journal before anything in the game folder changes; the removal (removal.h) reverses it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/files.h"

namespace projection {

struct ProjectOutcome {
    std::optional<std::string> error;  // none on success
    std::uint32_t copied = 0;          // game files and save files written
    std::uint32_t backed_up = 0;       // originals moved into the backup folder
    std::uint32_t untouched = 0;       // already there with identical content; not recorded
    bool ok = false;
    bool adopted = false;              // the journal was rebuilt from an install without one
};

// A placed file is written under its name with this suffix and renamed into place, so that a
// crash never leaves a part of it under the real name; the removal sweeps these names.
inline constexpr std::string_view kPartSuffix = ".vantorel-part";

// 2020-01-01 00:00:00 UTC: the last-access and last-write time of every placed save file and
// save folder.
inline constexpr Win::FILETIME kSaveTimestamp{0x69050000, 0x01D5C036};

// Places the bundle folder `source` into `game` under the journal at `journal_path`, the save
// files into `saves_dir`. Blocking; holds the game folder's lock. Errors other than "empty
// bundle" and "previous game folder is not clean" are logged as "project error <text>".
ProjectOutcome project_bundle(std::string_view source, std::string_view game, std::string_view journal_path,
                              std::string_view saves_dir);

// Whether two texts name the same folder: absolute forms compared without regard to case.
bool same_folder(std::string_view a, std::string_view b);

}  // namespace projection
