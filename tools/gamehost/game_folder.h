#pragma once
// The game folder as the game process sees it: the game program lies in bin/x64, the loader's
// plug-ins in red4ext/plugins/<name>/, the loader's logs in red4ext/logs.
#include <filesystem>
#include <optional>
#include <string>

namespace GameHost {

inline constexpr const char* kGameProgram = "Cyberpunk2077.exe";

std::filesystem::path GameProgramIn(const std::filesystem::path& gameDir);
std::filesystem::path PluginsFolderIn(const std::filesystem::path& gameDir);
std::filesystem::path LoaderLogIn(const std::filesystem::path& gameDir);

// The game folder when `program` is the game program inside one (<dir>/bin/x64/Cyberpunk2077.exe).
std::optional<std::filesystem::path> GameFolderOf(const std::filesystem::path& program);

// Lays out what a minimal game folder needs and lacks: the game program (a copy of `self`),
// the plug-in under its Windows name (a copy of the built Vantorel.Red4Ext.so beside `self`)
// and the plug-in's window icon. Files already there are kept. Returns an error text or "".
std::string LayOutGameFolder(const std::filesystem::path& gameDir, const std::filesystem::path& self);

// The browser runtime in the plug-in's cef folder (libcef.dll).
std::filesystem::path BrowserRuntimeIn(const std::filesystem::path& gameDir);

// The plug-in's cef folder with the browser runtime stand-in as libcef.dll (the build's
// libvantorel_cef_runtime.so beside `self`) and the file "backend" naming its backend. Returns
// an error text or "".
std::string LayOutBrowserRuntime(const std::filesystem::path& gameDir, const std::filesystem::path& self,
                                 const std::string& backend);

}  // namespace GameHost
