#pragma once
// The server's record of what it received and sent: one JSON object a line, each with "t"
// (seconds since the server started) and "wall" (Unix seconds, to the millisecond), flushed after
// every line so that a test reads it while the server runs.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>

namespace GameServer {

class MessageLog {
public:
    MessageLog() = default;
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // An empty path writes nothing. False when the file cannot be created.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    void Write(nlohmann::json line);

private:
    std::FILE* file_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace GameServer
