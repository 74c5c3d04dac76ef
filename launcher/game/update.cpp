/*
 * Looks for a newer release, downloads its setup, checks it against the promised digest and starts
 * it. A check leaves its manifest in a slot guarded by a mutex, and update_install runs a new
 * check and then works from that slot, not from the check's answer. Progress goes out as
 * "update-progress" events. Once the setup has started, a detached thread ends the launcher.
 */
#include "launcher/game/update.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "launcher/app/ascii.h"
#include "launcher/app/config.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/http.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/app/processes.h"
#include "launcher/app/product.h"
#include "launcher/app/shell.h"
#include "launcher/game/build_settings.h"
#include "launcher/game/content.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/update_download.h"
#include "launcher/game/update_sources.h"
#include "launcher/game/update_version.h"
#include "platform/win/clock.h"
#include "platform/win/environment.h"

namespace update {
namespace {

// The manifest is set only by a check that found an installable newer release. The mutex is needed
// because a check and an install may run on different threads.
struct ManifestSlot {
    std::mutex mutex;
    std::optional<util::Json> manifest;
};

// A local static is built on first use, and the language makes that safe when two threads arrive
// together.
ManifestSlot& slot() {
    static ManifestSlot state;
    return state;
}

void store_manifest(std::optional<util::Json> manifest) {
    std::lock_guard lock(slot().mutex);
    slot().manifest = std::move(manifest);
}

util::Json unavailable() { return util::Json{{"available", false}}; }

util::Json failed(std::string_view reason) { return util::Json{{"ok", false}, {"reason", std::string(reason)}}; }

// Accepts a manifest only with a usable `url` and a version above the running one. Anything else
// also empties the slot, so an install cannot pick up a release that an earlier check had offered.
util::Json decide(const util::Json& manifest) {
    const util::Json* url = util::json_find(manifest, "url");
    std::string version = version_or_undefined(manifest);
    if (url == nullptr || !util::json_truthy(*url) || !is_newer_version(version, app::kVersion)) {
        store_manifest(std::nullopt);
        return unavailable();
    }
    store_manifest(manifest);
    const util::Json* notes = util::json_find(manifest, "notes");
    util::Json info = util::Json::object();
    info["available"] = true;
    info["version"] = without_leading_v(version);
    // Missing or empty notes become an empty text, so an available update always carries the key.
    info["notes"] = notes != nullptr && util::json_truthy(*notes) ? *notes : util::Json("");
    return info;
}

// The digest the manifest promises, lower-cased; empty when it promises none.
std::string promised_digest(const util::Json& manifest) {
    const util::Json* digest = util::json_find(manifest, "sha256");
    if (digest == nullptr || !util::json_truthy(*digest)) return "";
    // The computed digest is compared as plain text, so the letter case must not matter: "AB12"
    // becomes "ab12".
    return util::ascii_lowercase(util::json_to_text(*digest));
}

// "VantorelVovezazidER-Setup-*.exe" in any letter case, and such a file half-written
// ("*.exe.tmp", the form a download takes until it is checked and in place).
bool is_setup_name(std::string_view name) {
    // The + 4 below stands for ".exe". A name such as "VantorelVovezazidER-Setup-1.2.exe.tmp"
    // first loses its ".tmp" and then passes like the finished file.
    constexpr std::string_view kPrefix = "vantorelvovezazider-setup-";
    std::string lower = util::ascii_lowercase(name);
    if (lower.ends_with(".tmp")) lower.resize(lower.size() - 4);
    return lower.size() >= kPrefix.size() + 4 && lower.starts_with(kPrefix) && lower.ends_with(".exe");
}

// Keeps the setup that is about to run. The comparison ignores case because Windows paths do, and
// a file that cannot be removed is simply left.
void delete_stale_setups(const std::string& setup_path) {
    std::string folder = util::temp_dir();
    for (const util::FolderEntry& entry : util::list_dir(folder)) {
        std::string path = util::path_join(folder, entry.name);
        if (is_setup_name(entry.name) && !util::equals_ignoring_ascii_case(path, setup_path)) {
            (void)util::remove_path(path);
        }
    }
}

// What lies at the path now is what was checked: the file is read again right before it runs.
bool still_matches(const std::string& path, const std::string& digest) {
    util::Result<std::string> read = projection::sha256_file(path);
    // A file that cannot be read counts as changed.
    return read && read.value() == digest;
}

// The digest was checked during the download, but the file has since lain in the temporary folder,
// so it is checked once more right before the start.
util::Json start_setup(const std::string& setup_path, const std::string& digest) {
    // `--dir` names the folder this program runs from, so the setup updates this install and not a
    // default place.
    std::vector<std::string> args{"--silent", "--dir=" + util::exe_dir(), "--launch"};
    if (spawn_skipped()) {
        game::launcher_log("update downloaded to " + setup_path + ", start skipped by VANTOREL_NO_SPAWN");
        return util::Json{{"ok", true}};
    }
    if (!still_matches(setup_path, digest)) {
        game::launcher_log("update setup changed after its check, not started: " + setup_path);
        return failed("checksum");
    }
    util::Result<std::uint32_t> started = util::spawn_process(setup_path, args, std::nullopt, false);
    if (!started) {
        game::launcher_log("update start failed " + started.error());
        return failed("spawn");
    }
    // Detached so that this function can return its answer at once; the program ends half a second
    // later.
    std::thread(quit_after_update).detach();
    return util::Json{{"ok", true}};
}

// Downloads the setup beside its place and puts it there once its digest is the promised one;
// the failure's reason otherwise, with nothing left behind.
std::optional<std::string> place_setup(const util::Json& manifest, const std::string& setup_path,
                                       const std::string& digest) {
    // This name also fits is_setup_name, so a leftover from an interrupted run is removed by the
    // next successful update.
    const std::string partial = setup_path + ".tmp";
    // The file helper's result is only tested for success or failure, so the callback records here
    // why it refused. When this stays empty although the helper failed, the writing itself went
    // wrong and the reason is "write".
    std::optional<std::string> reason;
    const std::string url = util::json_to_text(util::json_find(manifest, "url"));
    auto download_into = [&](const util::OpenFile& file) -> util::Status {
        SetupDownload download = download_setup(url, file, setup_download_limits(manifest), clamp_progress);
        if (!download.failure.empty()) {
            game::launcher_log("update " + download.failure + " failed " + download.error);
            reason = download.failure;
            return util::Failure{download.error};
        }
        if (download.sha256 != digest) {
            reason = "checksum";
            // Returning a failure keeps the helper from moving the partial file to its final name.
            return util::Failure{"the setup's digest is not the promised one"};
        }
        return {};
    };
    if (util::replace_file_durably(setup_path, partial, download_into)) return std::nullopt;
    (void)util::remove_path(partial);
    return reason.value_or("write");
}

}  // namespace

// The search has three outcomes: an error is reported and leaves the slot as it was, no manifest
// empties the slot, and a found one is judged by decide().
util::Json update_check() {
    util::Json block = config::load_config().value("update", util::Json::object());
    util::Result<std::optional<util::Json>> manifest = find_manifest(block, build_settings::kGithubApiUrl);
    if (!manifest) {
        return util::Json{{"available", false}, {"error", manifest.error()}};
    }
    if (!manifest.value()) {
        store_manifest(std::nullopt);
        return unavailable();
    }
    return decide(*manifest.value());
}

// Returns a copy made under the lock, so a later check cannot change it in the caller's hands.
std::optional<util::Json> last_manifest() {
    std::lock_guard lock(slot().mutex);
    return slot().manifest;
}

util::Json update_install() {
    (void)update_check();
    std::optional<util::Json> manifest = last_manifest();
    // No newer release is known, so the answer carries no reason, unlike the failures below.
    if (!manifest) return util::Json{{"ok", false}};
    std::string digest = promised_digest(*manifest);
    // Without a promised digest there is nothing to check the setup against, so it is not even
    // downloaded.
    if (digest.empty()) {
        game::launcher_log("update refused: the release names no SHA-256 digest");
        return failed("checksum");
    }
    std::string setup_path = util::path_join(util::temp_dir(), setup_file_name(version_or_undefined(*manifest)));
    emit_progress(0.01);
    if (std::optional<std::string> reason = place_setup(*manifest, setup_path, digest)) return failed(*reason);
    delete_stale_setups(setup_path);
    // Sent only after the setup is checked and in place; the download itself stops at 0.99.
    emit_progress(1);
    return start_setup(setup_path, digest);
}

void emit_progress(double fraction) {
    // JSON has no form for infinity or NaN, so such a value goes out as null.
    app::emit("update-progress", std::isfinite(fraction) ? util::Json(fraction) : util::Json(nullptr));
}

// Holds the download between the 0.01 sent before it and the final 1: a 0 is sent as 0.01 and a 1
// as 0.99.
void clamp_progress(double fraction) { emit_progress(std::clamp(fraction, 0.01, 0.99)); }

void quit_after_update() {
    // The pause leaves time for the install's answer to get out before the program ends.
    Win::Sleep(500);
    app::exit_application(0);
}

// Both must hold, so the variable alone has no effect outside a test root.
bool spawn_skipped() {
    return util::test_root().has_value() && Win::GetEnvironmentVariable("VANTOREL_NO_SPAWN").has_value();
}

}  // namespace update
