#pragma once
// The process's environment as Windows programs read it. The host's variables are the process's
// variables, and names match without regard to ASCII case, as on Windows. On top of them the
// machine supplies the session variables that every Windows session has, pointing at the user's
// folders on drive C: (Wine keeps the same layout):
//   USERNAME      the account name (GetUserName, known_folders.h)
//   USERPROFILE   C:\users\<USERNAME>
//   APPDATA       <USERPROFILE>\AppData\Roaming
//   LOCALAPPDATA  <USERPROFILE>\AppData\Local
//   TEMP, TMP     <LOCALAPPDATA>\Temp
//   SystemDrive   C:
//   ProgramData   C:\ProgramData
//   SystemRoot, windir   C:\windows
// A host value of one of the folder variables counts only when it is a Windows path text (a
// drive letter, a colon and a backslash); a host path such as TMP=/tmp is not one and is passed
// over for the machine's folder. A session variable that the process removes with
// SetEnvironmentVariable stays unset for the process until it is set again, as on Windows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Win {

// The variable's value; none when it is not set.
std::optional<std::string> GetEnvironmentVariable(std::string_view name);

// Sets the variable, or removes it when `value` is none. Not for use while other threads read
// the environment.
void SetEnvironmentVariable(std::string_view name, std::optional<std::string_view> value);

// The process's own variables as "NAME=value" texts, as a child inherits them.
std::vector<std::string> GetEnvironmentStrings();

}  // namespace Win
