/*
 * Runs a program elevated when the command text is exactly the Start-Process form and the
 * machine's answer is "accept". ReadElevatedStart parses the whole text before anything is
 * started, so a text of another form gives none without side effects. CommandLineOf then builds
 * the line for the new process, whose exit code becomes the result. A refused prompt and a failed
 * start both give 1223.
 */
#include <string>
#include <vector>

#include "platform/win/ascii.h"
#include "platform/win/command_line.h"
#include "platform/win/elevation.h"
#include "platform/win/environment.h"
#include "platform/win/processes.h"
#include "platform/win/programs/powershell_forms.h"
#include "platform/win/programs/powershell_script.h"

namespace Win {
namespace {

constexpr DWORD kCancelledByUser = 1223;

struct ElevatedStart {
    std::string program;
    std::vector<std::string> arguments;
};

std::optional<ElevatedStart> ReadElevatedStart(std::string_view script) {
    ScriptReader reader(script);
    ElevatedStart start;
    if (!reader.Expect("try { $p = Start-Process -FilePath ")) return std::nullopt;
    std::optional<std::string> program = reader.Literal();
    if (!program || !reader.Expect(" -ArgumentList ")) return std::nullopt;
    // At least one item is needed, and a comma must be followed by another literal: a list ending
    // in "'a'," gives none.
    do {
        std::optional<std::string> argument = reader.Literal();
        if (!argument) return std::nullopt;
        start.arguments.push_back(*argument);
    } while (reader.Expect(","));
    if (!reader.Expect(" -Verb RunAs -Wait -PassThru; exit $p.ExitCode } catch { exit 1223 }") || !reader.AtEnd()) {
        return std::nullopt;
    }
    start.program = *program;
    return start;
}

// Start-Process hands its argument list to the program as one command line, the items joined
// by single spaces and not quoted.
std::string CommandLineOf(const ElevatedStart& start) {
    std::string line = BuildCommandLine(std::vector<std::string>{start.program});
    for (const std::string& argument : start.arguments) line += " " + argument;
    return line;
}

}  // namespace

std::optional<DWORD> RunElevatedStartCommand(std::string_view script) {
    std::optional<ElevatedStart> start = ReadElevatedStart(script);
    if (!start) return std::nullopt;
    if (GetEnvironmentVariable("VANTOREL_MACHINE_ELEVATION") != "accept") return kCancelledByUser;
    StartupInfo startup;
    std::vector<std::string> environment = GetEnvironmentStrings();
    // An entry already there under this name is removed first, so the new process sees exactly
    // one. The name is compared without case, as Windows does for variable names.
    std::erase_if(environment, [](const std::string& entry) {
        return EqualIgnoringAsciiCase(entry.substr(0, entry.find('=')), kElevatedVariable);
    });
    environment.push_back(std::string(kElevatedVariable) + "=1");
    startup.environment = std::move(environment);
    CreatedProcess created;
    if (!CreateProcess(CommandLineOf(*start), 0, startup, created)) return kCancelledByUser;
    // The exit code is final only once the process has ended.
    created.process.Wait(INFINITE);
    return created.process.ExitCode();
}

}  // namespace Win
