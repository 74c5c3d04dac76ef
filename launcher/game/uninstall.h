#pragma once
// Uninstalling the launcher: the registration, shortcuts and autostart entry go at once, the
// bundle leaves every game folder that a journal records (parked mods come back where that
// removal was clean), and a script deletes the install folder and the launcher's data folder
// once the program has ended. When a game folder could not be cleaned, its journal is what lets
// the next launcher finish the removal: the script then keeps the data folder, and the installer
// log names the folders.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "launcher/game/install_error.h"

namespace installer {

struct Uninstalled {
    std::string dir;
    std::string cmd;  // the self-delete script to start once the program ends
};

using UninstallOutcome = std::variant<Uninstalled, InstallError>;

// Errors: "install dir not found" (nothing touched), "admin required" (need-admin set, nothing
// touched), or why the script could not be written. The progress gets 0.15, 0.4, 0.6 and 1.
UninstallOutcome uninstall_launcher(const std::function<void(double fraction)>& progress);

// The script's bytes: UTF-16LE with a byte-order mark, 12 lines joined by CR LF (11 without the
// line that deletes the data folder), the folders as VBScript literals.
std::string self_delete_script(std::string_view install_folder, std::string_view data_folder,
                               bool delete_data_folder);

// A VBScript string literal: wrapped in double quotes, inner ones doubled.
std::string vbs_literal(std::string_view text);

// Starts "%SystemRoot%\System32\wscript.exe //B //Nologo <script>" in the temporary folder,
// detached; a failure goes to the installer log as "spawn error <error>".
void start_self_delete(std::string_view script_path);

}  // namespace installer
