#pragma once
// The game server's half of the package protocol, in-process, for tests. It serves packages by
// their manifest hash and can misbehave on purpose, one fault at a time, on one part of a package.
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/packages/bytes.h"
#include "plugin/packages/package_wire.h"
#include "tools/gameserver/package_serving.h"

namespace Vantorel::Packages::Testing {

// A package as served; tests may make its list entry lie.
using GameServer::ServedPackage;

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
  void Serve(ServedPackage package) { shelf_.Serve(std::move(package)); }
  void Withdraw(const std::string& name) { shelf_.Withdraw(name); }
  ServedPackage& Package(const std::string& name) { return shelf_.Package(name); }

  // The fault hits the given part of every package (0xFFFF manifest, 0xFFFE signature, or a
  // file index).
  void SetFault(Fault fault, std::uint16_t part = 0);
  void SetChunkSize(std::size_t bytes) { chunkSize_ = bytes; }

  // The answers to one client message, in order.
  std::vector<Bytes> Handle(ByteView message);

  Bytes ListMessage() const { return shelf_.ListMessage(); }
  const std::vector<RangeRequest>& RangeRequests() const { return rangeRequests_; }
  int ListRequests() const { return listRequests_; }

 private:
  std::vector<Bytes> AnswerRange(const RangeRequest& request);

  GameServer::PackageShelf shelf_;
  Fault fault_ = Fault::None;
  std::uint16_t faultPart_ = 0;
  int faultHits_ = 0;
  std::size_t chunkSize_ = kMaxChunkData;
  std::vector<RangeRequest> rangeRequests_;
  int listRequests_ = 0;
};

// Server messages, and a client range request (none when the message is not one).
using GameServer::DecodeRangeRequest;
using GameServer::EncodeChanged;
using GameServer::EncodeChunk;
using GameServer::EncodeList;
using GameServer::EncodeRefusal;

}  // namespace Vantorel::Packages::Testing
