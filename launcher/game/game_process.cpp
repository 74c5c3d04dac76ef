/*
 * Reduces a program path to the process names worth watching, then looks for such names among the
 * running processes with both sides lowercased, so that letter case never decides.
 */
#include "launcher/game/game_process.h"

#include <unordered_set>

#include "launcher/app/ascii.h"
#include "launcher/app/path_text.h"
#include "platform/win/processes.h"

namespace game {

std::vector<std::string> watched_exe_names(std::string_view exe) {
    std::string name = util::file_name(exe);
    if (util::ascii_lowercase(name) == "cyberpunk2077.exe") {
        return {std::string(kModBuildProgram), name};
    }
    return {name};
}

bool any_running(const std::vector<std::string>& names) {
    std::unordered_set<std::string> wanted;
    for (const std::string& name : names) {
        wanted.insert(util::ascii_lowercase(name));
    }
    // With no names wanted the filter accepts nothing, so the answer is false.
    return !Win::ListProcesses([&wanted](std::string_view exe_file) {
                return wanted.contains(util::ascii_lowercase(exe_file));
            }).empty();
}

}  // namespace game
