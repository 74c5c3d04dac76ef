/*
 * Speaks the Discord client's framed protocol over an already open pipe. A call encodes the body
 * as JSON behind an eight-byte header, writes it completely, then blocks until one reply frame has
 * been read and judged. The handshake and the activity command both go through exchange_frame,
 * which never closes the pipe; that stays with the caller.
 */
#include "launcher/game/discord_ipc.h"

#include <atomic>

#include "launcher/app/system_error.h"
#include "launcher/game/online_settings.h"
#include "platform/win/processes.h"

namespace discord {
namespace {

// Shifting puts the low byte first whatever the host's byte order: 41 becomes 29 00 00 00 in
// hexadecimal.
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t get_u32(std::string_view bytes) {
    std::uint32_t value = 0;
    // Needs at least four bytes. The cast to unsigned keeps a byte such as 0x80 from being
    // sign-extended and spoiling the higher bits.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

bool write_all(Win::HANDLE pipe, std::string_view bytes) {
    while (!bytes.empty()) {
        std::uint32_t written = 0;
        // A write may take only part of the bytes, hence the loop. A success that wrote nothing
        // counts as failure, or the loop would never end.
        if (!Win::WriteFile(pipe, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Exactly `size` bytes; a pipe that ends first is a failure (the system's error, or a broken pipe).
util::Result<std::string> read_exactly(Win::HANDLE pipe, std::size_t size) {
    // The whole size is allocated up front, so callers must bound it first. Size 0 returns an
    // empty string without touching the pipe.
    std::string bytes(size, '\0');
    std::size_t have = 0;
    while (have < size) {
        std::uint32_t got = 0;
        auto want = static_cast<std::uint32_t>(std::min<std::size_t>(size - have, 1u << 20));
        if (!Win::ReadFile(pipe, bytes.data() + have, want, &got)) return util::last_system_error();
        if (got == 0) return util::Failure{util::system_error_text(Win::ERROR_BROKEN_PIPE)};
        have += got;
    }
    return bytes;
}

bool is_error_event(const util::Json& body) {
    return body.is_object() && body.contains("evt") && body["evt"] == "ERROR";
}

}  // namespace

std::string encode_frame(std::uint32_t op, std::string_view body) {
    std::string frame;
    put_u32(frame, op);
    // The length counts bytes, not characters, which matters for Cyrillic text in UTF-8.
    put_u32(frame, static_cast<std::uint32_t>(body.size()));
    frame += body;
    return frame;
}

// The next frame on the pipe is taken as the reply; its nonce is not compared. Calls on one pipe
// must therefore not overlap.
util::Result<util::Json> exchange_frame(Win::HANDLE pipe, std::uint32_t op, const util::Json& body) {
    if (!write_all(pipe, encode_frame(op, body.dump()))) return util::last_system_error();
    util::Result<std::string> header = read_exactly(pipe, 8);
    if (!header) return util::Failure{header.error()};
    std::uint32_t reply_op = get_u32(header.value());
    std::uint32_t length = get_u32(std::string_view(header.value()).substr(4));
    // Checked before the body's buffer is allocated. The body stays unread, so the pipe is no
    // longer at a frame boundary and should not be used for another exchange.
    if (length > kMaxReplyBytes) return util::Failure{"frame too large"};
    util::Result<std::string> reply = read_exactly(pipe, length);
    if (!reply) return util::Failure{reply.error()};
    // Judged only after the body has been read, so a refusal leaves no remainder of its frame in
    // the pipe.
    if (reply_op == kOpClose) return util::Failure{"discord refused"};
    util::Result<util::Json> parsed = util::parse_json(reply.value());
    util::Json answer = parsed ? std::move(parsed).value() : util::Json(nullptr);
    if (is_error_event(answer)) return util::Failure{"discord refused"};
    return answer;
}

util::Json handshake_body() {
    return {{"v", 1}, {"client_id", std::string(online::discord_application_id())}};
}

std::string next_nonce() {
    // Atomic, so concurrent callers still get distinct numbers.
    static std::atomic<std::uint64_t> counter{0};
    return "vantorel-" + std::to_string(Win::GetCurrentProcessId()) + "-" + std::to_string(counter++);
}

util::Result<util::Json> build_activity_command(Win::HANDLE pipe, const util::Json& activity) {
    util::Json command = util::Json::object();
    command["cmd"] = "SET_ACTIVITY";
    command["args"] = {{"pid", Win::GetCurrentProcessId()}, {"activity", activity}};
    command["nonce"] = next_nonce();
    return exchange_frame(pipe, kOpFrame, command);
}

}  // namespace discord
