#pragma once
// For tests: the Discord client's end of its local IPC. The pipes discord-ipc-N are Unix sockets
// in a runtime folder of the test's own (XDG_RUNTIME_DIR points there while the object lives),
// served by the test thread itself: accept a client, read its frames, answer them.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/app/json.h"
#include "platform/win/scoped_host_variable.h"
#include "platform/win/test_peers.h"

namespace testing_support {

struct IpcFrame {
    std::uint32_t op = 0;
    std::string body;
    util::Json json() const;  // null when the body is no JSON
};

class DiscordRuntime {
public:
    explicit DiscordRuntime(const std::filesystem::path& folder);
    DiscordRuntime(const DiscordRuntime&) = delete;
    DiscordRuntime& operator=(const DiscordRuntime&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path pipe(int index) const { return folder_ / ("discord-ipc-" + std::to_string(index)); }

private:
    std::filesystem::path folder_;
    Win::Testing::ScopedHostVariable variable_;
};

// One frame from the client; none when it closes or 20 s pass.
std::optional<IpcFrame> read_ipc_frame(Win::Testing::UnixTestConnection& client);
bool write_ipc_frame(Win::Testing::UnixTestConnection& client, std::uint32_t op, std::string_view body);

// The client's frame with its little-endian header, as it travels.
std::string ipc_frame_bytes(std::uint32_t op, std::string_view body);

// The answer to a handshake that the real client gives: a READY dispatch.
inline constexpr std::string_view kReadyDispatch = R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})";

}  // namespace testing_support

namespace testing_support {

// A Discord client on one pipe, serving on a thread of its own: it accepts the launcher, reads
// its frames and answers as its behaviour says. Every frame it receives is kept.
class FakeDiscordClient {
public:
    enum class Behaviour {
        Answer,                 // READY to the handshake, an echo of cmd and nonce to commands
        RefuseHandshake,        // a close frame to the handshake
        HangUp,                 // closes every connection at once
        HoldCommandReplies,     // answers the handshake; command replies wait for release()
        DropAfterFirstCommand,  // answers the first command, then closes the connection
    };

    FakeDiscordClient(const std::filesystem::path& pipe, Behaviour behaviour);
    ~FakeDiscordClient();
    FakeDiscordClient(const FakeDiscordClient&) = delete;
    FakeDiscordClient& operator=(const FakeDiscordClient&) = delete;

    std::vector<IpcFrame> frames() const;
    int connections() const;
    // Real-time waits, bounded by 20 s.
    bool wait_for_frames(std::size_t count) const;
    bool wait_for_connections(int count) const;
    // Lets held command replies go out.
    void release();

private:
    void serve();
    void serve_connection(Win::Testing::UnixTestConnection& launcher);
    bool stopping() const;
    std::string reply_to(const IpcFrame& frame);

    Behaviour behaviour_;
    Win::Testing::UnixSocketTestListener listener_;
    mutable std::mutex mutex_;
    std::vector<IpcFrame> frames_;
    int connections_ = 0;
    int commands_answered_ = 0;
    bool released_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace testing_support
