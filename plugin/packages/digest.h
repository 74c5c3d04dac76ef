#pragma once
// SHA-256 through OpenSSL's digest interface. A failure of the library or of a read is always
// reported as a failure: a digest that was not computed can never match.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "plugin/packages/bytes.h"

namespace Vantorel::Packages {

// Files are streamed through a buffer of at most this size.
inline constexpr std::size_t kHashBlockBytes = 262144;

// None when the hashing library fails.
std::optional<Sha256Digest> Sha256(ByteView bytes);

// Digest and length of a file's content. False when the path is a link or cannot be opened, a
// read or the library fails, or `cancel` is requested (checked between blocks).
bool Sha256File(const std::filesystem::path& path, Sha256Digest& digest, std::uint64_t& size,
                std::stop_token cancel = {});

}  // namespace Vantorel::Packages
