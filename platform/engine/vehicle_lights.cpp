/*
 * Notes light toggle events per vehicle for the host and tells scripts whether an object is at the
 * wheel. Registration builds the event class, ties its script and native names together and hangs
 * the handler on the vehicle class; an event that reaches the handler then ends up in a map keyed
 * by entity id, which the host reads back as a list. The map outlives a game instance, so creating
 * a new one has to empty it.
 */
#include "platform/engine/vehicle_lights.h"

#include <map>
#include <optional>

#include "platform/engine/entity.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_seats.h"

// Properties sit at fixed places of the event class, which has virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

constexpr const char* kDriverSeat = "seat_front_left";

Class* toggleEventClass = nullptr;

class LightToggleEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return toggleEventClass; }
    bool toggle = false;
    int32_t lightType = 0;
};

std::map<uint64_t, std::vector<LightToggle>> toggles;  // by vehicle id

// Both casts give null for a null or foreign object, so such a call notes nothing, though its
// argument has already been read from the frame.
void OnVehicleLightQuestToggle(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    auto* toggle = dynamic_cast<LightToggleEvent*>(event.Get());
    auto* vehicle = dynamic_cast<VehicleObject*>(context);
    if (!toggle || !vehicle) return;
    toggles[vehicle->entityId.hash].push_back({static_cast<VehicleLight>(toggle->lightType), toggle->toggle});
}

// Someone on foot has no seat and a passenger has one with another name; both get false, as does
// an object that is not an entity.
void IsDriver(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    Handle<IScriptable> object;
    frame->ReadArgument(&game);
    frame->ReadArgument(&object);
    frame->SkipEndOfArguments();
    auto* character = dynamic_cast<Entity*>(object.Get());
    std::optional<SeatTaken> seat = character ? SeatOf(*character) : std::nullopt;
    if (result) *static_cast<bool*>(result) = seat && seat->seat == kDriverSeat;
}

}  // namespace

std::vector<LightToggle> LightToggles(EntityID vehicle) {
    // Looking up with find keeps a question about an unknown car from adding an empty entry to the
    // map.
    auto found = toggles.find(vehicle.hash);
    return found == toggles.end() ? std::vector<LightToggle>() : found->second;
}

void RegisterVehicleLightTypes(TypeSystem& types) {
    // An enumeration of 32-bit values; the scripts' declaration gives the names.
    types.RegisterType(NewTypeObject<EnumType>("vehicleELightType", uint8_t{4}), types.NextAsyncTypeId());
    // The enumeration above is registered first because the lightType property below refers to it
    // by name.
    toggleEventClass = RegisterNativeClass<LightToggleEvent>(types, "vehicleLightQuestToggleEvent", types.GetClass("redEvent"));
    types.SetScriptToNative("VehicleLightQuestToggleEvent", "vehicleLightQuestToggleEvent");
    types.SetNativeToScript("vehicleLightQuestToggleEvent", "VehicleLightQuestToggleEvent");
    toggleEventClass->AddProperty("Bool", "toggle", offsetof(LightToggleEvent, toggle));
    toggleEventClass->AddProperty("vehicleELightType", "lightType", offsetof(LightToggleEvent, lightType));
    Class* car = types.GetClass("vehicleBaseObject");
    Function* handler = types.CreateFunction(FunctionKind::Member, car, "OnVehicleLightQuestToggle", "OnVehicleLightQuestToggle",
                                             &OnVehicleLightQuestToggle, kFunctionNative | kFunctionEvent);
    handler->AddParam("handle:vehicleLightQuestToggleEvent", "evt");
    car->AddFunction(handler);
    AddNativeFunction(FunctionKind::Static, types.GetClass("VehicleComponent"), "IsDriver", &IsDriver, {"ScriptGameInstance", "handle:gameObject"},
                      "Bool");
}

void CreateVehicleLights(GameInstance&) { toggles.clear(); }

}  // namespace Engine
