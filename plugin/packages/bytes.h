#pragma once
// Byte types shared by the package side: raw messages, digests and keys.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Vantorel::Packages {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using Sha256Digest = std::array<std::uint8_t, 32>;
// A raw Ed25519 public key.
using PublicKey = std::array<std::uint8_t, 32>;

inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace Vantorel::Packages
