#include "plugin/sync/vehicle_effects.h"

#include "plugin/core/base/game_thread.h"
#include "plugin/sync/remote_wheels.h"
#include "plugin/sync/world_destruction.h"

// The effects themselves live in their own files: passenger_camera.cpp, vehicle_dent_grid.cpp,
// remote_wheels.cpp and world_destruction.cpp.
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
