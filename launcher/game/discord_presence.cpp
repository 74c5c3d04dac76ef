/*
 * Keeps a Discord presence up to date from a background thread while a game session runs.
 * start_presence puts a single thread into a process-wide slot; the thread connects, performs the
 * handshake, sends the server's state at intervals and reconnects after failures. stop_presence
 * takes the thread out of the slot, raises its stop flag and waits a limited time for the ended
 * flag. Both sides share ownership of these flags, so they stay valid even when the thread
 * outlives the wait.
 */
#include "launcher/game/discord_presence.h"

#include <charconv>
#include <mutex>
#include <optional>
#include <thread>

#include "launcher/app/json_values.h"
#include "launcher/game/discord_ipc.h"
#include "launcher/game/online_settings.h"
#include "platform/win/clock.h"

namespace discord {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

// A steady clock, so changing the system time neither stalls nor rushes the retry and update
// intervals.
std::int64_t now_ms() { return Win::SteadyClockNs() / kNsPerMs; }

// Whole values stored as floating point appear without a fraction: 64.0 becomes "64". The shortest
// form of a double fits well within 32 characters.
std::string shortest_number(const util::Json& number) {
    if (!number.is_number_float()) return number.dump();
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, number.get<double>());
    return error == std::errc() ? std::string(text, end) : number.dump();
}

struct PresenceHandle {
    std::shared_ptr<PresenceFlags> flags;
    std::thread thread;
};

struct PresenceSlot {
    std::mutex mutex;
    // Empty means that no presence is running. Guarded by the mutex.
    std::optional<PresenceHandle> handle;
};

// Never destroyed: a thread still running at exit must not meet a destroyed slot.
PresenceSlot& presence_slot() {
    static auto* slot = new PresenceSlot();
    return *slot;
}

void close_pipe(Win::HANDLE& pipe) {
    if (pipe == Win::INVALID_HANDLE_VALUE) return;
    Win::CloseHandle(pipe);
    // The reset makes a second call harmless and tells the thread's loop that it has to connect
    // again.
    pipe = Win::INVALID_HANDLE_VALUE;
}

// Sets the ended flag on every way out of the thread function, including the early return.
// stop_presence relies on it to choose between joining and detaching.
struct EndMark {
    std::shared_ptr<PresenceFlags> flags;
    ~EndMark() { flags->ended = true; }
};

}  // namespace

// The first non-empty address wins: the project's own, then the shared one, then the site.
std::string button_address(const config::Project& project, const config::Config& config) {
    if (std::string own = util::json_string_at(project, {"links", "discord"}); !own.empty()) return own;
    if (std::string shared = util::json_string_at(config, {"links", "discord"}); !shared.empty()) return shared;
    return std::string(online::site_url());
}

// A missing or false "online" means offline, whatever the counts say. Missing or non-numeric
// players show as 0, and a limit that is missing, non-numeric or zero shows as 500: online with 12
// players and maxPlayers 0 gives "Игроков: 12/500".
std::string state_text(const util::Json& status) {
    const util::Json* online = util::json_find(status, "online");
    if (online == nullptr || !util::json_truthy(*online)) return "Сервер оффлайн";
    const util::Json* players = util::json_find(status, "players");
    const util::Json* limit = util::json_find(status, "maxPlayers");
    std::string shown_players = players != nullptr && players->is_number() ? shortest_number(*players) : "0";
    bool has_limit = limit != nullptr && limit->is_number() && *limit != 0;
    std::string shown_limit = has_limit ? shortest_number(*limit) : "500";
    return "Игроков: " + shown_players + "/" + shown_limit;
}

util::Json build_activity(const PresenceStart& start, const std::string& state) {
    util::Json activity = util::Json::object();
    activity["details"] = kPresenceTitle;
    activity["state"] = state;
    activity["timestamps"] = {{"start", start.start_ms}};
    activity["assets"] = {{"large_image", online::presence_image_url()}, {"large_text", kPresenceTitle}};
    activity["buttons"] = util::Json::array({{{"label", "Discord"}, {"url", start.button_url}}});
    activity["instance"] = false;
    return activity;
}

