#pragma once
// Windows path texts handled as text: backslash is the separator; drive letters, UNC names and
// the long-path prefix are understood. Only absolute_path asks the system (for the current
// folder).
#include <string>
#include <string_view>

namespace util {

// base + "\" + part; an empty part gives the base.
std::string path_join(std::string_view base, std::string_view part);

// A path text from the system as UTF-8, ill-formed sequences replaced by U+FFFD.
std::string path_to_string(std::string_view system_text);

// The text before the last backslash: "\" for a leading one, "C:\" for a drive root, "." when
// there is none. Forward slashes are no separators here.
std::string parent_dir(std::string_view text);

// After trailing slashes of both kinds are removed, the part after the last one of either kind.
std::string file_name(std::string_view text);

// Resolves "." and ".." as text and joins with backslashes; "" gives ".".
std::string normalize_path(std::string_view text);

// normalize_path(a + "\" + b); with one side empty, the other alone.
std::string join_normalized(std::string_view a, std::string_view b);

// The text made absolute against the current folder and normalised; "" gives ".".
std::string absolute_path(std::string_view text);

}  // namespace util
