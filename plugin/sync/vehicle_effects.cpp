#include "plugin/sync/vehicle_effects.h"

#include <atomic>

namespace Vantorel {
namespace {

std::atomic<bool> passengerSeated{false};

}  // namespace

// The vehicle effects work fills these; until then nothing is hooked or applied.
void UpdateWorldDestructionHook() {}

void UpdatePassengerCamera() {}

void SetWorldDestructionGame(NetworkGameSystem*) {}

int32_t ApplyWorldDestruction(const Engine::String&, const Engine::String&, float, float, float, float) { return 0; }

Engine::String PollWorldDestruction() { return {}; }

void SetPassengerCameraSeated(bool seated) { passengerSeated.store(seated, std::memory_order_relaxed); }

bool PassengerCameraSeated() { return passengerSeated.load(std::memory_order_relaxed); }

}  // namespace Vantorel

namespace VehicleFx {

void WorldChanged() {}

void Forget(Engine::EntityID) {}

}  // namespace VehicleFx
