// Any remote configuration laid over the built-in one: an overlay that is no truthy object
// changes nothing, an object's plain values replace the base's, and the pages' views of the
// result can be sent as JSON.
#include <cstdlib>

#include "launcher/app/config_defaults.h"
#include "launcher/app/config_merge.h"
#include "launcher/app/json.h"
#include "launcher/app/json_values.h"
#include "launcher/app/public_config.h"
#include "tests/fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const config::Config base = config::default_config_text();
    util::Result<util::Json> overlay = util::parse_json(FuzzInput::Text(data, size));
    if (!overlay) return 0;
    config::Config merged = config::merge_config(base, overlay.value());
    (void)config::public_view(merged).dump();
    (void)config::settings_view(merged, config::Settings::object()).dump();
    if (!overlay.value().is_object() || !util::json_truthy(overlay.value())) {
        if (merged != base) std::abort();
        return 0;
    }
    for (const auto& [key, value] : overlay.value().items()) {
        if (key != "projects" && !value.is_object() && merged[key] != value) std::abort();
    }
    return 0;
}
