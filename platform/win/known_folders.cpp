#include "platform/win/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace Win {

std::string GetUserName() {
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    return "player";
}

std::optional<std::string> SHGetKnownFolderPath(KnownFolder folder) {
    switch (folder) {
        case KnownFolder::RoamingAppData: return "C:\\users\\" + GetUserName() + "\\AppData\\Roaming";
    }
    return std::nullopt;
}

}  // namespace Win
