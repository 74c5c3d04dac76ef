#pragma once
// The install folder: its default, the form a typed folder is brought into, the wizard's check
// of a folder, where an existing installation lives and whether the folder can be written.
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/json.h"
#include "platform/win/errors.h"

namespace installer {

// %LOCALAPPDATA%\Programs\Vantorel Vovezazid ER (the profile folder when LOCALAPPDATA is not
// set); <test root>\localappdata\Programs\Vantorel Vovezazid ER in test mode.
std::string default_install_dir();

// A blank text gives the default folder; any other is trimmed, made absolute and normalised, and
// "Vantorel Vovezazid ER" is appended unless it is the last component already (any letter case).
std::string normalise_install_dir(std::string_view text);

// {"dir": the text, "free": bytes free to the user on the volume of the nearest existing folder
// (null when the system cannot tell), "valid": a text of the form "X:\..." whose drive exists and
// which holds none of < > " | ? * from its third character on}. Only reads.
util::Json check_install_dir(std::string_view text);

// The InstallLocation of the uninstall registration, under HKCU before HKLM; none without one.
std::optional<std::string> install_location();

// install_location, else the default folder.
std::string current_install_dir();

// Creates the folder with its parents, writes "ok" into ".write-test-<own process id>" and deletes
// it again. ERROR_SUCCESS, or the system's error code of the step that failed.
Win::DWORD can_write(std::string_view folder);

}  // namespace installer
