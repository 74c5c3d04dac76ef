// The Play road as the launcher runs it, for tests, scripts/run and by hand. It runs as the
// launcher does (config.json and resources\mod\<id> beside it, test mode by VANTOREL_TEST_ROOT,
// a shell without windows that prints the pages' events) and prints its result as compact JSON
// on a line of its own:
//   launcher_play detect|readiness|running [ID]
//   launcher_play launch [ID] [--wait S]
//   launcher_play check-running [--at-start] [--wait S]
//   launcher_play loading-archive FOLDER | sfx
//   launcher_play login   (stores the login read as JSON from standard input, so that the token
//                          is never on a command line; prints the login's summary)
// With --wait the driver stays after the result until no watch, clean-up or exit-reason handling
// runs, then prints "watch ended" last (exit 1 when that takes more than S seconds). Without it
// the driver ends at once, as a launcher that quits while the game runs.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "launcher/app/config.h"
#include "launcher/app/json_values.h"
#include "launcher/app/recording_shell.h"
#include "launcher/game/auth.h"
#include "launcher/game/game_commands.h"
#include "launcher/game/game_sfx.h"
#include "launcher/game/launch.h"
#include "launcher/game/loading_archive.h"
#include "launcher/game/readiness.h"
#include "launcher/game/watch.h"
#include "platform/win/clock.h"

namespace {

constexpr const char* kUsage =
    "usage: launcher_play detect|readiness|running [ID] | launch [ID] [--wait S] |\n"
    "       check-running [--at-start] [--wait S] | loading-archive FOLDER | sfx | login\n";

constexpr std::uint32_t kWaitStepMs = 20;

struct Command {
    std::string name;
    std::optional<std::string> argument;
    bool at_start = false;
    std::optional<std::uint32_t> wait_s;
};

std::optional<std::uint32_t> seconds_of(const std::string& text) {
    std::uint32_t seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds > 86400) return std::nullopt;
    return seconds;
}

std::optional<Command> parse(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    Command command{args[0]};
    for (std::size_t k = 1; k < args.size(); ++k) {
        if (args[k] == "--wait" && k + 1 < args.size()) {
            command.wait_s = seconds_of(args[++k]);
            if (!command.wait_s) return std::nullopt;
        } else if (args[k] == "--at-start") {
            command.at_start = true;
        } else if (!args[k].starts_with("--") && !command.argument) {
            command.argument = args[k];
        } else {
            return std::nullopt;
        }
    }
    const bool waits = command.name == "launch" || command.name == "check-running";
    if (command.wait_s && !waits) return std::nullopt;
    if (command.at_start && command.name != "check-running") return std::nullopt;
    if (command.name == "check-running" && command.argument) return std::nullopt;
    if (command.name == "loading-archive" && !command.argument) return std::nullopt;
    if ((command.name == "sfx" || command.name == "login") && command.argument) return std::nullopt;
    return command;
}

// {"token", "steamid", "name", "avatar"} from standard input; a record without a token is refused.
std::optional<util::Json> store_login_from_input() {
    util::Json record = util::Json::parse(std::cin, nullptr, false);
    if (!record.is_object() || util::json_string_at(record, {"token"}).empty()) {
        return util::Json{{"error", "standard input holds no login with a token"}};
    }
    auth::store_login(record);
    return auth::auth_summary(auth::load_login());
}

std::optional<util::Json> run(const Command& command) {
    const std::optional<std::string>& id = command.argument;
    if (command.name == "detect") return game::game_detect(id);
    if (command.name == "readiness") return game::readiness(id);
    if (command.name == "running") return util::Json(game::game_running(id));
    if (command.name == "launch") return game::launch_project(id);
    if (command.name == "check-running") {
        game::check_running_games(command.at_start);
        return util::Json{{"watching", game::watch_active()}};
    }
    if (command.name == "loading-archive") return loading_archive::ensure_loading_archive(*id);
    if (command.name == "sfx") return game_sfx::extract_game_sounds();
    if (command.name == "login") return store_login_from_input();
    return std::nullopt;
}

// True once nothing of the watch runs any more; false when `seconds` pass first.
bool wait_for_watch(std::uint32_t seconds) {
    const std::int64_t until = Win::SteadyClockNs() + std::int64_t(seconds) * 1'000'000'000;
    while (game::watch_work_pending()) {
        if (Win::SteadyClockNs() > until) return false;
        Win::Sleep(kWaitStepMs);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Command> command = parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!command) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    app::RecordingShell shell(stdout);
    app::ShellInstallation installed(shell);
    config::fetch_remote_config();
    std::optional<util::Json> result = run(*command);
    if (!result) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::printf("%s\n", result->dump(-1, ' ', false, util::Json::error_handler_t::replace).c_str());
    if (!command->wait_s) {
        return 0;
    }
    if (!wait_for_watch(*command->wait_s)) {
        std::fputs("the watch did not end in time\n", stderr);
        return 1;
    }
    std::printf("watch ended\n");
    return 0;
}
