/*
 * Turns the command line into a Settings value, or into one line saying what is wrong.
 * ParseSettings walks the arguments from left to right, checks each name against kOptionNames,
 * handles the options without a value and hands the other values to small parsers. Those parsers
 * accept a text only if all of it is used and it lies in range. The first error ends the walk and
 * discards everything read so far.
 */
#include "tools/gameserver/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace GameServer {

// The limits and defaults quoted here are plain text; the limits are set in ParseSettings and the
// defaults in Settings, so a change there must be repeated here.
const char* const kUsage =
    "usage: gameserver --port P [OPTION...]\n"
    "The game server for tests and the local session, on loopback over the plug-in's transport.\n"
    "SIGTERM or SIGINT ends it; SIGHUP reads the package folder again.\n"
    "  --port P                the port on 127.0.0.1; 0 takes a free one (printed either way)\n"
    "  --auth-result N         the login's answer: 0 accepted (default), 1 version, 2 validation,\n"
    "                          3 full (0 to 255)\n"
    "  --server-version V      the server version the login's answer carries (default 9)\n"
    "  --silent                never answer the login; keep the connection up\n"
    "  --kick TEXT             after the login's answer send the line KICK|TEXT and close\n"
    "  --character TEXT        a character plays from the login: its answer is followed by\n"
    "                          SELECTED|TEXT (id|name|surname|gender|...: 7 fields or more)\n"
    "  --close-after SECONDS   close each connection SECONDS after its login\n"
    "  --freeze-after SECONDS  stop servicing every connection SECONDS after a login\n"
    "  --login-delay SECONDS   answer each login SECONDS after it arrives; the login's times\n"
    "                          count from the answer\n"
    "  --remotes N             play N remote players walking circles (at most 1000)\n"
    "  --remote-cars M         drive M remote cars round their courses (at most 100)\n"
    "  --remote-loss PERCENT   lose that share of the remotes' batches (0 to 100)\n"
    "  --remote-jitter MS      delay each remotes' batch by 0 to MS milliseconds (at most 10000)\n"
    "  --seed N                seed the loss and the jitter (default 20240613)\n"
    "  --script FILE           send client-bound messages at set times after the login or after a\n"
    "                          text of the client's (JSON lines)\n"
    "  --log FILE              keep every record received and sent, decoded, with the wall time\n"
    "  --packages DIR          serve every package folder in DIR to logged-in clients\n"
    "  --voice-relay           pass voice between logged-in clients (ids 2000 + n)\n"
    "  --peer-at X,Y,Z         where each voice peer is announced to the others\n"
    "                          (default 110,200,10)\n"
    "  --help                  print this and exit\n";

namespace {

// ParseSettings refuses a name missing from this list before it looks at its branches. A name
// listed here without a branch would take the next argument as its value and be accepted without
// effect.
constexpr std::string_view kOptionNames[] = {
    "--port", "--auth-result", "--server-version", "--silent", "--kick", "--character", "--close-after",
    "--freeze-after", "--login-delay", "--remotes", "--remote-cars", "--remote-loss", "--remote-jitter", "--seed",
    "--script", "--log", "--packages", "--voice-relay", "--peer-at", "--help",
};

bool IsOption(std::string_view option) {
    return std::find(std::begin(kOptionNames), std::end(kOptionNames), option) != std::end(kOptionNames);
}

// Reads a whole number with no sign, space or trailing text: 12x fails because reading stops at
// the x. A number too big for T is refused by from_chars, a smaller one above the limit by the
// last test. In that second case value has already been overwritten, so callers must not use it
// after a false result.
template <typename T>
bool ParseWhole(std::string_view text, T& value, T limit) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value <= limit;
}

bool ParsePercent(std::string_view text, double& value) {
    double percent = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
    // Written as a negated range so that nan, for which every comparison is false, is refused too.
    if (error != std::errc() || end != text.data() + text.size() || !(percent >= 0 && percent <= 100)) return false;
    value = percent;
    return true;
}

// Takes zero and fractions but no negative or infinite time. The value is set only on success, so
// an option that was not given stays distinct from one given as 0.
bool ParseSeconds(std::string_view text, std::optional<double>& value) {
    double seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0) return false;
    value = seconds;
    return true;
}

