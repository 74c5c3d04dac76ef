#pragma once
// The records the plug-in sends to the game server, and their writers. Each record knows its
// kind, its header channel and its send mode; a writer frames it into one complete message.
#include "plugin/core/wire/message_header.h"
#include "platform/net/networking_sockets.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorel::Wire {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// One framed message, ready for the connection. `writable` is false when a field could not be
// represented on the wire; such a message must not be sent.
struct OutgoingMessage {
    Channel channel = Channel::Session;
    ServerBoundKind kind = ServerBoundKind::AuthServerBound;
    int sendFlags = k_nSteamNetworkingSend_Reliable;
    std::vector<uint8_t> bytes;
    bool writable = true;
};

namespace ServerBound {

#define VANTOREL_SERVER_BOUND(kindName, channelName, flags)                   \
    static constexpr ServerBoundKind kKind = ServerBoundKind::kindName;       \
    static constexpr Channel kChannel = Channel::channelName;                 \
    static constexpr int kSendFlags = flags

struct AuthServerBound {
    VANTOREL_SERVER_BOUND(AuthServerBound, Session, k_nSteamNetworkingSend_Reliable);
    std::string userName;  // the Windows account name as UTF-8; may be empty
    uint32_t protocolVersion = kProtocolVersion;
    std::string token;     // the launcher's session token; may be empty
};

struct PlayerRestored {
    VANTOREL_SERVER_BOUND(PlayerRestored, Session, k_nSteamNetworkingSend_Reliable);
    Vec3 position;
};

struct PlayerAction {
    VANTOREL_SERVER_BOUND(PlayerAction, PlayerState, k_nSteamNetworkingSend_Reliable);
    static constexpr uint8_t kJump = 0;
    uint8_t action = kJump;
    Vec3 position;
};

struct LocalState {
    VANTOREL_SERVER_BOUND(LocalState, PlayerState, k_nSteamNetworkingSend_Unreliable);
    Vec3 position;
    float yaw = 0;  // degrees
    bool crouching = false;
    uint8_t gait = 0;  // class 0..3; higher bits are dropped
    bool airborne = false;
    float aimPitch = 0, aimYaw = 0;  // degrees
    uint32_t timeMs = 0;             // the local clock
};

struct MountVehicle {
    VANTOREL_SERVER_BOUND(MountVehicle, Session, k_nSteamNetworkingSend_Reliable);
    Vec3 position;
    float yaw = 0;
    uint64_t vehicleRecord = 0;  // TweakDB id
};

struct UnmountVehicle {
    VANTOREL_SERVER_BOUND(UnmountVehicle, Session, k_nSteamNetworkingSend_Reliable);
};

struct ItemEquip {
    VANTOREL_SERVER_BOUND(ItemEquip, Session, k_nSteamNetworkingSend_Reliable);
    uint64_t slot = 0;
    uint64_t item = 0;
    bool isWeapon = false;
    bool unequip = false;
};

struct Shoot {
    VANTOREL_SERVER_BOUND(Shoot, Session, k_nSteamNetworkingSend_Reliable);
    uint64_t item = 0;  // the weapon's record, 0 when not known
    Vec3 start;
    Vec3 direction;
    uint32_t value = 0;
    uint32_t shot = 0;
    uint32_t timeMs = 0;  // the steady clock
};

struct LocalTransform {
    VANTOREL_SERVER_BOUND(LocalTransform, PlayerState, k_nSteamNetworkingSend_Unreliable);
    Vec3 position;
    float qx = 0, qy = 0, qz = 0, qw = 1;
    float speed = 0;
    Vec3 velocity;
    Vec3 angularVelocity;
    float steer = 0, throttle = 0, brake = 0, rpm = 0;
    uint32_t timeMs = 0;
    uint32_t ownerEpoch = 0;
    uint64_t worldCarId = 0;
};

struct PuppetDamaged {
    VANTOREL_SERVER_BOUND(PuppetDamaged, Session, k_nSteamNetworkingSend_Reliable);
    uint64_t target = 0;
    float damage = 0;
    uint32_t shot = 0;  // 0 for a melee hit
    Vec3 hit;
    uint8_t bodyPart = 0;
    bool melee = false;
};

#undef VANTOREL_SERVER_BOUND

}  // namespace ServerBound

OutgoingMessage WriteMessage(const ServerBound::AuthServerBound& record);
OutgoingMessage WriteMessage(const ServerBound::PlayerRestored& record);
OutgoingMessage WriteMessage(const ServerBound::PlayerAction& record);
OutgoingMessage WriteMessage(const ServerBound::LocalState& record);
OutgoingMessage WriteMessage(const ServerBound::MountVehicle& record);
OutgoingMessage WriteMessage(const ServerBound::UnmountVehicle& record);
OutgoingMessage WriteMessage(const ServerBound::ItemEquip& record);
OutgoingMessage WriteMessage(const ServerBound::Shoot& record);
OutgoingMessage WriteMessage(const ServerBound::LocalTransform& record);
OutgoingMessage WriteMessage(const ServerBound::PuppetDamaged& record);

// Text to the end of the message: no length, no terminator.
OutgoingMessage WriteCharacterText(std::string_view text);
// Radio flag byte, wrapping sequence number, then the opus bytes.
OutgoingMessage WriteVoiceFrame(uint8_t flags, uint8_t sequence, std::span<const uint8_t> opus);
// Opaque bytes of the package protocol and of script events.
OutgoingMessage WritePackageData(std::span<const uint8_t> bytes);
OutgoingMessage WriteScriptEvent(std::span<const uint8_t> bytes);

// Sends the message with its send mode. Null sockets or the invalid connection give
// k_EResultNoConnection; a message that could not be written gives k_EResultInvalidParam.
EResult SendMessage(ISteamNetworkingSockets* sockets, HSteamNetConnection connection, const OutgoingMessage& message);

// The network game system's record sender: false without a log when there are no sockets or
// no connection (the caller also returns false silently while the plug-in is inactive); a
// refusal by the library logs "NetworkGameSystem::EnqueueMessage(%d) => Error %d\n" with the
// caller's tag and the result. Nothing is kept for a retry.
bool EnqueueMessage(ISteamNetworkingSockets* sockets, HSteamNetConnection connection, uint8_t tag,
                    const OutgoingMessage& message);

}  // namespace Vantorel::Wire
