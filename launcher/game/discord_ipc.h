#pragma once
// The Discord desktop client's local IPC: frames over a named pipe. A frame is an unsigned 32-bit
// little-endian operation code, an unsigned 32-bit little-endian length and that many bytes of
// UTF-8 JSON; replies have the same layout.
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/app/json.h"
#include "launcher/app/result.h"
#include "platform/win/files.h"

namespace discord {

inline constexpr std::uint32_t kOpHandshake = 0;
inline constexpr std::uint32_t kOpFrame = 1;
inline constexpr std::uint32_t kOpClose = 2;
inline constexpr std::uint32_t kMaxReplyBytes = 0x100000;

std::string encode_frame(std::uint32_t op, std::string_view body);

// Writes one frame and reads one reply frame. Errors: the system's error of a failed write or
// read; "frame too large" for a reply longer than kMaxReplyBytes (refused before anything is
// read into memory); "discord refused" for a reply with kOpClose or a body whose `evt` is
// "ERROR". A body that is no valid JSON reads as null and counts as an answer.
util::Result<util::Json> exchange_frame(Win::HANDLE pipe, std::uint32_t op, const util::Json& body);

// {"v": 1, "client_id": "<the presence application id>"}.
util::Json handshake_body();

// "vantorel-<process id>-<n>", n counting from 0 across the whole process.
std::string next_nonce();

// The SET_ACTIVITY command with the activity (null clears the presence), exchanged as a frame.
util::Result<util::Json> build_activity_command(Win::HANDLE pipe, const util::Json& activity);

}  // namespace discord
