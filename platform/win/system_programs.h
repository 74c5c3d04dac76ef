#pragma once
// The Windows programs this machine provides as stand-ins (PowerShell and the like). A stand-in
// is a host program of our own, built beside the others, that implements exactly the command
// forms the product sends and fails loudly on any other (stand_in_program.h). CreateProcess runs
// the stand-in wherever the Windows program's path is named or found by search.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Win {

// The stand-in for the Windows program at `windowsPath` (compared without regard to ASCII case);
// none when the machine has no such program.
std::optional<std::filesystem::path> FindSystemProgram(std::string_view windowsPath);

// Adds or replaces a stand-in. The machine's own stand-ins are registered at start; tests add
// their own probes.
void RegisterSystemProgram(std::string windowsPath, std::filesystem::path hostProgram);

}  // namespace Win
