#pragma once
// The launcher's well-known folders as Windows path texts. In test mode (VANTOREL_TEST_ROOT set
// and not empty) the user's folders lie under the test root, so that a test runs the launcher in
// a sandbox. Lookups never fail; an unset variable reads ".".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// VANTOREL_TEST_ROOT when set and not empty.
std::optional<std::string> test_root();

// In test mode, the milliseconds that the variable gives as a decimal number (an optional "+"
// and ASCII digits; beyond what a wait takes, the longest wait); none outside test mode, when the
// variable is unset or for any other value.
std::optional<std::uint32_t> test_mode_ms(std::string_view variable);

// The variable's value, "." when unset.
std::string env_dir(std::string_view variable);

std::string appdata_dir();    // APPDATA; <root>\appdata in test mode
std::string home_dir();       // USERPROFILE; <root>\home in test mode
std::string temp_dir();       // no trailing backslash; <root>\tmp in test mode, created
std::string data_dir();       // <appdata>\Vantorel Vovezazid ER
std::string program_data_dir();  // ProgramData, shared by every user; <root>\programdata in test mode
std::string settings_path();  // <data dir>\settings.json

// <data dir>\installed-<project id>.json. Characters of the id that could leave the file name
// (separators, ":", "*" and the like) are percent-encoded; plain ids stay as they are.
std::string journal_path(std::string_view project_id);

// A program of the Windows folder (SystemRoot, else C:\Windows) by its full path, such as
// "System32\net.exe": a program started by its bare name is looked for beside the launcher
// first, where anyone who can put a file there would be run.
std::string system_program(std::string_view relative);
inline constexpr std::string_view kPowerShell = "System32\\WindowsPowerShell\\v1.0\\powershell.exe";

std::string exe_path();  // the running program; "launcher.exe" when it cannot be told
std::string exe_dir();   // its folder; "." when it has none

std::string desktop_dir();  // the Desktop known folder, else <home>\Desktop; <root>\desktop in test mode
std::string start_menu_programs_dir();  // <appdata>\Microsoft\Windows\Start Menu\Programs
std::string game_saves_dir();  // <home>\Saved Games\CD Projekt Red\Cyberpunk 2077

}  // namespace util
