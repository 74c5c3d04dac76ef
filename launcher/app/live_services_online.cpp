// The online services' side. Until their module is built, nothing is configured: every server is
// offline, there is no news, every endpoint gives its stub and no login can be made.
#include "launcher/app/config.h"
#include "launcher/app/json_values.h"
#include "launcher/app/live_services.h"
#include "launcher/app/settings.h"

namespace app {

util::Json LiveServices::server_status(const ProjectId& id) {
    config::Project project = config::project(id);
    util::Json status = util::Json::object();
    const util::Json* project_id = util::json_find(project, "id");
    status["id"] = project_id != nullptr ? *project_id : util::Json(nullptr);
    const util::Json* coming_soon = util::json_find(project, "comingSoon");
    if (coming_soon != nullptr && util::json_truthy(*coming_soon)) {
        status["comingSoon"] = true;
    }
    status["online"] = false;
    const util::Json* server = util::json_find(project, "server");
    auto part = [&](std::string_view key) {
        const util::Json* value = server != nullptr ? util::json_find(*server, key) : nullptr;
        return value != nullptr ? util::json_to_text(*value) : std::string("undefined");
    };
    status["address"] = part("ip") + ":" + part("port");
    return status;
}

util::Json LiveServices::news(const ProjectId&) {
    util::Json news = util::Json::object();
    news["items"] = util::Json::array();
    news["remote"] = false;
    return news;
}

util::Json LiveServices::fetch_or_stub(const std::string&, util::Json stub) {
    stub["stub"] = true;
    return stub;
}

util::Json LiveServices::profile() {
    util::Json profile = util::Json::object();
    profile["name"] = "";
    profile["vplus"] = false;
    profile["avatar"] = "";
    profile["playing"] = nullptr;
    profile["stub"] = true;
    profile["loggedIn"] = false;
    return profile;
}

util::Json LiveServices::auth_login() {
    util::Json refused = util::Json::object();
    refused["ok"] = false;
    refused["reason"] = "no_auth";
    return refused;
}

util::Json LiveServices::auth_logout() {
    (void)config::update_settings([](config::Settings& settings) { settings.erase("auth"); });
    util::Json answer = util::Json::object();
    answer["loggedIn"] = false;
    return answer;
}

void LiveServices::auth_cancel() {}

void LiveServices::stop_presence() {}

}  // namespace app
