// The configuration and settings commands. The page never sees the login record: `auth` is
// stripped from what it sends and from what it gets. Settings are changed only through
// config::update_settings, so that a concurrent login write loses nothing.
#include "launcher/app/command_bodies.h"
#include "launcher/app/config.h"
#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/public_config.h"
#include "launcher/app/services.h"
#include "launcher/app/settings.h"

namespace app {
namespace {

// The key under which a project's picked game is stored: the selected project's own id.
std::string game_path_key(const std::optional<std::string>& id) {
    return config::project_id(config::project(id));
}

}  // namespace

util::Json config_body(const CommandCall&) { return config::public_config(); }

util::Json settings_get_body(const CommandCall&) { return config::settings_for_ui(); }

util::Json settings_set_body(const CommandCall& call) {
    config::Settings patch = config::settings_without_auth(call.json.value_or(util::Json::object()));
    config::Settings written = util::Json::object();
    // A failed write is not reported: the page shows the settings as it asked for them.
    (void)config::update_settings([&](config::Settings& settings) {
        for (const auto& [key, value] : patch.items()) {
            settings[key] = value;
        }
        written = settings;
    });
    if (const util::Json* autostart = util::json_find(patch, "autostart")) {
        services().set_autostart(util::json_truthy(*autostart), util::exe_path());
    }
    return config::settings_without_auth(written);
}

util::Json game_browse_body(const CommandCall& call) {
    WebView::FileDialog dialog{{{"exe", {"*.exe"}}}, "exe"};
    std::optional<std::string> picked = call.shell->choose_file(*call.window, dialog);
    if (!picked) {
        return nullptr;
    }
    std::string key = game_path_key(call.text);
    (void)config::update_settings([&](config::Settings& settings) {
        if (!settings.contains("gamePaths") || !settings["gamePaths"].is_object()) {
            settings["gamePaths"] = util::Json::object();
        }
        settings["gamePaths"][key] = *picked;
    });
    return *picked;
}

util::Json game_reset_path_body(const CommandCall& call) {
    std::string key = game_path_key(call.text);
    (void)config::update_settings([&](config::Settings& settings) {
        auto paths = settings.find("gamePaths");
        if (paths != settings.end() && paths->is_object()) {
            paths->erase(key);
        }
    });
    return nullptr;
}

}  // namespace app
