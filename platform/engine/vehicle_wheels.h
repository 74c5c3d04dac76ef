#pragma once
// A wheeled car's wheel physics as the supported game build keeps it: an object of 0xDE8 bytes
// that the car points to at its +0x2D0, whose first pointer is its class table (one for cars, one
// for bikes; the integrator in slot 3), with the active flag at +0x20, up to four tire radii from
// +0x17C (0x130 apart) with their count at +0x5D0, each wheel's spin (rad/s) from +0x6C4 and
// angle (degrees) from +0x6E8 (0x190 apart), the wheel count at +0xC20 and a pointer back to its
// car at +0xDE0. The car keeps its mask at +0x260 and its steering input (-1..1) at +0x278.
// Plug-ins find the functions below by address id and the class tables by relocation id.
// Game thread.
#include <cstddef>
#include <cstdint>

namespace Engine {

class VehicleObject;

class WheelPhysics {
public:
    static constexpr size_t kSize = 0xDE8;
    static constexpr uint32_t kMaxWheels = 4;
    static constexpr size_t kIntegratorSlot = 3;

    enum class Kind { Car, Bike };

    WheelPhysics(VehicleObject* vehicle, Kind kind, uint32_t wheels, float radius);

    uint8_t Active() const { return Read<uint8_t>(0x20); }
    void SetActive(bool on) { Write<uint8_t>(0x20, on ? 1 : 0); }
    uint32_t WheelCount() const { return Read<uint32_t>(0xC20); }
    void SetWheelCount(uint32_t count) { Write(0xC20, count); }
    uint32_t RadiusCount() const { return Read<uint32_t>(0x5D0); }
    float Radius(uint32_t wheel) const { return Read<float>(0x17C + 0x130 * wheel); }
    void SetRadius(uint32_t wheel, float radius) { Write(0x17C + 0x130 * wheel, radius); }
    void SetRadiusCount(uint32_t count) { Write(0x5D0, count); }
    float Spin(uint32_t wheel) const { return Read<float>(0x6C4 + 0x190 * wheel); }
    void SetSpin(uint32_t wheel, float radiansPerSecond) { Write(0x6C4 + 0x190 * wheel, radiansPerSecond); }
    float Angle(uint32_t wheel) const { return Read<float>(0x6E8 + 0x190 * wheel); }
    void SetAngle(uint32_t wheel, float degrees) { Write(0x6E8 + 0x190 * wheel, degrees); }
    void* Vehicle() const { return Read<void*>(0xDE0); }
    void SetVehicle(void* vehicle) { Write(0xDE0, vehicle); }
    const void* ClassTable() const { return Read<const void*>(0); }
    void SetClassTable(const void* table) { Write(0, table); }

private:
    template <class T>
    T Read(size_t at) const {
        T value;
        __builtin_memcpy(&value, bytes_ + at, sizeof value);
        return value;
    }
    template <class T>
    void Write(size_t at, T value) {
        __builtin_memcpy(bytes_ + at, &value, sizeof value);
    }
    alignas(8) uint8_t bytes_[kSize] = {};
};
static_assert(sizeof(WheelPhysics) == WheelPhysics::kSize);

// The class tables of car and bike wheel physics, as the relocation ids name them.
inline constexpr uint32_t kCarWheelClassRelocationId = 0xa8600aba;
inline constexpr uint32_t kBikeWheelClassRelocationId = 0xb4090b1f;
const void* WheelPhysicsClassTable(WheelPhysics::Kind kind);
// The engine puts the integrator's address into both tables when it registers it.
void SetWheelIntegratorEntry(uintptr_t integrator);

// Turns each wheel by its spin over dt, while the wheels are active.
inline constexpr uint32_t kWheelIntegratorAddressId = 0x7ce61cfe;
using WheelIntegratorFn = void (*)(WheelPhysics* wheels, float dt);
void IntegrateWheels(WheelPhysics* wheels, float dt);

// How many wheels the physics has (1..4).
inline constexpr uint32_t kWheelRangeAddressId = 0xbfb325ad;
using WheelRangeFn = uint32_t (*)(const WheelPhysics* wheels);
uint32_t WheelRange(const WheelPhysics* wheels);

// Whether the wheels are simulated now.
inline constexpr uint32_t kWheelActiveFlagAddressId = 0x5ced186e;
using WheelActiveFlagFn = bool (*)(const WheelPhysics* wheels);
bool WheelsActive(const WheelPhysics* wheels);

// Sets the car's steering input (clamped to -1..1).
inline constexpr uint32_t kSteeringInputAddressId = 0xaba61138;
using SteeringInputFn = void (*)(VehicleObject* car, float input);
void SetSteeringInput(VehicleObject* car, float input);

// The tire radius of a wheel; 0 for a wheel it has none of.
inline constexpr uint32_t kTireRadiusAddressId = 0x5dd918eb;
using TireRadiusFn = float (*)(const WheelPhysics* wheels, uint32_t wheel);
float TireRadius(const WheelPhysics* wheels, uint32_t wheel);

}  // namespace Engine
