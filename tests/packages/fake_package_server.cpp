/*
 * Answers a list request with the shelf's list, records a range request and cuts the range into
 * chunks, and leaves any other message unanswered. When a fault is set for the requested part, it
 * either replaces the answer with a refusal or silence, or changes the pieces before they are
 * encoded.
 */
#include "tests/packages/fake_package_server.h"

#include <optional>

namespace Vantorel::Packages::Testing {

void FakePackageServer::SetFault(Fault fault, std::uint16_t part) {
  fault_ = fault;
  faultPart_ = part;
  // Counting starts again, so a "once" fault can strike anew after each SetFault.
  faultHits_ = 0;
}

std::vector<Bytes> FakePackageServer::Handle(ByteView message) {
  if (GameServer::IsListRequest(message)) {
    ++listRequests_;
    if (fault_ == Fault::SilentList) return {};
    return {ListMessage()};
  }
  const std::optional<RangeRequest> request = DecodeRangeRequest(message);
  if (!request) return {};
  rangeRequests_.push_back(*request);
  return AnswerRange(*request);
}

std::vector<Bytes> FakePackageServer::AnswerRange(const RangeRequest& request) {
  const Bytes* part = shelf_.FindPart(request);
  // An offset equal to the size is still accepted; one byte further is refused.
  if (part == nullptr || request.offset > part->size()) {
    return {EncodeRefusal(request.requestId, GameServer::kUnknownPartCode)};
  }
  const bool hit = request.part == faultPart_ && fault_ != Fault::None;
  // Counts requests for the faulty part: StallOnce acts at hits == 1, StallAfterFirst from hits ==
  // 2 on.
  const int hits = hit ? ++faultHits_ : 0;
  if (hit && fault_ == Fault::Refuse && hits == 1) return {EncodeRefusal(request.requestId, kRefusalCode)};
  if (hit && (fault_ == Fault::Stall || (fault_ == Fault::StallOnce && hits == 1) ||
              (fault_ == Fault::StallAfterFirst && hits > 1))) {
    return {};
  }

  const bool oversized = hit && fault_ == Fault::OversizedChunk;
  std::vector<GameServer::ChunkPiece> pieces =
      GameServer::SliceRange(*part, request.offset, request.length, oversized ? SIZE_MAX : chunkSize_);
  if (pieces.empty()) return {};
  GameServer::ChunkPiece& first = pieces.front();
  // Only a range that starts at 0 holds the part's first byte. The flip keeps the length, so the
  // sizes still agree.
  const bool corrupt = hit && request.offset == 0 &&
                       (fault_ == Fault::Corrupt || (fault_ == Fault::CorruptOnce && hits == 1));
  if (corrupt) first.data[0] ^= 0x01;
  if (oversized) {
    first.data.resize(kMaxChunkData + 1, 0x55);
    // The resize changed where the piece ends, so the flag is worked out again: from offset 0 it
    // is set only for a part of exactly 16385 bytes.
    first.endsPart = first.offset + first.data.size() == part->size();
  }
  if (hit && fault_ == Fault::WrongOffset) first.offset += 1;
  if (hit && fault_ == Fault::EarlyEndFlag) first.endsPart = true;
  if (hit && fault_ == Fault::MissingEndFlag) pieces.back().endsPart = false;

  std::vector<Bytes> answers;
  for (const GameServer::ChunkPiece& piece : pieces) {
    answers.push_back(EncodeChunk(request.requestId, request.part, piece.offset, piece.endsPart, piece.data));
  }
  return answers;
}

}  // namespace Vantorel::Packages::Testing
