/*
 * Runs the watch of a started game on a detached thread and decides what follows when the game
 * ends. start_watch raises a generation counter in a mutex-guarded state and gives the thread its
 * own copy of the inputs; the thread compares its number with the counter at its polls and leaves
 * quietly when they differ. Once the game has gone, it reads the exit reason, restores the folder,
 * marks the watch inactive and may quit a launcher hidden in the tray. check_running_games starts
 * the same watch for games found running and otherwise removes leftovers under the folder lock.
 */
#include "launcher/game/watch.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "launcher/app/ascii.h"
#include "launcher/app/clock.h"
#include "launcher/app/config.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/message_box.h"
#include "launcher/app/path_text.h"
#include "launcher/app/shell.h"
#include "launcher/game/cef_stash.h"
#include "launcher/game/cleanup.h"
#include "launcher/game/discord_presence.h"
#include "launcher/game/folder_lock.h"
#include "launcher/game/game_process.h"
#include "launcher/game/game_search.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/online_settings.h"
#include "launcher/game/own_files.h"
#include "launcher/game/project_values.h"
#include "launcher/game/quarantine.h"
#include "launcher/game/status.h"
#include "launcher/game/update.h"
#include "platform/win/clock.h"

namespace game {
namespace {

// Shared by the watcher threads and their callers, and touched only under its mutex. The
// generation only grows, so a number once replaced does not become current again.
struct WatchState {
    std::mutex mutex;
    std::optional<std::string> game_root;
    std::string project_id;
    std::uint64_t generation = 0;
    bool active = false;
};

WatchState& watch_state() {
    static WatchState state;
    return state;
}

// Watcher threads and exit-reason threads that have not finished.
std::atomic<int>& pending_work() {
    static std::atomic<int> count{0};
    return count;
}

std::uint64_t current_generation() {
    WatchState& state = watch_state();
    std::lock_guard lock(state.mutex);
    return state.generation;
}

// The thread's own copy, so it needs no lock to read it; generation is what the polls compare with
// the shared one. Without a game_root the end of the game brings no clean-up and no exit reason.
struct WatchInputs {
    config::Project project;
    std::vector<std::string> names;
    std::optional<std::string> game_root;
    std::string button_url;
    std::uint32_t poll_ms = kWatchPollMs;
    std::uint64_t generation = 0;
    bool found_running = false;  // the start-up check saw the game before the watch began
};

std::string whole_seconds(std::int64_t elapsed_ns) {
    return std::to_string(static_cast<long long>(std::llround(static_cast<double>(elapsed_ns) / 1e9)));
}

std::optional<std::string> read_exit_reason(const std::string& game_root) {
    util::Result<std::string> text =
        util::read_file(util::path_join(game_root, "red4ext\\plugins\\VantorelMP\\last_exit.txt"));
    if (!text) {
        return std::nullopt;
    }
    // The trim takes off a line end, without which "@version\n" would not equal "@version" later.
    return std::string(util::trim_ascii_space(text.value()));
}

// The game has gone (or never came): clean the folder up, then hand the exit reason on.
void end_of_session(const WatchInputs& in) {
    // Read first, because the file lies in the plug-in's folder, which the clean-up removes.
    std::optional<std::string> reason = read_exit_reason(*in.game_root);
    cleanup_retry_reset();
    if (!restore_game_folder(in.project, *in.game_root)) {
        cleanup_retry_backoff();
    }
    // Raised while the watcher's own count still stands, so the total does not touch 0 between the
    // two threads.
    pending_work().fetch_add(1);
    // The reaction may wait on an update check or a message box, so it runs apart and the watch
    // can finish meanwhile; reason is captured by value because this function can return first.
    std::thread([reason] {
        handle_version_message(reason);
        pending_work().fetch_sub(1);
    }).detach();
}

void watch_thread(WatchInputs in) {
    const std::int64_t start_ns = Win::SteadyClockNs();
    const std::uint64_t start_ms = util::now_ms();
    bool seen = false;
    for (;;) {
        Win::Sleep(in.poll_ms);
        if (current_generation() != in.generation) {
            return;
        }
        const bool running = any_running(in.names);
        // Asked again because a cancellation may have come during the process look-up, and its
        // caller then owns the folder.
        if (current_generation() != in.generation) {
            return;
        }
        const std::int64_t elapsed_ns = Win::SteadyClockNs() - start_ns;
        if (running && seen) {
            continue;
        }
        if (running) {
            launcher_log("game process seen after " + whole_seconds(elapsed_ns) + " s");
            (void)discord::start_presence(in.button_url, start_ms,
                                          status::status_closure(config::project_id(in.project)));
            seen = true;
            continue;
        }
        // A game found running that has gone by the first poll came and went: waiting for it to
        // come would leave the bundle in the folder for the whole give-up time.
        if (!seen && !in.found_running && elapsed_ns <= kWatchGiveUpMs * 1000000) {
            // 300000 ms times 1000000 is 300 s in nanoseconds; with polls every 5 s the one at 300
            // s still waits and the one at 305 s gives up.
            continue;
        }
        launcher_log(seen || in.found_running ? "game exited after " + whole_seconds(elapsed_ns) + " s"
                                              : "game process not seen in 300 s, giving up");
        break;
    }
    if (in.game_root) {
        end_of_session(in);
    }
    {
        // Only now, with the folder clean, the periodic check may look at it again.
        WatchState& state = watch_state();
        std::lock_guard lock(state.mutex);
        // A start_watch during the clean-up has already put its own values here; clearing them
        // would mark the newer watch inactive and lose its folder.
        if (state.generation == in.generation) {
            state.active = false;
            state.game_root.reset();
        }
    }
    discord::stop_presence();
    // watch_active takes the same mutex, which is not recursive, so it is asked after the block
    // above has let go. A newer watch keeps the launcher alive.
    if (app::hidden_to_tray() && !watch_active()) {
        launcher_log("window was closed during the game, quitting");
        app::exit_application(0);
    }
}

std::string site_domain() {
    std::string_view site = online::site_url();
    if (std::size_t scheme = site.find("://"); scheme != std::string_view::npos) {
        site.remove_prefix(scheme + 3);
    }
    return std::string(site.substr(0, site.find('/')));
}

// Any one trace counts, so a folder cleaned only in part is still taken as holding the mod.
bool mod_present(const config::Project& project, const std::string& folder) {
    return util::path_exists(util::journal_path(config::project_id(project))) ||
           projection::has_own_folders(folder) || util::path_exists(projection::own_plugin_dir(folder)) ||
           !quarantine::has_parked(folder).empty();
}

// At start-up a running game of any launch method is worth watching; later checks go on only for
// the "mp-mod" method with the mod still present. These tests come before the process look-up and
// the lock.
void check_project(const config::Project& project, bool at_start) {
    if (watch_active() || project_truthy(project, {"comingSoon"})) {
        return;
    }
    const bool mp = project_text(project, {"launch", "method"}) == "mp-mod";
    if (!at_start && !mp) {
        return;
    }
    const std::string exe = util::json_string_at(find_game(project), {"exe"});
    if (exe.empty()) {
        return;
    }
    std::optional<std::string> folder = mp ? std::optional(game_root_of_exe(exe)) : std::nullopt;
    const bool present = folder && mod_present(project, *folder);
    if (!at_start && !present) {
        return;
    }
    const std::string id = config::project_id(project);
    const std::vector<std::string> names = watched_exe_names(exe);
    if (any_running(names)) {
        if (!watch_active()) {
            launcher_log(id + ": game is already running, watching it");
            start_watch(project, names, folder, true);
        }
        return;
    }
    if (!present || watch_active() || util::now_ms() < cleanup_retry_state().next_due_ms) {
        return;
    }
    // A launch holds the folder from its preparation until the game has started: a leftover is
    // only judged under the lock, taken without waiting, so that the bundle of a launch at work
    // (or of a game it has just started) is never taken for one.
    util::Result<GameFolderLock> lock = GameFolderLock::acquire(*folder, std::chrono::milliseconds(0));
    // Asked again under the lock: a launch may have started its game and let the folder go since
    // the first look.
    if (!lock || watch_active() || any_running(names)) {
        return;
    }
    launcher_log(id + ": game is not running and the mod is still in " + *folder + ", removing");
    if (restore_game_folder(project, *folder)) {
        cleanup_retry_reset();
    } else {
        cleanup_retry_backoff();
    }
}

}  // namespace

std::uint32_t watch_poll_ms() { return util::test_mode_ms("VANTOREL_WATCH_MS").value_or(kWatchPollMs); }

void start_watch(const config::Project& project, std::vector<std::string> names, std::optional<std::string> game_root,
                 bool found_running) {
    WatchInputs in;
    in.found_running = found_running;
    // Worked out before the mutex is taken, so loading the configuration does not hold up a caller
    // of watch_active.
    in.button_url = discord::button_address(project, config::load_config());
    {
        WatchState& state = watch_state();
        std::lock_guard lock(state.mutex);
        state.generation += 1;
        state.active = true;
        state.game_root = game_root;
        state.project_id = config::project_id(project);
        in.generation = state.generation;
    }
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : ", ") + name;
    }
    launcher_log("watch started for " + joined);
    in.project = project;
    in.names = std::move(names);
    in.game_root = std::move(game_root);
    in.poll_ms = watch_poll_ms();
    // Counted before the thread exists, so watch_work_pending cannot read 0 in the gap before it
    // runs.
    pending_work().fetch_add(1);
    std::thread([in = std::move(in)]() mutable {
        watch_thread(std::move(in));
        pending_work().fetch_sub(1);
    }).detach();
}

