#pragma once
// The game server's own codec of the game's records: what the client sends, decoded to JSON for
// the message log, and what the server sends, encoded from typed values or from the JSON items
// of a script file. Every message is the 4-byte header (channel u8, kind u16, 0) and a record.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace GameServer {

// Client-bound kinds.
enum ClientKind : uint16_t {
    kAuthResult = 0,
    kSpawnEntity = 1,
    kTeleportEntity = 2,
    kDestroyEntity = 3,
    kEquipItemEntity = 4,
    kVehicleTransformEntity = 5,
    kEntityShoot = 6,
    kEntityHealth = 7,
    kLocalPlayerHealth = 8,
    kEntityTransformBatch = 9,
    kCharacterText = 10,
    kSyncText = 11,
    kVoiceFrame = 12,
    kPackageData = 13,
    kScriptEvent = 14,
};

// One received message as a log line's fields: "kind", "name" and "channel", then "fields"
// with the decoded record (a package message by its "type", a script event as "resource",
// "event" and "json"), or "faulty": true for a record shorter than its layout, or
// "unknown": true for a kind that is never sent; "hex" holds the payload of those two.
// The login's token is never written out: only its length and SHA-256.
nlohmann::json DecodeServerBound(std::span<const uint8_t> message);

// One sent message as the log shows it: "name" (the record's name, or "bytes" for a message
// that is none) and "fields" with the names of the script items: SpawnEntity netId, record, x, y,
// z; DestroyEntity netId; TeleportEntity netId, x, y, z, yaw; texts text; transform batches
// serverTime and entries of netId, x, y, z, yaw; others their length.
nlohmann::json DescribeClientBound(std::span<const uint8_t> message);

// The network id of a DestroyEntity message; none for any other message.
std::optional<uint64_t> DestroyedId(std::span<const uint8_t> message);

// The text of a CharacterText message; none for any other message.
std::optional<std::string> CharacterTextOf(std::span<const uint8_t> message);

// The header and a payload.
std::vector<uint8_t> Frame(uint8_t channel, uint16_t kind, std::span<const uint8_t> payload);

std::vector<uint8_t> EncodeAuthResult(uint8_t result, uint32_t serverVersion);
std::vector<uint8_t> EncodeSpawn(uint64_t netId, uint64_t record, float x, float y, float z);
std::vector<uint8_t> EncodeText(uint16_t kind, std::string_view text);

// One entry of a transform batch, in the units the client decodes to.
struct BatchEntry {
    uint32_t netId = 0;
    uint32_t time = 0;
    double x = 0, y = 0, z = 0;  // metres (sent as centimetres)
    double yaw = 0;              // degrees
    double interval = 0.05;      // seconds
    bool crouch = false;
    std::optional<int> gait;  // 0..3, with the vertical flag; sets "gait sent"
    bool vertical = false;
    std::optional<std::pair<double, double>> aim;  // pitch, yaw in degrees
    struct Vehicle {
        double q[4] = {0, 0, 0, 1};
        double v[3] = {0, 0, 0};
        double extra[3] = {0, 0, 0};
        double steer = 0, throttle = 0, brake = 0;
        uint16_t rpm = 0;
    };
    std::optional<Vehicle> vehicle;
    std::optional<std::array<double, 3>> velocity;  // players: sent in the trailer
};

// serverTime, the entries, then a velocity trailer when any player entry carries a velocity.
std::vector<uint8_t> EncodeTransformBatch(uint32_t serverTime, const std::vector<BatchEntry>& entries);

// A script item as a whole message, or none with `error` set. Forms:
//   {"bytes": "hex"}                        the whole message as it stands (may be malformed)
//   {"kind": K, "hex": "..."}               the header of kind K and this payload
//   {"kind": "SpawnEntity", "netId": ...}   a record by name (or number) with its fields
//   {"kind": "ScriptEvent", "resource": "demo", "event": "ping", "json": "[7]"}
// Optional: "channel" (default 0), "truncate": N bytes cut from the end.
std::optional<std::vector<uint8_t>> EncodeScriptItem(const nlohmann::json& item, std::string& error);

}  // namespace GameServer
