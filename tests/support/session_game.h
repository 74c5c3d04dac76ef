#pragma once
// The stand-in game in a session with the game server, as the cross-process tests of the bundle's
// scripts start it and read what it left behind.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace TestSupport {

// The shipped vantorel.ini with the in-game browser off.
std::string ShippedOptionsWithoutBrowser();

// The game folder as a session test plays it: the bundle's r6 folder, the test's own scripts
// (files or folders, below the source tree) in r6/scripts/`testFolder`, and the shipped options
// without the in-game browser.
void LayOutBundle(const GameFolder& game, const std::string& testFolder, const std::vector<std::string>& testScripts);

// The game folder of a session with the in-game browser: the bundle's r6 folder, the shipped
// options followed by `moreOptions` (ini lines), and the bundle's pages copied from `uiFolder`.
void LayOutBundleWithPages(const GameFolder& game, const std::string& testFolder, const std::filesystem::path& uiFolder,
                           const std::string& moreOptions = "");

// Starts the game of such a folder at 60 frames a second with the browser, playing the player's
// events (lines of --player-events), logged in to the server with the token; `moreArguments` go to
// the game after its own.
std::unique_ptr<ChildProcess> StartWithBrowser(const GameFolder& game, const std::string& playerEvents,
                                               const Vantorel::Testing::GameServerProcess& server, const std::string& token,
                                               const std::vector<std::string>& moreArguments = {});

// The game server on a script of timed lines (`lines`, written as GameServerProcess::WriteScript
// writes `name`) beside its other options, playing a character from the login; the script is
// removed once the server has stopped.
class ScriptedServer : public Vantorel::Testing::GameServerProcess {
public:
    ScriptedServer(const std::string& name, const std::string& lines, std::vector<std::string> options);
    ~ScriptedServer();

private:
    ScriptedServer(std::filesystem::path script, std::vector<std::string> options);

    std::filesystem::path script_;
};

// The game's arguments that log in to the server with the token.
std::vector<std::string> ServedBy(const Vantorel::Testing::GameServerProcess& server, const std::string& token);

// What a game in a session printed and left behind.
struct PlayedGame {
    ChildResult result;
    std::vector<nlohmann::json> calls;   // each native call the scripts made
    std::vector<nlohmann::json> frames;  // the world after each frame

    const std::string& Output() const { return result.output; }
};

// The game in the folder with `hostArguments`, logged in to the server with the token, its native
// calls and its world kept in the folder (`--engine-calls`, `--dump-world`) and read once it ended.
PlayedGame PlayServed(const GameFolder& game, std::vector<std::string> hostArguments,
                      const Vantorel::Testing::GameServerProcess& server, const std::string& token);

// How a game that a test stopped ended: whether what the test waited for came first.
struct StoppedGame {
    bool reached = false;
    ChildResult result;
};

// Waits up to `patience` (looking every 0.1 s) until `done` holds, then stops the game with SIGTERM
// and reads what it printed.
StoppedGame StopWhen(ChildProcess& running, const std::function<bool()>& done, std::chrono::seconds patience);

// What a session that a test stopped left behind: StopWhen's end, then the character texts that
// reached the server and the scripts' native calls that `--engine-calls` kept in `calls`.
struct SessionTrace {
    bool reached = false;
    ChildResult result;
    std::vector<std::string> received;
    std::vector<nlohmann::json> calls;
};
SessionTrace StopAndRead(ChildProcess& running, const Vantorel::Testing::GameServerProcess& server, const std::filesystem::path& calls,
                         const std::function<bool()>& done, std::chrono::seconds patience);

// What the game's output tells of its scripts going wrong, a line each: files left out at the
// load, a script error; empty when neither.
std::string ScriptFaults(const std::string& output);

// The server's script of texts of one kind ("CharacterText", "SyncText"): each at its seconds after
// the login.
std::string TextScript(const std::string& kind, const std::vector<std::pair<double, std::string>>& lines);

// The entity of a `--dump-world` frame that `wanted` picks; null when none does.
const nlohmann::json* FindEntity(const nlohmann::json& frame, const std::function<bool(const nlohmann::json&)>& wanted);
// The local player in a `--dump-world` frame, which always holds it.
const nlohmann::json& PlayerIn(const nlohmann::json& frame);

// The entities spawned for the remote player, in order, as the test scripts log them
// ("[copies] NETID spawned as ENTITY").
std::vector<uint64_t> CopiesLogged(const std::string& output, const std::string& netId);

// The character texts that reached the server, in order.
std::vector<std::string> ReceivedCharacterTexts(const Vantorel::Testing::GameServerProcess& server);

// The arguments of each call of the function among the native calls that `--engine-calls` kept.
std::vector<nlohmann::json> ArgumentsOf(const std::vector<nlohmann::json>& calls, const std::string& function);

}  // namespace TestSupport
