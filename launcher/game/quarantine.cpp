/*
 * Moves files and folders that clash with the launcher's own out of the game folder into a parking
 * folder, and brings them back later. find_conflicts runs the filters over a fixed table of
 * places, and quarantine_conflicts moves each hit and records it in a manifest inside a new
 * parking folder. restore_all hands each parking folder to restore_one. These two take the game
 * folder's lock; find_conflicts and has_parked take none and are called by them while it is held.
 */
#include "launcher/game/quarantine.h"

#include <algorithm>
#include <set>

#include "launcher/app/ascii.h"
#include "launcher/app/clock.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/path_text.h"
#include "launcher/game/folder_lock.h"
#include "launcher/game/folder_stamp.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/quarantine_manifest.h"

namespace quarantine {
namespace {

using Filter = bool (*)(const util::FolderEntry& entry, const std::string& lower_name);

// The filters pass lower-case names, so the suffixes have to be in lower case too.
bool ends_with_any(const std::string& name, std::initializer_list<std::string_view> suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view s) { return name.ends_with(s); });
}

bool asi_file(const util::FolderEntry& entry, const std::string& name) { return entry.is_file && name.ends_with(".asi"); }

bool foreign_script(const util::FolderEntry&, const std::string& name) {
    return name != "vantorelmp" && name != "vantorelhud";
}

bool foreign_plugin(const util::FolderEntry&, const std::string& name) {
    return name != "vantorelmp" && name != "codeware" && name != "archivexl";
}

// Own means a file with both the prefix and one of the suffixes: vantorelrp_map.archive.xl stays,
// while vantorelrp_notes.txt, or a folder named vantorelrp_map.archive, is foreign.
bool foreign_archive(const util::FolderEntry& entry, const std::string& name) {
    bool own = entry.is_file && name.starts_with("vantorelrp_") && ends_with_any(name, {".archive", ".archive.xl"});
    return !own;
}

bool anything(const util::FolderEntry&, const std::string&) { return true; }

// Subfolders and files of other types are left alone; of the .ini files, these three names are the
// exceptions.
bool changed_engine_setting(const util::FolderEntry& entry, const std::string& name) {
    return entry.is_file && name.ends_with(".ini") && name != "platformgameplay.ini" && name != "rendering.ini" &&
           name != "watchdog.ini";
}

// The folder is relative to the game folder. The filter returns true for an entry that has to go,
// and gets its name in lower case as well.
struct Place {
    const char* folder;
    Filter filter;
};

constexpr Place kPlaces[] = {
    {"bin\\x64\\plugins", asi_file},   {"bin\\x64", asi_file},       {"r6\\scripts", foreign_script},
    {"red4ext\\plugins", foreign_plugin}, {"archive\\pc\\mod", foreign_archive}, {"r6\\tweaks", anything},
    {"mods", anything},                {"engine\\config\\platform\\pc", changed_engine_setting},
};

std::string parking_root(std::string_view game) { return util::path_join(game, kParkingRoot); }

// A fresh parking folder: named by the time stamp, with a suffix in the rare case that a folder
// of that name exists already, so that no run ever writes into another run's manifest.
util::Result<std::string> create_parking_folder(std::string_view game, const std::string& stamp) {
    std::string folder = util::path_join(parking_root(game), stamp);
    // If the stamp is taken, the names tried next are the stamp with -2, then -3, until one is
    // free.
    for (int suffix = 2; util::path_exists(folder); ++suffix) {
        folder = util::path_join(parking_root(game), stamp + "-" + std::to_string(suffix));
    }
    if (util::Status created = util::create_folder_tree(folder); !created) {
        return util::Failure{created.error()};
    }
    return folder;
}

// The item is renamed, not copied, so a folder moves with all it holds. The target must come from
// parked_path_of, as that is the path the manifest lists.
util::Status park(std::string_view game, const std::string& folder, const std::string& rel) {
    std::string parked = util::path_join(folder, parked_path_of(rel));
    if (util::Status created = util::create_folder_tree(util::parent_dir(parked)); !created) {
        return created;
    }
    return util::rename_path(util::path_join(game, rel), parked);
}

}  // namespace

std::vector<std::string> find_conflicts(std::string_view game) {
    std::vector<std::string> conflicts;
    std::set<std::string> seen;
    auto add = [&](std::string rel) {
        // Keeps the first spelling of a path and drops a second hit that differs only in case;
        // otherwise the second move would look for an item that is already gone.
        if (seen.insert(util::ascii_lowercase(rel)).second) {
            conflicts.push_back(std::move(rel));
        }
    };
    const std::string cyber_engine_tweaks = "bin\\x64\\plugins\\cyber_engine_tweaks";
    // Added by name because the filter for its parent folder accepts only .asi files and would
    // pass over this folder.
    if (util::path_exists(util::path_join(game, cyber_engine_tweaks))) {
        add(cyber_engine_tweaks);
    }
    for (const Place& place : kPlaces) {
        for (const util::FolderEntry& entry : util::list_dir(util::path_join(game, place.folder))) {
            if (place.filter(entry, util::ascii_lowercase(entry.name))) {
                add(std::string(place.folder) + "\\" + entry.name);
            }
        }
    }
    return conflicts;
}

