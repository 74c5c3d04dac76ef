/*
 * Provides a game system whose virtual table has the simple movement switch at the slot where
 * callers expect it. A chain of templates fills the slots before it, and the final class looks up
 * the car and passes the switch on to SetSimpleMovement. Types must be registered before a system
 * is created, because creation uses the stored interface class as its key.
 */
#include "platform/engine/vehicle_move_system.h"

#include <type_traits>

#include "platform/engine/build_bytes.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/vehicle_functions.h"
#include "platform/engine/vehicle_motion.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

// The interface's slots between the game system's own eight (the destructor takes two) and
// simple movement; the stand-in has no work for them. UnusedSlots<N> ends at slot 8 + N.
template <int N>
class UnusedSlots : public UnusedSlots<N - 1> {
public:
    using UnusedSlots<N - 1>::Unused;
    // The distinct parameter type makes this a new overload, not an override, so each level adds
    // one slot.
    virtual void Unused(std::integral_constant<int, N>) {}
};

template <>
class UnusedSlots<0> : public IGameSystem {
public:
    virtual void Unused(std::integral_constant<int, 0>) {}
};

// With slot 62 the argument is 53; levels 0 to 53 fill slots 8 to 61, and the next virtual
// function lands on 62. A virtual function added before it would shift it.
class IVehicleMoveSystem : public UnusedSlots<kSimpleMovementSlot - 9> {
public:
    // Slot 62.
    virtual void SwitchSimpleMovement(EntityID car, bool on) = 0;
};

class VehicleMoveSystem final : public IVehicleMoveSystem {
public:
    Class* GetNativeType() override { return SystemClass<VehicleMoveSystem>(); }

    void SwitchSimpleMovement(EntityID car, bool on) override {
        Handle<Entity> entity = FindWorldEntity(car);
        // An unknown id or an entity that is no vehicle is ignored.
        if (auto* vehicle = dynamic_cast<VehicleObject*>(entity.Get())) SetSimpleMovement(*vehicle, on);
    }
};

Class* interfaceClass = nullptr;

}  // namespace

void RegisterVehicleMoveSystemTypes(TypeSystem& types) {
    interfaceClass = NewTypeObject<AbstractClass>("vehicleIMoveSystem", types.GetClass("gameIGameSystem"));
    types.RegisterType(interfaceClass, types.NextAsyncTypeId());
    SystemClass<VehicleMoveSystem>() = RegisterNativeClass<VehicleMoveSystem>(types, "vehicleMoveSystem", interfaceClass);
}

// The engine finds the system by its interface.
void CreateVehicleMoveSystem(GameInstance& instance) {
    Handle<IGameSystem> system(NewTypeObject<VehicleMoveSystem>());
    system->gameInstance = &instance;
    instance.systemMap[interfaceClass] = system;
    instance.systemImplementation[interfaceClass] = SystemClass<VehicleMoveSystem>();
    instance.systems.push_back(system);
    void* const* table = *reinterpret_cast<void* const* const*>(system.Get());
    SetOwnBuildBytes(kSimpleMovementBytesId, table[kSimpleMovementSlot], kSimpleMovementBytes);
}

}  // namespace Engine
