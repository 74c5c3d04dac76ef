#pragma once
// The launcher's self-test ("--selftest" in application mode): no window, no web runtime check.
// It runs the start checks, then writes one report of what the services answer for every project
// to "vantorel-launcher-selftest.json" in the temporary folder.
#include "launcher/app/json.h"

namespace app {

// The report; in test mode with VANTOREL_SELFTEST_LAUNCH set it also holds the launch test's
// entries (config, settings, readiness, profile, updateInstall, launch).
util::Json selftest_report();

// Logs the start line, makes the report and writes it (a write error is ignored).
void run_selftest();

}  // namespace app
