/*
 * The self-test gathers what the services answer into one JSON report and writes it to the
 * temporary folder. run_selftest() first fetches the remote configuration and checks the running
 * games, then selftest_report() adds one entry for each configured project and the update check.
 * The launch test's entries follow only when launch_test() allows them, since they call the update
 * installation and the game launch.
 */
#include "launcher/app/selftest.h"

#include "launcher/app/config.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/app/product.h"
#include "launcher/app/services.h"
#include "launcher/game/launcher_log.h"
#include "platform/win/environment.h"

namespace app {
namespace {

// The report lies in a shared temporary folder: a server password that the argument template
// filled in is shown masked.
util::Json masked_args(util::Json args, const config::Project& project) {
    std::string password = util::json_string_at(project, {"server", "password"});
    // An empty password has to leave here: find() matches an empty text at every position, so the
    // loop below would insert masks without end.
    if (password.empty() || !args.is_array()) {
        return args;
    }
    for (util::Json& arg : args) {
        if (!arg.is_string()) {
            continue;
        }
        std::string text = arg.get<std::string>();
        // The search goes on behind the mask, so a password made of asterisks is not found again
        // inside it. With the password "abc", "-pw=abc" matches at 4, becomes "-pw=***", and the
        // search resumes at 7.
        for (size_t at = text.find(password); at != std::string::npos; at = text.find(password, at + 3)) {
            text.replace(at, password.size(), "***");
        }
        arg = text;
    }
    return args;
}

util::Json project_report(const config::Project& project) {
    Services& services = app::services();
    const util::Json* id = util::json_find(project, "id");
    std::string id_text = util::json_to_text(id);
    util::Json report = util::Json::object();
    // The id keeps its JSON type in the report, while the service calls below get it as text. A
    // missing id is reported as null.
    report["id"] = id != nullptr ? *id : util::Json(nullptr);
    report["game"] = services.find_game(project);
    const util::Json* launch = util::json_find(project, "launch");
    const util::Json* method = launch != nullptr ? util::json_find(*launch, "method") : nullptr;
    report["method"] = method != nullptr ? *method : util::Json(nullptr);
    report["args"] = masked_args(services.launch_args(project), project);
    report["status"] = services.server_status(id_text);
    util::Json news = services.news(id_text);
    const util::Json* items = util::json_find(news, "items");
    // Only the number of news items is reported; an answer without an "items" array counts as 0.
    report["news"] = items != nullptr && items->is_array() ? items->size() : 0;
    return report;
}

bool launch_test() {
    std::optional<std::string> launch = Win::GetEnvironmentVariable("VANTOREL_SELFTEST_LAUNCH");
    // Both conditions are needed, so the variable alone starts nothing outside test mode. An empty
    // variable counts as not set.
    return util::test_root() && launch && !launch->empty();
}

}  // namespace

util::Json selftest_report() {
    util::Json report = util::Json::object();
    report["version"] = kVersion;
    util::Json projects = util::Json::array();
    for (const config::Project& project : config::projects()) {
        projects.push_back(project_report(project));
    }
    report["projects"] = std::move(projects);
    Services& services = app::services();
    report["update"] = services.update_check();
    if (!launch_test()) {
        return report;
    }
    report["config"] = config::public_config()["version"];
    report["settings"] = config::settings_for_ui();
    report["readiness"] = services.game_readiness(std::nullopt);
    report["profile"] = services.profile();
    report["updateInstall"] = services.update_install();
    report["launch"] = services.game_launch(std::nullopt);
    return report;
}

void run_selftest() {
    game::launcher_log("launcher " + std::string(kVersion) + " selftest, exe " + util::exe_path());
    config::fetch_remote_config();
    services().check_running_games(true);
    // Texts from the services may hold invalid UTF-8. The dump below replaces such bytes, where
    // the default handler would throw and no report would be written.
    util::Json report = selftest_report();
    (void)util::write_file_atomic(util::path_join(util::temp_dir(), "vantorel-launcher-selftest.json"),
                                  report.dump(2, ' ', false, util::Json::error_handler_t::replace));
}

}  // namespace app
