#pragma once
// The records the game server sends, read once at the edge into typed values. A received
// message becomes exactly one alternative of ClientBoundMessage: a record, or the reason it is
// refused. Refusals change nothing; ReportRefusal writes the line each reason calls for.
#include "plugin/core/wire/message_header.h"
#include "plugin/core/wire/server_bound.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace Vantorel::Wire {

namespace ClientBound {

enum class AuthResult : uint8_t { Accepted = 0, VersionMismatch = 1, ValidationFailed = 2, ServerFull = 3 };

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

struct AuthResultClientBound {
    uint8_t result = 0;  // an AuthResult, or a number the client does not know
    uint32_t serverVersion = 0;
};

struct SpawnEntity {
    uint64_t netId = 0;
    uint64_t record = 0;  // TweakDB id
    Vec3 position;
};

struct TeleportEntity {
    uint64_t netId = 0;
    Vec3 position;
    float yaw = 0;  // degrees
};

struct DestroyEntity {
    uint64_t netId = 0;
};

struct EquipItemEntity {
    uint64_t netId = 0;
    uint64_t slot = 0;
    uint64_t item = 0;
    bool isWeapon = false;
    bool unequip = false;
};

struct VehicleTransformEntity {
    uint64_t netId = 0;
    Vec3 position;
    Quat orientation;
};

struct EntityShoot {
    uint64_t shooter = 0;  // the 32 bytes after it are not used
};

struct EntityHealth {
    uint64_t netId = 0;
    float health = 0;
    float maxHealth = 0;
    bool dead = false;
};

struct LocalPlayerHealth {
    float health = 0;
    float maxHealth = 0;
    float damage = 0;
    bool dead = false;
    bool respawned = false;
};

// The batch's payload; DecodeTransformBatch reads it (transform_batch.h).
struct EntityTransformBatch {
    std::span<const uint8_t> payload;
};

struct CharacterText {
    std::string_view text;  // at least one byte
};

struct SyncText {
    std::string_view text;  // at least one byte
};

struct VoiceFrame {
    uint64_t speaker = 0;
    uint8_t flags = 0;  // bit 0 radio, bit 1 not positional
    uint8_t sequence = 0;
    std::span<const uint8_t> opus;  // at least one byte
};

struct PackageData {
    std::span<const uint8_t> bytes;  // at least one byte
};

struct ScriptEvent {
    std::span<const uint8_t> bytes;  // at least one byte
};

}  // namespace ClientBound

// Refusals.
struct ShortMessage {};  // under 4 bytes: logs "Faulty packet"
struct UnknownKind {     // above 14: prints "Message Type: %d\n" to standard output
    uint16_t kind = 0;
};
struct FaultyRecord {  // shorter than its fixed part, or not a usable value: "Faulty packet: <Name>"
    ClientBoundKind kind = ClientBoundKind::AuthResultClientBound;
};
struct EmptyPayload {  // a text, voice or raw kind without content: dropped without a word
    ClientBoundKind kind = ClientBoundKind::CharacterText;
};

using ClientBoundMessage =
    std::variant<ShortMessage, UnknownKind, FaultyRecord, EmptyPayload, ClientBound::AuthResultClientBound,
                 ClientBound::SpawnEntity, ClientBound::TeleportEntity, ClientBound::DestroyEntity,
                 ClientBound::EquipItemEntity, ClientBound::VehicleTransformEntity, ClientBound::EntityShoot,
                 ClientBound::EntityHealth, ClientBound::LocalPlayerHealth, ClientBound::EntityTransformBatch,
                 ClientBound::CharacterText, ClientBound::SyncText, ClientBound::VoiceFrame, ClientBound::PackageData,
                 ClientBound::ScriptEvent>;

// Reads one whole received message (header included). The result's spans and texts point
// into `message`. Bytes after a record's end are ignored. A record whose numbers are not
// finite is refused like a short one: a position or health of NaN must not reach the game.
ClientBoundMessage ReadClientBoundMessage(std::span<const uint8_t> message);

// Whether the message was refused (any of the four refusal alternatives).
bool IsRefused(const ClientBoundMessage& message);

// Writes the refusal's line: "Faulty packet" or "Faulty packet: <Name>" at error level, or
// "Message Type: %d\n" to standard output. Records and empty payloads write nothing.
void ReportRefusal(const ClientBoundMessage& message);

}  // namespace Vantorel::Wire
