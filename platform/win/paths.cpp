/*
 * Translates between Windows path texts and host paths, around one machine root shared by the
 * process and guarded by a mutex. Going to the host, a text is checked, split at its separators,
 * freed of dot components and then matched against the folders on disk, so that letters of another
 * case find the existing entry. Going back, the host path is made absolute and compared with the
 * machine root by text alone, which decides between a drive folder's letter and Z:. Both
 * directions read the root through MachineRoot, which settles it on first use.
 */
#include "platform/win/paths.h"

#include <dirent.h>

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace Win {
namespace {

namespace fs = std::filesystem;

// root stays empty until the first use or SetMachineRoot fills it; it is read and written with the
// mutex held.
struct MachineRootState {
    std::mutex mutex;
    std::optional<fs::path> root;
};

MachineRootState& RootState() {
    // A local static is built on the first call, even when that comes from another file's static
    // initialiser, and its construction is thread-safe.
    static MachineRootState state;
    return state;
}

// A variable that is set but empty counts as unset. Without a usable HOME the folder is placed
// under /tmp.
fs::path DefaultMachineRoot() {
    if (const char* named = std::getenv("VANTOREL_MACHINE_ROOT"); named && *named) return named;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        return fs::path(data) / "vantorel" / "machine";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "vantorel" / "machine";
}

// Changes A to Z and nothing else, whatever the locale, so the bytes of a multi-byte UTF-8
// character compare exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The parts are views into the text, which must outlive them. Empty parts are dropped, so doubled
// and trailing separators vanish: "Users\\Player/" gives Users and Player.
std::vector<std::string_view> SplitComponents(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end, so that the end closes the last part as a separator would.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsSeparator(text[i])) continue;
        if (i > start) parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return parts;
}

// Resolves "." and ".."; false when ".." would climb above the start.
bool Normalise(const std::vector<std::string_view>& parts, std::vector<std::string_view>& out) {
    for (std::string_view part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            // Nothing is left to climb out of. For "Users\..\..\drive_d" the first ".." removes
            // Users and the second one fails here, which keeps a path from reaching a neighbouring
            // drive's folder.
            if (out.empty()) return false;
            out.pop_back();
            continue;
        }
        out.push_back(part);
    }
    return true;
}

