#pragma once
// The shell's known folders and the account name of the simulated user. The user's folders lie
// on drive C: of the machine (paths.h): C:\users\<name>\AppData\Roaming and so on. The name is
// the host account's (USER, else the password database), or "player" when neither has one.
#include <optional>
#include <string>

namespace Win {

enum class KnownFolder { RoamingAppData };

// The folder's Windows text without a final separator (SHGetKnownFolderPath); none when the
// folder cannot be had.
std::optional<std::string> SHGetKnownFolderPath(KnownFolder folder);

// The account name (GetUserName), UTF-8.
std::string GetUserName();

}  // namespace Win
