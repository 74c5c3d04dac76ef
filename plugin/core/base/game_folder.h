#pragma once
// The game folder and the plug-in's folder in it, found from the game program's own path: the
// program lies in bin\x64 under the game folder. Windows texts.
#include <optional>
#include <string>
#include <string_view>

namespace Vantorel {

// The game folder of a program path: its folder with two more levels removed. None when the
// path is 520 UTF-16 units or longer, or has too few levels.
std::optional<std::string> GameFolderOfProgram(std::string_view programPath);

// The game folder of the running program.
std::optional<std::string> GameFolder();

// The game folder's "red4ext\plugins\VantorelMP".
std::optional<std::string> GamePluginFolder();

}  // namespace Vantorel
