#include "launcher/game/game_commands.h"

#include "launcher/app/config.h"
#include "launcher/app/json_values.h"
#include "launcher/game/game_process.h"
#include "launcher/game/watch.h"

namespace game {

GameInstall game_detect(const std::optional<std::string>& project_id) { return find_game(config::project(project_id)); }

bool game_running(const std::optional<std::string>& project_id) {
    const config::Project project = config::project(project_id);
    // The session lasts until its clean-up has restored the folder: Play stays off until then.
    if (watching_project(config::project_id(project))) return true;
    const std::string exe = util::json_string_at(find_game(project), {"exe"});
    return !exe.empty() && any_running(watched_exe_names(exe));
}

}  // namespace game
