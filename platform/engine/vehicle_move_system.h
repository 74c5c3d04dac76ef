#pragma once
// The game's vehicle move system: a game system of the interface class "vehicleIMoveSystem"
// (implemented by "vehicleMoveSystem"), one per game instance, without a face for the scripts.
// Slot 62 of its interface switches a car, found by its entity id, to the engine's simple
// movement or back (SimpleMovementFn, vehicle_functions.h); the car keeps the switch for the host
// and tests to read. This build's expected bytes for that slot are its function's first
// kSimpleMovementBytes bytes, kept under kSimpleMovementBytesId. Game thread.
namespace Engine {

class GameInstance;
class TypeSystem;

void RegisterVehicleMoveSystemTypes(TypeSystem& types);
void CreateVehicleMoveSystem(GameInstance& instance);

}  // namespace Engine
