/*
 * Finds the folders by cutting the program path as text; nothing here checks that they exist on
 * disk.
 */
#include "plugin/core/base/game_folder.h"

#include "platform/win/modules.h"
#include "platform/win/text.h"

namespace Vantorel {
namespace {

// MAX_PATH-sized buffers of the game's code; longer paths are not used.
constexpr size_t kMaxProgramPath = 519;

// Accepts both kinds of slash. A separator at index 0 counts as no parent, because nothing stands
// before it.
std::optional<std::string_view> ParentOf(std::string_view path) {
    size_t separator = path.find_last_of("\\/");
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    return path.substr(0, separator);
}

}  // namespace

std::optional<std::string> GameFolderOfProgram(std::string_view programPath) {
    // Measured after widening because the limit counts UTF-16 units, and a non-ASCII character
    // takes more bytes than units in UTF-8.
    if (programPath.empty() || Win::Widen(programPath).size() > kMaxProgramPath) return std::nullopt;
    // For example, C:\g\bin\x64\a.exe is cut to C:\g\bin\x64, C:\g\bin and then C:\g.
    std::optional<std::string_view> folder = ParentOf(programPath);  // bin\x64
    if (folder) folder = ParentOf(*folder);                            // bin
    if (folder) folder = ParentOf(*folder);                            // the game folder
    if (!folder) return std::nullopt;
    return std::string(*folder);
}

std::optional<std::string> GameFolder() { return GameFolderOfProgram(Win::GetModuleFileName(nullptr)); }

std::optional<std::string> GamePluginFolder() {
    std::optional<std::string> game = GameFolder();
    if (!game) return std::nullopt;
    return *game + "\\red4ext\\plugins\\VantorelMP";
}

}  // namespace Vantorel
