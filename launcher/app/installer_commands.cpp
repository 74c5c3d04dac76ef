// The setup wizard's commands: the target folder and its check, copies of the launcher already
// running from it, and the install and removal, plain or by an elevated copy of the program. The
// work is the self-installer's; these bodies shape its outcome and keep what the shell needs
// afterwards (the installed program for inst_launch, the self-removal script for the exit).
#include <cstdint>
#include <sstream>

#include "launcher/app/command_bodies.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/launcher_state.h"
#include "launcher/app/path_text.h"
#include "launcher/app/processes.h"
#include "launcher/app/product.h"
#include "launcher/app/services.h"
#include "launcher/app/shell.h"
#include "platform/win/ui_language.h"

namespace app {
namespace {

// The exit code that stands for a declined elevation prompt; it alone turns "cancelled" on.
constexpr std::uint32_t kElevationRefused = 1223;
// Joined to the target folder after an elevated install, because that run hands back only an exit
// code and no path.
constexpr std::string_view kProgramFileName = "Vantorel Vovezazid ER.exe";

util::Json failed(bool need_admin, const std::string& error) {
    util::Json result = util::Json::object();
    result["ok"] = false;
    result["needAdmin"] = need_admin;
    result["error"] = error;
    return result;
}

// Windows passes exit codes on as 32 bits; the texts show them signed, so all bits set is -1.
std::string exit_code_text(std::uint32_t code) { return "exit code " + std::to_string(std::int32_t(code)); }

// The flag depends on the code, not on the text: for 1223 an install says "UAC cancelled" and a
// removal "exit code 1223", yet both have "cancelled" true.
util::Json elevation_failed(std::uint32_t code, std::string error) {
    util::Json result = util::Json::object();
    result["ok"] = false;
    result["cancelled"] = code == kElevationRefused;
    result["error"] = std::move(error);
    return result;
}

// The folder itself when it exists, else its nearest existing ancestor; "" when none exists.
std::string nearest_existing_folder(std::string folder) {
    while (!folder.empty()) {
        // A path that cannot be queried, or that is a file, counts as missing and the climb goes
        // on.
        util::Result<util::PathInfo> info = util::path_info(folder);
        if (info && info.value().is_dir) {
            return folder;
        }
        std::string parent = util::parent_dir(folder);
        // A parent equal to its folder is the top of the path; without this stop a missing drive
        // would loop for ever. A parent of "." means that a relative path has run out of names.
        if (parent == folder || parent == ".") {
            return "";
        }
        folder = parent;
    }
    return "";
}

// Splits at any white space, line ends included, so "12\r\n340\r\n" gives 2 and blank output gives
// 0.
std::size_t count_words(const std::string& text) {
    std::istringstream words(text);
    std::size_t count = 0;
    for (std::string word; words >> word;) {
        ++count;
    }
    return count;
}

}  // namespace

util::Json inst_info_body(const CommandCall&) {
    util::Json info = util::Json::object();
    info["mode"] = start_mode().value_or("install");
    info["version"] = kVersion;
    info["defaultDir"] = services().current_install_dir();
    info["size"] = services().bundle_size();
    // Only the primary language is compared, so a regional variant of Russian also gives "ru"; any
    // other language gives "en".
    bool russian = Win::PRIMARYLANGID(Win::GetUserDefaultUILanguage()) == Win::LANG_RUSSIAN;
    info["lang"] = russian ? "ru" : "en";
    info["shot"] = "";
    return info;
}

// The check gets the normalised folder, so its answer describes the folder an install would use
// rather than the text as typed.
util::Json inst_normalize_body(const CommandCall& call) {
    Services& setup = services();
    return setup.check_install_dir(setup.normalise_install_dir(call.text));
}

util::Json inst_browse_body(const CommandCall& call) {
    std::string start = call.text ? nearest_existing_folder(*call.text) : "";
    // The dialog belongs to the calling window, so this command has to come from one. An empty
    // start names no folder to begin in.
    std::optional<std::string> picked = call.shell->choose_folder(*call.window, start);
    if (!picked) {
        return nullptr;
    }
    Services& setup = services();
    return setup.check_install_dir(setup.normalise_install_dir(util::path_to_string(*picked)));
}

util::Json inst_running_body(const CommandCall& call) {
    Services& setup = services();
    std::optional<std::string> query = setup.running_query_script(setup.normalise_install_dir(call.text));
    // No query means nothing to count, and PowerShell is not started.
    if (!query) {
        return 0;
    }
    // The added pipe prints just the id of each process, one word each for count_words. A user
    // profile could print text of its own that would be counted too, hence -NoProfile.
    std::optional<util::CommandResult> run = util::run_with_timeout(
        util::system_program(util::kPowerShell),
        {"-NoProfile", "-NonInteractive", "-Command", *query + " | ForEach-Object { $_.Id }"},
        std::chrono::seconds(60));
    // A run stopped by the time-out counts what it printed before.
    return run ? count_words(run->output) : 0;
}

// Normalises the text as inst_running does, so both commands mean the same folder.
util::Json inst_kill_running_body(const CommandCall& call) {
    Services& setup = services();
    setup.kill_running(setup.normalise_install_dir(call.text));
    return true;
}

util::Json inst_install_body(const CommandCall& call) {
    InstallerOutcome outcome = services().install_launcher(*call.json, inst_progress_callback);
    // Leaves before the store below, so a failed install keeps the program remembered from an
    // earlier one.
    if (!outcome.done) {
        return failed(outcome.need_admin, outcome.error);
    }
    LastInstall::instance().store(
        {util::json_string_at(*outcome.done, {"exe"}), util::json_string_at(*outcome.done, {"dir"})});
    return *outcome.done;
}

// Turns the page's options into command-line arguments for an elevated copy and waits for its exit
// code. The folder is normalised once, here, so that the argument, the remembered program and the
// answer agree.
util::Json inst_install_admin_body(const CommandCall& call) {
    const util::Json& options = *call.json;
    const util::Json* dir = util::json_find(options, "dir");
    Services& setup = services();
    // A "dir" that is missing or not a string is passed as no value, which leaves the choice to
    // normalise_install_dir.
    std::string folder =
        setup.normalise_install_dir(dir != nullptr && dir->is_string() ? dir->get<std::string>() : std::optional<std::string>());
    emit_inst_progress(0.05, "");
    std::vector<std::string> args{"--silent", "--elevated", "--dir=" + folder};
    const util::Json* desktop = util::json_find(options, "desktop");
    // The two options default in opposite ways: a missing "desktop" adds --no-desktop, while a
    // missing "autostart" adds nothing. With desktop 1 and autostart 0 neither flag is passed.
    if (desktop == nullptr || !util::json_truthy(*desktop)) {
        args.push_back("--no-desktop");
    }
    const util::Json* autostart = util::json_find(options, "autostart");
    if (autostart != nullptr && util::json_truthy(*autostart)) {
        args.push_back("--autostart");
    }
    std::uint32_t code = setup.run_elevated(args);
    // Any code but 0 ends here, before the program is remembered and before progress reaches 1.
    if (code != 0) {
        return elevation_failed(code, code == kElevationRefused ? "UAC cancelled" : exit_code_text(code));
    }
    std::string exe = util::join_normalized(folder, kProgramFileName);
    LastInstall::instance().store({exe, folder});
    emit_inst_progress(1, "");
    util::Json result = util::Json::object();
    result["ok"] = true;
    result["dir"] = folder;
    result["exe"] = exe;
    return result;
}

util::Json inst_uninstall_body(const CommandCall&) {
    InstallerOutcome outcome = services().uninstall_launcher(inst_progress_closure);
    if (!outcome.done) {
        return failed(outcome.need_admin, outcome.error);
    }
    std::string script = util::json_string_at(*outcome.done, {"cmd"});
    // An outcome without a script stores nothing, so the exit has no empty command to deal with.
    if (!script.empty()) {
        PendingUninstallCommand::instance().store(script);
    }
    return *outcome.done;
}

// Only an exit code comes back from the elevated copy, so unlike the plain removal there is no
// script to keep for the exit.
util::Json inst_uninstall_admin_body(const CommandCall&) {
    std::uint32_t code = services().run_elevated({"--uninstall", "--silent", "--elevated"});
    if (code != 0) {
        return elevation_failed(code, exit_code_text(code));
    }
    util::Json result = util::Json::object();
    result["ok"] = true;
    return result;
}

}  // namespace app
