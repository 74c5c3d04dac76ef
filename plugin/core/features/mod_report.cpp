/*
 * Builds one text line that lists the mods installed in the game folder and the modules loaded
 * from it. RunningGameSources collects the game folder, the module paths and the plug-in's hash,
 * and BuildModReport turns them into "key=value" fields. File names pass through ReportName on
 * their way in, so a name cannot break up the fields. Without a game folder the folder lists stay
 * empty and the report still has all its fields.
 */
#include "plugin/core/features/mod_report.h"

#include <algorithm>
#include <functional>

#include "platform/win/files.h"
#include "platform/win/modules.h"
#include "plugin/core/base/game_folder.h"
#include "plugin/core/base/plugin_file_hash.h"

namespace Vantorel {
namespace {

constexpr size_t kNamesPerFolder = 150;
constexpr uint32_t kModulesScanned = 1024;
constexpr std::string_view kGameProgram = "Cyberpunk2077.exe";

struct FolderEntry {
    std::string name;  // after the replacement
    bool isFolder;
    bool isLink;
};

// Calls `visit` for each entry of the folder but "." and ".." until it returns false. A folder
// that cannot be read, or a read error, ends the listing.
void ForEachEntry(const std::string& folder, const std::function<bool(const FolderEntry&)>& visit) {
    // Without this check an empty folder would become "\*", which lists the root of the current
    // drive.
    if (folder.empty()) return;
    Win::WIN32_FIND_DATA data;
    Win::HANDLE find = Win::FindFirstFile(folder + "\\*", &data);
    if (find == Win::INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while loop, continue goes on to the FindNextFile condition, so skipping an entry
        // still moves forward.
        if (data.cFileName == "." || data.cFileName == "..") continue;
        FolderEntry entry{ReportName(data.cFileName), (data.dwFileAttributes & Win::FILE_ATTRIBUTE_DIRECTORY) != 0,
                          (data.dwFileAttributes & Win::FILE_ATTRIBUTE_REPARSE_POINT) != 0};
        // Leaves by break rather than return so that the find handle is closed below.
        if (!visit(entry)) break;
    } while (Win::FindNextFile(find, &data));
    Win::FindClose(find);
}

// A folder in the game folder; "" without a game folder, and "" lists nothing.
std::string InGame(const std::string& gameFolder, std::string_view relative) {
    return gameFolder.empty() ? std::string() : gameFolder + "\\" + std::string(relative);
}

// Changes A to Z alone and leaves other bytes as they are, so the result does not depend on the
// locale and multi-byte characters stay whole.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); });
    return lower;
}

std::string FileNameOf(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The extension is given with its dot and compared without regard to case: "x.ASI" has ".asi",
// while a name without a dot has none.
bool HasExtension(std::string_view name, std::string_view extension) {
    size_t dot = name.rfind('.');
    return dot != std::string_view::npos && Lower(name.substr(dot)) == Lower(extension);
}

// True for files and folders alike; any failure to read the attributes counts as absent.
bool Exists(const std::string& path) {
    Win::WIN32_FILE_ATTRIBUTE_DATA data;
    return Win::GetFileAttributesEx(path, &data);
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ',';
        text += name;
    }
    return text;
}

// Each folder has its own limit of 150 names. The comma goes in only when both lists have names,
// so no empty name appears.
std::string AsiList(const std::string& gameFolder) {
    std::string bin = ListModNames(InGame(gameFolder, "bin\\x64"), false, ".asi");
    std::string plugins = ListModNames(InGame(gameFolder, "bin\\x64\\plugins"), false, ".asi");
    if (!bin.empty() && !plugins.empty()) return bin + "," + plugins;
    return bin + plugins;
}

// The loaded modules that lie in the game folder (mods, the loader, this plug-in), the game's
// own program left out: what a process scan can tell beyond the folders.
std::string ModuleList(const std::string& gameFolder, const std::vector<std::string>& moduleFiles) {
    if (gameFolder.empty()) return {};
    if (gameFolder.empty()) return {};
    // The closing backslash keeps a neighbour out: "C:\Game2\x.dll" does not start with "c:\game\"
    // once in lower case.
    std::string prefix = Lower(gameFolder + "\\");
    std::vector<std::string> names;
    for (const std::string& path : moduleFiles) {
        // Counts names that were kept, so modules from outside the game folder do not use up the
        // limit.
        if (names.size() == kNamesPerFolder) break;
        std::string lowerPath = Lower(path);
        // Done on the path being compared, since a module path written with forward slashes would
        // otherwise miss the prefix.
        std::replace(lowerPath.begin(), lowerPath.end(), '/', '\\');
        std::string name = FileNameOf(path);
        if (!lowerPath.starts_with(prefix) || Lower(name) == Lower(kGameProgram)) continue;
        names.push_back(ReportName(name));
    }
    return JoinNames(names);
}

// Collects "tag:name" entries in the order found. An entry equal to an earlier one is dropped, so
// a library found both on disk and among the loaded modules is listed once when its name is
// spelled the same.
class ThirdPersonList {
public:
    void Add(const char* tag, const std::string& name) {
        std::string entry = std::string(tag) + ":" + name;
        if (std::find(entries_.begin(), entries_.end(), entry) == entries_.end()) entries_.push_back(entry);
    }
    std::string Text() const { return JoinNames(entries_); }

private:
    std::vector<std::string> entries_;
};

// Every regular file below the folder, links to folders not followed (a link loop would never end).
void ForEachFileBelow(const std::string& folder, const std::function<void(const std::string& name)>& visit) {
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        if (!entry.isFolder) {
            visit(entry.name);
        } else if (!entry.isLink) {
            ForEachFileBelow(folder + "\\" + entry.name, visit);
        }
        return true;
    });
}