// The entry of `folder` that names `component` in other letters, else the component as
// written. Called once the name is known to be missing as written.
std::string FindEntryInOtherLetters(const fs::path& folder, std::string_view component) {
    DIR* listing = opendir(folder.c_str());
    // A folder that is missing or unreadable has no entry to offer, so the spelling given is kept;
    // this is how paths that do not exist yet pass through.
    if (listing == nullptr) return std::string(component);
    std::string found(component);
    while (const dirent* entry = readdir(listing)) {
        if (EqualIgnoringAsciiCase(entry->d_name, component)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}

fs::path DriveFolder(char letter) {
    char lower = AsciiLower(letter);
    if (lower == 'z') return "/";
    return MachineRoot() / (std::string("drive_") + lower);
}

bool ExistsAsWritten(const fs::path& path) {
    std::error_code error;
    // The link itself is examined and not its target, so a dangling symbolic link still counts as
    // an existing name. An error such as denied access counts as not existing.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// The existing entry of `folder` that names `component`, else the component as written.
std::string FindEntry(const fs::path& folder, std::string_view component) {
    if (ExistsAsWritten(folder / component)) return std::string(component);
    return FindEntryInOtherLetters(folder, component);
}

// How many leading parts exist exactly as written: all of them, all but a new last name, or none
// known. Most paths are one of the first two, and then one look-up replaces one per component.
size_t PartsThatExistAsWritten(const fs::path& lookupBase, const std::vector<std::string_view>& parts) {
    if (parts.empty()) return 0;
    fs::path whole = lookupBase;
    for (std::string_view part : parts) whole /= part;
    if (ExistsAsWritten(whole)) return parts.size();
    if (parts.size() > 1 && ExistsAsWritten(whole.parent_path())) return parts.size() - 1;
    return 0;
}

// Picks the cheapest look-up for each part. For C:\Users\Player\notes.txt, with Notes.TXT on disk,
// the whole path is missing but its parent exists: asWritten is 2, the first two parts are copied
// and one folder listing finds Notes.TXT. For c:/users/PLAYER/appdata neither exists, asWritten is
// 0 and the parts are matched one after another.
std::optional<fs::path> Resolve(fs::path base, const std::vector<std::string_view>& parts) {
    std::vector<std::string_view> normalised;
    if (!Normalise(parts, normalised)) return std::nullopt;
    // A relative path is looked up from ".", since an empty folder name cannot be opened, while
    // base stays empty so that the result carries no "./" in front.
    fs::path lookupBase = base.empty() ? fs::path(".") : base;
    size_t asWritten = PartsThatExistAsWritten(lookupBase, normalised);
    for (size_t i = 0; i < normalised.size(); ++i) {
        // A new last name after all the rest was found as written: it is known to be missing.
        bool missingAsWritten = i == asWritten && asWritten == normalised.size() - 1;
        // A path of one missing part also lands in the second case: asWritten is 0, which equals
        // size - 1, and the look-up of the whole path has already covered that name.
        std::string entry = i < asWritten          ? std::string(normalised[i])
                            : missingAsWritten     ? FindEntryInOtherLetters(lookupBase, normalised[i])
                                                   : FindEntry(lookupBase, normalised[i]);
        base /= entry;
        lookupBase /= entry;
    }
    return base;
}

std::string_view StripLongPathPrefix(std::string_view text) {
    if (text.size() >= 4 && text.substr(0, 4) == "\\\\?\\") return text.substr(4);
    return text;
}

}  // namespace

fs::path MachineRoot() {
    MachineRootState& state = RootState();
    std::lock_guard lock(state.mutex);
    // Made absolute so that a later change of the current folder does not move the machine, and
    // normalised because ToWindowsPath compares texts. The mutex is held here and is not
    // recursive, so DefaultMachineRoot must not call MachineRoot.
    if (!state.root) state.root = fs::absolute(DefaultMachineRoot()).lexically_normal();
    return *state.root;
}

void SetMachineRoot(const fs::path& root) {
    MachineRootState& state = RootState();
    std::lock_guard lock(state.mutex);
    state.root = fs::absolute(root).lexically_normal();
}

std::optional<fs::path> ToHostPath(std::string_view windowsPath) {
    // An embedded NUL would end the path early in the host's C calls and so name a different file.
    if (windowsPath.empty() || windowsPath.find('\0') != std::string_view::npos) return std::nullopt;
    std::string_view text = StripLongPathPrefix(windowsPath);
    if (IsSeparator(text[0])) return std::nullopt;  // UNC or rooted without a drive
    bool hasDrive = text.size() >= 2 && text[1] == ':' && IsDriveLetter(text[0]);
    if (!hasDrive) return Resolve({}, SplitComponents(text));
    if (text.size() == 2 || !IsSeparator(text[2])) return std::nullopt;  // drive-relative
    // Skips the letter, colon and separator, which the line above has made certain are there.
    // "C:\" leaves no parts and gives the drive folder itself.
    return Resolve(DriveFolder(text[0]), SplitComponents(text.substr(3)));
}

std::string ToWindowsPath(const fs::path& hostPath) {
    fs::path absolute = fs::absolute(hostPath).lexically_normal();
    std::string drive = "Z:";
    fs::path rest = absolute.relative_path();
    const fs::path root = MachineRoot();
    fs::path relative = absolute.lexically_relative(root);
    // rfind from position 0 tests the beginning alone. A path outside the machine root has a
    // relative form that starts with "..", so it keeps drive Z:.
    if (!relative.empty() && relative.native().rfind("drive_", 0) == 0) {
        std::string first = relative.begin()->string();
        // A drive folder's name is exactly 7 characters, "drive_" and one lower-case letter:
        // drive_cx has 8 and is an ordinary folder. The letter z is left out because Z: is the
        // host's root.
        if (first.size() == 7 && first[6] >= 'a' && first[6] < 'z') {
            drive = std::string(1, static_cast<char>(first[6] - 'a' + 'A')) + ":";
            rest = relative.lexically_relative(first);
            // The drive folder relative to itself is ".", which must add nothing, so that drive_c
            // becomes "C:\".
            if (rest == ".") rest.clear();
        }
    }
    std::string text = drive + "\\";
    bool first = true;
    for (const fs::path& part : rest) {
        // A path that ends in a separator has an empty last part, which would otherwise leave a
        // trailing backslash.
        if (part.empty()) continue;
        if (!first) text += '\\';
        text += part.string();
        first = false;
    }
    return text;
}

}  // namespace Win
