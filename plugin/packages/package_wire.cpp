/*
 * Turns package messages from the server into records and the client's requests into bytes. Each
 * parser moves a WireReader from front to back over the payload and gives up with an empty
 * optional when a read or a check fails. The writers append fields in wire order to one buffer.
 * List entries copy their names and hashes, while a chunk's data points into the payload, so those
 * bytes must outlive the chunk.
 */
#include "plugin/packages/package_wire.h"

#include <algorithm>
#include <set>

#include "plugin/packages/package_path.h"

namespace Vantorel::Packages {

namespace {

// Emits the low width bytes, lowest first: 0x0201 with width 2 becomes 01 02. Width must not
// exceed 8, since a 64-bit value cannot be shifted by 64 or more.
void AppendLittleEndian(Bytes& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool ReadListEntry(WireReader& reader, PackageListEntry& entry) {
  std::uint8_t nameLength = 0;
  ByteView name;
  ByteView hash;
  std::uint32_t manifestSize = 0;
  // The reads stand in wire order and || stops at the first failure, so nameLength is set before
  // it is used as a count, and the copies below see only complete fields.
  if (!reader.ReadU8(nameLength) || !reader.ReadBytes(nameLength, name) ||
      !reader.ReadU32(entry.version) || !reader.ReadU8(entry.type) ||
      !reader.ReadBytes(entry.manifestHash.size(), hash) || !reader.ReadU32(manifestSize) ||
      !reader.ReadU64(entry.totalSize)) {
    return false;
  }
  entry.name.assign(name.begin(), name.end());
  std::copy(hash.begin(), hash.end(), entry.manifestHash.begin());
  entry.manifestSize = manifestSize;
  return IsPackageName(entry.name);
}

}  // namespace

bool WireReader::ReadLittleEndian(std::size_t width, std::uint64_t& value) {
  // Checked before value or position_ is touched, so a failed read leaves both as they were.
  if (Remaining() < width) return false;
  value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // Widened before the shift, because a byte would otherwise be promoted to int and lose the
    // upper half of a 64-bit field.
    value |= static_cast<std::uint64_t>(bytes_[position_ + i]) << (8 * i);
  }
  position_ += width;
  return true;
}

template <typename Integer>
bool WireReader::ReadInteger(Integer& value) {
  std::uint64_t wide = 0;
  if (!ReadLittleEndian(sizeof(Integer), wide)) return false;
  value = static_cast<Integer>(wide);
  return true;
}

bool WireReader::ReadU8(std::uint8_t& value) { return ReadInteger(value); }
bool WireReader::ReadU16(std::uint16_t& value) { return ReadInteger(value); }
bool WireReader::ReadU32(std::uint32_t& value) { return ReadInteger(value); }
bool WireReader::ReadU64(std::uint64_t& value) { return ReadLittleEndian(8, value); }

bool WireReader::ReadBytes(std::size_t count, ByteView& value) {
  // Compares with what remains instead of adding count to position_, so a huge count cannot wrap
  // around.
  if (Remaining() < count) return false;
  value = bytes_.subspan(position_, count);
  position_ += count;
  return true;
}

void AppendU16(Bytes& out, std::uint16_t value) { AppendLittleEndian(out, value, 2); }
void AppendU32(Bytes& out, std::uint32_t value) { AppendLittleEndian(out, value, 4); }
void AppendU64(Bytes& out, std::uint64_t value) { AppendLittleEndian(out, value, 8); }

std::optional<std::vector<PackageListEntry>> ParsePackageList(ByteView payload) {
  WireReader reader(payload);
  std::uint16_t count = 0;
  // The count is checked before it sizes the vector, so 65 is refused without allocating entries.
  if (!reader.ReadU16(count) || count > kMaxListEntries) return std::nullopt;
  std::vector<PackageListEntry> entries(count);
  std::set<std::string> names;
  for (PackageListEntry& entry : entries) {
    if (!ReadListEntry(reader, entry) || !names.insert(entry.name).second) return std::nullopt;
  }
  if (reader.Remaining() != 0) return std::nullopt;
  return entries;
}

std::optional<PackageChunk> ParsePackageChunk(ByteView payload) {
  WireReader reader(payload);
  PackageChunk chunk;
  std::uint8_t flags = 0;
  if (!reader.ReadU32(chunk.requestId) || !reader.ReadU16(chunk.part) ||
      !reader.ReadU64(chunk.offset) || !reader.ReadU8(flags)) {
    return std::nullopt;
  }
  chunk.endsPart = (flags & 1) != 0;
  // The header takes 15 bytes, so a 20-byte payload has 5 remaining and the view starts at 20 - 5
  // = 15. With nothing left the data is empty.
  chunk.data = payload.subspan(payload.size() - reader.Remaining());
  return chunk;
}

std::optional<PackageRefusal> ParsePackageRefusal(ByteView payload) {
  // Four bytes of id and one of code: after this check neither read below can fail, so their
  // results are not looked at.
  if (payload.size() != 5) return std::nullopt;
  WireReader reader(payload);
  PackageRefusal refusal;
  reader.ReadU32(refusal.requestId);
  reader.ReadU8(refusal.code);
  return refusal;
}

Bytes WriteListRequest() { return {static_cast<std::uint8_t>(ClientMessageType::ListRequest)}; }

Bytes WriteRangeRequest(const RangeRequest& request) {
  Bytes out;
  // 1 type + 4 id + 32 hash + 2 part + 8 offset + 4 length = 51 bytes, so the appends need no
  // regrowth.
  out.reserve(kRangeRequestBytes);
  out.push_back(static_cast<std::uint8_t>(ClientMessageType::RangeRequest));
  AppendU32(out, request.requestId);
  out.insert(out.end(), request.manifestHash.begin(), request.manifestHash.end());
  AppendU16(out, request.part);
  AppendU64(out, request.offset);
  AppendU32(out, request.length);
  return out;
}

}  // namespace Vantorel::Packages
