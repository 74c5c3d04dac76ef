/*
 * Carries out an install from start to end and reports either the installed paths or one error.
 * Everything is prepared beside the old files first: put_in_place stages the program and bundle,
 * swaps them in and clears the staged files on failure. Shortcuts, registration, autostart and
 * settings follow only once the files are in place, because they point at the installed program.
 * InstallLayout supplies the paths to these steps, and one InstallProgress meter is shared by the
 * copy and the unpacking. The setup lock is taken before anything is stopped or written.
 */
#include "launcher/game/install_launcher.h"

#include "launcher/app/ascii.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/app/product.h"
#include "launcher/app/registry.h"
#include "launcher/app/settings.h"
#include "launcher/app/system_error.h"
#include "launcher/game/admin_rights.h"
#include "launcher/game/build_settings.h"
#include "launcher/game/bundle_unpack.h"
#include "launcher/game/install_folder.h"
#include "launcher/game/install_progress.h"
#include "launcher/game/registration.h"
#include "launcher/game/running_copies.h"
#include "launcher/game/setup_lock.h"
#include "launcher/game/shortcuts.h"
#include "launcher/game/staged_install.h"

namespace installer {
namespace {

// What Electron-based launchers before this one left in the install folder.
constexpr std::string_view kPreviousGenerationFiles[] = {
    "LICENSE.electron.txt", "LICENSES.chromium.html", "chrome_100_percent.pak", "chrome_200_percent.pak",
    "d3dcompiler_47.dll",   "ffmpeg.dll",             "icudtl.dat",             "libEGL.dll",
    "libGLESv2.dll",        "resources.pak",          "snapshot_blob.bin",      "v8_context_snapshot.bin",
    "vk_swiftshader.dll",   "vk_swiftshader_icd.json", "vulkan-1.dll",          "resources\\app.asar",
    "resources\\elevate.exe", "locales",              "resources\\app.asar.unpacked",
};

InstallError error_of(const util::Status& status) { return InstallError{status.error(), false}; }

// Results are ignored on purpose of the flow: a leftover that cannot be removed does not turn a
// finished install into a failed one.
void remove_previous_generation(std::string_view folder) {
    for (std::string_view name : kPreviousGenerationFiles) {
        (void)util::remove_path(util::path_join(folder, name));
    }
}

// `copy` is false when the setup runs from the installed program itself; the bundle is staged
// either way.
util::Status stage_program_and_bundle(const InstallSources& sources, const InstallLayout& layout, bool copy,
                                      InstallProgress& progress) {
    if (copy) {
        util::Status copied = copy_program(sources.program, layout.staged_program, kProgramFileName, progress);
        if (!copied) return copied;
    }
    // Both an empty open_bundle function and a null archive mean that there is no bundle.
    if (BundleArchive archive = sources.open_bundle ? sources.open_bundle() : nullptr) {
        return unpack_bundle(archive.get(), layout.staged_bundle, progress);
    }
    // Without a bundle nothing is unpacked: an empty folder takes the old one's place.
    return util::create_folder_tree(layout.staged_bundle);
}

// Puts the staged program and bundle in place, or leaves the old ones with nothing staged.
util::Status put_in_place(const InstallSources& sources, const InstallLayout& layout, bool copy,
                          InstallProgress& progress) {
    // Each step runs only if the one before it succeeded, so nothing is swapped in from an
    // incomplete staging.
    util::Status staged = stage_program_and_bundle(sources, layout, copy, progress);
    if (staged) staged = swap_in_bundle(layout);
    if (staged && copy) staged = replace_program(layout);
    if (!staged) {
        (void)util::remove_path(layout.staged_bundle);
        (void)util::remove_path(layout.staged_program);
    }
    return staged;
}

// The Start menu shortcut is made in either case. Without `desktop` an earlier install's Desktop
// shortcut is removed, and a failure to remove it is returned like a failure to create one.
util::Status create_shortcuts(const InstallLayout& layout, bool desktop) {
    Shortcut shortcut{layout.program, "--app", layout.folder, layout.program, std::string(app::kProductName),
                      std::string(build_settings::kAppUserModelId)};
    std::string start_menu = util::path_join(util::start_menu_programs_dir(), kShortcutFileName);
    if (util::Status created = create_shortcut(start_menu, shortcut); !created) return created;
    std::string on_desktop = util::path_join(util::desktop_dir(), kShortcutFileName);
    return desktop ? create_shortcut(on_desktop, shortcut) : util::remove_path(on_desktop);
}

// Every other key of the settings, the login among them, stays as it is.
void note_choices(bool autostart, const util::Json* lang) {
    // Settings are a last extra: without a data folder, or when the update fails, the install
    // still counts as done.
    if (!util::create_folder_tree(util::data_dir())) return;
    (void)config::update_settings([&](config::Settings& settings) {
        settings["autostart"] = autostart;
        // An empty language text is not truthy, so it leaves the stored language alone.
        if (lang != nullptr && util::json_truthy(*lang)) settings["lang"] = *lang;
    });
}

bool option(const util::Json& options, std::string_view key) {
    const util::Json* value = util::json_find(options, key);
    return value != nullptr && util::json_truthy(*value);
}

}  // namespace

InstallSources own_sources() { return InstallSources{util::exe_path(), open_bundle}; }

std::uint64_t bundle_size() { return bundle_size(own_sources()); }

std::uint64_t bundle_size(const InstallSources& sources) {
    util::Result<util::PathInfo> program = util::path_info(sources.program);
    // A program that cannot be read adds 0 instead of failing, since this sum only feeds the
    // progress and the registered size.
    std::uint64_t total = program && program.value().exists ? program.value().size : 0;
    if (BundleArchive archive = sources.open_bundle ? sources.open_bundle() : nullptr) {
        total += unpacked_size(archive.get());
    }
    return total;
}

InstallOutcome install_launcher(const util::Json& options, const Progress& progress) {
    return install_launcher(own_sources(), options, progress);
}

InstallOutcome install_launcher(const InstallSources& sources, const util::Json& options, const Progress& progress) {
    const util::Json* dir = util::json_find(options, "dir");
    // A "dir" that is missing or not a text becomes "", which normalise_install_dir turns into the
    // default folder.
    InstallLayout layout(normalise_install_dir(dir != nullptr && dir->is_string() ? dir->get<std::string>() : ""));
    std::uint64_t total = bundle_size(sources);
    InstallProgress meter(total, progress);

    // `lock` lives until this function returns, by any path, so it covers every step below. It
    // comes before kill_running, so a setup that is refused the lock has stopped and changed
    // nothing.
    util::Result<SetupLock> lock = SetupLock::acquire();
    if (!lock) return InstallError{lock.error(), false};
    kill_running(layout.folder);
    // ERROR_SUCCESS is 0, so the branch is entered only on failure. Only a denied access asks for
    // administrator rights; they would not help against a full disk, for example.
    if (Win::DWORD denied = can_write(layout.folder)) {
        return InstallError{util::system_error_text(denied), denied == Win::ERROR_ACCESS_DENIED};
    }
    bool per_machine = is_admin();
    // install_location reads HKCU before HKLM, so a per-user entry left here would hide the
    // per-machine one written below.
    if (per_machine) reg::delete_tree(uninstall_key(false));
    // What an interrupted install left is settled before new files are staged.
    if (util::Status recovered = recover_interrupted_install(layout); !recovered) return error_of(recovered);
    // Windows paths ignore letter case, so the same file typed in capitals must not be copied onto
    // itself.
    bool copy = !util::equals_ignoring_ascii_case(sources.program, layout.program);
    if (util::Status placed = put_in_place(sources, layout, copy, meter); !placed) return error_of(placed);
    // This waits until the new files are in place, so a failed install leaves the previous
    // generation's files untouched.
    remove_previous_generation(layout.folder);
    meter.finish();

    if (util::Status shortcuts = create_shortcuts(layout, option(options, "desktop")); !shortcuts) {
        return error_of(shortcuts);
    }
    write_registration(uninstall_key(per_machine), layout.folder, layout.program, total);
    bool autostart = option(options, "autostart");
    // It is called for false too, which clears the autostart entry of an earlier install.
    set_autostart(autostart, layout.program);
    note_choices(autostart, util::json_find(options, "lang"));
    return Installed{layout.folder, layout.program};
}

util::Json installed_json(const Installed& installed) {
    util::Json result = util::Json::object();
    result["ok"] = true;
    result["dir"] = installed.dir;
    result["exe"] = installed.exe;
    return result;
}

}  // namespace installer
