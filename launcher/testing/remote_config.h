#pragma once
// For tests in one process: the launcher's configuration with a test's overlay, served as the
// remote overlay (test mode only) and fetched once into the process-wide cache.
#include <cstdlib>

#include "launcher/app/config.h"
#include "launcher/testing/scripted_http.h"

namespace testing_support {

inline void use_remote_config(ScriptedHttp& http, const util::Json& overlay) {
    http.answer("/remote-config.json", overlay.dump());
    setenv("VANTOREL_REMOTE_CONFIG_URL", http.url("/remote-config.json").c_str(), 1);
    config::fetch_remote_config();
    unsetenv("VANTOREL_REMOTE_CONFIG_URL");
}

}  // namespace testing_support
