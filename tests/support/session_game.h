#pragma once
// The stand-in game in a session with the game server, as the cross-process tests of the bundle's
// scripts start it and read what it left behind.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_server_process.h"

namespace TestSupport {

// The shipped vantorel.ini with the in-game browser off.
std::string ShippedOptionsWithoutBrowser();

// The game's arguments that log in to the server with the token.
std::vector<std::string> ServedBy(const Vantorel::Testing::GameServerProcess& server, const std::string& token);

// The arguments of each call of the function among the native calls that `--engine-calls` kept.
std::vector<nlohmann::json> ArgumentsOf(const std::vector<nlohmann::json>& calls, const std::string& function);

}  // namespace TestSupport
