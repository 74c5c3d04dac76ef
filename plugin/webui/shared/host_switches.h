#pragma once
// The web interface's start switch, from the game's command line and the plug-in's options file.
#include <string>
#include <string_view>

namespace WebUI {

// The value of one option in the game's raw command line: after the first occurrence of
// `prefix`, either up to the next double quote when a double quote follows the prefix, or up to
// the next blank; to the end of the line when neither comes. Empty when the option is missing.
std::string CommandLineValue(std::string_view prefix);

// "--vantorel-webui=" decides when it has a value (off only for exactly "0"); otherwise the last
// line of the plug-in folder's vantorel.ini that begins with "webui=" (off only when the rest is
// exactly "0"); on without either.
bool IsEnabled();

// Developer mode: "--vantorel-devui" anywhere in the command line.
bool DevModeIn(std::string_view commandLine);

}  // namespace WebUI
