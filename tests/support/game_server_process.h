#pragma once
// The game server (build/bin/gameserver) as a separate process for tests: started on a free
// loopback port, with its message log in a temporary file, stopped with SIGTERM.
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Testing {

// The character a session's server plays from the login (`--character`), so that no character
// stage moves the player of a session that tests something else.
inline constexpr const char* kPlayingCharacter = "1|Vi|Test|m|||0";

class GameServerProcess {
public:
    // Starts the server with these extra options ("--port 0 --log FILE" are added).
    explicit GameServerProcess(std::vector<std::string> options);
    ~GameServerProcess();
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    bool started() const { return port_ != 0; }
    // "127.0.0.1:PORT".
    std::string Address() const;
    // Every line of the message log so far.
    std::vector<nlohmann::json> LogLines() const;
    // The log lines of received messages of one kind.
    std::vector<nlohmann::json> Received(int kind) const;
    // Sends a signal to the running server (SIGHUP reads its package folder again).
    void Signal(int signal);
    // SIGTERM, then the exit code (or -1 when it did not end within the limit).
    int Stop(std::chrono::seconds limit = std::chrono::seconds(20));

    static std::filesystem::path WriteScript(const std::string& name, const std::string& text);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    uint16_t port_ = 0;
    std::filesystem::path log_;
};

}  // namespace Vantorel::Testing
