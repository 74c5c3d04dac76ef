#pragma once
// A push on a car as the scripts give it, the collision force of a bump: "GetTotalMass" answers
// the car's mass (1500 kg for every car here) and "AddLinearImpulse" (impulse) changes the car's
// own velocity (vehicle_motion.h) by the impulse over that mass, so that the next world steps
// carry it. Game thread.

namespace Engine {

class TypeSystem;

inline constexpr float kCarMass = 1500;

// After RegisterWorldTypes, which registers the car classes.
void RegisterVehiclePushFunctions(TypeSystem& types);

}  // namespace Engine
