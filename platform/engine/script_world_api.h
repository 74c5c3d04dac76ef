#pragma once
// Game functions that the game-side scripts reach and that behave in the stand-in engine; the
// rest of the declared game API records in the script machine. "GetPlayer" gives the local
// player; "GetMountedVehicle" the vehicle an object sits in (null on foot);
// "GameInstance.FindEntityByID" the world's entity of an id; the dynamic entity system's
// "DeleteEntity" takes an entity out of the world (false when it was not there). The stand-in
// game and tests seat objects through the host side. Game thread.
#include "platform/engine/value_types.h"

namespace Engine {

// Host side: the object sits in the vehicle from now on, until it is taken out.
void MountInVehicle(EntityID object, EntityID vehicle);
void Dismount(EntityID object);
// The vehicle the object sits in; the empty id on foot.
EntityID MountedVehicleOf(EntityID object);
void ClearMounts();

void RegisterScriptWorldFunctions();

}  // namespace Engine