// Calls `visit` with the lower-case name of each entry (folders only when asked).
void ForEachLowerName(const std::string& folder, bool foldersOnly,
                      const std::function<void(const std::string& lower, const std::string& name)>& visit) {
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        if (!foldersOnly || entry.isFolder) visit(Lower(entry.name), entry.name);
        return true;
    });
}

}  // namespace

// Replaces characters that have a meaning in the report, such as the comma between names, the '='
// after a key and the '|' before a field: "a,b=c" becomes "a_b_c".
std::string ReportName(std::string_view name) {
    std::string text(name);
    std::replace_if(text.begin(), text.end(), [](char c) { return c == ',' || c == '=' || c == '|' || c == '~'; }, '_');
    return text;
}

std::string ListModNames(const std::string& folder, bool foldersOnly, std::optional<std::string_view> extension) {
    std::vector<std::string> names;
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        if (foldersOnly && !entry.isFolder) return true;
        if (extension && (entry.isFolder || !HasExtension(entry.name, *extension))) return true;
        // Checked after the filters, so skipped entries do not count towards the 150; returning
        // false ends the listing early.
        if (names.size() == kNamesPerFolder) return false;
        names.push_back(entry.name);
        return true;
    });
    return JoinNames(names);
}

// Looks in several places because the same kind of mod can show up as an archive, a script or
// tweak, a plug-in folder or a library. Comparison is in lower case, but the name is reported as
// spelled on disk. The tags "itp" and "jb" tell the two groups apart.
std::string ThirdPersonModScan(const std::string& gameFolder, const std::vector<std::string>& moduleFiles) {
    ThirdPersonList found;
    // Makes a visitor that adds a name equal to the wanted one, which must be written in lower
    // case. It refers to `found`, so it must not outlive this call.
    auto equalsItp = [&](const char* wanted) {
        return [&found, wanted](const std::string& lower, const std::string& name) {
            if (lower == wanted) found.Add("itp", name);
        };
    };
    ForEachLowerName(InGame(gameFolder, "archive\\pc\\mod"), false,
                     [&](const std::string& lower, const std::string& name) {
                         // Archive names are matched by their beginning, so an extension or a
                         // suffix after it does not matter; the folders below need the whole name.
                         if (lower.starts_with("immersive_third_person")) {
                             found.Add("itp", name);
                         } else if (lower.starts_with("jb_tpp_mod")) {
                             found.Add("jb", name);
                         }
                     });
    ForEachLowerName(InGame(gameFolder, "red4ext\\plugins"), true, equalsItp("immersivethirdperson"));
    ForEachLowerName(InGame(gameFolder, "r6\\scripts"), false, equalsItp("immersive_third_person"));
    ForEachLowerName(InGame(gameFolder, "r6\\tweaks"), false, equalsItp("immersive_third_person"));
    ForEachLowerName(InGame(gameFolder, "bin\\x64\\plugins\\cyber_engine_tweaks\\mods"), true,
                     [&](const std::string& lower, const std::string& name) {
                         if (lower == "immersive_third_person") {
                             found.Add("itp", name);
                         } else if (lower == "jb_third_person_mod") {
                             found.Add("jb", name);
                         }
                     });
    auto itpLibrary = equalsItp("immersivethirdperson.dll");
    ForEachFileBelow(InGame(gameFolder, "red4ext\\plugins"),
                     [&](const std::string& name) { itpLibrary(Lower(name), name); });
    // All loaded modules are checked here, unlike in ModuleList, so a library loaded from outside
    // the game folder is found too.
    for (const std::string& path : moduleFiles) {
        std::string name = ReportName(FileNameOf(path));
        itpLibrary(Lower(name), name);
    }
    return found.Text();
}

