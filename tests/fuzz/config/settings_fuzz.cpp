// Any settings.json: the stored settings read as an object, its page view never shows the login,
// and writing the settings back and reading them again gives what the pages were shown before.
#include <cstdlib>

#include "launcher/app/config_defaults.h"
#include "launcher/app/folders.h"
#include "launcher/app/public_config.h"
#include "launcher/app/settings.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/paths.h"
#include "tests/fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const testing_support::Sandbox sandbox;
    static const config::Config config = config::default_config_text();
    testing_support::Sandbox::write(*Win::ToHostPath(util::settings_path()), std::string(FuzzInput::Text(data, size)));
    config::Settings stored = config::load_settings();
    if (!stored.is_object()) std::abort();
    if (config::settings_view(config, stored).contains("auth")) std::abort();
    if (!config::save_settings(stored)) std::abort();
    if (config::load_settings().dump() != stored.dump()) std::abort();
    return 0;
}
