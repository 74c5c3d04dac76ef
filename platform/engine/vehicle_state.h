#pragma once
// What the scripts ask of a car that the stand-in world holds: "IsBike" (its wheel physics is a
// bike's), "AreFrontWheelsCentered" (no steering input), "GetPhysicsState" (0 its physics body
// is off, 1 it holds a traffic lane slot, 2 the move system's simple movement drives it, else 3,
// its full physics) and "IsParked" (nobody drives it, it holds no lane slot and it has no speed
// of its own). Game thread.
namespace Engine {

class TypeSystem;

void RegisterVehicleStateFunctions(TypeSystem& types);

}  // namespace Engine
