/*
 * Finds a project's game by trying sources in a fixed order and taking the first that leads to an
 * existing path. The player's pick comes from the settings, GOG and Steam folders from the
 * registry, and Steam's further libraries from its text files. Candidates are nearly all tested
 * through join_game_path, so a stale entry falls through to the next candidate instead of ending
 * the search. The outcome is a JSON object whose keys differ by source. The two path helpers at
 * the end derive the game folder from a program and the bundle folder from a project.
 */
#include "launcher/game/game_search.h"

#include <algorithm>
#include <vector>

#include "launcher/app/ascii.h"
#include "launcher/app/config.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/registry.h"
#include "launcher/app/settings.h"
#include "launcher/game/project_values.h"
#include "platform/win/environment.h"

namespace game {
namespace {

// The "steam" key is added for the two Steam sources only; for "manual" and "gog" it is absent,
// not false.
GameInstall found(const std::string& exe, std::string_view source) {
    GameInstall install = util::Json::object();
    install["installed"] = true;
    install["exe"] = exe;
    install["source"] = source;
    if (source == "steam" || source == "steam-dir") {
        install["steam"] = true;
    }
    return install;
}

// Used only by the Steam search: the flag tells "no Steam here" from "Steam is here, but not the
// game".
GameInstall not_found(bool steam) {
    GameInstall install = util::Json::object();
    install["installed"] = false;
    install["steam"] = steam;
    return install;
}

// A missing, non-text or empty entry means nothing was picked. A pick that leads nowhere also
// gives nullopt, so the search goes on with the other sources.
std::optional<std::string> players_path(const config::Project& project, std::string_view exe_name) {
    config::Settings settings = config::load_settings();
    const util::Json* picked = project_value(settings, {"gamePaths", config::project_id(project)});
    if (picked == nullptr || !picked->is_string() || picked->get<std::string>().empty()) {
        return std::nullopt;
    }
    std::string path = picked->get<std::string>();
    // A text ending in ".exe" is the program itself and keeps its spelling; anything else is a
    // folder that still needs the program name.
    if (util::ascii_lowercase(path).ends_with(".exe")) {
        return util::path_exists(path) ? std::optional(path) : std::nullopt;
    }
    return join_game_path(path, exe_name);
}

// For each id the second key is read only when the first has no value. A first entry that points
// to a folder without the program does not lead to the second key but to the next id.
std::optional<std::string> gog_path(const config::Project& project, std::string_view exe_name) {
    const util::Json* ids = project_value(project, {"game", "gogIds"});
    if (ids == nullptr || !ids->is_array()) {
        return std::nullopt;
    }
    for (const util::Json& id : *ids) {
        std::string text = util::json_to_text(id);
        std::optional<std::string> folder = reg::get_value("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\" + text, "path");
        if (!folder) {
            folder = reg::get_value("HKLM\\SOFTWARE\\GOG.com\\Games\\" + text, "path");
        }
        if (!folder) {
            continue;
        }
        if (std::optional<std::string> exe = join_game_path(util::normalize_path(*folder), exe_name)) {
            return exe;
        }
    }
    return std::nullopt;
}

// The current user's entry wins over the two machine-wide ones. The result is normalised because
// SteamPath may be written with forward slashes, and library paths are later compared as text.
std::optional<std::string> steam_folder() {
    std::optional<std::string> folder = reg::get_value("HKCU\\Software\\Valve\\Steam", "SteamPath");
    if (!folder) {
        folder = reg::get_value("HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath");
    }
    if (!folder) {
        folder = reg::get_value("HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath");
    }
    if (!folder) {
        return std::nullopt;
    }
    return util::normalize_path(*folder);
}

// Turns each pair of backslashes into one and leaves a single one alone: D:\\Games becomes
// D:\Games, and four in a row become two.
std::string undouble_backslashes(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        out += text[at];
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '\\') {
            ++at;
        }
    }
    return out;
}

// The values of a key in Steam's text files: each `"key"`, white space, then a quoted value of at
// least one character, in the order they stand.
std::vector<std::string_view> quoted_values(std::string_view text, std::string_view key) {
    // The quotes belong to the search text, so "path" is not found inside a longer key such as
    // "mypath". The returned views point into the text, which must outlive them.
    const std::string quoted_key = "\"" + std::string(key) + "\"";
    std::vector<std::string_view> values;
    for (std::size_t found = text.find(quoted_key); found != std::string_view::npos;
         found = text.find(quoted_key, found + 1)) {
        std::size_t at = found + quoted_key.size();
        std::size_t value = at;
        while (value < text.size() && util::is_ascii_space(text[value])) {
            ++value;
        }
        // Without white space after the key, or when something other than a quote follows, such as
        // an opening brace, this is no key with a text value.
        if (value == at || value >= text.size() || text[value] != '"') {
            continue;
        }
        std::size_t end = text.find('"', value + 1);
        if (end == std::string_view::npos || end == value + 1) {
            continue;
        }
        values.push_back(text.substr(value + 1, end - value - 1));
    }
    return values;
}

// Steam's own folder is the first library, so the list is never empty even when neither file can
// be read. A library named in both files is kept once, at its first place.
std::vector<std::string> steam_libraries(const std::string& steam) {
    std::vector<std::string> libraries{steam};
    for (std::string_view list : {"steamapps\\libraryfolders.vdf", "config\\libraryfolders.vdf"}) {
        util::Result<std::string> text = util::read_file(util::path_join(steam, list));
        if (!text) {
            continue;
        }
        for (std::string_view path : quoted_values(text.value(), "path")) {
            std::string library = util::normalize_path(undouble_backslashes(path));
            if (std::find(libraries.begin(), libraries.end(), library) == libraries.end()) {
                libraries.push_back(std::move(library));
            }
        }
    }
    return libraries;
}

// Only the first installdir value counts; an unreadable manifest and one without that value both
// give nullopt.
std::optional<std::string> manifest_install_dir(const std::string& library, const std::string& app_id) {
    util::Result<std::string> text = util::read_file(library + "\\steamapps\\appmanifest_" + app_id + ".acf");
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::string_view> names = quoted_values(text.value(), "installdir");
    if (names.empty()) {
        return std::nullopt;
    }
    return std::string(names.front());
}

// Within a library the manifest's folder is tried before the configured folder names, and both
// before the next library. A folder name match in the first library therefore beats a manifest
// match in the second.
GameInstall steam_search(const config::Project& project, std::string_view exe_name) {
    std::optional<std::string> steam = steam_folder();
    if (!steam) {
        return not_found(false);
    }
    const std::string app_id = project_text(project, {"game", "steamAppId"});
    const util::Json* dir_names = project_value(project, {"game", "installDirNames"});
    for (const std::string& library : steam_libraries(*steam)) {
        const std::string common = library + "\\steamapps\\common\\";
        if (std::optional<std::string> name = manifest_install_dir(library, app_id)) {
            if (std::optional<std::string> exe = join_game_path(common + *name, exe_name)) {
                return found(*exe, "steam");
            }
        }
        // Moves on instead of giving up, since a later library may still have a usable manifest.
        if (dir_names == nullptr || !dir_names->is_array()) {
            continue;
        }
        for (const util::Json& name : *dir_names) {
            if (std::optional<std::string> exe = join_game_path(common + util::json_to_text(name), exe_name)) {
                return found(*exe, "steam-dir");
            }
        }
    }
    return not_found(true);
}

}  // namespace