Win::HANDLE connect_to_client() {
    for (int index = 0; index < kPipeCount; ++index) {
        std::string name = "\\\\?\\pipe\\discord-ipc-" + std::to_string(index);
        Win::HANDLE pipe = Win::CreateFile(name, Win::GENERIC_READ | Win::GENERIC_WRITE, 0, Win::OPEN_EXISTING);
        if (pipe == Win::INVALID_HANDLE_VALUE) continue;
        // An open pipe is not enough: one that fails the handshake is closed and the next index is
        // tried. A returned pipe is ready for commands.
        if (exchange_frame(pipe, kOpHandshake, handshake_body())) return pipe;
        Win::CloseHandle(pipe);
    }
    return Win::INVALID_HANDLE_VALUE;
}

// Owns its pipe alone, so no lock is needed around the exchanges. The two due times are
// independent: one paces connection attempts, the other activity updates.
void discord_presence_thread(PresenceStart start) {
    EndMark mark{start.flags};
    if (start.flags->stop) return;
    Win::HANDLE pipe = Win::INVALID_HANDLE_VALUE;
    std::int64_t next_attempt = now_ms();
    std::int64_t next_activity = 0;
    for (;;) {
        if (pipe == Win::INVALID_HANDLE_VALUE && now_ms() >= next_attempt) {
            pipe = connect_to_client();
            // Measured after the attempt has finished, so a slow one does not use up the pause
            // before the next.
            next_attempt = now_ms() + kRetryMs;
            next_activity = now_ms();  // due at once on a new connection
        }
        if (pipe != Win::INVALID_HANDLE_VALUE && now_ms() >= next_activity) {
            // Set before the status is fetched, so the time spent fetching and sending counts
            // towards the interval.
            next_activity = now_ms() + kActivityMs;
            util::Json status = start.status ? start.status() : util::Json(nullptr);
            if (!build_activity_command(pipe, build_activity(start, state_text(status)))) {
                // A failed exchange may leave the pipe in the middle of a frame, so it is dropped
                // and a new connection made after the retry pause.
                close_pipe(pipe);
                next_attempt = now_ms() + kRetryMs;
            }
        }
        Win::Sleep(kRoundMs);
        if (start.flags->stop) break;
    }
    // Null clears the presence. The outcome is ignored because the pipe is closed next either way.
    if (pipe != Win::INVALID_HANDLE_VALUE) (void)build_activity_command(pipe, nullptr);
    close_pipe(pipe);
}

bool start_presence(std::string button_url, std::uint64_t start_ms, StatusFunction status) {
    PresenceSlot& slot = presence_slot();
    std::lock_guard lock(slot.mutex);
    // A running presence is kept with its own button and start time; stop_presence must come first
    // to change them.
    if (slot.handle) return false;
    auto flags = std::make_shared<PresenceFlags>();
    PresenceStart start{flags, std::move(button_url), start_ms, std::move(status)};
    slot.handle = PresenceHandle{flags, std::thread(discord_presence_thread, std::move(start))};
    return true;
}

void stop_presence() {
    std::optional<PresenceHandle> handle;
    {
        PresenceSlot& slot = presence_slot();
        std::lock_guard lock(slot.mutex);
        // Taking the handle out under the lock makes a second stop find nothing. The wait then
        // happens without the mutex, so it does not block other callers.
        handle.swap(slot.handle);
    }
    if (!handle) return;
    handle->flags->stop = true;
    // The wait is limited because the thread may be blocked in a pipe exchange or in the status
    // function, neither of which looks at the stop flag.
    for (std::uint32_t waited = 0; waited < kStopWaitMs && !handle->flags->ended; waited += kStopStepMs) {
        Win::Sleep(kStopStepMs);
    }
    if (handle->flags->ended) {
        // The ended flag is set as the thread function returns, so this join has almost nothing
        // left to wait for.
        handle->thread.join();
    } else {
        // Destroying a joinable std::thread would terminate the program, so a thread that is still
        // busy is let go. It keeps its own copy of what it needs and ends when it next sees the
        // stop flag.
        handle->thread.detach();
    }
}

}  // namespace discord
