// Any answer of a server's status endpoint, laid over what the query port said (nothing, or an
// information reply): an object answer sets its keys but keeps the query port's ping and source,
// any other answer changes nothing, and the status can be sent to the pages as JSON.
#include <cstdlib>
#include <string>

#include "launcher/app/json.h"
#include "launcher/app/json_values.h"
#include "launcher/game/a2s_query.h"
#include "launcher/game/status.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

constexpr std::uint64_t kQueryPingMs = 12;
constexpr std::uint64_t kRequestMs = 340;

util::Json QueryPortStatus() {
    using namespace std::string_literals;
    std::string info = "\xFF\xFF\xFF\xFFI\x11Night City RP\0north_oak\0cyberpunk\0Cyberpunk 2077\0\0\0\x05\x20"s;
    return status::a2s_reply_status(info, kQueryPingMs);
}

void CheckOver(const util::Json& before, const util::Json& answer) {
    util::Json after = before;
    status::apply_status_answer(answer, kRequestMs, after);
    (void)after.dump();
    if (!answer.is_object()) {
        if (after != before) std::abort();
        return;
    }
    const util::Json* online = util::json_find(answer, "online");
    if (after["online"] != (online != nullptr && !online->is_null() ? *online : util::Json(true))) std::abort();
    bool queried = before.contains("source");
    if (after["ping"] != (queried ? kQueryPingMs : kRequestMs)) std::abort();
    if (after["source"] != (queried ? "a2s" : "http")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const util::Json queried = QueryPortStatus();
    util::Result<util::Json> answer = util::parse_json(FuzzInput::Text(data, size));
    if (!answer) return 0;
    CheckOver(status::offline_status(), answer.value());
    CheckOver(queried, answer.value());
    return 0;
}
