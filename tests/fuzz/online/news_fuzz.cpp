// Any answer of the news endpoint: null leaves the built-in news; any other value gives remote
// news whose items are the answer's when it has them, and which can be sent to the pages as JSON.
#include <cstdlib>

#include "launcher/app/json.h"
#include "launcher/app/json_values.h"
#include "launcher/game/status.h"
#include "tests/fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    util::Result<util::Json> answer = util::parse_json(FuzzInput::Text(data, size));
    if (!answer) return 0;
    std::optional<util::Json> news = status::remote_news(answer.value());
    if (news.has_value() == answer.value().is_null()) std::abort();
    if (!news) return 0;
    (void)news->dump();
    if (news->size() != 2 || news->value("remote", false) != true) std::abort();
    const util::Json* items = util::json_find(answer.value(), "items");
    if (items != nullptr && util::json_truthy(*items) && (*news)["items"] != *items) std::abort();
    return 0;
}
