#pragma once
// The game's command-line options that make the plug-in active: the server address and port
// ("--vantorel-server-" or the older "--duskmere-server-", then the key, "=" and the value) and
// the session token ("--vantorel-token="). Read from the process's raw command line.
#include <optional>
#include <string>
#include <string_view>

namespace Vantorel {

// The value after the first occurrence of `option` (which ends with "=") anywhere in the line,
// up to the next blank or the end; present and empty when nothing follows. Absent when the
// option does not occur.
std::optional<std::string> ReadCommandLineOption(std::string_view commandLine, const char* option, size_t optionLength);

// Key "address" or "port": the newer prefix first, else the older one.
std::optional<std::string> ReadServerOption(std::string_view commandLine, std::string_view key);

// The token; a value longer than one character that begins and ends with a double quote loses
// both quotes.
std::optional<std::string> ReadToken(std::string_view commandLine);

// The plug-in is active: the command line has the server address or the token option (also an
// empty one). Decided by the first call, from any thread; never changes afterwards.
bool IsMultiplayerEnabled();

}  // namespace Vantorel
