#pragma once
// The stand-in game in a session with the game server, as the cross-process tests of the bundle's
// scripts start it and read what it left behind.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace TestSupport {

// The shipped vantorel.ini with the in-game browser off.
std::string ShippedOptionsWithoutBrowser();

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

// The arguments of each call of the function among the native calls that `--engine-calls` kept.
std::vector<nlohmann::json> ArgumentsOf(const std::vector<nlohmann::json>& calls, const std::string& function);

}  // namespace TestSupport
