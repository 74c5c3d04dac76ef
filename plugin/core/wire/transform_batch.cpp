/*
 * Turns one payload into a TransformBatch in a single forward pass: server time, entry count, the
 * entries, then the velocity trailer. One Cursor is shared by the read functions and moves on with
 * every read, so the order of the reads is the wire layout. The flags byte at the end of an
 * entry's fixed part decides which blocks follow it. A short entry fails the whole batch, while a
 * bad trailer costs only its own velocities.
 */
#include "plugin/core/wire/transform_batch.h"

#include <bit>
#include <cstring>

namespace Vantorel::Wire {
namespace {

// 4 (id) + 4 (time) + 12 (position) + 2 (yaw) + 2 (interval) + 1 (flags). Cursor checks nothing
// itself, so this must match ReadFixedPart byte for byte.
constexpr size_t kFixedSize = 25;
constexpr size_t kAimSize = 4;
// 8 (quaternion) + 6 (velocity) + 6 (extra) + 3 (steer, throttle, brake) + 2 (rpm), as
// ReadVehicleBlock takes them.
constexpr size_t kVehicleSize = 25;
constexpr size_t kTrailerRecordSize = 7;
constexpr uint8_t kTrailerMark = 0x56;  // 'V'

constexpr uint8_t kFlagVehicle = 0x01;
constexpr uint8_t kFlagCrouch = 0x02;
constexpr uint8_t kFlagAim = 0x04;
constexpr uint8_t kFlagVertical = 0x20;
constexpr uint8_t kFlagGaitSent = 0x40;
constexpr uint8_t kFlagVelocity = 0x80;

// A full turn is 65536 steps, so 0x4000 gives 90 degrees and the largest value stays just under
// 360.
constexpr float kDegreesPerUnit = 360.0f / 65536.0f;

static_assert(std::endian::native == std::endian::little, "the batch is read with native little-endian loads");

// Unchecked reads: the decoder checks the room for a whole entry, block or trailer record first,
// so that a batch of 40 entries costs one check per part instead of one per field.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    size_t Remaining() const { return static_cast<size_t>(end_ - at_); }
    template <typename T>
    T Take() {
        T value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    uint8_t U8() { return Take<uint8_t>(); }
    uint16_t U16() { return Take<uint16_t>(); }
    int16_t I16() { return Take<int16_t>(); }

private:
    const uint8_t* at_;
    const uint8_t* end_;
};

void ReadFixedPart(Cursor& r, TransformEntry& e, uint8_t& flags) {
    e.netId = r.Take<uint32_t>();
    e.time = r.Take<uint32_t>();
    e.x = static_cast<float>(r.Take<int32_t>()) * 0.01f;
    e.y = static_cast<float>(r.Take<int32_t>()) * 0.01f;
    e.z = static_cast<float>(r.Take<int32_t>()) * 0.01f;
    e.yaw = static_cast<float>(r.U16()) * kDegreesPerUnit;
    e.interval = static_cast<float>(r.U16()) * 0.001f;
    flags = r.U8();
}

// Sets only what the flags announce and leaves the rest alone, so it relies on an entry freshly
// reset by ReadEntry.
void ApplyFlags(uint8_t flags, TransformEntry& e) {
    e.isVehicle = (flags & kFlagVehicle) ? 1 : 0;
    e.crouch = (flags & kFlagCrouch) ? 1 : 0;
    e.aimSent = (flags & kFlagAim) ? 1 : 0;
    if (e.isVehicle) return;  // a vehicle entry reads only bits 0 to 2
    e.velocitySent = (flags & kFlagVelocity) ? 1 : 0;
    if (!(flags & kFlagGaitSent)) return;
    e.gaitSent = 1;
    // Bits 3 and 4 hold the gait: 0xfe >> 3 is 0x1f, and its low two bits give 3.
    e.gait = static_cast<uint8_t>((flags >> 3) & 3);
    e.vertical = (flags & kFlagVertical) ? 1 : 0;
}

void ReadAimBlock(Cursor& r, TransformEntry& e) {
    e.aimPitch = static_cast<float>(r.I16()) * 0.01f;
    e.aimYaw = static_cast<float>(r.U16()) * kDegreesPerUnit;
}

void ReadVehicleBlock(Cursor& r, TransformEntry& e) {
    // 0x7fff gives 1 and 0x8001 gives -1. The quaternion is neither clamped nor normalised here.
    e.qx = static_cast<float>(r.I16()) / 32767.0f;
    e.qy = static_cast<float>(r.I16()) / 32767.0f;
    e.qz = static_cast<float>(r.I16()) / 32767.0f;
    e.qw = static_cast<float>(r.I16()) / 32767.0f;
    e.vx = static_cast<float>(r.I16()) * 0.01f;
    e.vy = static_cast<float>(r.I16()) * 0.01f;
    e.vz = static_cast<float>(r.I16()) * 0.01f;
    for (float& extra : e.extra) extra = static_cast<float>(r.I16()) * 0.001f;
    e.steer = static_cast<float>(r.Take<int8_t>()) / 127.0f;
    e.throttle = static_cast<float>(r.Take<int8_t>()) / 127.0f;
    e.brake = static_cast<float>(r.U8()) / 255.0f;
    e.rpm = static_cast<float>(r.U16());
}

bool ReadEntry(Cursor& r, TransformEntry& e) {
    if (r.Remaining() < kFixedSize) return false;
    // The slot may hold an entry of an earlier batch; the reset gives fields without a block their
    // defaults.
    e = TransformEntry{};
    uint8_t flags = 0;
    ReadFixedPart(r, e, flags);
    ApplyFlags(flags, e);
    // The aim block comes before the vehicle block when both are sent, and one check covers their
    // sum, at most 29 bytes.
    size_t blocks = (e.aimSent ? kAimSize : 0) + (e.isVehicle ? kVehicleSize : 0);
    if (r.Remaining() < blocks) return false;
    if (e.aimSent) ReadAimBlock(r, e);
    if (e.isVehicle) ReadVehicleBlock(r, e);
    return true;
}

// The trailer is optional and forgiving: a wrong mark means none, a short one just ends.
void ReadVelocityTrailer(Cursor& r, TransformBatch& batch) {
    if (r.Remaining() < 2 || r.U8() != kTrailerMark) return;
    uint8_t records = r.U8();
    for (uint8_t i = 0; i < records && r.Remaining() >= kTrailerRecordSize; ++i) {
        uint8_t index = r.U8();
        float vx = static_cast<float>(r.I16()) * 0.01f;
        float vy = static_cast<float>(r.I16()) * 0.01f;
        float vz = static_cast<float>(r.I16()) * 0.01f;
        // Skipped only after its seven bytes were read, so the cursor already stands on the next
        // record.
        if (index >= batch.count || batch.entries[index].isVehicle) continue;
        TransformEntry& e = batch.entries[index];
        e.vx = vx;
        e.vy = vy;
        e.vz = vz;
    }
}

}  // namespace

bool DecodeTransformBatch(std::span<const uint8_t> payload, TransformBatch& batch) {
    Cursor r(payload);
    // Cleared before the first check, so Entries() is empty after any false return.
    batch.count = 0;
    batch.serverTime = 0;
    if (r.Remaining() < 4) return false;
    batch.serverTime = r.Take<uint32_t>();
    if (r.Remaining() < 1) return false;
    uint8_t count = r.U8();
    if (count > kMaxBatchEntries) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!ReadEntry(r, batch.entries[i])) return false;
    }
    // Set only once every entry was read, and before the trailer, which checks its indexes against
    // it.
    batch.count = count;
    ReadVelocityTrailer(r, batch);
    return true;
}

}  // namespace Vantorel::Wire
