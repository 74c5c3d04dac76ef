#pragma once
// The 4-byte header in front of every message to and from the game server, and the two
// enumerations of message kinds. All numbers on the wire are little-endian without padding.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace Vantorel::Wire {

constexpr size_t kHeaderSize = 4;
// The login's protocol version.
constexpr uint32_t kProtocolVersion = 9;
// The highest kind in either direction; a received kind above it is unknown.
constexpr uint16_t kLastKind = 14;

// The header's first byte. The client sets it on what it sends and ignores it on receipt.
enum class Channel : uint8_t { Session = 0, PlayerState = 1, Voice = 2 };

enum class ServerBoundKind : uint16_t {
    AuthServerBound = 0,
    PlayerRestored = 1,
    PlayerAction = 2,
    LocalState = 3,
    MountVehicle = 4,
    // 5 is never sent.
    UnmountVehicle = 6,
    ItemEquip = 7,
    Shoot = 8,
    LocalTransform = 9,
    PuppetDamaged = 10,
    CharacterText = 11,
    VoiceFrame = 12,
    PackageData = 13,
    ScriptEvent = 14,
};

enum class ClientBoundKind : uint16_t {
    AuthResultClientBound = 0,
    SpawnEntity = 1,
    TeleportEntity = 2,
    DestroyEntity = 3,
    EquipItemEntity = 4,
    VehicleTransformEntity = 5,
    EntityShoot = 6,
    EntityHealth = 7,
    LocalPlayerHealth = 8,
    EntityTransformBatch = 9,
    CharacterText = 10,
    SyncText = 11,
    VoiceFrame = 12,
    PackageData = 13,
    ScriptEvent = 14,
};

struct MessageHeader {
    uint8_t channel = 0;
    uint16_t kind = 0;
    uint8_t reserved = 0;
};

// The header of a received message; none when the message is shorter than a header.
std::optional<MessageHeader> ReadMessageHeader(std::span<const uint8_t> message);

// The record's name as the log names it ("SpawnEntity"); "?" for a kind above 14.
const char* ClientBoundKindName(ClientBoundKind kind);

}  // namespace Vantorel::Wire
