/*
 * Works out the path the launcher is installed to and finds out whether that path can be used.
 * normalise_install_dir turns typed text into the final path, and current_install_dir prefers a
 * registered location to the default one. check_install_dir looks at the text exactly as given and
 * changes nothing on disk, while can_write really creates the folder and a file in it. Failures
 * come back as null, as none or as a system error code.
 */
#include "launcher/game/install_folder.h"

#include "launcher/app/ascii.h"
#include "launcher/app/files.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/folders.h"
#include "launcher/app/open_file.h"
#include "launcher/app/path_text.h"
#include "launcher/app/product.h"
#include "launcher/app/registry.h"
#include "launcher/game/registration.h"
#include "platform/win/environment.h"
#include "platform/win/processes.h"
#include "platform/win/volumes.h"

namespace installer {
namespace {

bool is_folder(const std::string& path) {
    util::Result<util::PathInfo> info = util::path_info(path);
    return info && info.value().exists && info.value().is_dir;
}

// The text itself or its nearest parent that is an existing folder.
std::optional<std::string> nearest_existing_folder(std::string_view text) {
    // With only D:\Games present, D:\Games\New\App is tried first, then D:\Games\New, then
    // D:\Games, which is returned. A path that is its own parent, or whose parent is ".", has
    // nothing above it to try, and the loop would not end without that check.
    std::string path(text);
    for (;;) {
        if (is_folder(path)) return path;
        std::string parent = util::parent_dir(path);
        if (parent == path || parent == ".") return std::nullopt;
        path = parent;
    }
}

util::Json free_bytes(std::string_view text) {
    std::optional<std::string> folder = nearest_existing_folder(text);
    std::uint64_t free = 0;
    if (!folder || !Win::GetDiskFreeSpaceEx(*folder, &free, nullptr, nullptr)) return nullptr;
    return free;
}

bool is_valid_install_text(std::string_view text) {
    if (text.size() < 3) return false;
    char drive = util::ascii_upper(text[0]);
    if (drive < 'A' || drive > 'Z' || text[1] != ':' || text[2] != '\\') return false;
    if (text.substr(2).find_first_of("<>\"|?*") != std::string_view::npos) return false;
    // Only the drive's root, such as C:\, has to exist; the folder itself may still be missing.
    return is_folder(std::string(text.substr(0, 3)));
}

Win::DWORD write_probe(const std::string& probe) {
    // CREATE_ALWAYS also overwrites a probe left under the same name. `file` is destroyed on
    // return, before can_write deletes the probe.
    util::OpenFile file(Win::CreateFile(probe, Win::GENERIC_WRITE, 0, Win::CREATE_ALWAYS));
    if (!file.valid()) return Win::GetLastError();
    return file.write_all("ok") ? Win::ERROR_SUCCESS : Win::GetLastError();
}

}  // namespace

std::string default_install_dir() {
    std::string programs;
    if (std::optional<std::string> root = util::test_root()) {
        programs = util::path_join(util::path_join(*root, "localappdata"), "Programs");
    } else {
        std::optional<std::string> local = Win::GetEnvironmentVariable("LOCALAPPDATA");
        programs = util::path_join(local ? *local : util::home_dir(), "Programs");
    }
    return util::path_join(programs, app::kProductName);
}

std::string normalise_install_dir(std::string_view text) {
    std::string_view folder = util::trim_ascii_space(text);
    if (folder.empty()) return default_install_dir();
    std::string absolute = util::absolute_path(folder);
    // "D:\Games" gets the product name appended, while "d:\games\vantorel vovezazid er" stays as
    // typed, so normalising a result again adds no second product folder.
    if (util::equals_ignoring_ascii_case(util::file_name(absolute), app::kProductName)) return absolute;
    return util::join_normalized(absolute, app::kProductName);
}

util::Json check_install_dir(std::string_view text) {
    util::Json result = util::Json::object();
    result["dir"] = std::string(text);
    result["free"] = free_bytes(text);
    result["valid"] = is_valid_install_text(text);
    return result;
}

std::optional<std::string> install_location() {
    for (std::string_view root : {"HKCU\\", "HKLM\\"}) {
        std::string key = std::string(root) + std::string(kUninstallKey);
        if (std::optional<std::string> location = reg::get_value(key, "InstallLocation")) return location;
    }
    return std::nullopt;
}

std::string current_install_dir() { return install_location().value_or(default_install_dir()); }

Win::DWORD can_write(std::string_view folder) {
    Win::DWORD created = Win::SHCreateDirectoryEx(folder);
    // An existing folder is the normal case when installing over an older copy.
    if (created != Win::ERROR_SUCCESS && created != Win::ERROR_ALREADY_EXISTS) return created;
    std::string probe = util::path_join(folder, ".write-test-" + std::to_string(Win::GetCurrentProcessId()));
    Win::DWORD error = write_probe(probe);
    // The error is already saved here, so the clean-up's own system calls cannot replace it.
    if (error != Win::ERROR_SUCCESS) {
        (void)util::remove_path(probe);
        return error;
    }
    return Win::DeleteFile(probe) ? Win::ERROR_SUCCESS : Win::GetLastError();
}

}  // namespace installer
