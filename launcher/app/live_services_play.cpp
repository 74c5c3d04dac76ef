// The Play road's side: finding the game, its readiness, the launch, the watcher and the game's
// interface sounds (launcher/game).
#include "launcher/app/live_services.h"
#include "launcher/game/game_commands.h"
#include "launcher/game/game_search.h"
#include "launcher/game/game_sfx.h"
#include "launcher/game/launch.h"
#include "launcher/game/readiness.h"
#include "launcher/game/watch.h"

namespace app {

util::Json LiveServices::game_detect(const ProjectId& id) { return game::game_detect(id); }

util::Json LiveServices::game_launch(const ProjectId& id) { return game::launch_project(id); }

bool LiveServices::game_running(const ProjectId& id) { return game::game_running(id); }

util::Json LiveServices::game_readiness(const ProjectId& id) { return game::readiness(id); }

util::Json LiveServices::sfx_game() { return game_sfx::extract_game_sounds(); }

util::Json LiveServices::find_game(const config::Project& project) { return game::find_game(project); }

// The interface answers in JSON, so the result of build_launch_args is converted here explicitly.
util::Json LiveServices::launch_args(const config::Project& project) {
    return util::Json(game::build_launch_args(project));
}

void LiveServices::check_running_games(bool at_start) { game::check_running_games(at_start); }

bool LiveServices::watch_active() { return game::watch_active(); }

// The close handler's answer is passed on unchanged: true keeps the main window.
bool LiveServices::keep_main_window_on_close() { return game::on_close_requested(); }

// The single instance is made on the first call, lives until the program ends and stays owned
// here, so callers must not delete it. LiveServices has no data members, so its calls share no
// state through the object.
Services& live_services() {
    static LiveServices services;
    return services;
}

}  // namespace app