util::Result<QuarantineOutcome> quarantine_conflicts(std::string_view game) {
    util::Result<game::GameFolderLock> lock = game::GameFolderLock::acquire(game);
    if (!lock) {
        return util::Failure{lock.error()};
    }
    QuarantineOutcome outcome;
    std::vector<std::string> conflicts = find_conflicts(game);
    // Returns before a parking folder is created, so a run without conflicts leaves no empty one
    // behind.
    if (conflicts.empty()) {
        return outcome;
    }
    std::string created = util::timestamp();
    util::Result<std::string> folder = create_parking_folder(game, projection::folder_stamp(created));
    if (!folder) {
        return util::Failure{folder.error()};
    }
    std::string manifest_path = util::path_join(folder.value(), "manifest.json");
    Manifest manifest{created, util::path_to_string(game), {}};
    // A first manifest without moves shows that the folder can be written to. If it cannot, the
    // run ends with every item still in its place.
    if (util::Status written = write_manifest(manifest_path, manifest); !written) {
        return util::Failure{written.error()};
    }
    for (const std::string& rel : conflicts) {
        // Listed first: a crash between the two steps leaves a listed move whose item is still in
        // the game folder, which the restore simply drops.
        manifest.moves.push_back(Move{rel, parked_path_of(rel)});
        // One status covers both steps: when the manifest cannot be written, the move is not
        // tried, so no item is parked without being listed.
        util::Status parked = write_manifest(manifest_path, manifest);
        if (parked) {
            parked = park(game, folder.value(), rel);
        }
        if (!parked) {
            // The item was not moved, so its entry is taken out again. The loop then goes on, and
            // one locked file does not keep the others from being parked.
            manifest.moves.pop_back();
            (void)write_manifest(manifest_path, manifest);
            outcome.failed.push_back(rel);
            game::launcher_log("quarantine failed " + rel + ": " + parked.error());
            continue;
        }
        ++outcome.moved;
    }
    outcome.ok = outcome.failed.empty();
    game::launcher_log("quarantine " + util::file_name(folder.value()) + ": moved " + std::to_string(outcome.moved) +
                       ", failed " + std::to_string(outcome.failed.size()));
    return outcome;
}

std::vector<std::string> has_parked(std::string_view game) {
    std::vector<std::string> names;
    for (const util::FolderEntry& entry : util::list_dir(parking_root(game))) {
        // The conflicts folder lies beside the parking folders but is not one of them, so it is
        // neither listed nor restored.
        if (entry.is_dir && util::ascii_lowercase(entry.name) != kConflictsFolder) {
            names.push_back(entry.name);
        }
    }
    // Sorting makes the order of the restore independent of the order in which the folder is
    // listed.
    std::sort(names.begin(), names.end());
    return names;
}

void restore_all(std::string_view game, const LogFunction& log, const std::optional<std::string>& source) {
    util::Result<game::GameFolderLock> lock = game::GameFolderLock::acquire(game);
    if (!lock) {
        log("restore: not started: " + lock.error());
        return;
    }
    std::vector<std::string> names = has_parked(game);
    if (!names.empty()) {
        std::size_t done = 0;
        std::vector<std::string> second_pass;
        for (const std::string& name : names) {
            // The last argument is true only when a source is given, and folders that fail this
            // way get a second try with false. Without a source the first try already uses false,
            // so it is not repeated.
            if (restore_one(game, util::path_join(parking_root(game), name), log, source, source.has_value())) {
                ++done;
            } else {
                second_pass.push_back(name);
            }
        }
        if (source) {
            for (const std::string& name : second_pass) {
                // The result adds 0 or 1: with three folders of which one succeeds only now, the
                // count goes from 2 to 3 and the log says 3/3.
                done += restore_one(game, util::path_join(parking_root(game), name), log, source, false);
            }
        }
        log("restore: " + std::to_string(done) + "/" + std::to_string(names.size()) + " quarantine folders");
    }
    // The parking root goes only when nothing is left in it; a folder that could not be restored
    // keeps it in place for a later run.
    if (util::list_dir(parking_root(game)).empty()) {
        (void)util::remove_empty_folder(parking_root(game));
    }
}

}  // namespace quarantine
