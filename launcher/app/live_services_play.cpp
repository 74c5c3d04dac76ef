// The Play road's side. Until its module is built, there is no game: nothing is found, nothing
// runs, nothing is launched and no window is held for a watch.
#include "launcher/app/config.h"
#include "launcher/app/json_values.h"
#include "launcher/app/live_services.h"

namespace app {
namespace {

util::Json no_game() {
    util::Json found = util::Json::object();
    found["installed"] = false;
    found["exe"] = nullptr;
    found["source"] = "none";
    return found;
}

}  // namespace

util::Json LiveServices::game_detect(const ProjectId&) { return no_game(); }

util::Json LiveServices::game_launch(const ProjectId& id) {
    const util::Json* coming_soon = util::json_find(config::project(id), "comingSoon");
    util::Json refused = util::Json::object();
    refused["ok"] = false;
    refused["reason"] = coming_soon != nullptr && util::json_truthy(*coming_soon) ? "coming_soon" : "not_installed";
    return refused;
}

bool LiveServices::game_running(const ProjectId&) { return false; }

util::Json LiveServices::game_readiness(const ProjectId&) {
    util::Json readiness = util::Json::object();
    readiness["game"] = false;
    readiness["version"] = "";
    readiness["versionOk"] = false;
    readiness["dlc"] = false;
    readiness["red4ext"] = false;
    readiness["mod"] = false;
    readiness["modVersion"] = "";
    return readiness;
}

util::Json LiveServices::sfx_game() { return util::Json::object(); }

util::Json LiveServices::find_game(const config::Project&) { return no_game(); }

util::Json LiveServices::launch_args(const config::Project&) { return util::Json::array(); }

void LiveServices::check_running_games(bool) {}

bool LiveServices::watch_active() { return false; }

bool LiveServices::keep_main_window_on_close() { return false; }

Services& live_services() {
    static LiveServices services;
    return services;
}

}  // namespace app
