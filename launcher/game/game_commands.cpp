#include "launcher/game/game_commands.h"

#include "launcher/app/config.h"
#include "launcher/app/json_values.h"
#include "launcher/game/game_process.h"

namespace game {

GameInstall game_detect(const std::optional<std::string>& project_id) { return find_game(config::project(project_id)); }

bool game_running(const std::optional<std::string>& project_id) {
    const std::string exe = util::json_string_at(game_detect(project_id), {"exe"});
    return !exe.empty() && any_running(watched_exe_names(exe));
}

}  // namespace game
