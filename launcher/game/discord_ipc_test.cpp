/*
 * Checks the framed exchange byte by byte over a real local connection, with the test playing the
 * Discord client. Replies are usually queued before the launcher's call, because exchange_frame
 * blocks until it has one; afterwards the test reads what the launcher sent. The cases cover the
 * handshake, refusals, the size limit, a closed connection and the numbering of commands.
 */
#include "launcher/game/discord_ipc.h"

#include <gtest/gtest.h>

#include <future>

#include "launcher/game/online_settings.h"
#include "launcher/testing/discord_peer.h"
#include "platform/win/processes.h"
#include "platform/win/temporary_machine.h"

namespace discord {
namespace {

using testing_support::DiscordRuntime;
using testing_support::ipc_frame_bytes;
using Win::Testing::UnixSocketTestListener;
using Win::Testing::UnixTestConnection;

// The launcher's end and the client's end of pipe 0. The client's answer is written before the
// launcher's call, so one thread plays both ends.
class DiscordIpcTest : public testing::Test {
protected:
    void SetUp() override {
        // The listener already exists as a member, so opening the pipe can succeed before the
        // connection is accepted below.
        pipe_ = Win::CreateFile("\\\\?\\pipe\\discord-ipc-0", Win::GENERIC_READ | Win::GENERIC_WRITE, 0, Win::OPEN_EXISTING);
        ASSERT_NE(pipe_, Win::INVALID_HANDLE_VALUE);
        auto accepted = listener_.Accept(5000);
        ASSERT_TRUE(accepted);
        client_.emplace(std::move(*accepted));
    }
    void TearDown() override {
        // An ASSERT that fails in SetUp still leads here, so the handle may never have been
        // opened.
        if (pipe_ != Win::INVALID_HANDLE_VALUE) Win::CloseHandle(pipe_);
    }

    // The order of these members matters: the runtime folder is built inside the machine's scratch
    // folder and the listener on a path from the runtime. Destruction runs the other way round.
    Win::TemporaryMachine machine_;
    DiscordRuntime runtime_{machine_.Scratch() / "runtime"};
    UnixSocketTestListener listener_{runtime_.pipe(0)};
    std::optional<UnixTestConnection> client_;
    Win::HANDLE pipe_ = Win::INVALID_HANDLE_VALUE;
};

TEST_F(DiscordIpcTest, TheHandshakeTravelsAsTheClientExpectsIt) {
    ASSERT_TRUE(client_->Write(ipc_frame_bytes(kOpFrame, testing_support::kReadyDispatch)));
    util::Result<util::Json> reply = exchange_frame(pipe_, kOpHandshake, handshake_body());
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply.value()["evt"], "READY");

    // Written out as text to pin the exact bytes, including the order of the keys. With a
    // 19-character id the body is 41 bytes long.
    std::string body = R"({"v":1,"client_id":")" + std::string(online::discord_application_id()) + "\"}";
    // Operation code 0, then the length with its low byte first. The explicit sizes are needed
    // because a plain literal would end at its first zero byte. One length byte and three zeros
    // suffice while the body is shorter than 256 bytes.
    std::string expected = std::string("\0\0\0\0", 4) + static_cast<char>(body.size()) + std::string(3, '\0') + body;
    EXPECT_EQ(client_->ReadExactly(expected.size(), 5000), expected);
    EXPECT_EQ(online::discord_application_id().size(), 19u);
}

