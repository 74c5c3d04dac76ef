/*
 * Writes the uninstall entry and switches the autostart value in the registry. Keys are passed as
 * one text that begins with the hive, which is the form uninstall_key returns and the Run key
 * constants have. Command lines are put together from a quoted program path and switches after it.
 */
#include "launcher/game/registration.h"

#include <algorithm>

#include "launcher/app/product.h"
#include "launcher/app/registry.h"
#include "launcher/game/build_settings.h"
#include "launcher/game/install_error.h"

namespace installer {

std::string uninstall_key(bool per_machine) {
    return std::string(per_machine ? "HKLM\\" : "HKCU\\") + std::string(kUninstallKey);
}

// The quotes keep a path with spaces in one piece on a command line; nothing inside the text is
// escaped.
std::string quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

void write_registration(std::string_view key, std::string_view folder, std::string_view exe,
                        std::uint64_t total_bytes) {
    // Adding 512 rounds to the nearest KiB: 1535 bytes give 1 and 1536 give 2. The cap keeps the
    // 32-bit cast below from wrapping.
    std::uint64_t kib = std::min<std::uint64_t>((total_bytes + 512) / 1024, 0xFFFFFFFFu);
    // In DisplayIcon the ",0" stays outside the quotes, because Windows reads it as the icon's
    // index.
    reg::set_values(key, {
        {"DisplayName", std::string(app::kProductName)},
        {"DisplayVersion", std::string(app::kVersion)},
        {"Publisher", std::string(kPublisher)},
        {"InstallLocation", std::string(folder)},
        {"DisplayIcon", quoted(exe) + ",0"},
        {"UninstallString", quoted(exe) + " --uninstall"},
        {"QuietUninstallString", quoted(exe) + " --uninstall --silent"},
        {"URLInfoAbout", std::string(build_settings::kProductUrl)},
        {"EstimatedSize", std::uint32_t(kib)},
        {"NoModify", std::uint32_t{1}},
        {"NoRepair", std::uint32_t{1}},
    });
}

void set_autostart(bool on, std::string_view program) {
    if (on) {
        reg::set_string(kRunKey, reg::kAutostartValueName, quoted(program) + " --app --hidden");
        return;
    }
    reg::delete_autostart_value(kRunKey);
    reg::delete_autostart_value(kStartupApprovedRunKey);
}

}  // namespace installer
