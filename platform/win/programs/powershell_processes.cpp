/*
 * Lists or kills the running processes whose program path matches the one in the command text.
 * ReadQuery turns the text into a Query or gives none, and the process loop runs only with a
 * complete one. Ending a process is a SIGKILL, which it cannot catch or delay. Finding no match is
 * still a success.
 */
#include <signal.h>

#include <cstdio>
#include <string>

#include "platform/win/ascii.h"
#include "platform/win/processes.h"
#include "platform/win/programs/powershell_forms.h"
#include "platform/win/programs/powershell_script.h"

namespace Win {
namespace {

enum class Action { Stop, ListIds };

struct Query {
    std::string program;
    uint64_t excludedId = 0;
    Action action = Action::Stop;
};

std::optional<Query> ReadQuery(std::string_view script) {
    ScriptReader reader(script);
    Query query;
    if (!reader.Expect("Get-Process | Where-Object { $_.Path -eq ")) return std::nullopt;
    std::optional<std::string> program = reader.Literal();
    if (!program || !reader.Expect(" -and $_.Id -ne ")) return std::nullopt;
    std::optional<uint64_t> id = reader.Number();
    if (!id || !reader.Expect(" }")) return std::nullopt;
    if (reader.Expect(" | Stop-Process -Force")) {
        query.action = Action::Stop;
    } else if (reader.Expect(" | ForEach-Object { $_.Id }")) {
        query.action = Action::ListIds;
    } else {
        return std::nullopt;
    }
    // Checked before anything runs, so further text such as "; calc" makes the whole command
    // unknown.
    if (!reader.AtEnd()) return std::nullopt;
    query.program = *program;
    query.excludedId = *id;
    return query;
}

}  // namespace

std::optional<DWORD> RunRunningCopiesCommand(std::string_view script) {
    std::optional<Query> query = ReadQuery(script);
    if (!query) return std::nullopt;
    for (const ProcessEntry& process : ListProcesses()) {
        if (process.id == query->excludedId || !EqualIgnoringAsciiCase(process.exePath, query->program)) continue;
        if (query->action == Action::ListIds) {
            std::printf("%u\r\n", unsigned(process.id));
        } else {
            kill(pid_t(process.id), SIGKILL);
        }
    }
    // Flushed here because the caller ends the process through Win::ExitProcess, not by returning
    // from main.
    std::fflush(stdout);
    return ERROR_SUCCESS;
}

}  // namespace Win
