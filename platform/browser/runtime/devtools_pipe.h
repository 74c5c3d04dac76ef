#pragma once
// A DevTools protocol client over Chromium's --remote-debugging-pipe: the browser reads commands
// from its file descriptor 3 and writes answers and events to its descriptor 4, each message one
// JSON text ended by a NUL byte. One reader thread hands events to a handler and answers to the
// callers that wait for them.
#include <sys/types.h>

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace BrowserRuntime {

class DevToolsPipe {
public:
    using EventHandler = std::function<void(const std::string& method, const nlohmann::json& params,
                                            const std::string& sessionId)>;

    ~DevToolsPipe();

    // Starts the program with the arguments and the pipe on descriptors 3 and 4. False when it
    // cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, EventHandler onEvent);
    // Sends a command; the answer is dropped.
    void Send(const std::string& method, nlohmann::json params, const std::string& sessionId = {});
    // Sends a command; the reader thread hands its answer (the whole message) to `onAnswer`.
    void Request(const std::string& method, nlohmann::json params, const std::string& sessionId,
                 std::function<void(const nlohmann::json& answer)> onAnswer);
    // Sends a command and waits (at most `limit`) for its answer's "result"; none on an error
    // answer, a time-out or a closed pipe. A browser that is still starting answers only once it
    // is up: its first commands need a longer limit on a busy machine.
    std::optional<nlohmann::json> Call(const std::string& method, nlohmann::json params,
                                       const std::string& sessionId = {},
                                       std::chrono::seconds limit = std::chrono::seconds(10));
    // Closes the pipe and waits (at most 5 s, then kills it) for the program to end.
    void Stop();

private:
    int64_t Write(const std::string& method, nlohmann::json params, const std::string& sessionId, bool awaitAnswer,
                  std::function<void(const nlohmann::json&)> onAnswer = {});
    void ReadLoop();

    pid_t child_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::thread reader_;
    EventHandler onEvent_;
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable answered_;
    int64_t nextId_ = 1;
    bool closed_ = false;
    std::map<int64_t, std::optional<nlohmann::json>> answers_;
    std::map<int64_t, std::function<void(const nlohmann::json&)>> callbacks_;
};

}  // namespace BrowserRuntime
