#pragma once
// The SHA-256 of the plug-in's own file, as the mod report sends it: 64 lower-case hexadecimal
// digits, or empty when the file cannot be read or hashed.
#include <string>

namespace Vantorel {

// Computed at the first call (any thread) and kept for the process.
std::string PluginFileHash();

// The digest of one file (a Windows path), read in chunks of 64 KiB through the system's
// cryptography provider; empty on any failure.
std::string FileSha256Hex(const std::string& path);

}  // namespace Vantorel
