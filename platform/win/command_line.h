#pragma once
// The process's raw command line, one 8-bit text as Windows keeps it: the program, then the
// arguments, each quoted by the Windows rules where needed. The process that plays a Windows
// program sets it at start (the stand-in game sets the game's own command line); otherwise it is
// built from the host's argument vector.
#include <span>
#include <string>
#include <string_view>

namespace Win {

// The raw command line. The text stays valid until the next SetCommandLine.
const char* GetCommandLineA();

// Sets the raw command line. Call at start, before other threads read it.
void SetCommandLine(std::string commandLine);

// Joins arguments into one command line the way a Windows program expects to split it again:
// an argument that is empty or holds a blank, a tab or a double quote is quoted; backslashes
// before a quote are doubled.
std::string BuildCommandLine(std::span<const std::string> arguments);

}  // namespace Win
