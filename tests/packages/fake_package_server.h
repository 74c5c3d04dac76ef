#pragma once
// The server half of the package protocol, in-process, for tests. It serves packages by their
// manifest hash and can misbehave on purpose, one fault at a time, on one part of a package.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "plugin/packages/bytes.h"
#include "plugin/packages/package_wire.h"

namespace Vantorel::Packages::Testing {

struct ServedPackage {
  Bytes manifest;
  Bytes signature;
  std::vector<Bytes> files;  // in manifest order
  PackageListEntry listing;  // what the list says; tests may make it lie
};

enum class Fault {
  None,
  WrongOffset,     // the first chunk of the part names an offset one too far
  OversizedChunk,  // the part is sent in one chunk of 16385 bytes
  MissingEndFlag,  // the piece that ends the part lacks the end flag
  EarlyEndFlag,    // the first piece claims to end the part: a short range
  Refuse,          // the first request for the part is refused with code 7
  StallOnce,       // the first request for the part is left unanswered
  Stall,           // every request for the part is left unanswered
  StallAfterFirst, // the first range of the part is answered, no later one
  CorruptOnce,     // the part's first byte is flipped the first time it is sent
  Corrupt,         // the part's first byte is flipped every time
  SilentList,      // list requests are never answered
};

inline constexpr std::uint8_t kRefusalCode = 7;

class FakePackageServer {
 public:
  // Adds the package, or replaces the one of the same name.
  void Serve(ServedPackage package);
  void Withdraw(const std::string& name);
  ServedPackage& Package(const std::string& name) { return packages_.at(name); }

  // The fault hits the given part of every package (0xFFFF manifest, 0xFFFE signature, or a
  // file index).
  void SetFault(Fault fault, std::uint16_t part = 0);
  void SetChunkSize(std::size_t bytes) { chunkSize_ = bytes; }

  // The answers to one client message, in order.
  std::vector<Bytes> Handle(ByteView message);

  Bytes ListMessage() const;
  const std::vector<RangeRequest>& RangeRequests() const { return rangeRequests_; }
  int ListRequests() const { return listRequests_; }

 private:
  std::vector<Bytes> AnswerRange(const RangeRequest& request);
  const Bytes* FindPart(const RangeRequest& request) const;

  std::map<std::string, ServedPackage> packages_;
  Fault fault_ = Fault::None;
  std::uint16_t faultPart_ = 0;
  int faultHits_ = 0;
  std::size_t chunkSize_ = kMaxChunkData;
  std::vector<RangeRequest> rangeRequests_;
  int listRequests_ = 0;
};

// Server messages.
Bytes EncodeList(const std::vector<PackageListEntry>& entries);
Bytes EncodeChunk(std::uint32_t requestId, std::uint16_t part, std::uint64_t offset, bool endsPart,
                  ByteView data);
Bytes EncodeRefusal(std::uint32_t requestId, std::uint8_t code);
Bytes EncodeChanged();

// A client range request; none when the message is not one.
std::optional<RangeRequest> DecodeRangeRequest(ByteView message);

}  // namespace Vantorel::Packages::Testing
