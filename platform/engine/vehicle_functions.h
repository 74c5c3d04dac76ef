#pragma once
// The engine's vehicle functions that plug-ins reach by address id (address_table.h), with the
// argument lists this game build gives them. A world transform is the engine's: the position as
// whole numbers of 2^-17 m, then the orientation (x, y, z, w).
#include <cstddef>
#include <cstdint>

#include "platform/engine/value_types.h"
#include "platform/engine/vehicle_deformation.h"

namespace Engine {

struct WorldTransform {
    int32_t position[3] = {0, 0, 0};
    uint32_t reserved = 0;
    float orientation[4] = {0, 0, 0, 1};
};

// Places the car's body toward the transform; a larger strength pulls harder.
inline constexpr uint32_t kVehiclePlacementAddressId = 0xaee115f3;
using VehiclePlacementFn = void (*)(void* car, const WorldTransform* transform, float strength);

// Switches a physics flag of the car (256: its physics body) on or off.
inline constexpr uint32_t kVehiclePhysicsFlagAddressId = 0x9a84198e;
using VehiclePhysicsFlagFn = void (*)(void* car, uint32_t flag, bool on);
inline constexpr uint32_t kVehiclePhysicsBodyFlag = 256;

// Gives the car's control to its own simulation (on) or takes it away (off).
inline constexpr uint32_t kVehicleControlSwitchAddressId = 0xf0ca1714;
using VehicleControlSwitchFn = void (*)(void* car, bool on);

// Takes a traffic car out of its lane slot.
inline constexpr uint32_t kTrafficReleaseAddressId = 0xa2721105;
using TrafficReleaseFn = void (*)(void* car);

// The vehicle move system ("vehicleIMoveSystem") switches a car to simple movement through slot 62
// of its interface; the build-bytes table keeps that function's first 29 bytes under its own key.
inline constexpr size_t kSimpleMovementSlot = 62;
inline constexpr size_t kSimpleMovementBytes = 29;
inline constexpr uint32_t kSimpleMovementBytesId = 0x5107e062;
using SimpleMovementFn = void (*)(void* moveSystem, EntityID car, bool on);

// Change a car's dents (vehicle_deformation.h): one value, or all of them.
inline constexpr uint32_t kDentGridSetterAddressId = 0x35482657;
using DentGridSetterFn = void (*)(VehicleDeformation* deformation, uint32_t index, float value);
inline constexpr uint32_t kDentGridWriterAddressId = 0xee7b15ce;
using DentGridWriterFn = void (*)(VehicleDeformation* deformation, const float* values);

}  // namespace Engine
