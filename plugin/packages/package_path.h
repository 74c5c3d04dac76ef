#pragma once
// Rules for package names and package-relative paths. A path that passes them cannot leave the
// package folder on any system: no separators other than '/', no drive, no "..", no device name.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Vantorel::Packages {

enum class PackageType : std::uint8_t { Ui = 1, Script = 2, Data = 3 };

// True for 1 (ui), 2 (script) and 3 (data).
bool IsPackageType(std::uint8_t value);

// 1 to 32 bytes of a-z, 0-9, '-' and '_'; the first byte is neither '-' nor '_'.
bool IsPackageName(std::string_view name);

// The package-relative path rule; the error text, or none for a valid path.
std::optional<std::string_view> CheckPath(std::string_view path);

// The path rule plus the extension list of the package type.
std::optional<std::string_view> CheckFilePath(std::string_view path, PackageType type);

}  // namespace Vantorel::Packages
