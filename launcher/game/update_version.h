#pragma once
// Versions as the release source writes them ("1.0.75", "v1.0.75", "1.0.75-rc/1"): compared by
// their first three dot-separated parts as numbers, and made part of the setup's file name.
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/json.h"

namespace update {

// One part as a number: none or blank gives 0; "0x" or "0X" and more is hexadecimal (one "+"
// may follow the prefix; any other character, or more than 64 bits, gives 0); anything else is
// a decimal floating-point number (sign, fraction, exponent, "inf"), where text that does not
// read as one, and NaN, give 0.
double parse_version_part(const std::optional<std::string>& part);

// The manifest's `version` as text (a string's own text, other values as compact JSON, so null
// gives "null"); "undefined" when the key is missing or the manifest is no object.
std::string version_or_undefined(const util::Json& manifest);

// Whether `remote` (one leading "v" dropped) is newer than `local`: the first of parts 1 to 3
// that differ decides, a missing part counts as 0 and later parts are ignored.
bool is_newer_version(std::string_view remote, std::string_view local);

// The remote version as shown: without one leading "v".
std::string without_leading_v(std::string_view version);

// "VantorelVovezazidER-Setup-" + the version's ASCII letters, digits, "." and "_" + ".exe".
std::string setup_file_name(std::string_view version);

}  // namespace update
