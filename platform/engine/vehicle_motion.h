#pragma once
// How the engine moves its cars once a frame, and the engine's vehicle functions that plug-ins
// reach by address id (vehicle_functions.h) with the effect each has on a car.
//
// In a frame, a car that a placement asked for moves the share min(1, 30 x strength x dt) of the
// way to the placement's transform and turns alike; one that nothing moved since the last frame
// (no placement, no teleport) moves by its own velocity, and slows by 3 m/s^2 to a stop once
// nobody drives it. Its wheels turn by their spin. The physics flag 256 switches the body, the
// control switch the car's own control, the traffic release frees its lane slot, the move
// system's slot 62 its simple movement; each is kept on the car for the host and tests to read.
// Game thread.
#include <string>
#include <vector>

#include "platform/engine/value_types.h"
#include "platform/engine/vehicle_functions.h"

namespace Engine {

class IScriptable;
class IType;
class StackFrame;
class VehicleObject;

// A car's motion state, the stand-in's own (not in the build's layout).
struct VehicleMotion {
    Vector4 velocity{0, 0, 0, 0};  // its own, m/s: what its driver or the traffic gives it
    bool driven = false;           // someone drives it: it keeps its velocity
    bool bodyOn = true;            // physics flag 256
    bool ownControl = true;        // the control switch
    bool simpleMovement = false;   // the move system's simple movement
    bool trafficSlot = false;      // holds a lane slot of the city traffic
    bool transformUpdates = true;  // "EnableTransformUpdates"
    uint32_t wakeUps = 0;          // "PhysicsWakeUp" calls
    bool placementAsked = false;   // a placement waits for the next world step
    WorldTransform placement;
    float strength = 0;
};

// The engine functions' bodies (registered by id in the address table).
void PlaceVehicle(void* car, const WorldTransform* transform, float strength);
void SetVehiclePhysicsFlag(void* car, uint32_t flag, bool on);
void SwitchVehicleControl(void* car, bool on);
void ReleaseVehicleFromTraffic(void* car);

// The move system's switch (vehicle_move_system.h).
void SetSimpleMovement(VehicleObject& car, bool on);

// Part of the world step (world.h), before each entity's motion becomes its velocity.
void StepVehicles(float dt);

// The bodies of the cars' script methods "HasTrafficSlot" () -> Bool, "EnableTransformUpdates"
// (Bool) and "PhysicsWakeUp" () (registered with the car classes).
void HasTrafficSlot(IScriptable* car, StackFrame* frame, void* result, IType* resultType);
void EnableTransformUpdates(IScriptable* car, StackFrame* frame, void* result, IType* resultType);
void PhysicsWakeUp(IScriptable* car, StackFrame* frame, void* result, IType* resultType);

// Host side: what the vehicle functions were asked, in call order, while recording is on (off by
// default, so that a long session keeps nothing). Switches read "body 0", "flag 1",
// "control 0", "simple 1", "release".
struct VehiclePlacementCall {
    VehicleObject* car;
    WorldTransform transform;
    float strength;
};
struct VehicleEngineCallRecord {
    std::vector<VehiclePlacementCall> placements;
    std::vector<std::string> switches;
};
// Turning recording on starts an empty record.
void RecordVehicleEngineCalls(bool on);
VehicleEngineCallRecord& VehicleEngineCalls();

}  // namespace Engine
