#pragma once
// Windows path texts on this machine. The simulated machine keeps its drives the way Wine does:
// drive Z: is the host's root, so every host path has a Windows text (/tmp/x is Z:\tmp\x), and
// every other drive letter X: is the folder drive_x under the machine root (C: is
// <root>/drive_c). This is the one place where Windows path texts and host paths meet; product
// code keeps Windows texts and converts only here, right before it touches the host.
//
// Texts are UTF-8. Lookups are case-insensitive for ASCII letters, as Windows is; other
// characters must match exactly.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Win {

// The folder that holds the machine's drives. Chosen on first use, in this order: the folder
// that SetMachineRoot named, the environment variable VANTOREL_MACHINE_ROOT, then
// $XDG_DATA_HOME/vantorel/machine, then $HOME/.local/share/vantorel/machine. Child processes
// see the same machine when they inherit VANTOREL_MACHINE_ROOT.
std::filesystem::path MachineRoot();

// Names the machine root for this process (tests name a temporary folder). Call before other
// threads map paths.
void SetMachineRoot(const std::filesystem::path& root);

// Maps a Windows path text to a host path. Accepted: "X:\..." with either separator (also after
// the "\\?\" prefix), and relative texts, which stay relative to the current folder. Every
// component is looked up in the existing host folder: an exact match wins, else the first
// entry that matches without regard to ASCII case; a component that does not exist yet is kept
// as written. Refused (no value): an empty text, UNC paths, a drive without a separator after it
// ("C:foo"), a rooted text without a drive ("\foo"), a component ".." that would climb above the
// drive's root (or above the start of a relative text), and an embedded NUL.
std::optional<std::filesystem::path> ToHostPath(std::string_view windowsPath);

// The Windows text of a host path: made absolute and normalised; under a drive folder of the
// machine root it is that drive, otherwise drive Z:.
std::string ToWindowsPath(const std::filesystem::path& hostPath);

}  // namespace Win
