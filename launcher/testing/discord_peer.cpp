/*
 * Plays the client side of a framed socket protocol: each frame is an op and a body length, four
 * bytes each, followed by the body. A thread accepts one connection at a time, records every frame
 * read from it and answers according to the chosen behaviour. Tests watch progress through copies
 * of the frames and the connection count, taken under mutex_, which also guards the stop and
 * release flags.
 */
#include "launcher/testing/discord_peer.h"

#include <chrono>

#include "tests/support/eventually.h"

namespace testing_support {

// Parsing runs with exceptions off, so bad input gives a discarded value, which becomes null here.
util::Json IpcFrame::json() const {
    util::Json parsed = util::Json::parse(body, nullptr, false);
    return parsed.is_discarded() ? util::Json(nullptr) : parsed;
}

namespace {

constexpr int kPollMs = 10;

// Creates the folder inside the initializer, so it exists before XDG_RUNTIME_DIR names it.
std::string created_folder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace

DiscordRuntime::DiscordRuntime(const std::filesystem::path& folder)
    : folder_(folder), variable_("XDG_RUNTIME_DIR", created_folder(folder)) {}

std::string ipc_frame_bytes(std::uint32_t op, std::string_view body) {
    std::string frame;
    for (std::uint32_t value : {op, static_cast<std::uint32_t>(body.size())}) {
        // Lowest byte first, whatever the host's byte order: a body of 300 bytes (0x12C) gives 2C
        // 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) frame += static_cast<char>((value >> shift) & 0xFF);
    }
    return frame + std::string(body);
}

std::optional<IpcFrame> read_ipc_frame(Win::Testing::UnixTestConnection& client) {
    constexpr int kWaitMs = 20000;
    std::optional<std::string> header = client.ReadExactly(8, kWaitMs);
    if (!header) return std::nullopt;
    auto u32 = [&](size_t at) {
        std::uint32_t value = 0;
        // Starts at the highest byte and shifts left, undoing ipc_frame_bytes: 2C 01 00 00 becomes
        // 300 again. The cast to unsigned char stops bytes from 0x80 up from being sign-extended.
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>((*header)[at + size_t(i)]);
        return value;
    };
    std::optional<std::string> body = client.ReadExactly(u32(4), kWaitMs);
    if (!body) return std::nullopt;
    return IpcFrame{u32(0), *body};
}

bool write_ipc_frame(Win::Testing::UnixTestConnection& client, std::uint32_t op, std::string_view body) {
    return client.Write(ipc_frame_bytes(op, body));
}


FakeDiscordClient::FakeDiscordClient(const std::filesystem::path& pipe, Behaviour behaviour)
    : behaviour_(behaviour), listener_(pipe), thread_([this] { serve(); }) {}

FakeDiscordClient::~FakeDiscordClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
}

std::vector<IpcFrame> FakeDiscordClient::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

int FakeDiscordClient::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// Each check takes the lock only for the copy, so the serving thread can add frames between
// checks.
bool FakeDiscordClient::wait_for_frames(std::size_t count) const {
    return TestSupport::Eventually([&] { return frames().size() >= count; });
}

bool FakeDiscordClient::wait_for_connections(int count) const {
    return TestSupport::Eventually([&] { return connections() >= count; });
}

void FakeDiscordClient::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
}

bool FakeDiscordClient::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void FakeDiscordClient::serve() {
    while (!stopping()) {
        std::optional<Win::Testing::UnixTestConnection> launcher = listener_.Accept(kPollMs);
        if (!launcher) continue;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        // With HangUp the connection is counted but never read, and its object is dropped at the
        // end of this pass.
        if (behaviour_ != Behaviour::HangUp) serve_connection(*launcher);
    }
}

std::string FakeDiscordClient::reply_to(const IpcFrame& frame) {
    if (frame.op == 0) {
        return behaviour_ == Behaviour::RefuseHandshake
                   ? ipc_frame_bytes(2, R"({"code":4000,"message":"Invalid Client ID"})")
                   : ipc_frame_bytes(1, kReadyDispatch);
    }
    util::Json command = frame.json();
    // value() throws on anything but an object, so a body that is not one is answered with an
    // empty cmd and nonce.
    if (!command.is_object()) command = util::Json::object();
    util::Json answer = {{"cmd", command.value("cmd", "")}, {"evt", nullptr}, {"nonce", command.value("nonce", "")}};
    return ipc_frame_bytes(1, answer.dump());
}

void FakeDiscordClient::serve_connection(Win::Testing::UnixTestConnection& launcher) {
    while (!stopping()) {
        // Waiting in short turns lets an idle connection notice stopping(); read_ipc_frame could
        // block for 20 s.
        if (!launcher.WaitReadable(kPollMs)) continue;
        std::optional<IpcFrame> frame = read_ipc_frame(launcher);
        if (!frame) return;  // the launcher closed its end
        {
            std::lock_guard lock(mutex_);
            // Recorded before the reply, so wait_for_frames can see a command whose answer is
            // still held.
            frames_.push_back(*frame);
        }
        // Handshakes (op 0) pass straight through. Nothing resets released_, so after one
        // release() later commands are not held either. Stopping ends the wait too, which lets the
        // destructor join.
        if (frame->op != 0 && behaviour_ == Behaviour::HoldCommandReplies) {
            while (!stopping()) {
                {
                    std::lock_guard lock(mutex_);
                    if (released_) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (!launcher.Write(reply_to(*frame))) return;
        if (frame->op != 0 && behaviour_ == Behaviour::DropAfterFirstCommand) {
            std::lock_guard lock(mutex_);
            // The count spans connections: only the first command of the object's life drops its
            // connection, and a client that reconnects keeps being served.
            if (++commands_answered_ == 1) return;
        }
    }
}

}  // namespace testing_support
