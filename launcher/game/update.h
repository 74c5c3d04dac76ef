#pragma once
// The launcher updates itself. update_check asks the configured release source whether a version
// newer than this one is published; update_install downloads that version's setup program with
// "update-progress" events, checks its SHA-256 digest, starts it silently over this installation
// ("--silent", "--dir=<own folder>", "--launch") and ends the launcher half a second later.
// Nothing unchecked runs: a release without a digest is refused, and the written setup is read
// back and checked again right before it starts. The download is bounded (update_download.h).
#include <optional>
#include <string>

#include "launcher/app/json.h"

namespace update {

// {"available": true, "version", "notes"} for a newer version with a download address,
// {"available": false} when there is none, {"available": false, "error"} when the request
// failed. A newer version's manifest is kept for update_install; a check that finds none clears
// it, so that a withdrawn release is never installed from an older check; a failed one keeps it.
util::Json update_check();

// {"ok": true} once the setup has started (or, in test mode with VANTOREL_NO_SPAWN, is written);
// {"ok": false, "reason"} with "download", "checksum", "write" or "spawn"; {"ok": false} when no
// update is known.
util::Json update_install();

// The manifest that the last successful check found newer; none when there is none.
std::optional<util::Json> last_manifest();

// Emits "update-progress" with the fraction (null when it is not finite).
void emit_progress(double fraction);

// The download's progress: held between 0.01 and 0.99, then emitted.
void clamp_progress(double fraction);

// Body of the quitting thread: after 0.5 s, ends the application with code 0.
void quit_after_update();

// Test mode with VANTOREL_NO_SPAWN set: the setup is written but not started.
bool spawn_skipped();

}  // namespace update
