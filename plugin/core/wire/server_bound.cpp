/*
 * Turns each outgoing record into one complete byte message and passes it to the sockets library.
 * A WriteMessage overload gives Framed a lambda that appends the fields; the header goes in front,
 * and Finish takes the bytes together with the writer's state. The order of the calls inside each
 * lambda is the wire layout, so moving one changes the protocol. EnqueueMessage puts logging
 * around SendMessage.
 */
#include "plugin/core/wire/server_bound.h"

#include "plugin/core/base/log.h"
#include "plugin/core/wire/byte_writer.h"

namespace Vantorel::Wire {
namespace {

// Written float by float, so the wire gets 12 bytes whatever the struct's layout in memory.
void PutVec3(ByteWriter& writer, const Vec3& v) {
    writer.PutF32(v.x);
    writer.PutF32(v.y);
    writer.PutF32(v.z);
}

// The order matches ReadMessageHeader; the final zero is the reserved byte. A LocalState starts 01
// 03 00 00.
ByteWriter StartMessage(Channel channel, ServerBoundKind kind) {
    ByteWriter writer;
    writer.PutU8(static_cast<uint8_t>(channel));
    writer.PutU16(static_cast<uint16_t>(kind));
    writer.PutU8(0);
    return writer;
}

OutgoingMessage Finish(ByteWriter& writer, Channel channel, ServerBoundKind kind, int sendFlags) {
    // The state is read before Take hands over the bytes, so it describes the fields just written.
    bool writable = writer.ok();
    return {channel, kind, sendFlags, writer.Take(), writable};
}

// Frames a record: header from the record's own kind and channel, then its fields.
template <typename Record, typename Fields>
OutgoingMessage Framed(const Record&, Fields&& putFields) {
    // Only the record's type matters here; its values reach the writer through the lambda.
    ByteWriter writer = StartMessage(Record::kChannel, Record::kKind);
    putFields(writer);
    return Finish(writer, Record::kChannel, Record::kKind, Record::kSendFlags);
}

// No length is written, so the receiver takes everything up to the end of the message.
OutgoingMessage Raw(Channel channel, ServerBoundKind kind, int sendFlags, std::span<const uint8_t> bytes) {
    ByteWriter writer = StartMessage(channel, kind);
    writer.PutBytes(bytes);
    return Finish(writer, channel, kind, sendFlags);
}

}  // namespace

OutgoingMessage WriteMessage(const ServerBound::AuthServerBound& r) {
    return Framed(r, [&](ByteWriter& w) {
        // Each string has a 4-byte length in front: "ab" becomes 02000000 6162, and an empty one
        // is just 00000000.
        w.PutWireString(r.userName);
        w.PutU32(r.protocolVersion);
        w.PutWireString(r.token);
    });
}

OutgoingMessage WriteMessage(const ServerBound::PlayerRestored& r) {
    return Framed(r, [&](ByteWriter& w) { PutVec3(w, r.position); });
}

OutgoingMessage WriteMessage(const ServerBound::PlayerAction& r) {
    return Framed(r, [&](ByteWriter& w) {
        w.PutU8(r.action);
        PutVec3(w, r.position);
    });
}

OutgoingMessage WriteMessage(const ServerBound::LocalState& r) {
    return Framed(r, [&](ByteWriter& w) {
        PutVec3(w, r.position);
        w.PutF32(r.yaw);
        // Bit 4 is always set; it tells the server that the gait bits are meaningful.
        uint8_t flags = static_cast<uint8_t>((r.crouching ? 0x01 : 0) | ((r.gait & 3) << 1) |
                                             (r.airborne ? 0x08 : 0) | 0x10);
        // Crouching, gait 2 and airborne give 0x01 + 0x04 + 0x08 + 0x10 = 0x1d. A gait of 7 is
        // masked to 3, so that it cannot spill into the airborne bit, and gives 0x06 + 0x10 =
        // 0x16.
        w.PutU8(flags);
        w.PutF32(r.aimPitch);
        w.PutF32(r.aimYaw);
        w.PutU32(r.timeMs);
    });
}

OutgoingMessage WriteMessage(const ServerBound::MountVehicle& r) {
    return Framed(r, [&](ByteWriter& w) {
        PutVec3(w, r.position);
        w.PutF32(r.yaw);
        w.PutU64(r.vehicleRecord);
    });
}

OutgoingMessage WriteMessage(const ServerBound::UnmountVehicle& r) {
    // The message is the header alone, four bytes; its kind says everything.
    return Framed(r, [](ByteWriter&) {});
}

OutgoingMessage WriteMessage(const ServerBound::ItemEquip& r) {
    return Framed(r, [&](ByteWriter& w) {
        w.PutU64(r.slot);
        w.PutU64(r.item);
        w.PutU8(r.isWeapon ? 1 : 0);
        w.PutU8(r.unequip ? 1 : 0);
    });
}

OutgoingMessage WriteMessage(const ServerBound::Shoot& r) {
    return Framed(r, [&](ByteWriter& w) {
        w.PutU64(r.item);
        PutVec3(w, r.start);
        PutVec3(w, r.direction);
        w.PutU32(r.value);
        w.PutU32(r.shot);
        w.PutU32(r.timeMs);
    });
}

OutgoingMessage WriteMessage(const ServerBound::LocalTransform& r) {
    // The payload is 88 bytes: 12 for position, 16 for the quaternion, 4 for speed, 24 for the two
    // velocities, 16 for the controls and rpm, and 16 for the clock, epoch and car id.
    return Framed(r, [&](ByteWriter& w) {
        PutVec3(w, r.position);
        w.PutF32(r.qx);
        w.PutF32(r.qy);
        w.PutF32(r.qz);
        w.PutF32(r.qw);
        w.PutF32(r.speed);
        PutVec3(w, r.velocity);
        PutVec3(w, r.angularVelocity);
        w.PutF32(r.steer);
        w.PutF32(r.throttle);
        w.PutF32(r.brake);
        w.PutF32(r.rpm);
        w.PutU32(r.timeMs);
        w.PutU32(r.ownerEpoch);
        w.PutU64(r.worldCarId);
    });
}

OutgoingMessage WriteMessage(const ServerBound::PuppetDamaged& r) {
    return Framed(r, [&](ByteWriter& w) {
        w.PutU64(r.target);
        w.PutF32(r.damage);
        w.PutU32(r.shot);
        PutVec3(w, r.hit);
        w.PutU8(r.bodyPart);
        w.PutU8(r.melee ? 1 : 0);
    });
}

OutgoingMessage WriteCharacterText(std::string_view text) {
    return Raw(Channel::Session, ServerBoundKind::CharacterText, k_nSteamNetworkingSend_Reliable,
               {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

OutgoingMessage WriteVoiceFrame(uint8_t flags, uint8_t sequence, std::span<const uint8_t> opus) {
    // Raw cannot be used because two bytes precede the audio. The send mode is unreliable, so a
    // lost frame is not sent again.
    ByteWriter writer = StartMessage(Channel::Voice, ServerBoundKind::VoiceFrame);
    writer.PutU8(flags);
    writer.PutU8(sequence);
    writer.PutBytes(opus);
    return Finish(writer, Channel::Voice, ServerBoundKind::VoiceFrame, k_nSteamNetworkingSend_UnreliableNoDelay);
}

OutgoingMessage WritePackageData(std::span<const uint8_t> bytes) {
    return Raw(Channel::Session, ServerBoundKind::PackageData, k_nSteamNetworkingSend_Reliable, bytes);
}

OutgoingMessage WriteScriptEvent(std::span<const uint8_t> bytes) {
    return Raw(Channel::Session, ServerBoundKind::ScriptEvent, k_nSteamNetworkingSend_Reliable, bytes);
}

EResult SendMessage(ISteamNetworkingSockets* sockets, HSteamNetConnection connection, const OutgoingMessage& message) {
    // The connection is checked first, so an unwritable message without a connection reports
    // k_EResultNoConnection.
    if (sockets == nullptr || connection == k_HSteamNetConnection_Invalid) return k_EResultNoConnection;
    // The size limit keeps the cast to 32 bits below from cutting the length short.
    if (!message.writable || message.bytes.size() > UINT32_MAX) return k_EResultInvalidParam;
    return sockets->SendMessageToConnection(connection, message.bytes.data(),
                                            static_cast<uint32_t>(message.bytes.size()), message.sendFlags, nullptr);
}

bool EnqueueMessage(ISteamNetworkingSockets* sockets, HSteamNetConnection connection, uint8_t tag,
                    const OutgoingMessage& message) {
    // SendMessage makes these checks too, but its result would be logged below as an error.
    // Testing here keeps a missing connection silent, and an unwritable message as well.
    if (sockets == nullptr || connection == k_HSteamNetConnection_Invalid || !message.writable) return false;
    EResult result = SendMessage(sockets, connection, message);
    if (result == k_EResultOK) return true;
    Log::Error("NetworkGameSystem::EnqueueMessage(%d) => Error %d\n", tag, static_cast<int>(result));
    return false;
}

}  // namespace Vantorel::Wire
