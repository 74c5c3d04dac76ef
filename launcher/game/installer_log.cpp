/*
 * Appends timestamped lines to one log file in the temporary folder, working out the path again on
 * each call.
 */
#include "launcher/game/installer_log.h"

#include "launcher/app/clock.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"

namespace installer {

std::string installer_log_path() { return util::path_join(util::temp_dir(), "vantorel-installer.log"); }

void log(std::string_view text) {
    (void)util::append_to_file(installer_log_path(), util::timestamp() + " " + std::string(text) + "\n");
}

}  // namespace installer
