#pragma once
// The package messages carried as the payload of network messages of kind 13. Integers are
// little-endian and unaligned; the network message gives the length, so there is no length
// prefix. Server messages are parsed here once into records; the client writes its requests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin/packages/bytes.h"

namespace Vantorel::Packages {

enum class ServerMessageType : std::uint8_t { List = 1, Chunk = 2, Refusal = 3, Changed = 4 };
enum class ClientMessageType : std::uint8_t { ListRequest = 1, RangeRequest = 2 };

inline constexpr std::size_t kMaxListEntries = 64;
inline constexpr std::size_t kMaxChunkData = 16384;
inline constexpr std::uint32_t kMaxRangeBytes = 65536;
inline constexpr std::size_t kRangeRequestBytes = 51;
// Part numbers of a range request besides the file indexes.
inline constexpr std::uint16_t kManifestPart = 0xFFFF;
inline constexpr std::uint16_t kSignaturePart = 0xFFFE;

// Reads front to back; a read of more than what remains fails and consumes nothing.
class WireReader {
 public:
  explicit WireReader(ByteView bytes) : bytes_(bytes) {}

  bool ReadU8(std::uint8_t& value);
  bool ReadU16(std::uint16_t& value);
  bool ReadU32(std::uint32_t& value);
  bool ReadU64(std::uint64_t& value);
  bool ReadBytes(std::size_t count, ByteView& value);
  std::size_t Remaining() const { return bytes_.size() - position_; }

 private:
  bool ReadLittleEndian(std::size_t width, std::uint64_t& value);
  template <typename Integer>
  bool ReadInteger(Integer& value);

  ByteView bytes_;
  std::size_t position_ = 0;
};

void AppendU16(Bytes& out, std::uint16_t value);
void AppendU32(Bytes& out, std::uint32_t value);
void AppendU64(Bytes& out, std::uint64_t value);

struct PackageListEntry {
  std::string name;
  std::uint32_t version = 0;
  std::uint8_t type = 0;
  Sha256Digest manifestHash{};
  std::uint64_t manifestSize = 0;  // from a 32-bit field
  std::uint64_t totalSize = 0;

  bool operator==(const PackageListEntry&) const = default;
};

struct PackageChunk {
  std::uint32_t requestId = 0;
  std::uint16_t part = 0;
  std::uint64_t offset = 0;
  bool endsPart = false;
  ByteView data;  // a view into the message
};

struct PackageRefusal {
  std::uint32_t requestId = 0;
  std::uint8_t code = 0;
};

struct RangeRequest {
  std::uint32_t requestId = 0;
  Sha256Digest manifestHash{};
  std::uint16_t part = 0;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;

  bool operator==(const RangeRequest&) const = default;
};

// The entries of a list message (the bytes after the type). None when it is malformed: more
// than 64 entries, a short entry, an invalid or repeated name, or bytes after the last entry.
std::optional<std::vector<PackageListEntry>> ParsePackageList(ByteView payload);

// A chunk message (the bytes after the type); none when fewer than 15 bytes. The data is not
// checked here.
std::optional<PackageChunk> ParsePackageChunk(ByteView payload);

// A refusal message (the bytes after the type); none unless exactly 5 bytes.
std::optional<PackageRefusal> ParsePackageRefusal(ByteView payload);

Bytes WriteListRequest();
Bytes WriteRangeRequest(const RangeRequest& request);

}  // namespace Vantorel::Packages
