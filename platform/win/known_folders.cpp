/*
 * Works out folders and absolute paths as Windows text from the environment, the host account and
 * the host's current folder. GetFullPathName picks the drive and the base, then leaves the joining
 * to ResolveUnderDrive, which handles text alone and never asks whether a path exists. Only
 * GetTempPath may create something on disk, through MakeSessionTempFolder.
 */
#include "platform/win/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/win/ascii.h"
#include "platform/win/environment.h"
#include "platform/win/paths.h"

namespace Win {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view text) {
    bool letter = !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') ||
                                    (text[0] >= 'a' && text[0] <= 'z'));
    return letter && text.size() >= 2 && text[1] == ':';
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// "X:\" followed by the components with "." and ".." resolved (never above the root).
std::string ResolveUnderDrive(std::string_view drive, std::string_view rest) {
    // These are views into `rest`, so the caller's text has to live until the result is built.
    std::vector<std::string_view> kept;
    size_t start = 0;
    // Goes one step past the end, so that the last component is closed as if a separator followed
    // it.
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !IsSeparator(rest[i])) {
            continue;
        }
        std::string_view part = rest.substr(start, i - start);
        start = i + 1;
        // Empty parts come from leading, doubled or trailing separators, so a trailing separator
        // does not survive into the result.
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // At the root ".." has nothing left to remove and is dropped: "..\..\..\x" from
            // C:\Work\Here gives C:\x.
            if (!kept.empty()) {
                kept.pop_back();
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string text = std::string(drive) + "\\";
    for (size_t i = 0; i < kept.size(); ++i) {
        text += (i ? "\\" : "");
        text += kept[i];
    }
    return text;
}

// Windows makes the user's temporary folder with the profile, so programs take it as there; the
// machine makes it on first use. A folder that TMP names elsewhere is left as it is, as Windows
// leaves it.
void MakeSessionTempFolder(std::string_view folder) {
    std::optional<std::string> local = GetEnvironmentVariable("LOCALAPPDATA");
    // GetTempPath has already added the final backslash, so the text compared with must end in one
    // too.
    if (!local || !EqualIgnoringAsciiCase(folder, *local + "\\Temp\\")) {
        return;
    }
    if (std::optional<std::filesystem::path> host = ToHostPath(folder)) {
        // The error is dropped because GetTempPath returns the same text whether or not the folder
        // could be made.
        std::error_code ignored;
        std::filesystem::create_directories(*host, ignored);
    }
}

}  // namespace

std::string GetTempPath() {
    std::string folder = "C:\\windows\\";
    for (const char* name : {"TMP", "TEMP", "USERPROFILE", "SystemRoot"}) {
        std::optional<std::string> value = GetEnvironmentVariable(name);
        if (value && !value->empty()) {
            // back() needs the check for an empty value above. A value that already ends in a
            // backslash is returned unchanged.
            folder = value->back() == '\\' ? *value : *value + "\\";
            break;
        }
    }
    MakeSessionTempFolder(folder);
    return folder;
}

std::string GetUserName() {
    // An empty USER counts as unset, and the password database is asked next.
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    return "player";
}

std::optional<std::string> SHGetKnownFolderPath(KnownFolder folder) {
    std::string profile = "C:\\users\\" + GetUserName();
    switch (folder) {
        case KnownFolder::RoamingAppData: return profile + "\\AppData\\Roaming";
        case KnownFolder::Desktop: return profile + "\\Desktop";
    }
    return std::nullopt;
}

std::string GetCurrentDirectory() {
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    // current_path fails when, for example, the current folder has been deleted; the host's root
    // then stands in.
    return ToWindowsPath(error ? std::filesystem::path("/") : current);
}

std::optional<std::string> GetFullPathName(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::string current = GetCurrentDirectory();
    std::string_view currentDrive = std::string_view(current).substr(0, 2);
    if (HasDrive(text)) {
        std::string drive{text[0], ':'};
        std::string_view rest = text.substr(2);
        if (!rest.empty() && IsSeparator(rest[0])) {
            return ResolveUnderDrive(drive, rest);
        }
        // Drive letters match without regard to case, but the result keeps the caller's letter:
        // "c:rel" in C:\Work\Here gives c:\Work\Here\rel.
        bool sameDrive = AsciiUpper(currentDrive[0]) == AsciiUpper(drive[0]);
        // substr(3) skips the "C:\" of the current folder. With another drive the base is empty,
        // so "D:rel" gives D:\rel.
        std::string base = sameDrive ? current.substr(3) + "\\" : std::string();
        return ResolveUnderDrive(drive, base + std::string(rest));
    }
    if (IsSeparator(text[0])) {
        // Leading separators fall away as empty parts, so a text beginning with two backslashes
        // also ends up under the current drive.
        return ResolveUnderDrive(currentDrive, text);
    }
    return ResolveUnderDrive(currentDrive, current.substr(3) + "\\" + std::string(text));
}

}  // namespace Win
