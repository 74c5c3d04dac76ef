#pragma once
// The game server's command line:
//   gameserver --port P [--auth-result N] [--server-version V] [--silent] [--kick TEXT] [--character TEXT]
//              [--close-after SECONDS] [--freeze-after SECONDS] [--remotes N] [--script FILE]
//              [--log FILE] [--voice-relay] [--peer-at X,Y,Z] [--packages DIR] [--remote-loss PERCENT]
//              [--remote-jitter MS] [--seed N] [--remote-cars M] [--login-delay SECONDS] [--help]
// Port 0 takes a free port; the server prints the one it listens on. --voice-relay relays voice
// between the logged-in clients, each seeing the others at --peer-at (voice_relay.h). --packages
// serves every package folder inside DIR to logged-in clients; SIGHUP reads DIR again and tells
// them. --remote-loss drops that share of the remote players' transform batches, --remote-jitter
// delays each by 0 to MS milliseconds; both draw from one generator seeded with --seed (fixed by
// default), so that a run repeats. --remote-cars drives M remote cars round their courses
// (remote_cars.h), their batches lost and delayed alike. --login-delay answers each login that
// many seconds after it arrived; the login's time (the script's, --close-after's and
// --freeze-after's zero) is the answer's. --help asks for the usage (kUsage) and nothing else.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace GameServer {

struct Settings {
    bool help = false;  // the other fields are left unread
    uint16_t port = 0;
    uint32_t authResult = 0;  // the login's answer: 0 accepted, 1 version, 2 validation, 3 full
    uint32_t serverVersion = 9;
    bool silent = false;  // never answer the login, keep the connection up
    std::optional<std::string> kick;
    std::optional<std::string> character;  // plays from the login: "SELECTED|" + it follows the answer
    std::optional<double> closeAfter;   // seconds after the login
    std::optional<double> freezeAfter;  // seconds after the login
    double loginDelay = 0;              // seconds from a login's arrival to its answer
    uint32_t remotes = 0;
    uint32_t remoteCars = 0;
    std::string scriptPath;
    std::string logPath;
    bool voiceRelay = false;
    std::array<float, 3> peerAt{110, 200, 10};  // 10 m to the right of the stand-in game's player
    std::string packagesDir;
    double remoteLoss = 0;         // percent, 0..100
    uint32_t remoteJitterMs = 0;   // at most 10 s
    uint64_t seed = 20240613;
};

// The settings, or none with a one-line reason in `error`.
std::optional<Settings> ParseSettings(int argc, const char* const* argv, std::string& error);

// Every option the parser takes, each named in the usage.
std::span<const std::string_view> SettingsOptionNames();

// The usage: every option with what it does.
extern const char* const kUsage;

}  // namespace GameServer
