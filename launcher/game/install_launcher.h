#pragma once
// Installing the launcher: stop running copies, copy the program into the install folder under
// the product's file name, unpack the game-side bundle into resources\mod, remove what the
// previous launcher generation left, create the shortcuts, register for uninstalling, set or
// clear autostart and note the choices in the settings. Over an existing install the program and
// bundle are staged and swapped in (staged_install.h), so that no interruption leaves a broken
// launcher.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "launcher/app/json.h"
#include "launcher/game/install_error.h"
#include "launcher/game/installer_bundle.h"

namespace installer {

struct Installed {
    std::string dir;
    std::string exe;
};

using InstallOutcome = std::variant<Installed, InstallError>;

// What an install copies: the program that becomes "Vantorel Vovezazid ER.exe", and the bundle.
struct InstallSources {
    std::string program;
    std::function<BundleArchive()> open_bundle;
};

// The running program and the bundle it carries.
InstallSources own_sources();

// The program's size (0 when unreadable) plus the unpacked size of every bundle entry.
std::uint64_t bundle_size();
std::uint64_t bundle_size(const InstallSources& sources);

// Options: "dir" (text; blank or missing is the default folder), "desktop" (a Desktop shortcut),
// "autostart", "lang" (stored in the settings when set). The progress runs on the calling thread.
InstallOutcome install_launcher(const util::Json& options, const Progress& progress);
InstallOutcome install_launcher(const InstallSources& sources, const util::Json& options, const Progress& progress);

// {"ok": true, "dir": ..., "exe": ...}
util::Json installed_json(const Installed& installed);

}  // namespace installer
