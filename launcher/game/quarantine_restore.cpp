// Putting one parking folder back into the game folder.
#include <algorithm>

#include "launcher/app/ascii.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/path_text.h"
#include "launcher/game/content.h"
#include "launcher/game/folder_lock.h"
#include "launcher/game/own_files.h"
#include "launcher/game/quarantine.h"
#include "launcher/game/quarantine_manifest.h"
#include "launcher/game/relative_path.h"

namespace quarantine {
namespace {

// A real folder; a link is never walked into, so nothing it points at is moved or deleted.
bool is_real_folder(const util::PathInfo& info) { return info.exists && info.is_dir && !info.is_link; }

util::PathInfo info_of(std::string_view path) {
    util::Result<util::PathInfo> info = util::path_info(path);
    return info ? info.value() : util::PathInfo{};
}

// Files under the path: 0 when it is missing, 1 for anything that is not a folder.
std::uint64_t count_files(std::string_view path) {
    util::PathInfo info = info_of(path);
    if (!info.exists) {
        return 0;
    }
    if (!is_real_folder(info)) {
        // A link to a folder ends here too and counts as one, so the recursion does not follow it.
        return 1;
    }
    std::uint64_t count = 0;
    // An empty folder adds nothing: a tree made up of empty folders alone counts 0.
    for (const util::FolderEntry& entry : util::list_dir(path)) {
        count += count_files(util::path_join(path, entry.name));
    }
    return count;
}

// Whether the parked item at `path` is nothing but a copy of the bundle's files.
bool is_copy_of_bundle(const std::string& rel, const std::string& path, const std::string& source) {
    util::PathInfo info = info_of(path);
    if (!info.exists) {
        return false;
    }
    if (!is_real_folder(info)) {
        // An own file passes by its path alone, whatever its content. Other files are compared
        // with the bundle's file at the same relative path, which is why `rel` grows in step with
        // `path` below.
        return projection::is_own_file(rel) || projection::same_content(util::path_join(source, rel), path);
    }
    // One entry that is not a copy decides for the whole folder. An empty folder passes, as
    // nothing in it differs.
    for (const util::FolderEntry& entry : util::list_dir(path)) {
        if (!is_copy_of_bundle(rel + "\\" + entry.name, util::path_join(path, entry.name), source)) {
            return false;
        }
    }
    return true;
}

// Merges a parked item into what the game folder now holds at its place; how many parked files
// differ and are left behind in the parking folder.
util::Result<std::uint64_t> merge(const std::string& parked, const std::string& target, const std::string& rel,
                                  const std::optional<std::string>& source) {
    util::Result<util::PathInfo> from = util::path_info(parked);
    util::Result<util::PathInfo> into = util::path_info(target);
    if (!from || !into) {
        return util::Failure{!from ? from.error() : into.error()};
    }
    bool parked_folder = is_real_folder(from.value());
    bool target_folder = is_real_folder(into.value());
    if (parked_folder && target_folder) {
        // Example: parked Foo holds a, b and c, and the target Foo has the same b and another c.
        // Then a is renamed across, the parked b is deleted and c counts 1. The result is 1, and
        // the parked Foo stays with c alone.
        std::uint64_t left = 0;
        for (const util::FolderEntry& entry : util::list_dir(parked)) {
            std::string inner_parked = util::path_join(parked, entry.name);
            std::string inner_target = util::path_join(target, entry.name);
            if (!util::path_exists(inner_target)) {
                // With its place free, a whole subfolder goes across in one rename and adds
                // nothing to `left`.
                if (util::Status moved = util::rename_path(inner_parked, inner_target); !moved) {
                    return util::Failure{moved.error()};
                }
                continue;
            }
            util::Result<std::uint64_t> inner = merge(inner_parked, inner_target, rel + "\\" + entry.name, source);
            if (!inner) {
                return inner;
            }
            left += inner.value();
        }
        // Above 0 the folder still holds files that differ, so it has to stay for
        // set_aside_conflict to move.
        if (left == 0) {
            if (util::Status removed = util::remove_path(parked); !removed) {
                return util::Failure{removed.error()};
            }
        }
        return left;
    }
    // A folder on one side and a file or link on the other cannot be merged. Nothing is touched,
    // and each parked file counts as left.
    if (parked_folder || target_folder) {
        return count_files(parked);
    }
    bool same = projection::same_content(parked, target);
    // A file that differs from the target is still deleted when it only repeats the bundle, so it
    // raises no conflict.
    if (!same && !(source && is_copy_of_bundle(rel, parked, *source))) {
        return std::uint64_t{1};
    }
    if (util::Status removed = util::remove_path(parked); !removed) {
        return util::Failure{removed.error()};
    }
    return std::uint64_t{0};
}

// One parking folder being restored.
struct Restore {
    std::string game;
    std::string folder;
    // Last part of the parking folder's path; names the run in log lines and below the conflicts
    // folder.
    std::string name;
    // This and `source` are references to the arguments of restore_one, so a Restore must not
    // outlive that call.
    const LogFunction& log;
    const std::optional<std::string>& source;
    // True on the pass that leaves copies of the bundle parked and listed for a later one.
    bool defer;
};

// Both paths of a move made safe: `rel` inside the game folder, `to` inside the parking
// folder's "files". None for a move that a changed manifest could use to reach elsewhere.
std::optional<Move> contained_move(const Move& move) {
    std::optional<std::string> rel = projection::contained_relative_path(move.rel);
    std::optional<std::string> to = projection::contained_relative_path(move.to);
    // `to` needs two parts or more, the first being "files" in any letter case. So
    // "files\mods\SomeMod" passes, while "manifest.json" or "files" alone is refused and the
    // folder's own record cannot be moved as a mod.
    if (!rel || !to || projection::components(*to).size() < 2 ||
        util::ascii_lowercase(projection::components(*to).front()) != "files") {
        return std::nullopt;
    }
    return Move{*rel, *to};
}

// Moves what merge left behind in one rename; files that merge already put back stay in the game
// folder. `left` serves the log line only.
util::Status set_aside_conflict(const Restore& r, const std::string& parked, const std::string& rel, std::uint64_t left) {
    std::string aside = util::path_join(r.game, std::string(kParkingRoot) + "\\" + std::string(kConflictsFolder) + "\\" +
                                                    r.name + "\\" + rel);
    // The rename needs an existing parent, and `rel` may be several folders deep.
    if (util::Status created = util::create_folder_tree(util::parent_dir(aside)); !created) {
        return created;
    }
    if (util::Status moved = util::rename_path(parked, aside); !moved) {
        return moved;
    }
    r.log("restore: " + rel + " already exists and differs, " + std::to_string(left) + " parked file(s) moved to " + aside);
    return {};
}

// Done lets the entry leave the manifest, also when the item was dropped or set aside as a
// conflict. Kept means that it is still parked and must stay listed.
enum class Outcome { Done, Kept };

// Carries out one move; an error keeps it listed for the next restore.
util::Result<Outcome> restore_move(const Restore& r, const Move& listed) {
    // Comes before any path is built or looked up, so a refused move touches nothing. From here on
    // the contained paths in `move` are used, not those in `listed`.
    std::optional<Move> move = contained_move(listed);
    if (!move) {
        return util::Failure{"the move leaves the game folder"};
    }
    std::string parked = util::path_join(r.folder, move->to);
    std::string target = util::path_join(r.game, move->rel);
    // Items are listed before they are moved, so an entry without a parked item is normal: the run
    // stopped before the move, or an earlier restore already put it back.
    if (!util::path_exists(parked)) {
        return Outcome::Done;
    }
    // Asked before the target is looked at, because with `defer` a copy has to wait even when its
    // place is free.
    if (r.source && is_copy_of_bundle(move->rel, parked, *r.source)) {
        if (r.defer) {
            return Outcome::Kept;
        }
        // An own file is dropped even when its place is free. Any other copy is dropped only when
        // the target exists; otherwise it falls through to the plain rename below.
        if (projection::is_own_file(move->rel) || util::path_exists(target)) {
            if (util::Status removed = util::remove_path(parked); !removed) {
                return util::Failure{removed.error()};
            }
            r.log("restore: dropped parked " + move->rel + " from " + r.name + ", it is a copy of the bundle");
            return Outcome::Done;
        }
    }
    if (!util::path_exists(target)) {
        // The parent folder may have gone since the parking. If creating it fails, the rename is
        // skipped and that error is reported.
        util::Status created = util::create_folder_tree(util::parent_dir(target));
        util::Status moved = created ? util::rename_path(parked, target) : created;
        return moved ? util::Result<Outcome>(Outcome::Done) : util::Failure{moved.error()};
    }
    util::Result<std::uint64_t> left = merge(parked, target, move->rel, r.source);
    if (!left) {
        return util::Failure{left.error()};
    }
    // Setting the rest aside settles the entry, so a collision does not hold the parking folder
    // back.
    if (left.value() > 0) {
        if (util::Status aside = set_aside_conflict(r, parked, move->rel, left.value()); !aside) {
            return util::Failure{aside.error()};
        }
    }
    return Outcome::Done;
}

}  // namespace

bool restore_one(std::string_view game, std::string_view parking_folder, const LogFunction& log,
                 const std::optional<std::string>& source, bool defer) {
    // The lock sits in a local until the function returns, so it covers reading and rewriting the
    // manifest as well as the moves.
    util::Result<game::GameFolderLock> lock = game::GameFolderLock::acquire(game);
    if (!lock) {
        log("restore: not started: " + lock.error());
        return false;
    }
    Restore r{std::string(game), std::string(parking_folder), util::file_name(parking_folder), log, source, defer};
    std::string manifest_path = util::path_join(parking_folder, "manifest.json");
    std::optional<Manifest> manifest = read_manifest(manifest_path);
    if (!manifest) {
        manifest = Manifest{r.name, util::path_to_string(game), moves_from_files(parking_folder)};
        if (!defer) {
            log("restore: manifest of " + r.name + " is unreadable, rebuilt " + std::to_string(manifest->moves.size()) +
                " entries from the files");
        }
    }
    std::vector<Move> kept;
    // Undoes the run backwards, the last parked item first. A failed move is logged and the loop
    // goes on with the others.
    for (auto move = manifest->moves.rbegin(); move != manifest->moves.rend(); ++move) {
        util::Result<Outcome> outcome = restore_move(r, *move);
        if (!outcome) {
            log("restore failed " + move->rel + " from " + r.name + ": " + outcome.error());
        }
        if (!outcome || outcome.value() == Outcome::Kept) {
            kept.push_back(*move);
        }
    }
    if (!kept.empty()) {
        // `kept` was gathered backwards. If moves 2 and 5 of seven remain, it holds 5, 2 and is
        // written as 2, 5, so the manifest keeps the order moved and the next restore can walk it
        // backwards again.
        std::reverse(kept.begin(), kept.end());
        (void)write_manifest(manifest_path, Manifest{manifest->created, util::path_to_string(game), kept});
        return false;
    }
    // Every listed move is settled, but "files" may hold something that no entry named. The
    // parking folder is deleted as a whole further down, so one such file is enough to keep it.
    std::uint64_t unlisted = count_files(util::path_join(parking_folder, "files"));
    if (unlisted > 0) {
        log("restore: " + std::to_string(unlisted) + " unlisted file(s) kept in " + std::string(parking_folder));
        return false;
    }
    (void)util::remove_path(parking_folder);
    return true;
}

}  // namespace quarantine
