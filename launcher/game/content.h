#pragma once
// Content identity of files: equal size and equal SHA-1, the digest as 40 lower-case
// hexadecimal digits.
#include <string>
#include <string_view>

#include "launcher/app/result.h"

namespace projection {

// The file's SHA-1, read in blocks of 1 MiB; the system's error.
util::Result<std::string> sha1_file(std::string_view path);

// SHA-1 of bytes in memory.
std::string sha1_hex(std::string_view bytes);

// SHA-256 of bytes in memory as 64 lower-case hexadecimal digits; downloads are checked by it.
std::string sha256_hex(std::string_view bytes);

// True when both exist, neither is a folder (links are followed), the sizes are equal and the
// digests are equal. Any error gives false.
bool same_content(std::string_view a, std::string_view b);

}  // namespace projection
