#include "tests/packages/fake_package_server.h"

#include <algorithm>
#include <optional>

namespace Vantorel::Packages::Testing {

Bytes EncodeList(const std::vector<PackageListEntry>& entries) {
  Bytes out{static_cast<std::uint8_t>(ServerMessageType::List)};
  AppendU16(out, static_cast<std::uint16_t>(entries.size()));
  for (const PackageListEntry& entry : entries) {
    out.push_back(static_cast<std::uint8_t>(entry.name.size()));
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    AppendU32(out, entry.version);
    out.push_back(entry.type);
    out.insert(out.end(), entry.manifestHash.begin(), entry.manifestHash.end());
    AppendU32(out, static_cast<std::uint32_t>(entry.manifestSize));
    AppendU64(out, entry.totalSize);
  }
  return out;
}

Bytes EncodeChunk(std::uint32_t requestId, std::uint16_t part, std::uint64_t offset, bool endsPart,
                  ByteView data) {
  Bytes out{static_cast<std::uint8_t>(ServerMessageType::Chunk)};
  AppendU32(out, requestId);
  AppendU16(out, part);
  AppendU64(out, offset);
  out.push_back(endsPart ? 1 : 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes EncodeRefusal(std::uint32_t requestId, std::uint8_t code) {
  Bytes out{static_cast<std::uint8_t>(ServerMessageType::Refusal)};
  AppendU32(out, requestId);
  out.push_back(code);
  return out;
}

Bytes EncodeChanged() { return {static_cast<std::uint8_t>(ServerMessageType::Changed)}; }

std::optional<RangeRequest> DecodeRangeRequest(ByteView message) {
  if (message.size() != kRangeRequestBytes ||
      message[0] != static_cast<std::uint8_t>(ClientMessageType::RangeRequest)) {
    return std::nullopt;
  }
  WireReader reader(message.subspan(1));
  RangeRequest request;
  ByteView hash;
  reader.ReadU32(request.requestId);
  reader.ReadBytes(request.manifestHash.size(), hash);
  std::copy(hash.begin(), hash.end(), request.manifestHash.begin());
  reader.ReadU16(request.part);
  reader.ReadU64(request.offset);
  reader.ReadU32(request.length);
  return request;
}

void FakePackageServer::Serve(ServedPackage package) {
  packages_[package.listing.name] = std::move(package);
}

void FakePackageServer::Withdraw(const std::string& name) { packages_.erase(name); }

void FakePackageServer::SetFault(Fault fault, std::uint16_t part) {
  fault_ = fault;
  faultPart_ = part;
  faultHits_ = 0;
}

Bytes FakePackageServer::ListMessage() const {
  std::vector<PackageListEntry> entries;
  for (const auto& [name, package] : packages_) entries.push_back(package.listing);
  return EncodeList(entries);
}

std::vector<Bytes> FakePackageServer::Handle(ByteView message) {
  if (message.size() == 1 && message[0] == static_cast<std::uint8_t>(ClientMessageType::ListRequest)) {
    ++listRequests_;
    if (fault_ == Fault::SilentList) return {};
    return {ListMessage()};
  }
  const std::optional<RangeRequest> request = DecodeRangeRequest(message);
  if (!request) return {};
  rangeRequests_.push_back(*request);
  return AnswerRange(*request);
}

const Bytes* FakePackageServer::FindPart(const RangeRequest& request) const {
  for (const auto& [name, package] : packages_) {
    if (package.listing.manifestHash != request.manifestHash) continue;
    if (request.part == kManifestPart) return &package.manifest;
    if (request.part == kSignaturePart) return &package.signature;
    if (request.part < package.files.size()) return &package.files[request.part];
  }
  return nullptr;
}

std::vector<Bytes> FakePackageServer::AnswerRange(const RangeRequest& request) {
  const Bytes* part = FindPart(request);
  if (part == nullptr || request.offset > part->size()) return {EncodeRefusal(request.requestId, 1)};
  const bool hit = request.part == faultPart_ && fault_ != Fault::None;
  const int hits = hit ? ++faultHits_ : 0;
  if (hit && fault_ == Fault::Refuse && hits == 1) return {EncodeRefusal(request.requestId, kRefusalCode)};
  if (hit && (fault_ == Fault::Stall || (fault_ == Fault::StallOnce && hits == 1) ||
              (fault_ == Fault::StallAfterFirst && hits > 1))) {
    return {};
  }

  const std::uint64_t end = std::min<std::uint64_t>(part->size(), request.offset + request.length);
  Bytes data(part->begin() + static_cast<std::ptrdiff_t>(request.offset),
             part->begin() + static_cast<std::ptrdiff_t>(end));
  const bool corrupt = hit && request.offset == 0 && !data.empty() &&
                       (fault_ == Fault::Corrupt || (fault_ == Fault::CorruptOnce && hits == 1));
  if (corrupt) data[0] ^= 0x01;
  if (hit && fault_ == Fault::OversizedChunk) data.resize(kMaxChunkData + 1, 0x55);

  std::vector<Bytes> answers;
  const std::size_t piece = hit && fault_ == Fault::OversizedChunk ? data.size() : chunkSize_;
  for (std::size_t at = 0; at < data.size(); at += piece) {
    const std::size_t length = std::min(piece, data.size() - at);
    std::uint64_t offset = request.offset + at;
    bool ends = offset + length == part->size();
    if (hit && at == 0 && fault_ == Fault::WrongOffset) offset += 1;
    if (hit && ends && fault_ == Fault::MissingEndFlag) ends = false;
    if (hit && at == 0 && fault_ == Fault::EarlyEndFlag) ends = true;
    answers.push_back(EncodeChunk(request.requestId, request.part, offset, ends,
                                  ByteView(data).subspan(at, length)));
  }
  return answers;
}

}  // namespace Vantorel::Packages::Testing
