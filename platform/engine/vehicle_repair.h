#pragma once
// A car made whole again, as a repair does it: "VehicleRepairEvent" queued on a car
// ("Entity.QueueEvent") reaches its "OnVehicleRepair" the frame after, which mends the flat
// tires, puts the taken-off parts back and counts the repair in the car's `repairs`;
// "DestructionResetGrid" clears the dents (every value of the destruction grid to 0) and
// "DestructionResetGlass" the broken panes. A record's vehicle is known to the scripts through
// "TweakDBInterface.HasVehicleRecord". Game thread.
namespace Engine {

class TypeSystem;

// After the vehicle damage and glass types.
void RegisterVehicleRepairTypes(TypeSystem& types);

}  // namespace Engine
