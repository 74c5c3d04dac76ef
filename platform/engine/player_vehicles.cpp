/*
 * Keeps the save's vehicles as one list on the current instance's VehicleSystem. The host replaces
 * or copies the whole list, and scripts read it as an array of PlayerVehicle values or lock and
 * unlock entries by text. Enabling a vehicle that isn't listed adds it if its record is a
 * vehicle's. Without a current system the host's list is dropped on setting and empty on reading.
 */
#include "platform/engine/player_vehicles.h"

#include <algorithm>
#include <cstddef>

#include "platform/engine/array_type.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/tweak_db.h"

namespace Engine {
namespace {

// The scripts' "PlayerVehicle".
struct PlayerVehicleValue {
    // The script struct is registered from this layout by offset, so a changed or added field
    // needs its entry in RegisterPlayerVehicleTypes too.
    CName name;
    TweakDBID recordID;
    bool isUnlocked = false;
};

class VehicleSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;
    // Scripts receive the vehicles in this order, locked ones included.
    std::vector<SaveVehicle> vehicles;
};

void GetPlayerVehicles(IScriptable* context, StackFrame* frame, void*, IType*) {
    void* list = frame->ReadOutArgument();
    frame->SkipEndOfArguments();
    static auto* const arrayType = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:PlayerVehicle"));
    // The list is the caller's own variable and may hold entries from an earlier call, so it is
    // emptied before filling.
    arrayType->Resize(list, 0);
    for (const SaveVehicle& vehicle : static_cast<VehicleSystem*>(context)->vehicles) {
        PlayerVehicleValue value{NamePool::Add(vehicle.name), vehicle.record, vehicle.unlocked};
        arrayType->Insert(list, ArrayType::Length(list), &value);
    }
}

// Matches the text against a vehicle's name or its record's text and changes the first match.
// Locking keeps the entry in the list with its flag off, so it can be unlocked again under the
// same text.
bool Enable(VehicleSystem& system, const std::string& text, bool enable) {
    auto found = std::find_if(system.vehicles.begin(), system.vehicles.end(),
                              [&](const SaveVehicle& vehicle) { return vehicle.name == text || TweakDBIdText(vehicle.record) == text; });
    if (found != system.vehicles.end()) {
        found->unlocked = enable;
        return true;
    }
    TweakDBID record = TweakDBIdOf(text);
    Class* vehicleRecord = TypeSystem::Get().GetClass("gamedataVehicle_Record");
    Class* type = TweakDB::Get().RecordType(record);
    // An unlisted vehicle can't be locked, and text that names no record or a record of another
    // class adds nothing; each answers false.
    if (!enable || !type || !type->IsA(vehicleRecord)) return false;
    // The text becomes the name, so a later call with the same text finds this entry and adds no
    // duplicate.
    system.vehicles.push_back({text, record, true});
    return true;
}

void EnablePlayerVehicle(IScriptable* context, StackFrame* frame, void* result, IType*) {
    String vehicle;
    bool enable = false, despawn = false;
    frame->ReadArgument(&vehicle);
    frame->ReadArgument(&enable);
    // Arguments come off the frame in their declared order, so the third must be read too before
    // the end is skipped.
    frame->ReadArgument(&despawn);
    frame->SkipEndOfArguments();
    bool done = Enable(*static_cast<VehicleSystem*>(context), vehicle, enable);
    if (result) *static_cast<bool*>(result) = done;
}

}  // namespace

Class* VehicleSystem::GetNativeType() { return SystemClass<VehicleSystem>(); }

void SetSaveVehicles(const std::vector<SaveVehicle>& vehicles) {
    if (auto* system = CurrentSystem<VehicleSystem>()) system->vehicles = vehicles;
}

std::vector<SaveVehicle> SaveVehicles() {
    auto* system = CurrentSystem<VehicleSystem>();
    // Returns a copy: changes to it reach the system through SetSaveVehicles.
    return system ? system->vehicles : std::vector<SaveVehicle>{};
}

void RegisterPlayerVehicleTypes(TypeSystem& types) {
    // Static because the type system is given its address, which must stay valid after this
    // function returns.
    static StructType value("PlayerVehicle", sizeof(PlayerVehicleValue), alignof(PlayerVehicleValue),
                            {{"name", types.GetType("CName"), offsetof(PlayerVehicleValue, name)},
                             {"recordID", types.GetType("TweakDBID"), offsetof(PlayerVehicleValue, recordID)},
                             {"isUnlocked", types.GetType("Bool"), offsetof(PlayerVehicleValue, isUnlocked)}});
    types.RegisterType(&value, types.NextAsyncTypeId());
    Class* system = RegisterGameSystem<VehicleSystem>(types, "gameVehicleSystem", "VehicleSystem", "GetVehicleSystem",
                                                      "handle:gameVehicleSystem");
    Function* list = TypeSystem::Get().CreateFunction(FunctionKind::Member, system, "GetPlayerVehicles", "GetPlayerVehicles",
                                                      &GetPlayerVehicles, kFunctionNative);
    // The final true marks an out parameter, matching ReadOutArgument in GetPlayerVehicles; the
    // two have to change together.
    list->AddParam("array:PlayerVehicle", "vehicles", true);
    system->AddFunction(list);
    AddNativeFunction(FunctionKind::Member, system, "EnablePlayerVehicle", &EnablePlayerVehicle, {"String", "Bool", "Bool"}, "Bool");
}

void CreateVehicleSystem(GameInstance& instance) { AddGameSystem<VehicleSystem>(instance); }

}  // namespace Engine
