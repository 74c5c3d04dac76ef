/*
 * Turns the local player's choice at a car door into an event object and raises it by name on one
 * of the car's components. UseCarDoor and UseCarDoorInteraction build the same event through
 * NewChoiceEvent and differ in the target: the mountable component found here, or the vehicle
 * component behind RaiseOnVehicleComponent. RegisterVehicleDoorUseTypes fills the class pointers
 * that the component and the event report as their native type, so it must run before either is
 * used.
 */
#include "platform/engine/vehicle_door_use.h"

#include <cstddef>
#include <vector>

#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_class.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_component.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

Class* mountableClass = nullptr;
Class* choiceEventClass = nullptr;

class MountableComponent final : public Component {
public:
    Class* GetNativeType() override { return mountableClass; }
};

// The single field sits at offset 0, which RegisterOneFieldStruct takes for granted when it
// describes the struct to the type system.
struct LayerData {
    CName tag;
};

struct ChoiceMetaData {
    String tweakDBName;
};

struct Choice {
    ChoiceMetaData choiceMetaData;
};

class ChoiceEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return choiceEventClass; }
    // Weak, so an event that a script keeps does not hold the car or the player alive.
    WeakHandle<IScriptable> hotspot;
    WeakHandle<IScriptable> activator;
    LayerData layerData;
    Choice choice;
};

// Picks the first match in component order and answers null when the car has none.
MountableComponent* FindMountable(Entity& vehicle) {
    for (uint32_t i = 0; i < vehicle.componentCount; ++i) {
        if (auto* component = dynamic_cast<MountableComponent*>(vehicle.components[i])) return component;
    }
    return nullptr;
}

// A struct of one field, under the game's native name and its scripts' name.
template <class T>
void RegisterOneFieldStruct(TypeSystem& types, const char* native, const char* script, const char* field, const char* fieldType) {
    // The field's type is looked up at this moment, so it must be registered already, and T must
    // hold the field first because the offset is fixed at 0.
    std::vector<Property> fields = {{field, types.GetType(fieldType), 0}};
    // Lives as long as the process.
    types.RegisterType(new StructType(native, sizeof(T), alignof(T), std::move(fields)), types.NextAsyncTypeId());
    // Both directions are recorded, so the struct can be found from its script name and named to
    // scripts from its native one.
    types.SetScriptToNative(script, native);
    types.SetNativeToScript(native, script);
}

Handle<IScriptable> NewChoiceEvent(const Handle<Entity>& vehicle, const Handle<PlayerPuppet>& player, CName seat, const char* choice) {
    Handle<ChoiceEvent> event = MakeHandle<ChoiceEvent>();
    // The weak handle is made from a temporary strong handle of the base type; that temporary is
    // gone after the statement and leaves no ownership in the event.
    event->hotspot = WeakHandle<IScriptable>(Handle<IScriptable>(vehicle));
    event->activator = WeakHandle<IScriptable>(Handle<IScriptable>(player));
    event->layerData.tag = seat;
    event->choice.choiceMetaData.tweakDBName = choice;
    return Handle<IScriptable>(event);
}

}  // namespace

void AddMountableComponent(Entity& vehicle) { vehicle.AddComponent(MakeHandle<MountableComponent>()); }

bool RaiseOnMountableComponent(const Handle<Entity>& vehicle, CName method, const Handle<IScriptable>& event) {
    MountableComponent* component = vehicle ? FindMountable(*vehicle.Get()) : nullptr;
    if (!component) return false;
    // The argument refers to this local handle, which therefore has to live until the raise
    // returns.
    Handle<IScriptable> raised = event;
    ScriptArgument arguments[] = {Arg(raised)};
    RaiseMethodByName(component, method, arguments);
    // True means that the component was found; the result of the raise itself is not reported.
    return true;
}

bool UseCarDoor(const Handle<Entity>& vehicle, CName seat) {
    Handle<PlayerPuppet> player = LocalPlayer();
    // Checked first, because the event needs an activator; without a player nothing is built or
    // raised.
    if (!player) return false;
    return RaiseOnMountableComponent(vehicle, CName("OnInteractionChoice"), NewChoiceEvent(vehicle, player, seat, kEnterChoice));
}

bool UseCarDoorInteraction(const Handle<Entity>& vehicle, CName seat, const char* choice) {
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!player) return false;
    return RaiseOnVehicleComponent(vehicle, CName("OnInteractionUsed"), NewChoiceEvent(vehicle, player, seat, choice));
}

void RegisterVehicleDoorUseTypes(TypeSystem& types) {
    mountableClass = RegisterNativeClass<MountableComponent>(types, "gamevehicleVehicleMountableComponent", types.GetClass("entIComponent"));
    RegisterOneFieldStruct<LayerData>(types, "gameinteractionsLayerData", "InteractionLayerData", "tag", "CName");
    RegisterOneFieldStruct<ChoiceMetaData>(types, "gameinteractionsChoiceMetaData", "InteractionChoiceMetaData", "tweakDBName", "String");
    // Has to follow the metadata struct, whose registered type is the type of this field.
    RegisterOneFieldStruct<Choice>(types, "gameinteractionsChoice", "InteractionChoice", "choiceMetaData", "gameinteractionsChoiceMetaData");
    choiceEventClass = RegisterNativeClass<ChoiceEvent>(types, "gameinteractionsChoiceEvent", types.GetClass("redEvent"));
    // Scripts reach the fields through these offsets, so each must be taken from the member that
    // its type name describes.
    choiceEventClass->AddProperty("whandle:gameObject", "hotspot", offsetof(ChoiceEvent, hotspot));
    choiceEventClass->AddProperty("whandle:gameObject", "activator", offsetof(ChoiceEvent, activator));
    choiceEventClass->AddProperty("gameinteractionsLayerData", "layerData", offsetof(ChoiceEvent, layerData));
    choiceEventClass->AddProperty("gameinteractionsChoice", "choice", offsetof(ChoiceEvent, choice));
    types.SetScriptToNative("InteractionChoiceEvent", "gameinteractionsChoiceEvent");
    types.SetNativeToScript("gameinteractionsChoiceEvent", "InteractionChoiceEvent");
}

}  // namespace Engine
