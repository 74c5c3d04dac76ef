#pragma once
// Paths relative to the game folder, as the bundle list, the install journal and the quarantine
// manifest carry them: components joined by backslashes. These files can be changed by others
// (the game folder is writable by every mod installer), so a text from them is used only when it
// cannot leave the folder it is joined to.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace projection {

// The text as a contained relative path: forward slashes read as backslashes and empty
// components dropped. None for a text that is empty, rooted, has a drive or UNC prefix, has a
// "." or ".." component, a ":" or a character that Windows refuses in names, or a component
// that ends in a dot or a space (Windows would trim it into another name).
std::optional<std::string> contained_relative_path(std::string_view text);

// The backslash-separated components of a relative path, empty ones left out.
std::vector<std::string_view> components(std::string_view relative);

}  // namespace projection
