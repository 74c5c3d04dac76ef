/*
 * Answers clients' package messages from the packages on a shelf. PackageShelf::Answer takes a
 * message, replies to a list request with every listing, and for a range request finds the part,
 * slices the range and encodes one chunk message per piece. A part or offset that does not exist
 * gets a refusal, and a message of neither form gets no reply. The shelf finds parts by manifest
 * hash but stores packages by name.
 */
#include "tools/gameserver/package_serving.h"

#include <algorithm>

namespace GameServer {

using Vantorel::Packages::AppendU16;
using Vantorel::Packages::AppendU32;
using Vantorel::Packages::AppendU64;
using Vantorel::Packages::ClientMessageType;
using Vantorel::Packages::ServerMessageType;
using Vantorel::Packages::WireReader;

// The count goes out in two bytes and a name's length in one, so callers must stay within 65535
// entries and 255 bytes a name.
Bytes EncodeList(const std::vector<PackageListEntry>& entries) {
    Bytes out{static_cast<uint8_t>(ServerMessageType::List)};
    AppendU16(out, static_cast<uint16_t>(entries.size()));
    for (const PackageListEntry& entry : entries) {
        out.push_back(static_cast<uint8_t>(entry.name.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        AppendU32(out, entry.version);
        out.push_back(entry.type);
        out.insert(out.end(), entry.manifestHash.begin(), entry.manifestHash.end());
        AppendU32(out, static_cast<uint32_t>(entry.manifestSize));
        AppendU64(out, entry.totalSize);
    }
    return out;
}

// The fields before the data take 1 + 4 + 2 + 8 + 1 = 16 bytes. The data has no length of its own;
// it is the rest of the message.
Bytes EncodeChunk(uint32_t requestId, uint16_t part, uint64_t offset, bool endsPart, ByteView data) {
    Bytes out{static_cast<uint8_t>(ServerMessageType::Chunk)};
    AppendU32(out, requestId);
    AppendU16(out, part);
    AppendU64(out, offset);
    out.push_back(endsPart ? 1 : 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes EncodeRefusal(uint32_t requestId, uint8_t code) {
    Bytes out{static_cast<uint8_t>(ServerMessageType::Refusal)};
    AppendU32(out, requestId);
    out.push_back(code);
    return out;
}

Bytes EncodeChanged() { return {static_cast<uint8_t>(ServerMessageType::Changed)}; }

bool IsListRequest(ByteView message) {
    return message.size() == 1 && message[0] == static_cast<uint8_t>(ClientMessageType::ListRequest);
}

std::optional<RangeRequest> DecodeRangeRequest(ByteView message) {
    // The exact length is settled here, which is why the results of the reads below are not looked
    // at.
    if (message.size() != Vantorel::Packages::kRangeRequestBytes ||
        message[0] != static_cast<uint8_t>(ClientMessageType::RangeRequest)) {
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

// With a part of 10 bytes, offset 2, length 20 and pieces of 3, the end is cut to 10 and the
// pieces are 2-5, 5-8 and 8-10.
std::vector<ChunkPiece> SliceRange(const Bytes& part, uint64_t offset, uint32_t length, size_t pieceBytes) {
    std::vector<ChunkPiece> pieces;
    // Must come before the sum below: an offset within the part cannot make offset + length wrap
    // around. A piece size of zero would never advance the loop.
    if (offset > part.size() || pieceBytes == 0) return pieces;
    const uint64_t end = std::min<uint64_t>(part.size(), offset + length);
    for (uint64_t at = offset; at < end;) {
        const uint64_t pieceEnd = end - at <= pieceBytes ? end : at + pieceBytes;
        // The flag tells the end of the part, not of the range: a range that stops earlier has it
        // on no piece.
        pieces.push_back({at, pieceEnd == part.size(),
                          Bytes(part.begin() + static_cast<std::ptrdiff_t>(at),
                                part.begin() + static_cast<std::ptrdiff_t>(pieceEnd))});
        at = pieceEnd;
    }
    return pieces;
}

// A package of the same name is replaced, and its old manifest hash is then no longer found.
void PackageShelf::Serve(ServedPackage package) { packages_[package.listing.name] = std::move(package); }

void PackageShelf::Withdraw(const std::string& name) { packages_.erase(name); }

Bytes PackageShelf::ListMessage() const {
    std::vector<PackageListEntry> entries;
    for (const auto& [name, package] : packages_) entries.push_back(package.listing);
    return EncodeList(entries);
}

// The pointer leads into the shelf and holds only until that package is replaced or withdrawn;
// Answer copies the bytes out before it returns.
const Bytes* PackageShelf::FindPart(const RangeRequest& request) const {
    for (const auto& [name, package] : packages_) {
        if (package.listing.manifestHash != request.manifestHash) continue;
        if (request.part == Vantorel::Packages::kManifestPart) return &package.manifest;
        if (request.part == Vantorel::Packages::kSignaturePart) return &package.signature;
        if (request.part < package.files.size()) return &package.files[request.part];
    }
    return nullptr;
}

std::vector<Bytes> PackageShelf::Answer(ByteView message) const {
    if (IsListRequest(message)) return {ListMessage()};
    const std::optional<RangeRequest> request = DecodeRangeRequest(message);
    if (!request) return {};
    const Bytes* part = FindPart(*request);
    if (part == nullptr || request->offset > part->size()) return {EncodeRefusal(request->requestId, kUnknownPartCode)};
    std::vector<Bytes> answers;
    for (const ChunkPiece& piece :
         SliceRange(*part, request->offset, request->length, Vantorel::Packages::kMaxChunkData)) {
        answers.push_back(EncodeChunk(request->requestId, request->part, piece.offset, piece.endsPart, piece.data));
    }
    return answers;
}

}  // namespace GameServer
