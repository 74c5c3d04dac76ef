#pragma once
// The follower of remote cars (vehicles=v2): small errors are corrected every frame through the
// engine's vehicle placement with a gentle strength, medium ones with a stronger pull, large
// errors and sharp turns by a hard set through the script teleport (at most once per
// veh_snap_hold seconds). A standing car close enough is left alone; one that does not reach its
// place is set once and left to rest. The car's look follows too: wheels and steering, gear,
// engine speed, lights, engine and props. A new owner epoch drops the car's history. Game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/vehicles/history.h"

namespace Vantorel {

struct VehicleSyncRecord {
    bool setupDone = false;
    int32_t gears = 6;
    float rpmMax = 0;
    float tireRadius = 0.35f;
    float topSpeed = 0;  // m/s in the top gear
    float wheelAngle = 0;  // rad, 0..2 pi
    float lastWheelDegrees = -1;
    int32_t gear = 0;  // -1 reverse, 0 neutral
    float floorZ = 0;
    bool floorKnown = false;
    float floorTimer = 0;
    float boardTimer = 0;
    float lastRpm = -1, lastForward = 0;
    int32_t lastGear = -100;
    int32_t lights = -1;
    float engineTimer = 0;
    int32_t engineOn = -1;
    bool placed = false;
    uint32_t seenJumps = 0;
    uint32_t ownerEpoch = 0;
    bool ownerEpochKnown = false;
    float epochTimer = 0;
    bool traffic = false;
    float trafficSettle = 0;
    bool trafficMoving = false;
    bool ridden = false;
    Engine::Quaternion ledOrientation{0, 0, 0, 1};
    bool ledReady = false;
    bool ghost = false;
    float snapHold = 0;
    float stuckTimer = 0;
    bool atRest = false;
    Engine::Vector4 restPosition{0, 0, 0, 0};
    uint32_t restHardSets = 0;
    bool lastWasHard = false;
    Engine::Vector4 lastHardPosition{0, 0, 0, 0};
    float lastHardError = 0;
    // The 3-second report's period.
    float errorSum = 0, errorMax = 0;
    uint32_t frames = 0, follow = 0, pull = 0, snap = 0, wait = 0, kinematic = 0, rest = 0;
    uint32_t boardWrites = 0, boardOverwritten = 0, ghostFrames = 0, unplaced = 0;
    float turnLagMax = 0;
};

// One frame of one sampled car, found at `current`. The target position's height may be moved by
// the floor rule.
void VehicleSyncV2(NetworkGameSystem& system, Engine::EntityID entity, const Engine::Handle<Engine::IScriptable>& car,
                   const EntityPose& current, RemoteVehicleState& state, Engine::Vector4 position,
                   Engine::Quaternion orientation, Engine::Vector4 velocity, const VehicleSnapshot& sample, double now,
                   float dt, bool report);
void ForgetFollowerRecord(NetworkGameSystem& system, Engine::EntityID entity);

// The wheel spin angle after dt at a forward speed: within 0..2 pi, 0 when not finite.
float AdvanceWheelAngle(float angle, float forward, float radius, float dt);
// The gear for a forward speed (m/s), keeping the previous one within its band.
int32_t GearFor(const VehicleSyncRecord& record, float forward);

// The look of the car (looks.cpp): wheel spin and gear before it is placed; blackboard,
// lights and engine after.
void FollowWheelsAndGear(NetworkGameSystem& system, Engine::EntityID entity,
                         const Engine::Handle<Engine::IScriptable>& car, VehicleSyncRecord& record,
                         const RemoteVehicleState& state, const VehicleSnapshot& sample, float forward, double now,
                         float dt);
void FollowBoardLightsEngine(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car,
                             VehicleSyncRecord& record, const RemoteVehicleState& state, const VehicleSnapshot& sample,
                             float forward, double now, float dt);

}  // namespace Vantorel
