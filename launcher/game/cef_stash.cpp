/*
 * Moves the browser runtime between the plug-in's folder and the stash by renaming it within the
 * game folder. Both directions look first and report success when there is nothing to move, so a
 * repeated call does no harm.
 */
#include "launcher/game/cef_stash.h"

#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/path_text.h"

namespace projection {

std::string cef_stash_dir(std::string_view game) { return util::path_join(game, "_vantorel_cache\\cef"); }

std::string own_plugin_dir(std::string_view game) {
    return util::path_join(game, "red4ext\\plugins\\VantorelMP\\cef");
}

util::Status stash_cef(std::string_view game) {
    std::string runtime = own_plugin_dir(game);
    // Has to precede the removal below: without a runtime to take its place, the existing stash
    // would be deleted and the download lost.
    if (!util::path_exists(runtime)) {
        return {};
    }
    std::string stash = cef_stash_dir(game);
    if (util::Status removed = util::remove_path(stash); !removed) {
        return removed;
    }
    // Only the parent is made; the rename itself brings the last folder into being.
    if (util::Status created = util::create_folder_tree(util::parent_dir(stash)); !created) {
        return created;
    }
    return util::rename_path(runtime, stash);
}

util::Status unstash_cef(std::string_view game) {
    std::string stash = cef_stash_dir(game);
    std::string runtime = own_plugin_dir(game);
    // A runtime already in place wins, and the stash stays untouched until the next stash_cef
    // replaces it.
    if (!util::path_exists(stash) || util::path_exists(runtime)) {
        return {};
    }
    if (util::Status created = util::create_folder_tree(util::parent_dir(runtime)); !created) {
        return created;
    }
    return util::rename_path(stash, runtime);
}

}  // namespace projection
