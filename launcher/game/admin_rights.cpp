/*
 * Finds out whether the process has administrator rights by running a command that needs them, and
 * starts the own program again with them through a generated PowerShell script. run_elevated hands
 * its arguments to elevation_script, which quotes for two readers in turn, first the final command
 * line and then PowerShell, and the script's exit code carries the result back.
 */
#include "launcher/game/admin_rights.h"

#include <algorithm>
#include <chrono>

#include "launcher/app/ascii.h"
#include "launcher/app/encodings.h"
#include "launcher/app/folders.h"
#include "launcher/app/processes.h"

namespace installer {
namespace {

bool has_white_space(std::string_view text) {
    return std::any_of(text.begin(), text.end(), util::is_ascii_space);
}

// "--dir=D:\My Games" becomes "--dir="D:\My Games"", so that it stays one argument once
// Start-Process has joined the list; a value quoted already is not quoted twice.
std::string quoted_for_command_line(const std::string& argument) {
    std::size_t equals = argument.find('=');
    // An equals sign below index 3 leaves no name between "--" and "=", as in "--=x"; such an
    // argument passes unchanged.
    if (!argument.starts_with("--") || equals == std::string::npos || equals < 3) return argument;
    std::string_view value = std::string_view(argument).substr(equals + 1);
    if (!has_white_space(value)) return argument;
    while (!value.empty() && value.front() == '"') value.remove_prefix(1);
    while (!value.empty() && value.back() == '"') value.remove_suffix(1);
    return argument.substr(0, equals + 1) + "\"" + std::string(value) + "\"";
}

}  // namespace

bool is_admin() {
    if (util::test_root()) return false;
    std::optional<util::CommandResult> run =
        util::run_with_timeout(util::system_program("System32\\net.exe"), {"session"}, std::chrono::seconds(15));
    return run && run->success;
}

std::string elevation_script(const std::string& program, const std::vector<std::string>& args) {
    std::string list;
    for (const std::string& argument : args) {
        list += (list.empty() ? "" : ",") + util::ps_quote(quoted_for_command_line(argument));
    }
    // -PassThru yields the process object whose ExitCode is read once -Wait is over. The catch
    // does not tell a refused prompt from another failed start: both give 1223.
    return "try { $p = Start-Process -FilePath " + util::ps_quote(program) + " -ArgumentList " + list +
           " -Verb RunAs -Wait -PassThru; exit $p.ExitCode } catch { exit 1223 }";
}

std::uint32_t run_elevated(const std::vector<std::string>& args) {
    std::string script = elevation_script(util::exe_path(), args);
    // No time limit, unlike the 15 s of is_admin: the call spans the prompt and the whole elevated
    // run.
    std::optional<util::CommandResult> run = util::run_with_timeout(
        util::system_program(util::kPowerShell), {"-NoProfile", "-NonInteractive", "-Command", script}, std::nullopt);
    if (!run || !run->code) return kNoExitCode;
    return std::uint32_t(*run->code);
}

std::vector<std::string> args_without_silent(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    std::copy_if(args.begin(), args.end(), std::back_inserter(kept),
                 [](const std::string& argument) { return argument != "--silent" && argument != "/S"; });
    return kept;
}

}  // namespace installer
