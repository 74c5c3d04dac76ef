// The game, status, news, statistics, profile, login and update commands. Most hand over to one
// service and answer its value unchanged; server_all fans out and stats builds its own request.

#include "launcher/app/command_bodies.h"
#include "launcher/app/config.h"
#include "launcher/app/encodings.h"
#include "launcher/app/json_values.h"
#include "launcher/app/services.h"
#include "launcher/app/status_workers.h"

namespace app {

util::Json game_detect_body(const CommandCall& call) { return services().game_detect(call.text); }

util::Json game_launch_body(const CommandCall& call) { return services().game_launch(call.text); }

util::Json game_running_body(const CommandCall& call) { return services().game_running(call.text); }

util::Json game_readiness_body(const CommandCall& call) { return services().game_readiness(call.text); }

util::Json server_status_body(const CommandCall& call) { return services().server_status(call.text); }

util::Json server_all_body(const CommandCall&) { return server_all(); }

util::Json news_body(const CommandCall& call) { return services().news(call.text); }

util::Json stats_body(const CommandCall& call) {
    config::Project project = config::project(call.text);
    std::string address = util::json_string_at(config::load_config(), {"statsUrl"});
    // The id comes from the configuration, which a remote overlay may set: encoded, it cannot
    // change the rest of the address.
    std::string id = util::url_encode(config::project_id(project));
    for (size_t at = address.find("{project}"); at != std::string::npos; at = address.find("{project}", at + id.size())) {
        address.replace(at, 9, id);
    }
    util::Json stub = util::Json::object();
    stub["hours"] = nullptr;
    stub["level"] = nullptr;
    stub["rank"] = nullptr;
    return services().fetch_or_stub(address, std::move(stub));
}

util::Json auth_login_body(const CommandCall&) { return services().auth_login(); }

util::Json auth_logout_body(const CommandCall&) { return services().auth_logout(); }

util::Json profile_body(const CommandCall&) { return services().profile(); }

util::Json update_check_body(const CommandCall&) { return services().update_check(); }

util::Json update_install_body(const CommandCall&) { return services().update_install(); }

util::Json sfx_game_body(const CommandCall&) { return services().sfx_game(); }

}  // namespace app
