#pragma once
// A car's engine as the scripts switch it: "TurnVehicleOn"/"IsVehicleTurnedOn" (the car's
// systems), "TurnEngineOn"/"IsEngineTurnedOn", and the engine's state lock that quests use
// ("LockEngineState" (locked), "IsEngineStateLocked"): while locked, the engine keeps the state it
// has and "TurnEngineOn" changes nothing. "vehicleForceBrakesEvent" (`forceBrakesFor` seconds)
// queued on a car ("Entity.QueueEvent") reaches its "OnVehicleForceBrakes" the frame after and is
// counted in the car's state. Kept per car by entity id; game thread.
#include <cstdint>

#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

struct VehicleEngineState {
    bool vehicleOn = false;
    bool engineOn = false;
    bool locked = false;
    uint32_t brakeEvents = 0;   // force-brakes events taken
    float lastBrakeFor = 0;     // the last one's seconds
};

// Host side: the car's state; all off for a car never switched.
VehicleEngineState EngineStateOf(EntityID car);
// Host side: a car whose systems and engine run, unlocked, as a car the player drives off in.
void StartVehicleEngine(EntityID car);
// Host side: every car's state forgotten.
void ForgetVehicleEngineStates();

// After the vehicle classes.
void RegisterVehicleEngineTypes(TypeSystem& types);

}  // namespace Engine
