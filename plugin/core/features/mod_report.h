#pragma once
// The mod report: one text line that tells the server which game modifications are installed,
//   MODS|plugins=..|scripts=..|archives=..|tweaks=..|redmod=..|asi=..|cet=0|modules=..|tpp=..|hash=..
// built from the game folder's mod folders, the loaded modules and the plug-in file's SHA-256.
// Names are file names only (no folders), at most 150 per folder, with ",", "=", "|" and "~"
// replaced by "_". Building touches no game object and runs on any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorel {

// What a report is built from.
struct ModReportSources {
    std::string gameFolder;                // a Windows path without its final separator
    std::vector<std::string> moduleFiles;  // full Windows paths of the loaded modules
    std::string pluginHash;                // 64 hexadecimal digits, or empty
};

// The sources of the running game: its game folder (GameFolder; empty when it cannot be had,
// and then no folder is listed), at most 1024 loaded modules and PluginFileHash.
ModReportSources RunningGameSources();

// The report of the running game.
std::string BuildModReport();
std::string BuildModReport(const ModReportSources& sources);

// The names in one folder, joined by ",", in the file system's order, at most 150; only folders
// when `foldersOnly`, only files with the extension (compared in lower case, e.g. ".asi") when
// one is given. A missing folder gives "".
std::string ListModNames(const std::string& folder, bool foldersOnly, std::optional<std::string_view> extension);

// The third-person camera mods found in the game folder and the loaded modules: entries
// "itp:<name>" or "jb:<name>", each once, joined by ",".
std::string ThirdPersonModScan(const std::string& gameFolder, const std::vector<std::string>& moduleFiles);

// A file name as the report carries it: UTF-8 with ",", "=", "|" and "~" replaced by "_".
std::string ReportName(std::string_view name);

}  // namespace Vantorel
