#pragma once
// The server half of the package protocol (the payloads of network kind 13): the list of the
// packages served, and the bytes of their manifests, signatures and files in chunks, looked up
// by manifest hash. It checks nothing it serves, so a package changed after signing reaches the
// client as it is. Shared by the game server and the package tests' fake server.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plugin/packages/bytes.h"
#include "plugin/packages/package_wire.h"

namespace GameServer {

using Vantorel::Packages::Bytes;
using Vantorel::Packages::ByteView;
using Vantorel::Packages::PackageListEntry;
using Vantorel::Packages::RangeRequest;

struct ServedPackage {
    Bytes manifest;
    Bytes signature;
    std::vector<Bytes> files;  // in manifest order
    PackageListEntry listing;  // what the list says
};

// Server messages.
Bytes EncodeList(const std::vector<PackageListEntry>& entries);
Bytes EncodeChunk(uint32_t requestId, uint16_t part, uint64_t offset, bool endsPart, ByteView data);
Bytes EncodeRefusal(uint32_t requestId, uint8_t code);
Bytes EncodeChanged();

// Client messages.
bool IsListRequest(ByteView message);
// None when the message is not a range request.
std::optional<RangeRequest> DecodeRangeRequest(ByteView message);

// The refusal code for a range of a part that is not served.
inline constexpr uint8_t kUnknownPartCode = 1;

struct ChunkPiece {
    uint64_t offset = 0;
    bool endsPart = false;  // the piece reaches the end of the part
    Bytes data;
};

// The pieces that answer a range of a part, in order, each of at most `pieceBytes`.
std::vector<ChunkPiece> SliceRange(const Bytes& part, uint64_t offset, uint32_t length, size_t pieceBytes);

class PackageShelf {
public:
    // Adds the package, or replaces the one of the same name.
    void Serve(ServedPackage package);
    void Withdraw(const std::string& name);
    void Clear() { packages_.clear(); }
    ServedPackage& Package(const std::string& name) { return packages_.at(name); }
    size_t Count() const { return packages_.size(); }

    Bytes ListMessage() const;
    // The manifest, signature or file the request names by manifest hash; null when none.
    const Bytes* FindPart(const RangeRequest& request) const;
    // The answers to one client message: the list, the chunks of a range (16 KiB each) or a
    // refusal; nothing for a message that is neither request.
    std::vector<Bytes> Answer(ByteView message) const;

private:
    std::map<std::string, ServedPackage> packages_;
};

}  // namespace GameServer
