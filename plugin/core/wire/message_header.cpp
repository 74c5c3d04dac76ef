/*
 * Reads the four header bytes in wire order and maps client-bound kinds to the names the log uses.
 * A kind above kLastKind still yields a header, so range checks are left to the caller.
 */
#include "plugin/core/wire/message_header.h"

#include "plugin/core/wire/byte_reader.h"

namespace Vantorel::Wire {

std::optional<MessageHeader> ReadMessageHeader(std::span<const uint8_t> message) {
    ByteReader reader(message);
    MessageHeader header;
    header.channel = reader.U8();
    header.kind = reader.U16();
    header.reserved = reader.U8();
    // One check after the last read covers all three fields. The bytes 07 01 00 09 give channel 7,
    // kind 1 and reserved 9.
    if (!reader.ok()) return std::nullopt;
    return header;
}

const char* ClientBoundKindName(ClientBoundKind kind) {
    // There is no default, so a compiler can warn when a new kind lacks a name. A number cast from
    // the wire may match no case and then reaches the "?" below.
    switch (kind) {
        case ClientBoundKind::AuthResultClientBound: return "AuthResultClientBound";
        case ClientBoundKind::SpawnEntity: return "SpawnEntity";
        case ClientBoundKind::TeleportEntity: return "TeleportEntity";
        case ClientBoundKind::DestroyEntity: return "DestroyEntity";
        case ClientBoundKind::EquipItemEntity: return "EquipItemEntity";
        case ClientBoundKind::VehicleTransformEntity: return "VehicleTransformEntity";
        case ClientBoundKind::EntityShoot: return "EntityShoot";
        case ClientBoundKind::EntityHealth: return "EntityHealth";
        case ClientBoundKind::LocalPlayerHealth: return "LocalPlayerHealth";
        case ClientBoundKind::EntityTransformBatch: return "EntityTransformBatch";
        case ClientBoundKind::CharacterText: return "CharacterText";
        case ClientBoundKind::SyncText: return "SyncText";
        case ClientBoundKind::VoiceFrame: return "VoiceFrame";
        case ClientBoundKind::PackageData: return "PackageData";
        case ClientBoundKind::ScriptEvent: return "ScriptEvent";
    }
    return "?";
}

}  // namespace Vantorel::Wire
