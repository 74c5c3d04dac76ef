/*
 * Turns one received message into one variant alternative. ReadClientBoundMessage checks the
 * header, then ReadPayload picks a reader by kind. The fixed-layout readers pull their fields
 * without testing each one and leave the verdict to Checked, which works because ByteReader stays
 * failed after a short read. No state is kept between calls; IsRefused and ReportRefusal work from
 * the returned alternative alone.
 */
#include "plugin/core/wire/client_bound.h"

#include "plugin/core/base/log.h"
#include "plugin/core/wire/byte_reader.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace Vantorel::Wire {
namespace {

using namespace ClientBound;

// Each read consumes bytes, so the order of these statements is the wire order.
Vec3 ReadVec3(ByteReader& reader) {
    Vec3 v;
    v.x = reader.F32();
    v.y = reader.F32();
    v.z = reader.F32();
    return v;
}

bool AllFinite(std::initializer_list<float> values) {
    for (float value : values) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

bool Finite(const Vec3& v) { return AllFinite({v.x, v.y, v.z}); }

// A fixed-layout record: read it, then refuse it when it ran short or a value is unusable.
template <typename Record>
ClientBoundMessage Checked(ClientBoundKind kind, const ByteReader& reader, const Record& record, bool usable) {
    // The reader's state must be tested as well as the values, because a short read yields zeros
    // that look usable. A 10-byte spawn payload gives a netId, then zeros for the rest, and ends
    // here as FaultyRecord.
    if (!reader.ok() || !usable) return FaultyRecord{kind};
    return record;
}

ClientBoundMessage ReadAuthResult(ByteReader& r) {
    AuthResultClientBound record;
    record.result = r.U8();
    record.serverVersion = r.U32();
    return Checked(ClientBoundKind::AuthResultClientBound, r, record, true);
}

ClientBoundMessage ReadSpawn(ByteReader& r) {
    SpawnEntity record;
    record.netId = r.U64();
    record.record = r.U64();
    record.position = ReadVec3(r);
    return Checked(ClientBoundKind::SpawnEntity, r, record, Finite(record.position));
}

ClientBoundMessage ReadTeleport(ByteReader& r) {
    TeleportEntity record;
    record.netId = r.U64();
    record.position = ReadVec3(r);
    record.yaw = r.F32();
    return Checked(ClientBoundKind::TeleportEntity, r, record, Finite(record.position) && std::isfinite(record.yaw));
}

ClientBoundMessage ReadDestroy(ByteReader& r) {
    DestroyEntity record;
    record.netId = r.U64();
    return Checked(ClientBoundKind::DestroyEntity, r, record, true);
}

ClientBoundMessage ReadEquip(ByteReader& r) {
    EquipItemEntity record;
    record.netId = r.U64();
    record.slot = r.U64();
    record.item = r.U64();
    // Any nonzero byte counts as true, here and in the other flags.
    record.isWeapon = r.U8() != 0;
    record.unequip = r.U8() != 0;
    return Checked(ClientBoundKind::EquipItemEntity, r, record, true);
}

ClientBoundMessage ReadVehicleTransform(ByteReader& r) {
    VehicleTransformEntity record;
    record.netId = r.U64();
    record.position = ReadVec3(r);
    // The orientation arrives as x, y, z, w and is handed on as sent, without being normalised.
    Quat& q = record.orientation;
    q.x = r.F32();
    q.y = r.F32();
    q.z = r.F32();
    q.w = r.F32();
    bool usable = Finite(record.position) && AllFinite({q.x, q.y, q.z, q.w});
    return Checked(ClientBoundKind::VehicleTransformEntity, r, record, usable);
}

ClientBoundMessage ReadShoot(ByteReader& r) {
    EntityShoot record;
    record.shooter = r.U64();
    // The rest of the fixed part is unused, but must be there.
    bool complete = r.Remaining() >= 32;
    // With the 8-byte shooter the payload needs at least 40 bytes; one of 39 leaves 31 and is
    // refused.
    return Checked(ClientBoundKind::EntityShoot, r, record, complete);
}

ClientBoundMessage ReadEntityHealth(ByteReader& r) {
    EntityHealth record;
    record.netId = r.U64();
    record.health = r.F32();
    record.maxHealth = r.F32();
    record.dead = r.U8() != 0;
    return Checked(ClientBoundKind::EntityHealth, r, record, AllFinite({record.health, record.maxHealth}));
}

// This record carries no netId, unlike EntityHealth, so its first field is already the health.
ClientBoundMessage ReadLocalHealth(ByteReader& r) {
    LocalPlayerHealth record;
    record.health = r.F32();
    record.maxHealth = r.F32();
    record.damage = r.F32();
    record.dead = r.U8() != 0;
    record.respawned = r.U8() != 0;
    bool usable = AllFinite({record.health, record.maxHealth, record.damage});
    return Checked(ClientBoundKind::LocalPlayerHealth, r, record, usable);
}

std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

ClientBoundMessage ReadVoice(std::span<const uint8_t> payload) {
    // Speaker, flags and sequence take 10 bytes; a frame is handed on only with opus after them.
    if (payload.size() <= 10) return EmptyPayload{ClientBoundKind::VoiceFrame};
    // The length test above covers all the fixed reads, so none can fail and Checked is not
    // needed. An 11-byte payload leaves one byte of opus.
    ByteReader r(payload);
    VoiceFrame record;
    record.speaker = r.U64();
    record.flags = r.U8();
    record.sequence = r.U8();
    record.opus = r.Rest();
    return record;
}

ClientBoundMessage ReadPayload(ClientBoundKind kind, std::span<const uint8_t> payload) {
    ByteReader r(payload);
    // These kinds return before the empty test below, so an empty payload for a fixed-layout kind
    // becomes a FaultyRecord, which is logged, and not a silent EmptyPayload. A transform batch is
    // passed on even when empty, since its content is decoded elsewhere.
    switch (kind) {
        case ClientBoundKind::AuthResultClientBound: return ReadAuthResult(r);
        case ClientBoundKind::SpawnEntity: return ReadSpawn(r);
        case ClientBoundKind::TeleportEntity: return ReadTeleport(r);
        case ClientBoundKind::DestroyEntity: return ReadDestroy(r);
        case ClientBoundKind::EquipItemEntity: return ReadEquip(r);
        case ClientBoundKind::VehicleTransformEntity: return ReadVehicleTransform(r);
        case ClientBoundKind::EntityShoot: return ReadShoot(r);
        case ClientBoundKind::EntityHealth: return ReadEntityHealth(r);
        case ClientBoundKind::LocalPlayerHealth: return ReadLocalHealth(r);
        case ClientBoundKind::EntityTransformBatch: return EntityTransformBatch{payload};
        case ClientBoundKind::VoiceFrame: return ReadVoice(payload);
        default: break;
    }
    if (payload.empty()) return EmptyPayload{kind};
    switch (kind) {
        case ClientBoundKind::CharacterText: return CharacterText{AsText(payload)};
        case ClientBoundKind::SyncText: return SyncText{AsText(payload)};
        case ClientBoundKind::PackageData: return PackageData{payload};
        // Each kind up to kLastKind that has no case in either switch lands here, so a newly added
        // kind is read as a script event until it gets its own case.
        default: return ScriptEvent{payload};
    }
}

}  // namespace

ClientBoundMessage ReadClientBoundMessage(std::span<const uint8_t> message) {
    std::optional<MessageHeader> header = ReadMessageHeader(message);
    if (!header) return ShortMessage{};
    // The range test comes before the cast, so ReadPayload only sees numbers up to kLastKind, and
    // the refusal keeps the raw number for the printed line.
    if (header->kind > kLastKind) return UnknownKind{header->kind};
    return ReadPayload(static_cast<ClientBoundKind>(header->kind), message.subspan(kHeaderSize));
}

bool IsRefused(const ClientBoundMessage& message) {
    // A new refusal alternative must be added to this list too, or callers will take it for a
    // record.
    return std::holds_alternative<ShortMessage>(message) || std::holds_alternative<UnknownKind>(message) ||
           std::holds_alternative<FaultyRecord>(message) || std::holds_alternative<EmptyPayload>(message);
}

void ReportRefusal(const ClientBoundMessage& message) {
    if (std::holds_alternative<ShortMessage>(message)) {
        Log::Error("Faulty packet");
        return;
    }
    if (const auto* faulty = std::get_if<FaultyRecord>(&message)) {
        Log::Error("Faulty packet: %s", ClientBoundKindName(faulty->kind));
        return;
    }
    if (const auto* unknown = std::get_if<UnknownKind>(&message)) {
        std::printf("Message Type: %d\n", unknown->kind);
        // Standard output may be buffered, so the flush makes the line visible at once.
        std::fflush(stdout);
    }
}

}  // namespace Vantorel::Wire
