#pragma once
// The local double: a puppet that shows the local player as other players see him while the
// scripts' third-person camera is on. It is driven through the copy drive under kDoubleKey,
// exactly like a remote copy, with the player's own climbs and vaults and the animation layer.
// One per process; game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"
#include "plugin/sync/copydrive/gait.h"
#include "plugin/sync/copydrive/traversal.h"
#include "plugin/sync/copydrive/turn.h"

namespace Vantorel {

class NetworkGameSystem;

struct DoubleState {
    uint64_t entity = 0;  // 0: no double
    float heading = 0;    // deg, as given to the double
    float yawVelocity = 0;
    TurnInPlaceState turn;
    YawLeadState lead;
    double lastDriveTime = 0;  // the system's clock at the previous drive; 0 before the first
    JumpPhase jump;
    int32_t lastGait = 1;
    float stillTime = 0;
    TraversalRecord traversal;
    bool explorationPlaying = false;
    int32_t templateKind = 0;
    float lastX = 0, lastY = 0;
    bool hasLast = false;
    bool featureWatch = false;  // the features applied to the double are counted while it traverses
    int32_t featureLogs = 0;
    int32_t ownLogs = 0;
};

// Natives.
bool DriveDouble(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& entity, Engine::Vector4 position,
                 float yaw, float speed, int32_t style, int32_t action);
void OwnTraversal(NetworkGameSystem& system, const Engine::String& text);
// Ends the double: its controller and agent slots, its state and its record.
void EndDouble(NetworkGameSystem& system);
// World detach: the double's entity id is forgotten.
void ForgetDoubleEntity(NetworkGameSystem& system);

}  // namespace Vantorel
