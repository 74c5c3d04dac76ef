/*
 * Decides from a relative path whether something in the game folder is the bundle's own, and looks
 * on disk for own folders. Both use the same folder list, so a folder added there counts in both.
 */
#include "launcher/game/own_files.h"

#include "launcher/app/ascii.h"
#include "launcher/app/files.h"
#include "launcher/app/path_text.h"

namespace projection {

const std::vector<std::string>& own_folders() {
    static const std::vector<std::string> folders{
        "red4ext\\plugins\\VantorelMP", "r6\\scripts\\VantorelMP", "r6\\scripts\\VantorelHUD"};
    return folders;
}

const std::vector<std::string>& runtime_paths() {
    static const std::vector<std::string> paths{
        "red4ext\\logs",  "red4ext\\config.ini", "r6\\cache\\final.redscripts.modded", "r6\\cache\\final.redscripts.ts",
        "r6\\cache\\modded", "r6\\logs"};
    return paths;
}

bool is_at_or_under(std::string_view relative, std::string_view folder) {
    // A shared prefix is not enough: "r6\scripts\vantorelmp2" continues with "2", not a backslash,
    // and is refused. The size test comes first and keeps the index in range.
    return relative.starts_with(folder) &&
           (relative.size() == folder.size() || relative[folder.size()] == '\\');
}

bool is_own_file(std::string_view relative) {
    std::string lower = util::ascii_lowercase(relative);
    for (const std::string& folder : own_folders()) {
        if (is_at_or_under(lower, util::ascii_lowercase(folder))) {
            return true;
        }
    }
    // The parent must be this very folder, so an archive in a subfolder does not count.
    return util::parent_dir(lower) == "archive\\pc\\mod" && util::file_name(lower).starts_with("vantorelrp_");
}

bool has_own_folders(std::string_view game) {
    for (const std::string& folder : own_folders()) {
        if (util::path_exists(util::path_join(game, folder))) {
            return true;
        }
    }
    return false;
}

}  // namespace projection
