/*
 * Builds a PowerShell pipeline that selects processes by their executable's full path, and runs it
 * with a forced stop appended. The query alone decides which processes count; ending them adds
 * just the stop and the time limit.
 */
#include "launcher/game/running_copies.h"

#include <chrono>

#include "launcher/app/encodings.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/processes.h"
#include "launcher/game/install_error.h"
#include "platform/win/processes.h"

namespace installer {

std::optional<std::string> running_query_script(std::string_view folder) {
    std::string program = util::path_join(folder, kProgramFileName);
    if (!util::path_exists(program)) return std::nullopt;
    // The own id is left out because a setup that runs as the installed program has the same path
    // and would end itself.
    return "Get-Process | Where-Object { $_.Path -eq " + util::ps_quote(program) + " -and $_.Id -ne " +
           std::to_string(Win::GetCurrentProcessId()) + " }";
}

void kill_running(std::string_view folder) {
    std::optional<std::string> query = running_query_script(folder);
    if (!query) return;
    (void)util::run_with_timeout(util::system_program(util::kPowerShell),
                                 {"-NoProfile", "-Command", *query + " | Stop-Process -Force"},
                                 std::chrono::seconds(60));
}

}  // namespace installer
