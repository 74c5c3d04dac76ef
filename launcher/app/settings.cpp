/*
 * Reads and writes the settings file. Both writers take the mutex, read the stored state and pass
 * its damaged flag to write_locked, which moves a damaged file aside, creates the folder and only
 * then writes. load_settings takes no lock and relies on the atomic replacement to find a whole
 * file.
 */
#include "launcher/app/settings.h"

#include <mutex>
#include <optional>

#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/system_error.h"
#include "launcher/game/launcher_log.h"
#include "platform/win/files.h"

namespace config {
namespace {

std::mutex& settings_mutex() {
    static std::mutex mutex;
    return mutex;
}

struct StoredSettings {
    Settings value = Settings::object();
    // The file is there but not a readable JSON object.
    bool damaged = false;
};

StoredSettings read_stored() {
    std::string path = util::settings_path();
    util::Result<std::string> text = util::read_file(path);
    if (!text) {
        // A missing file is a normal first start, not damage: only a file that exists and cannot
        // be read counts.
        return {Settings::object(), util::path_exists(path)};
    }
    util::Result<util::Json> parsed = util::parse_json(text.value());
    if (!parsed || !parsed.value().is_object()) {
        return {Settings::object(), true};
    }
    return {std::move(parsed).value(), false};
}

// A damaged file may still hold the player's login and paths by hand: it goes aside, never
// under the new file.
util::Status keep_damaged_file_aside() {
    std::string path = util::settings_path();
    std::string aside = path + ".bad";
    // An earlier .bad file is replaced, so only the latest damaged file is kept.
    if (!Win::MoveFileEx(path, aside, Win::MOVEFILE_REPLACE_EXISTING)) {
        return util::Failure{"settings.json could not be kept aside: " +
                             util::system_error_text(Win::GetLastError())};
    }
    game::launcher_log("settings.json was unreadable or invalid; kept as settings.json.bad");
    return {};
}

util::Status write_locked(const Settings& settings, bool file_is_damaged) {
    if (file_is_damaged) {
        // When the move fails, nothing is written and the damaged file stays where it is.
        if (util::Status kept = keep_damaged_file_aside(); !kept) {
            return kept;
        }
    }
    if (util::Status created = util::create_folder_tree(util::data_dir()); !created) {
        return created;
    }
    return util::write_file_atomic(util::settings_path(), settings.dump(2));
}

}  // namespace

Settings load_settings() { return read_stored().value; }

util::Status save_settings(const Settings& settings) {
    std::lock_guard lock(settings_mutex());
    return write_locked(settings, read_stored().damaged);
}

util::Status update_settings(const std::function<void(Settings&)>& change) {
    std::lock_guard lock(settings_mutex());
    StoredSettings stored = read_stored();
    // Runs with the mutex held, and the mutex is not recursive: `change` must not call
    // save_settings or update_settings. After damage it starts from an empty object.
    change(stored.value);
    return write_locked(stored.value, stored.damaged);
}

}  // namespace config
