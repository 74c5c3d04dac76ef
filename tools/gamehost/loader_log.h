#pragma once
// The loader's log: every line of the loader, the engine, the game and each plug-in, with the
// time, its source and its level, to standard output and to red4ext/logs/red4ext.log in the
// game folder. Any thread may write.
#include <filesystem>
#include <string_view>

namespace GameHost {

// Starts a fresh log file; lines before this go to standard output only.
void OpenLoaderLog(const std::filesystem::path& file);

void WriteLog(std::string_view source, std::string_view level, std::string_view text);

// Printf-style line of the loader's own sources ("loader", "engine", "game").
void Report(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace GameHost
