/*
 * Takes an installed launcher off the machine, with the refusals placed before the first change:
 * the folder must look like an install, the rights must suffice and the setup lock must be free.
 * Then the shortcuts, the registration and the bundle in the game folders go, in that order. The
 * running program cannot delete its own folder, so uninstall_launcher writes a script for that,
 * and start_self_delete runs it as the program ends. Whether the game folders came out clean
 * decides if the script deletes the data folder too.
 */
#include "launcher/game/uninstall.h"

#include "launcher/app/ascii.h"
#include "launcher/app/clock.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/processes.h"
#include "launcher/app/product.h"
#include "launcher/app/registry.h"
#include "launcher/game/admin_rights.h"
#include "launcher/game/install_folder.h"
#include "launcher/game/installer_log.h"
#include "launcher/game/journal.h"
#include "launcher/game/quarantine.h"
#include "launcher/game/registration.h"
#include "launcher/game/removal.h"
#include "launcher/game/setup_lock.h"
#include "launcher/game/shortcuts.h"
#include "platform/win/text.h"

namespace installer {
namespace {

// `root` and `source` are copied from the journal before the removal, because a clean removal
// deletes the journal, and the parked mods are restored after that.
struct RemovedGameFolder {
    std::string root;
    std::string source;
    bool clean = false;
};

// Swallows the text that the removal and the quarantine report through their callback.
void discard(std::string_view) {}

// The registration's key: HKCU when it has an install location there, else HKLM when that one
// has, else none.
std::optional<std::string> registered_key() {
    for (bool per_machine : {false, true}) {
        std::string key = uninstall_key(per_machine);
        if (reg::get_value(key, "InstallLocation")) return key;
    }
    return std::nullopt;
}

// 16 is the 10 characters of "installed-", the 5 of ".json" and at least one between them:
// "installed-cyber.json" has 20 and passes, "installed-.json" has 15 and does not.
bool is_journal_name(std::string_view name) {
    std::string lower = util::ascii_lowercase(name);
    return lower.size() >= 16 && lower.starts_with("installed-") && lower.ends_with(".json");
}

// The script later deletes this folder with everything in it, so holding the program is not
// enough: the folder must also have a parent other than itself and bear the product's name.
bool looks_installed(const std::string& folder) {
    std::string parent = util::parent_dir(folder);
    return util::path_exists(util::path_join(folder, kProgramFileName)) && parent != "." && parent != folder &&
           util::equals_ignoring_ascii_case(util::file_name(folder), app::kProductName);
}

// The results are dropped, so a shortcut that is already gone does not stop the uninstall.
void remove_shortcuts_and_autostart() {
    reg::delete_autostart_value(kRunKey);
    reg::delete_autostart_value(kStartupApprovedRunKey);
    (void)util::remove_path(util::path_join(util::desktop_dir(), kShortcutFileName));
    (void)util::remove_path(util::path_join(util::start_menu_programs_dir(), kShortcutFileName));
}

// Takes the bundle out of every game folder a journal records; parked mods come back only where
// the removal was clean, since an unclean folder still holds bundle files in their places.
std::vector<RemovedGameFolder> remove_from_game_folders() {
    std::vector<RemovedGameFolder> folders;
    std::string data = util::data_dir();
    for (const util::FolderEntry& entry : util::list_dir(data)) {
        if (!entry.is_file || !is_journal_name(entry.name)) continue;
        std::string path = util::path_join(data, entry.name);
        std::optional<projection::Journal> journal = projection::read_journal(path);
        if (!journal) continue;
        projection::UnprojectOutcome removed =
            projection::unproject_bundle(path, std::nullopt, std::nullopt, std::nullopt, discard);
        folders.push_back({journal->root, journal->src, removed.clean});
    }
    // A second pass, so that parked mods return only after the last journal has been worked
    // through. With two journals for one game folder, nothing comes back between the two removals.
    for (const RemovedGameFolder& folder : folders) {
        if (!folder.clean) continue;
        std::optional<std::string> source = folder.source.empty() ? std::nullopt : std::optional(folder.source);
        quarantine::restore_all(folder.root, discard, source);
    }
    return folders;
}

// Does not stop at the first unclean folder, because each one needs its own log line. An empty
// list counts as clean.
bool all_clean(const std::vector<RemovedGameFolder>& folders) {
    bool clean = true;
    for (const RemovedGameFolder& folder : folders) {
        if (folder.clean) continue;
        clean = false;
        log("uninstall: the game folder " + folder.root + " still holds the bundle; its journal stays in " +
            util::data_dir() + " for the next launcher");
    }
    return clean;
}

}  // namespace

// VBScript escapes a quote by doubling it, so a"b becomes "a""b"; an undoubled one would end the
// literal early.
std::string vbs_literal(std::string_view text) {
    std::string literal = "\"";
    for (char c : text) {
        literal += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return literal + "\"";
}

// Deleting fails while the program still runs. "On Error Resume Next" keeps the script alive
// through that, and the loop tries once a second, 180 times or about three minutes, until the
// folder is gone. The data folder gets a single try after the loop.
std::string self_delete_script(std::string_view install_folder, std::string_view data_folder,
                               bool delete_data_folder) {
    std::vector<std::string> lines{
        "On Error Resume Next",
        "Set fso = CreateObject(\"Scripting.FileSystemObject\")",
        "d = " + vbs_literal(install_folder),
        "u = " + vbs_literal(data_folder),
        "For i = 1 To 180",
        "  WScript.Sleep 1000",
        "  Err.Clear",
        "  If fso.FolderExists(d) Then fso.DeleteFolder d, True",
        "  If Not fso.FolderExists(d) Then Exit For",
        "Next",
    };
    if (delete_data_folder) lines.push_back("If fso.FolderExists(u) Then fso.DeleteFolder u, True");
    lines.push_back("fso.DeleteFile WScript.ScriptFullName, True");
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    // The byte-order mark makes the script host read the file as UTF-16, so folder names with
    // letters outside ASCII survive. Each unit goes low byte first: U+0416 becomes 16 04.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : Win::Widen(text)) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

UninstallOutcome uninstall_launcher(const std::function<void(double fraction)>& progress) {
    auto report = [&](double fraction) {
        if (progress) progress(fraction);
    };
    std::optional<std::string> key = registered_key();
    std::string folder = install_location().value_or(util::exe_dir());
    if (!looks_installed(folder)) return InstallError{"install dir not found", false};
    // An empty key equals no string, so a launcher without a registration counts as installed per
    // user.
    bool per_machine = key == uninstall_key(true);
    // A per-machine install needs administrator rights even when its folder is writable, since its
    // registration lies under HKLM.
    bool writable = !per_machine && can_write(folder) == Win::ERROR_SUCCESS;
    if (!writable && !is_admin()) return InstallError{"admin required", true};
    // Held in a local until the function returns, so it covers the steps below.
    util::Result<SetupLock> lock = SetupLock::acquire();
    if (!lock) return InstallError{lock.error(), false};

    report(0.15);
    remove_shortcuts_and_autostart();
    report(0.4);
    reg::delete_tree(key.value_or(uninstall_key(false)));
    report(0.6);
    bool clean = all_clean(remove_from_game_folders());

    // The time in milliseconds gives separate runs separate script names.
    std::string script = util::path_join(util::temp_dir(), "vantorel-uninstall-" + std::to_string(util::now_ms()) + ".vbs");
    util::Status written = util::write_file_atomic(script, self_delete_script(folder, util::data_dir(), clean));
    if (!written) return InstallError{written.error(), false};
    report(1.0);
    return Uninstalled{folder, script};
}

// //B keeps script errors from opening dialogs. The temporary folder is the working folder because
// Windows does not delete a folder that a process has as its current one.
void start_self_delete(std::string_view script_path) {
    util::Result<std::uint32_t> started = util::spawn_process(util::system_program("System32\\wscript.exe"),
                                                              {"//B", "//Nologo", std::string(script_path)},
                                                              util::temp_dir(), false);
    if (!started) log("spawn error " + started.error());
}

}  // namespace installer
