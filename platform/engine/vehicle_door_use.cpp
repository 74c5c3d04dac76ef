#include "platform/engine/vehicle_door_use.h"

#include <cstddef>
#include <vector>

#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_class.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"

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

struct LayerData {
    CName tag;
};

class ChoiceEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return choiceEventClass; }
    WeakHandle<IScriptable> hotspot;
    WeakHandle<IScriptable> activator;
    LayerData layerData;
};

MountableComponent* FindMountable(Entity& vehicle) {
    for (uint32_t i = 0; i < vehicle.componentCount; ++i) {
        if (auto* component = dynamic_cast<MountableComponent*>(vehicle.components[i])) return component;
    }
    return nullptr;
}

void RegisterLayerData(TypeSystem& types) {
    std::vector<Property> fields = {{"tag", types.GetType("CName"), static_cast<uint32_t>(offsetof(LayerData, tag))}};
    // Lives as long as the process.
    types.RegisterType(new StructType("gameinteractionsLayerData", sizeof(LayerData), alignof(LayerData), std::move(fields)),
                       types.NextAsyncTypeId());
    types.SetScriptToNative("InteractionLayerData", "gameinteractionsLayerData");
    types.SetNativeToScript("gameinteractionsLayerData", "InteractionLayerData");
}

}  // namespace

void AddMountableComponent(Entity& vehicle) { vehicle.AddComponent(MakeHandle<MountableComponent>()); }

bool UseCarDoor(const Handle<Entity>& vehicle, CName seat) {
    MountableComponent* component = vehicle ? FindMountable(*vehicle.Get()) : nullptr;
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!component || !player) return false;
    Handle<ChoiceEvent> event = MakeHandle<ChoiceEvent>();
    event->hotspot = WeakHandle<IScriptable>(Handle<IScriptable>(vehicle));
    event->activator = WeakHandle<IScriptable>(Handle<IScriptable>(player));
    event->layerData.tag = seat;
    Handle<IScriptable> raised = event;
    ScriptArgument arguments[] = {Arg(raised)};
    RaiseMethodByName(component, CName("OnInteractionChoice"), arguments);
    return true;
}

void RegisterVehicleDoorUseTypes(TypeSystem& types) {
    mountableClass = RegisterNativeClass<MountableComponent>(types, "gamevehicleVehicleMountableComponent", types.GetClass("entIComponent"));
    RegisterLayerData(types);
    choiceEventClass = RegisterNativeClass<ChoiceEvent>(types, "gameinteractionsChoiceEvent", types.GetClass("redEvent"));
    choiceEventClass->AddProperty("whandle:gameObject", "hotspot", offsetof(ChoiceEvent, hotspot));
    choiceEventClass->AddProperty("whandle:gameObject", "activator", offsetof(ChoiceEvent, activator));
    choiceEventClass->AddProperty("gameinteractionsLayerData", "layerData", offsetof(ChoiceEvent, layerData));
    types.SetScriptToNative("InteractionChoiceEvent", "gameinteractionsChoiceEvent");
    types.SetNativeToScript("gameinteractionsChoiceEvent", "InteractionChoiceEvent");
}

}  // namespace Engine