TEST_F(DiscordIpcTest, RefusalsAndOversizedRepliesAreErrors) {
    struct Case {
        const char* what;
        std::string reply;
        std::string error;  // empty: an answer
        util::Json answer;
    };
    // A header alone: the operation code is kept and the length replaced by 0x00100001, one byte
    // over the limit. No body follows, so the call can only return if it refuses on the header.
    std::string oversized = ipc_frame_bytes(kOpFrame, "").substr(0, 4) + std::string("\x01\x00\x10\x00", 4);
    // The reply of exactly 1 MiB consists of spaces: it passes the size limit, is no valid JSON
    // and so reads as null. Together with the oversized header it pins the limit from both sides.
    const Case cases[] = {
        {"an answer", ipc_frame_bytes(kOpFrame, R"({"cmd":"SET_ACTIVITY","evt":null})"), "",
         {{"cmd", "SET_ACTIVITY"}, {"evt", nullptr}}},
        {"no JSON", ipc_frame_bytes(kOpFrame, "not json"), "", nullptr},
        {"exactly 1 MiB", ipc_frame_bytes(kOpFrame, std::string(kMaxReplyBytes, ' ')), "", nullptr},
        {"an error event", ipc_frame_bytes(kOpFrame, R"({"evt":"ERROR","data":{"code":4000}})"), "discord refused", {}},
        {"close", ipc_frame_bytes(kOpClose, R"({"code":4000,"message":"Invalid Client ID"})"), "discord refused", {}},
        {"over 1 MiB", oversized, "frame too large", {}},
    };
    // All cases share one connection, so each must leave both directions empty. Replies are
    // consumed up to their end, and the request is read back at the bottom of the loop.
    for (const Case& c : cases) {
        // A long reply fills the socket's buffer before the launcher reads: written alongside.
        auto written = std::async(std::launch::async, [&] { return client_->Write(c.reply); });
        util::Result<util::Json> reply = exchange_frame(pipe_, kOpFrame, {{"cmd", "x"}});
        // Waits for the writer before the client's end is used again, and tells a failed write by
        // the test apart from a wrong answer.
        ASSERT_TRUE(written.get()) << c.what;
        // A successful result has an empty error text, so the same comparison serves answers and
        // failures.
        EXPECT_EQ(reply.error(), c.error) << c.what;
        if (c.error.empty() && reply) {
            EXPECT_EQ(reply.value(), c.answer) << c.what;
        }
        std::string sent = ipc_frame_bytes(kOpFrame, R"({"cmd":"x"})");
        EXPECT_EQ(client_->ReadExactly(sent.size(), 5000), sent) << c.what;
    }
}

TEST_F(DiscordIpcTest, AClosedPipeIsTheSystemsError) {
    client_->Close();
    util::Result<util::Json> reply = exchange_frame(pipe_, kOpHandshake, handshake_body());
    ASSERT_FALSE(reply);
    // Which error appears depends on where the closed end is noticed: 109 belongs to reading from
    // the pipe, 232 to writing into it.
    EXPECT_TRUE(reply.error() == "The pipe has been ended. (os error 109)" ||
                reply.error() == "The pipe is being closed. (os error 232)")
        << reply.error();
}

TEST_F(DiscordIpcTest, ActivityCommandsCarryTheProcessAndANonceThatCounts) {
    std::string prefix = "vantorel-" + std::to_string(Win::GetCurrentProcessId()) + "-";
    std::vector<util::Json> sent;
    // One command sets a presence and one clears it with null. The Cyrillic text also checks a
    // body whose byte length differs from its character count.
    for (const util::Json& activity : {util::Json({{"state", "Сервер оффлайн"}}), util::Json(nullptr)}) {
        ASSERT_TRUE(client_->Write(ipc_frame_bytes(kOpFrame, "{}")));
        ASSERT_TRUE(build_activity_command(pipe_, activity));
        auto frame = testing_support::read_ipc_frame(*client_);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->op, kOpFrame);
        sent.push_back(frame->json());
    }
    ASSERT_EQ(sent.size(), 2u);
    std::string first_nonce = sent[0]["nonce"];
    ASSERT_TRUE(first_nonce.starts_with(prefix));
    // The counter is shared by the whole process and may have advanced already, so only the step
    // from the first nonce to the second is fixed, not the start value.
    std::uint64_t first = std::stoull(first_nonce.substr(prefix.size()));
    EXPECT_EQ(sent[1]["nonce"], prefix + std::to_string(first + 1));
    // The nonce was checked above and varies from run to run; without it the whole remaining
    // command can be compared as text.
    sent[0].erase("nonce");
    EXPECT_EQ(sent[0].dump(), R"({"cmd":"SET_ACTIVITY","args":{"pid":)" + std::to_string(Win::GetCurrentProcessId()) +
                                  R"(,"activity":{"state":"Сервер оффлайн"}}})");
    // The activity key must be sent as an explicit null, since that is what clears the presence.
    EXPECT_EQ(sent[1]["args"]["activity"], nullptr);
}

}  // namespace
}  // namespace discord
