// Any bytes from the Discord client's end of its pipe, read as the reply to one frame of the
// launcher: an answer comes only from a whole frame that is no close frame, and a length beyond
// the limit is refused before its body is waited for.
#include <cstdlib>

#include "launcher/game/discord_ipc.h"
#include "platform/win/scoped_host_variable.h"
#include "platform/win/temporary_machine.h"
#include "platform/win/test_peers.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

// The client's pipe in a runtime folder of the run's own.
struct DiscordEnd {
    Win::TemporaryMachine machine;
    Win::Testing::ScopedHostVariable runtime{"XDG_RUNTIME_DIR", machine.Scratch().string()};
    Win::Testing::UnixSocketTestListener listener{machine.Scratch() / "discord-ipc-0"};
};

std::uint32_t Le32(std::string_view bytes, size_t at) {
    std::uint32_t value = 0;
    for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void CheckReply(std::string_view reply, const util::Result<util::Json>& answer) {
    bool whole = reply.size() >= 8 && reply.size() - 8 >= Le32(reply, 4);
    bool tooLong = reply.size() >= 8 && Le32(reply, 4) > discord::kMaxReplyBytes;
    if (tooLong && (answer || answer.error() != "frame too large")) std::abort();
    if (answer && (!whole || Le32(reply, 0) == discord::kOpClose)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DiscordEnd discord;
    std::string_view reply = FuzzInput::Text(data, size);
    Win::HANDLE pipe = Win::CreateFile("\\\\?\\pipe\\discord-ipc-0", Win::GENERIC_READ | Win::GENERIC_WRITE, 0, Win::OPEN_EXISTING);
    std::optional<Win::Testing::UnixTestConnection> client = discord.listener.Accept(10000);
    if (pipe == Win::INVALID_HANDLE_VALUE || !client || !client->Write(reply)) std::abort();
    client->EndWrites();
    CheckReply(reply, discord::exchange_frame(pipe, discord::kOpFrame, util::Json{{"cmd", "SET_ACTIVITY"}}));
    Win::CloseHandle(pipe);
    return 0;
}
