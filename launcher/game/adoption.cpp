/*
 * Rebuilds a journal by walking the bundle's file list and keeping what is also present in the
 * game folder. Save paths are set apart and contribute only their folder names; for each adopted
 * file the folders above it are noted as well, if they count as the system's. The runtime paths
 * come last and depend on whether the loader in the game folder has the bundle's content.
 */
#include "launcher/game/adoption.h"

#include <algorithm>
#include <set>

#include "launcher/app/ascii.h"
#include "launcher/app/clock.h"
#include "launcher/app/files.h"
#include "launcher/app/path_text.h"
#include "launcher/game/bundle_files.h"
#include "launcher/game/content.h"
#include "launcher/game/own_files.h"

namespace projection {
namespace {

// Folders above adopted files that count as the system's.
bool system_folder(std::string_view folder) {
    // The roots below are written in lower case, so the folder must be lowered before the
    // comparison.
    std::string lower = util::ascii_lowercase(folder);
    for (std::string_view root : {"red4ext", "r6\\scripts", "r6\\config\\cybercmd", "r6\\config\\redsuserhints"}) {
        if (is_at_or_under(lower, root)) {
            return true;
        }
    }
    return false;
}

bool loader_is_ours(std::string_view source, std::string_view game) {
    const char* loader = "red4ext\\RED4ext.dll";
    return same_content(util::path_join(source, loader), util::path_join(game, loader));
}

std::vector<std::string> adopted_runtime(bool loader_ours) {
    std::vector<std::string> paths;
    for (const std::string& path : runtime_paths()) {
        // With a foreign loader the red4ext folder may serve someone else, so the runtime paths in
        // it are left out of the journal.
        if (loader_ours || !is_at_or_under(util::ascii_lowercase(path), "red4ext")) {
            paths.push_back(path);
        }
    }
    return paths;
}

}  // namespace

std::vector<std::string> ancestors(std::string_view relative) {
    std::vector<std::string> folders;
    // "r6\scripts\a\b.reds" gives "r6\scripts\a", "r6\scripts" and "r6"; the loop ends when no
    // named folder is left.
    for (std::string parent = util::parent_dir(relative); !parent.empty() && parent != "." && parent != "\\";
         parent = util::parent_dir(parent)) {
        folders.push_back(parent);
    }
    return folders;
}

std::vector<std::string> bundle_save_names(const std::vector<std::string>& bundle_files) {
    std::vector<std::string> names;
    for (const std::string& relative : bundle_files) {
        std::optional<std::string> name = is_save_path(relative) ? save_folder_name(relative) : std::nullopt;
        if (name && std::find(names.begin(), names.end(), *name) == names.end()) {
            names.push_back(*name);
        }
    }
    return names;
}

Journal adopt_install(std::string_view source, std::string_view game, const std::optional<std::string>& saves_dir) {
    std::vector<std::string> files = read_bundle_files(source);
    Journal journal;
    journal.legacy = true;
    journal.root = util::path_to_string(game);
    journal.src = util::path_to_string(source);
    journal.created = util::timestamp();
    journal.trees = own_folders();
    // The list is optional: it has to exist before the loop pushes into it, and it stays present
    // but empty when no folder qualifies.
    journal.dirs.emplace();
    journal.saves = Saves{saves_dir.value_or(""), bundle_save_names(files)};
    std::set<std::string> known_dirs;
    for (const std::string& relative : files) {
        if (is_save_path(relative) || !is_own_file(relative) || !util::path_exists(util::path_join(game, relative))) {
            continue;
        }
        journal.files.push_back(RawFile{relative, false, {}});
        for (const std::string& folder : ancestors(relative)) {
            // The set holds lowered names, so a folder spelled in two ways is listed once, in the
            // spelling met first. A folder such as "r6" fails the first test and is never
            // recorded.
            if (system_folder(folder) && known_dirs.insert(util::ascii_lowercase(folder)).second) {
                journal.dirs->push_back(folder);
            }
        }
    }
    journal.runtime = adopted_runtime(loader_is_ours(source, game));
    return journal;
}

}  // namespace projection
