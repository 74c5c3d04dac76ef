/*
 * Builds the launcher's folder and file paths as text from environment variables and Windows
 * calls. A lookup of one of the user's base folders first asks under_test_root(), and the real
 * location counts only when there is no test root. The settings, journal, start menu and
 * saved-game paths are joined onto those base folders, so test mode moves them along without code
 * of their own. Nothing is cached: a changed variable takes effect at the next call.
 */
#include "launcher/app/folders.h"

#include <algorithm>

#include "launcher/app/ascii.h"
#include "launcher/app/encodings.h"
#include "launcher/app/files.h"
#include "launcher/app/path_text.h"
#include "launcher/app/product.h"
#include "platform/win/environment.h"
#include "platform/win/known_folders.h"
#include "platform/win/modules.h"

namespace util {
namespace {

// A project id as part of a file name: percent-encoded like an address value, and "*" too,
// the one character url_encode keeps that a Windows file name cannot hold.
std::string file_name_part(std::string_view text) {
    std::string encoded;
    for (char c : url_encode(text)) {
        // "c*d" becomes "c%2Ad"; every other character passes as url_encode left it.
        encoded += c == '*' ? std::string("%2A") : std::string(1, c);
    }
    return encoded;
}

// No value means "not in test mode", which lets callers add value_or() with the real folder. The
// argument of value_or() is worked out first, so the real lookup runs in test mode too and its
// result is dropped.
std::optional<std::string> under_test_root(std::string_view folder) {
    std::optional<std::string> root = test_root();
    if (!root) {
        return std::nullopt;
    }
    return path_join(*root, folder);
}

}  // namespace

std::optional<std::string> test_root() {
    std::optional<std::string> root = Win::GetEnvironmentVariable("VANTOREL_TEST_ROOT");
    if (!root || root->empty()) {
        return std::nullopt;
    }
    return root;
}

std::optional<std::uint32_t> test_mode_ms(std::string_view variable) {
    // Outside test mode the variable is not even read, so a stray setting cannot change a normal
    // run.
    std::optional<std::string> value = test_root() ? Win::GetEnvironmentVariable(variable) : std::nullopt;
    std::optional<std::uint64_t> ms = value ? ascii_unsigned(*value) : std::nullopt;
    if (!ms) {
        return std::nullopt;
    }
    // UINT32_MAX means INFINITE to the Windows wait functions, so the cap stays one below it:
    // "5000000000" gives 4294967294.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*ms, UINT32_MAX - 1));
}

std::string env_dir(std::string_view variable) {
    return Win::GetEnvironmentVariable(variable).value_or(".");
}

std::string appdata_dir() { return under_test_root("appdata").value_or(env_dir("APPDATA")); }

std::string home_dir() { return under_test_root("home").value_or(env_dir("USERPROFILE")); }

std::string temp_dir() {
    if (std::optional<std::string> folder = under_test_root("tmp")) {
        (void)create_folder_tree(*folder);  // a failure shows at the first use
        return *folder;
    }
    std::string temp = Win::GetTempPath();
    // GetTempPath ends its path with a backslash; the size check keeps a path that is nothing but
    // one.
    while (temp.size() > 1 && temp.back() == '\\') {
        temp.pop_back();
    }
    return temp;
}

std::string data_dir() { return path_join(appdata_dir(), app::kProductName); }

std::string program_data_dir() { return under_test_root("programdata").value_or(env_dir("ProgramData")); }

std::string settings_path() { return path_join(data_dir(), "settings.json"); }

std::string journal_path(std::string_view project_id) {
    return path_join(data_dir(), "installed-" + file_name_part(project_id) + ".json");
}

std::string system_program(std::string_view relative) {
    return path_join(Win::GetEnvironmentVariable("SystemRoot").value_or("C:\\Windows"), relative);
}

std::string exe_path() {
    std::string path = Win::GetModuleFileName(nullptr);
    return path.empty() ? "launcher.exe" : path;
}

std::string exe_dir() { return parent_dir(exe_path()); }

std::string desktop_dir() {
    if (std::optional<std::string> folder = under_test_root("desktop")) {
        return *folder;
    }
    return Win::SHGetKnownFolderPath(Win::KnownFolder::Desktop)
        .value_or(path_join(home_dir(), "Desktop"));
}

std::string start_menu_programs_dir() {
    return path_join(appdata_dir(), "Microsoft\\Windows\\Start Menu\\Programs");
}

std::string game_saves_dir() {
    return path_join(home_dir(), "Saved Games\\CD Projekt Red\\Cyberpunk 2077");
}

}  // namespace util
