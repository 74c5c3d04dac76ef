#pragma once
// What the setup registers with Windows: the uninstall entry (under HKCU, or HKLM for an
// install with administrator rights) and the autostart value. Failures are ignored.
#include <cstdint>
#include <string>
#include <string_view>

namespace installer {

inline constexpr std::string_view kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VantorelVovezazidER";
inline constexpr std::string_view kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kStartupApprovedRunKey =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// "HKCU\<uninstall key>" or "HKLM\<uninstall key>".
std::string uninstall_key(bool per_machine);

// The eleven values of the uninstall entry for the program `exe` in `folder`; EstimatedSize is
// `total_bytes` in KiB, rounded and held within 32 bits.
void write_registration(std::string_view key, std::string_view folder, std::string_view exe,
                        std::uint64_t total_bytes);

// On: the Run value starts `program` with "--app --hidden". Off: the value goes from the Run key
// and from its StartupApproved twin.
void set_autostart(bool on, std::string_view program);

// A path wrapped in double quotes.
std::string quoted(std::string_view path);

}  // namespace installer
