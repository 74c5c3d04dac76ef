#pragma once
// The player's activity in the Discord desktop client while the game runs: one presence thread
// at a time, started by the game watcher when the game appears and stopped when it has gone (or
// when the launcher quits). Without a client the thread retries quietly every 15 s. Every wait
// runs on the machine's steady clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "launcher/app/config_defaults.h"
#include "launcher/app/json.h"
#include "platform/win/files.h"

namespace discord {

inline constexpr std::string_view kPresenceTitle = "Vovezazid ER | Vantorel";
inline constexpr std::uint32_t kRoundMs = 250;
inline constexpr std::int64_t kRetryMs = 15000;
inline constexpr std::int64_t kActivityMs = 60000;
inline constexpr std::uint32_t kStopWaitMs = 1500;
inline constexpr std::uint32_t kStopStepMs = 25;
inline constexpr int kPipeCount = 10;

using StatusFunction = std::function<util::Json()>;

// What the thread shares with the stop: the request to stop, and the thread's own end.
struct PresenceFlags {
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
};

struct PresenceStart {
    std::shared_ptr<PresenceFlags> flags;
    std::string button_url;
    std::uint64_t start_ms = 0;  // since 1970-01-01 UTC
    StatusFunction status;
};

// The button's address: the project's links.discord, else the configuration's, else the site.
std::string button_address(const config::Project& project, const config::Config& config);

// "Игроков: P/L" for an online server (P its players or 0, L its limit or 500, both in their
// shortest decimal form), else "Сервер оффлайн".
std::string state_text(const util::Json& status);

// The activity object of the SET_ACTIVITY command.
util::Json build_activity(const PresenceStart& start, const std::string& state);

// The first of the pipes discord-ipc-0 to -9 that opens and accepts the handshake; none when all
// fail.
Win::HANDLE connect_to_client();

// The thread's body: rounds of 250 ms until stopped; on stop a connected thread clears the
// presence (a null activity) and closes the pipe. Sets `ended` last.
void discord_presence_thread(PresenceStart start);

// Starts a presence thread with fresh flags and keeps its handle, unless one runs; true when it
// started one.
bool start_presence(std::string button_url, std::uint64_t start_ms, StatusFunction status);

// Stops the running thread, if any: asks it to stop and waits up to 1.5 s in 25 ms steps. A
// thread still blocked in a pipe exchange then ends on its own.
void stop_presence();

}  // namespace discord