// Three finite numbers separated by commas.
bool ParsePlace(std::string_view text, std::array<float, 3>& place) {
    // Collected apart, so a text that fails at its third number leaves the caller's place
    // unchanged.
    std::array<float, 3> read{};
    for (size_t i = 0; i < read.size(); ++i) {
        // The last number takes all the remaining text, so in 1,2,3,4 it is read from "3,4", stops
        // at the comma and fails. With only 1,2 the second number finds no comma and fails here.
        size_t comma = i + 1 < read.size() ? text.find(',') : text.size();
        if (comma == std::string_view::npos) return false;
        std::string_view part = text.substr(0, comma);
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), read[i]);
        if (error != std::errc() || end != part.data() + part.size() || !std::isfinite(read[i])) return false;
        // No comma follows the last number, so comma + 1 would pass the end there; the minimum
        // keeps the removal within the text.
        text.remove_prefix(std::min(text.size(), comma + 1));
    }
    place = read;
    return true;
}

}  // namespace

std::span<const std::string_view> SettingsOptionNames() { return kOptionNames; }

// Argument 0 is the program's name and is skipped. When an option is repeated, the last value
// stands.
std::optional<Settings> ParseSettings(int argc, const char* const* argv, std::string& error) {
    Settings settings;
    bool portGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        if (!IsOption(option)) {
            error = "unknown option " + std::string(option);
            return std::nullopt;
        }
        // Returns at once, so help needs no port. An error further left on the command line is
        // still reported first.
        if (option == "--help") return Settings{.help = true};
        if (option == "--silent") {
            settings.silent = true;
            continue;
        }
        if (option == "--voice-relay") {
            settings.voiceRelay = true;
            continue;
        }
        // Every option from here on takes a value. The next argument is used whatever it looks
        // like, so --kick --silent kicks with the text "--silent".
        if (i + 1 >= argc) {
            error = "missing value after " + std::string(option);
            return std::nullopt;
        }
        std::string_view value = argv[++i];
        bool ok = true;
        if (option == "--port") {
            ok = ParseWhole<uint16_t>(value, settings.port, 65535);
            portGiven = true;
        } else if (option == "--auth-result") {
            ok = ParseWhole<uint32_t>(value, settings.authResult, 255);
        } else if (option == "--server-version") {
            ok = ParseWhole<uint32_t>(value, settings.serverVersion, UINT32_MAX);
        } else if (option == "--kick") {
            settings.kick = std::string(value);
        } else if (option == "--character") {
            // Six bars make seven fields, and empty ones count: 1|Vi|Test|m|||0 passes, while
            // 1|Vi|Test|m|| has five bars and is refused.
            ok = std::count(value.begin(), value.end(), '|') >= 6;
            settings.character = std::string(value);
        } else if (option == "--close-after") {
            ok = ParseSeconds(value, settings.closeAfter);
        } else if (option == "--freeze-after") {
            ok = ParseSeconds(value, settings.freezeAfter);
        } else if (option == "--login-delay") {
            // ParseSeconds fills an optional, but this setting is a plain number with 0 for no
            // delay. After a failure the 0 is never used, as the settings are dropped below.
            std::optional<double> delay;
            ok = ParseSeconds(value, delay);
            settings.loginDelay = delay.value_or(0);
        } else if (option == "--remotes") {
            ok = ParseWhole<uint32_t>(value, settings.remotes, 1000);
        } else if (option == "--remote-cars") {
            ok = ParseWhole<uint32_t>(value, settings.remoteCars, 100);
        } else if (option == "--script") {
            settings.scriptPath = value;
        } else if (option == "--log") {
            settings.logPath = value;
        } else if (option == "--peer-at") {
            ok = ParsePlace(value, settings.peerAt);
        } else if (option == "--packages") {
            settings.packagesDir = value;
        } else if (option == "--remote-loss") {
            ok = ParsePercent(value, settings.remoteLoss);
        } else if (option == "--remote-jitter") {
            ok = ParseWhole<uint32_t>(value, settings.remoteJitterMs, 10000);
        } else if (option == "--seed") {
            ok = ParseWhole<uint64_t>(value, settings.seed, UINT64_MAX);
        }
        // One check serves all the branches; those that take any text leave ok true.
        if (!ok) {
            error = "bad value for " + std::string(option) + ": " + std::string(value);
            return std::nullopt;
        }
    }
    // Port 0 is a valid request for a free port, so the number alone cannot show whether the
    // option was given.
    if (!portGiven) {
        error = "--port is required (0 takes a free one)";
        return std::nullopt;
    }
    return settings;
}

}  // namespace GameServer
