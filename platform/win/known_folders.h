#pragma once
// The shell's known folders, the session's folders and the account name of the simulated user.
// The user's folders lie on drive C: of the machine (paths.h): C:\users\<name>\AppData\Roaming
// and so on. The name is the host account's (USER, else the password database), or "player"
// when neither has one.
#include <optional>
#include <string>
#include <string_view>

namespace Win {

enum class KnownFolder { RoamingAppData, Desktop };

// The folder's Windows text without a final separator (SHGetKnownFolderPath); none when the
// folder cannot be had.
std::optional<std::string> SHGetKnownFolderPath(KnownFolder folder);

// The account name (GetUserName), UTF-8.
std::string GetUserName();

// GetTempPath: the first of TMP, TEMP, USERPROFILE and the Windows folder that is set
// (environment.h), with a trailing backslash. The session's own temporary folder
// (%LOCALAPPDATA%\Temp) exists, as on Windows.
std::string GetTempPath();

// The process's current folder.
std::string GetCurrentDirectory();

// GetFullPathName: the text made absolute against the current folder (a rooted text takes the
// current drive, "X:name" the current folder when X: is its drive, else the root of X:), with
// "." and ".." resolved. None for an empty text. This machine has no UNC paths.
std::optional<std::string> GetFullPathName(std::string_view text);

}  // namespace Win
