#pragma once
// Whether a project's game runs: its program's file name, and for the game's own program also the
// name the mod build runs under, looked up in one snapshot of the running processes.
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr std::string_view kModBuildProgram = "VantorelRP.exe";

// The file name of the program path; for "cyberpunk2077.exe" in any letter case, "VantorelRP.exe"
// first and then the name as written.
std::vector<std::string> watched_exe_names(std::string_view exe);

// True when a running process's program name equals one of the names, letter case aside; a
// failed snapshot gives false.
bool any_running(const std::vector<std::string>& names);

}  // namespace game
