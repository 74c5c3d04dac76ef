#pragma once
// The server's transform batch: up to 40 remote entries in fixed point, with optional aim and
// vehicle blocks per entry and an optional velocity trailer. A batch is read whole before any
// entry is handed on, so a batch cut short applies nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Vantorel::Wire {

constexpr size_t kMaxBatchEntries = 40;

// One decoded entry, as the remote-entity registry applies it. A field whose block the entry
// does not carry is 0 (the quaternion is the identity).
struct TransformEntry {
    uint32_t netId = 0;  // the low 32 bits of the network id
    uint32_t time = 0;   // the sender's time on the server's millisecond clock
    float x = 0, y = 0, z = 0;  // metres
    float yaw = 0;              // degrees
    float interval = 0;         // the sender's send interval, seconds
    uint8_t isVehicle = 0;
    uint8_t crouch = 0;
    uint8_t aimSent = 0;
    uint8_t gaitSent = 0;
    uint8_t vertical = 0;
    uint8_t velocitySent = 0;
    uint8_t gait = 0;
    float aimPitch = 0, aimYaw = 0;  // degrees
    float qx = 0, qy = 0, qz = 0, qw = 1;
    float vx = 0, vy = 0, vz = 0;  // metres per second
    float extra[3] = {0, 0, 0};    // decoded, unused
    float steer = 0, throttle = 0, brake = 0, rpm = 0;
};

struct TransformBatch {
    uint32_t serverTime = 0;  // the server's millisecond clock when the batch was made
    size_t count = 0;
    std::array<TransformEntry, kMaxBatchEntries> entries;

    std::span<const TransformEntry> Entries() const { return {entries.data(), count}; }
};

// Reads a batch payload (after the header). False when it is faulty: under 4 bytes, no count
// byte, a count above 40, or an entry cut short; `batch.serverTime` is set whenever the payload
// holds it. On false no entry may be applied.
bool DecodeTransformBatch(std::span<const uint8_t> payload, TransformBatch& batch);

}  // namespace Vantorel::Wire