// Once the project has a Steam id, the Steam search's answer is final, found or not.
GameInstall find_game(const config::Project& project) {
    const std::string exe_name = util::json_string_at(project, {"game", "exeName"});
    if (std::optional<std::string> exe = players_path(project, exe_name)) {
        return found(*exe, "manual");
    }
    if (std::optional<std::string> exe = gog_path(project, exe_name)) {
        return found(*exe, "gog");
    }
    if (project_truthy(project, {"game", "steamAppId"})) {
        return steam_search(project, exe_name);
    }
    GameInstall none = util::Json::object();
    // A project that names no program has nothing to look for and counts as installed, with a null
    // "exe" that callers must expect.
    none["installed"] = exe_name.empty();
    none["exe"] = nullptr;
    none["source"] = "none";
    return none;
}

std::optional<std::string> join_game_path(std::string_view base, std::string_view part) {
    std::string path = part.empty() ? std::string(base) : util::join_normalized(base, part);
    if (!util::path_exists(path)) {
        return std::nullopt;
    }
    return path;
}

// D:/Games/CP/bin/x64/Cyberpunk2077.exe gives D:\Games\CP\bin\x64 as its folder, and the two steps
// up lead to D:\Games\CP.
std::string game_root_of_exe(std::string_view exe) {
    std::string program(exe);
    std::replace(program.begin(), program.end(), '/', '\\');
    return util::absolute_path(util::parent_dir(program) + "\\..\\..");
}

std::string mod_source_dir(const config::Project& project) {
    std::string mod_dir = util::json_string_at(project, {"launch", "modDir"});
    if (mod_dir.empty()) {
        mod_dir = "mod";
    }
    std::replace(mod_dir.begin(), mod_dir.end(), '/', '\\');
    const std::string id = config::project_id(project);
    std::string source = util::path_join(util::path_join(util::path_join(util::exe_dir(), "resources"), mod_dir), id);
    if (util::path_exists(source)) {
        return source;
    }
    // The fallback is returned without a check, as is the missing folder below, so a returned path
    // does not prove that the bundle exists.
    if (std::optional<std::string> fallback = Win::GetEnvironmentVariable("VANTOREL_MOD_DIR")) {
        return util::path_join(*fallback, id);
    }
    return source;
}

}  // namespace game
