/*
 * Turns player events into the values the engine side reads: blackboard entries, the camera's
 * direction and position, and the mount. The locomotion value is written by SetLocalPlayerStates
 * and read back by FollowLocalPlayerEye to choose the eye height. A changed stance therefore
 * reaches the camera at the next follow call.
 */
#include "tools/gamehost/local_player_state.h"

#include <cmath>
#include <numbers>

#include "platform/engine/blackboards.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_world_api.h"

namespace GameHost {
namespace {

// The engine's numbering of the two state machine values.
enum Locomotion : int32_t { kDefault = 0, kCrouch = 1, kSprint = 2, kCrouchSprint = 3, kJump = 4 };
enum DetailedLocomotion : int32_t {
    kStandDetailed = 1, kCrouchDetailed = 3, kSprintDetailed = 4, kJumpDetailed = 18, kCrouchSprintDetailed = 30
};

// The eye over the feet, standing and crouching.
constexpr float kStandingEye = 1.65f;
constexpr float kCrouchingEye = 1.15f;

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180; }

}  // namespace

// Flags are matched as whole values, so each allowed mix needs its own case: 5 is crouch (1) plus
// air (4), while 6, sprint plus air, gives none.
std::optional<LocomotionStates> StatesForMoveFlags(int32_t flags) {
    switch (flags) {
    case 0: return LocomotionStates{kDefault, kStandDetailed};
    case 1: return LocomotionStates{kCrouch, kCrouchDetailed};
    case 2: return LocomotionStates{kSprint, kSprintDetailed};
    case 3: return LocomotionStates{kCrouchSprint, kCrouchSprintDetailed};
    case 4: return LocomotionStates{kJump, kJumpDetailed};
    // The crouch stays in the first value, so the eye remains low during the jump.
    case 5: return LocomotionStates{kCrouch, kJumpDetailed};
    case 8: return LocomotionStates{kDefault, kCrouchDetailed};  // a held slow walk, as the game shows it
    default: return std::nullopt;
    }
}

void SetLocalPlayerStates(LocomotionStates states) {
    Engine::Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    if (!player) return;
    Engine::Handle<Engine::Blackboard> board = Engine::LocalBlackboard(player->entityId, Engine::kPlayerStateMachine);
    if (!board) return;
    board->SetInt("Locomotion", states.locomotion);
    board->SetInt("LocomotionDetailed", states.detailed);
}

void SetLocalPlayerAim(float pitch, float yaw) {
    float level = std::cos(Radians(pitch));
    // Yaw 90 and pitch 30 give about (-0.87, 0, 0.5): west and upwards, at length 1.
    Engine::SetCameraForward({-std::sin(Radians(yaw)) * level, std::cos(Radians(yaw)) * level, std::sin(Radians(pitch)), 0});
}

void SetLocalPlayerSeat(Engine::EntityID vehicle) {
    Engine::Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    if (!player) return;
    if (vehicle.hash == 0) {
        Engine::Dismount(player->entityId);
        return;
    }
    Engine::MountInVehicle(player->entityId, vehicle);
}

void FollowLocalPlayerEye() {
    Engine::Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    if (!player) return;
    Engine::Handle<Engine::Blackboard> board = Engine::LocalBlackboard(player->entityId, Engine::kPlayerStateMachine);
    // Without a board the player counts as standing.
    int32_t locomotion = board ? board->GetInt("Locomotion") : kDefault;
    bool crouching = locomotion == kCrouch || locomotion == kCrouchSprint;
    Engine::Vector4 feet = player->WorldPosition();
    // Feet at height 10 put the eye at 11.65, or 11.15 when crouching.
    Engine::SetCameraPosition({feet.X, feet.Y, feet.Z + (crouching ? kCrouchingEye : kStandingEye), 1});
}

}  // namespace GameHost
