#include "plugin/sync/vehicles/effects.h"

#include "plugin/core/base/game_thread.h"
#include "plugin/sync/destruction/world_destruction.h"
#include "plugin/sync/vehicles/wheels.h"

// The effects themselves live in their own files: passenger_camera.cpp, dent_grid.cpp, wheels.cpp
// and the world destruction's world_destruction.cpp.
namespace VehicleFx {

void WorldChanged() {
    if (!Vantorel::IsGameThread()) {
        Vantorel::PostToGameThread([] { WorldChanged(); });
        return;
    }
    Vantorel::ClearRemoteWheels();
    Vantorel::ClearWorldDestruction();
}

void Forget(Engine::EntityID entity) {
    if (!Vantorel::IsGameThread()) {
        Vantorel::PostToGameThread([entity] { Forget(entity); });
        return;
    }
    Vantorel::ForgetRemoteWheels(entity.hash);
}

}  // namespace VehicleFx
