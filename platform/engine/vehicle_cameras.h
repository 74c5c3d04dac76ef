#pragma once
// The vehicle camera's perspectives ("vehicleCameraPerspective": FPP, TPPClose, TPPMedium,
// TPPFar). A car's camera manager ("VehicleObject.GetCameraManager"; none for a car the host took
// it from) answers the active perspective ("GetActivePerspective", FPP at first). The player asks
// for one with a "vehicleRequestCameraPerspectiveEvent" queued on himself: the camera of the car
// he sits in takes it when the event is raised, unless a status effect of his carries the tag
// "VehicleFPP" or "VehicleCombatNoInterruptions" (status_effects.h); queued on a car, the car's
// camera takes it whatever those say. Game thread.
#include <cstdint>

#include "platform/engine/cname.h"
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;
class VehicleObject;

enum class CameraPerspective : int32_t { FPP = 0, TPPClose = 1, TPPMedium = 2, TPPFar = 3 };

// Host side.
void SetCarCameraManager(const VehicleObject& car, bool has);
// The game's own switch of the car's camera, as when the player leaves the seat in first person.
void SetActivePerspective(const VehicleObject& car, CameraPerspective perspective);
CameraPerspective ActivePerspective(const VehicleObject& car);

// Engine side: after the vehicle classes; a new game instance starts with every car at FPP and
// every camera manager there.
void RegisterVehicleCameraTypes(TypeSystem& types);
void CreateVehicleCameraSystems(GameInstance& instance);

}  // namespace Engine
