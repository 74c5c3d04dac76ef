#pragma once
// Conflicting mods leave the game folder before a multiplayer session and come back after it.
// Each parking run moves them (by renaming, within the game folder's drive) into
// _vantorel_quarantine\<stamp>\files\<rel> and lists each one in that folder's manifest before
// it moves; the restore puts them back, and sets a parked item that now collides with something
// different aside in _vantorel_quarantine\_conflicts\<stamp>\<rel> instead of overwriting.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/result.h"

namespace quarantine {

struct QuarantineOutcome {
    std::vector<std::string> failed;  // items that could not be parked; they stay in place
    std::uint32_t moved = 0;
    bool ok = true;  // nothing failed
};

using LogFunction = std::function<void(std::string_view line)>;

// Relative to the game folder.
inline constexpr std::string_view kParkingRoot = "_vantorel_quarantine";
inline constexpr std::string_view kConflictsFolder = "_conflicts";

// What conflicts with the bundle, relative to the game folder, in the order of the conflict
// table; each once.
std::vector<std::string> find_conflicts(std::string_view game);

// Parks every conflict; logs through game::launcher_log. The error of creating the parking
// folder or writing its first manifest (nothing moved then). Holds the game folder's lock.
util::Result<QuarantineOutcome> quarantine_conflicts(std::string_view game);

// The parking folders' names, oldest first (ascending byte order); empty when nothing is parked.
std::vector<std::string> has_parked(std::string_view game);

// Puts back every parking folder, oldest first. With the bundle folder given, parked items that
// are copies of the bundle wait for a second pass and are dropped where the bundle's place is
// taken. Holds the game folder's lock.
void restore_all(std::string_view game, const LogFunction& log, const std::optional<std::string>& source);

// Puts back one parking folder; true when it was emptied and deleted. A move whose paths would
// leave the game folder or the parking folder is never carried out: it stays listed.
bool restore_one(std::string_view game, std::string_view parking_folder, const LogFunction& log,
                 const std::optional<std::string>& source, bool defer);

}  // namespace quarantine
