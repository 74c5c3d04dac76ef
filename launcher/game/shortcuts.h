#pragma once
// The launcher's shortcuts in the Start Menu and on the Desktop.
#include <string>
#include <string_view>

#include "launcher/app/result.h"

namespace installer {

inline constexpr std::string_view kShortcutFileName = "Vantorel Vovezazid ER.lnk";

struct Shortcut {
    std::string target;
    std::string arguments;
    std::string working_folder;
    std::string icon;  // used with index 0
    std::string description;
    std::string app_id;  // the application user model id; setting it may fail without harm
};

// Creates the link's folders, then the link at `lnk_path` (replacing one that is there).
util::Status create_shortcut(std::string_view lnk_path, const Shortcut& shortcut);

}  // namespace installer
