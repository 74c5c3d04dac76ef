#include "platform/engine/address_table.h"

#include <mutex>
#include <unordered_map>

#include "platform/engine/appearance_changer.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/handle.h"
#include "platform/engine/physical_destruction.h"
#include "platform/engine/script_call.h"
#include "platform/engine/vehicle_camera.h"
#include "platform/engine/vehicle_functions.h"
#include "platform/engine/vehicle_motion.h"
#include "platform/engine/vehicle_wheels.h"

namespace Engine {
namespace {

struct AddressTable {
    std::mutex mutex;
    std::unordered_map<uint32_t, uintptr_t> stubs;
};

// The wheel functions, and the wheel physics class tables (data, found by relocation id) whose
// integrator entry is the integrator's address.
void RegisterWheelFunctions(AddressTable& table, const auto& put) {
    put(kWheelIntegratorAddressId, reinterpret_cast<void*>(&IntegrateWheels));
    put(kWheelRangeAddressId, reinterpret_cast<void*>(&WheelRange));
    put(kWheelActiveFlagAddressId, reinterpret_cast<void*>(&WheelsActive));
    put(kSteeringInputAddressId, reinterpret_cast<void*>(&SetSteeringInput));
    put(kTireRadiusAddressId, reinterpret_cast<void*>(&TireRadius));
    SetWheelIntegratorEntry(table.stubs[kWheelIntegratorAddressId]);
    table.stubs[kCarWheelClassRelocationId] =
        reinterpret_cast<uintptr_t>(WheelPhysicsClassTable(WheelPhysics::Kind::Car));
    table.stubs[kBikeWheelClassRelocationId] =
        reinterpret_cast<uintptr_t>(WheelPhysicsClassTable(WheelPhysics::Kind::Bike));
}

// The engine's own functions that plug-ins reach by id.
void RegisterEngineFunctions(AddressTable& table) {
    auto put = [&table](uint32_t addressId, void* body) {
        table.stubs[addressId] = reinterpret_cast<uintptr_t>(CreateStub(addressId, body));
    };
    put(kScriptExecutorAddressId, reinterpret_cast<void*>(&ExecuteFunction));
    put(kReleaseWeakReferenceAddressId, reinterpret_cast<void*>(&ReleaseWeakReferenceBody));
    put(kSubmitAppearanceAddressId, reinterpret_cast<void*>(&SubmitAppearanceBody));
    put(kApplyMorphTargetAddressId, reinterpret_cast<void*>(&ApplyMorphTargetBody));
    put(kDentGridSetterAddressId, reinterpret_cast<void*>(&SetDentGridValue));
    put(kDentGridWriterAddressId, reinterpret_cast<void*>(&WriteDentGrid));
    put(kVehiclePlacementAddressId, reinterpret_cast<void*>(&PlaceVehicle));
    put(kVehiclePhysicsFlagAddressId, reinterpret_cast<void*>(&SetVehiclePhysicsFlag));
    put(kVehicleControlSwitchAddressId, reinterpret_cast<void*>(&SwitchVehicleControl));
    put(kTrafficReleaseAddressId, reinterpret_cast<void*>(&ReleaseVehicleFromTraffic));
    RegisterWheelFunctions(table, put);
    put(kOutsideCameraCheckAddressId, reinterpret_cast<void*>(&OutsideCameraCheck));
    // The camera decision's code ends in its branch to the check.
    put(kCameraDecisionAddressId, reinterpret_cast<void*>(table.stubs[kOutsideCameraCheckAddressId]));
    put(kDestructionUpdateAddressId, reinterpret_cast<void*>(&UpdatePhysicalDestruction));
}

AddressTable& Table() {
    static AddressTable* table = [] {
        auto* created = new AddressTable();  // as long as the process: stubs are never freed
        RegisterEngineFunctions(*created);
        return created;
    }();
    return *table;
}

}  // namespace

uintptr_t ResolveAddress(uint32_t addressId) {
    AddressTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.stubs.find(addressId);
    return found == table.stubs.end() ? 0 : found->second;
}

uintptr_t RegisterAddress(uint32_t addressId, void* body) {
    AddressTable& table = Table();
    {
        std::lock_guard lock(table.mutex);
        if (auto found = table.stubs.find(addressId); found != table.stubs.end()) return found->second;
    }
    // The stub is made outside the table's lock: making it takes the stubs' lock, which a detour's
    // patch holds while it waits for the engine threads, and those threads resolve addresses.
    auto stub = reinterpret_cast<uintptr_t>(CreateStub(addressId, body));
    std::lock_guard lock(table.mutex);
    return table.stubs.try_emplace(addressId, stub).first->second;  // a racing twin keeps the first
}

}  // namespace Engine
