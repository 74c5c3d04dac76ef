#pragma once
// What the web interface's process tests share: the game's server arguments, its stop, and
// server scripts that say one character line every second.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/game_server_process.h"

namespace WebUITesting {

inline std::vector<std::string> GameArguments(const Vantorel::Testing::GameServerProcess& server) {
    const std::string address = server.Address();
    return {"--vantorel-server-address=127.0.0.1",
            "--vantorel-server-port=" + address.substr(address.rfind(':') + 1), "--vantorel-token=tok-webui"};
}

// Stops the game with SIGTERM and checks that it ended well; its whole output.
inline std::string StopGame(TestSupport::ChildProcess& game) {
    game.Signal(SIGTERM);
    TestSupport::ChildResult result = game.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// A server script that sends the character line `text` (a JSON string's contents) at 1, 2, ...
// `seconds` seconds after the login. The browser's start takes from one to many seconds, and a
// line that comes before the page is lost: the first one the page sees is the one a test wants.
inline std::string EverySecond(const std::string& text, int seconds = 150) {
    std::string script;
    for (int second = 1; second <= seconds; ++second) {
        script += "{\"at\": " + std::to_string(second) + ", \"kind\": \"CharacterText\", \"text\": \"" + text + "\"}\n";
    }
    return script;
}

}  // namespace WebUITesting