void cancel_watch() {
    WatchState& state = watch_state();
    std::lock_guard lock(state.mutex);
    if (!state.active) {
        return;
    }
    state.generation += 1;
    state.active = false;
    state.game_root.reset();
}

bool watch_active() {
    WatchState& state = watch_state();
    std::lock_guard lock(state.mutex);
    return state.active;
}

bool watching_project(std::string_view project_id) {
    WatchState& state = watch_state();
    std::lock_guard lock(state.mutex);
    // project_id keeps its last value after a watch ends, so active must be tested with it.
    return state.active && state.project_id == project_id;
}

bool watch_work_pending() { return pending_work().load() > 0; }

void check_running_games(bool at_start) {
    static std::atomic<bool> running{false};
    // exchange sets the flag and returns its old value in one step, so of two callers at once only
    // one goes on.
    if (running.exchange(true)) {
        return;
    }
    const util::Json projects = config::projects();
    for (const config::Project& project : projects) {
        check_project(project, at_start);
    }
    running.store(false);
}

bool on_close_requested() {
    if (app::quitting()) {
        return false;
    }
    {
        WatchState& state = watch_state();
        std::lock_guard lock(state.mutex);
        if (!state.active || !state.game_root) {
            return false;
        }
    }
    app::set_hidden_to_tray(true);
    launcher_log("window closed while the game is running: staying in tray until the game exits");
    app::ensure_tray();
    return true;
}

void handle_version_message(const std::optional<std::string>& reason) {
    if (!reason) {
        return;
    }
    launcher_log("game exit reason: " + *reason);
    if (*reason != "@version") {
        return;
    }
    // The local variable does not hide the namespace: before "::" only namespaces and types are
    // looked up, so update:: still resolves.
    const util::Json update = update::update_check();
    if (app::has_main_window()) {
        app::show_main_window();
    }
    if (util::json_truthy(update.value("available", util::Json()))) {
        app::emit("game-version-outdated", update.value("version", util::Json()));
        return;
    }
    util::message_box("Vantorel RP",
                      "Версия игры устарела\n\nСервер обновился, а новой версии лаунчера пока нет. Попробуйте позже "
                      "или скачайте лаунчер заново с " +
                          site_domain() + ".");
}

}  // namespace game
