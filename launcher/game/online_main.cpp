// The online services as the launcher runs them, one per start, for tests and by hand. It runs
// as the launcher does (config.json beside it, test mode by VANTOREL_TEST_ROOT) and prints its
// result as compact JSON on the last line of its output:
//   launcher_online status [ID] | news [ID] | login | logout | profile
//   launcher_online presence [ID] --seconds S
// "presence" starts the Discord presence as the game watcher does (the project's button
// address, its status, the current time), keeps it S seconds, stops it and prints
// {"stopped":true}.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "launcher/app/clock.h"
#include "launcher/app/config.h"
#include "launcher/game/auth.h"
#include "launcher/game/browser_login.h"
#include "launcher/game/discord_presence.h"
#include "launcher/game/status.h"
#include "platform/win/clock.h"

namespace {

constexpr const char* kUsage =
    "usage: launcher_online status [ID] | news [ID] | login | logout | profile | presence [ID] --seconds S\n";

std::optional<std::uint32_t> seconds_of(const std::string& text) {
    std::uint32_t seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds > 3600) return std::nullopt;
    return seconds;
}

util::Json presence(const std::optional<std::string>& id, std::uint32_t seconds) {
    config::Project project = config::project(id);
    std::string button = discord::button_address(project, config::load_config());
    discord::start_presence(button, util::now_ms(), status::status_closure(config::project_id(project)));
    Win::Sleep(seconds * 1000);
    discord::stop_presence();
    return {{"stopped", true}};
}

// The result of the command, or none for a command line that names none.
std::optional<util::Json> run(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    const std::string& command = args[0];
    std::optional<std::string> id = args.size() > 1 && !args[1].starts_with("--") ? std::optional(args[1]) : std::nullopt;
    size_t rest = id ? 2 : 1;
    if ((command == "status" || command == "news") && args.size() == rest) {
        return command == "status" ? status::server_status(id) : status::news(id);
    }
    if (command == "presence" && args.size() == rest + 2 && args[rest] == "--seconds") {
        std::optional<std::uint32_t> seconds = seconds_of(args[rest + 1]);
        if (!seconds) return std::nullopt;
        return presence(id, *seconds);
    }
    if (args.size() != 1) return std::nullopt;
    if (command == "login") return auth::browser_login();
    if (command == "logout") return auth::logout();
    if (command == "profile") return auth::profile();
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    config::fetch_remote_config();
    std::optional<util::Json> result = run(std::vector<std::string>(argv + 1, argv + argc));
    if (!result) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string line = result->dump(-1, ' ', false, util::Json::error_handler_t::replace);
    std::printf("%s\n", line.c_str());
    return 0;
}