ModReportSources RunningGameSources() {
    ModReportSources sources;
    // An unknown game folder becomes "", which InGame passes on as "nothing to list".
    sources.gameFolder = GameFolder().value_or("");
    Win::HMODULE modules[kModulesScanned];
    uint32_t needed = 0;
    // If the modules cannot be listed, moduleFiles stays empty and the report is still built.
    if (Win::EnumProcessModules(modules, sizeof modules, &needed)) {
        // `needed` is the size in bytes for all modules and can exceed the array: with 1500
        // modules it gives 1500, and the limit of 1024 keeps the loop within the handles that were
        // filled in.
        uint32_t count = std::min<uint32_t>(needed / sizeof(Win::HMODULE), kModulesScanned);
        for (uint32_t i = 0; i < count; ++i) {
            std::string path = Win::GetModuleFileName(modules[i]);
            if (!path.empty()) sources.moduleFiles.push_back(path);
        }
    }
    sources.pluginHash = PluginFileHash();
    return sources;
}

std::string BuildModReport() { return BuildModReport(RunningGameSources()); }

std::string BuildModReport(const ModReportSources& sources) {
    const std::string& game = sources.gameFolder;
    bool cet = Exists(InGame(game, "bin\\x64\\plugins\\cyber_engine_tweaks"));
    std::string text = "MODS";
    // Writes the key even when the value is empty, so the text reads like
    // "MODS|plugins=a,b|scripts=|archives=c" and a reader can tell an empty list from a missing
    // field.
    auto field = [&text](const char* key, const std::string& value) { text.append("|").append(key).append("=").append(value); };
    field("plugins", ListModNames(InGame(game, "red4ext\\plugins"), true, std::nullopt));
    field("scripts", ListModNames(InGame(game, "r6\\scripts"), false, std::nullopt));
    field("archives", ListModNames(InGame(game, "archive\\pc\\mod"), false, std::nullopt));
    field("tweaks", ListModNames(InGame(game, "r6\\tweaks"), false, std::nullopt));
    field("redmod", ListModNames(InGame(game, "mods"), true, std::nullopt));
    field("asi", AsiList(game));
    field("cet", cet ? "1" : "0");
    field("modules", ModuleList(game, sources.moduleFiles));
    // Gets the unfiltered module paths, the same ones as the "modules" field, so an entry here
    // need not appear there.
    field("tpp", ThirdPersonModScan(game, sources.moduleFiles));
    field("hash", sources.pluginHash);
    return text;
}

}  // namespace Vantorel
