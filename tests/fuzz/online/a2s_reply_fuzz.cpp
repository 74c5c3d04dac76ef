// Any datagram from the game server's query port: a challenge gives at most four bytes, and any
// other reply a status that is online, keeps the measured ping and holds only well-formed text,
// so that the pages can be sent it as JSON.
#include <cstdlib>
#include <string>

#include "launcher/game/a2s_query.h"
#include "tests/fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view datagram = FuzzInput::Text(data, size);
    std::string challenge;
    if (status::a2s_challenge(datagram, challenge)) {
        if (challenge.size() > 4) std::abort();
        return 0;
    }
    constexpr std::uint64_t kPingMs = 37;
    util::Json reply = status::a2s_reply_status(datagram, kPingMs);
    if (reply.value("online", false) != true || reply.value("ping", std::uint64_t{0}) != kPingMs) std::abort();
    (void)reply.dump();  // throws, and so ends the run, on text that is not well-formed UTF-8
    return 0;
}
