/*
 * Gives a car the component that ties it to its persistent state and carries game events to the
 * scripts. AddVehicleComponent builds the component and its state together; the host functions
 * then find it by searching the car's component list, and the events they make pass through
 * RaiseOnVehicleComponent. The class pointers are set at registration, which must therefore
 * precede the first component or event.
 */
#include "platform/engine/vehicle_component.h"

#include <algorithm>
#include <cstddef>

#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_component_ps.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

Class* componentClass = nullptr;
Class* partEventClass = nullptr;
Class* forceOutEventClass = nullptr;

// The link to the car is weak because the car owns its components: a strong handle would form a
// cycle and neither would be freed. The state is held strongly, so it lives at least as long as
// the component.
class VehicleComponent final : public Component {
public:
    Class* GetNativeType() override { return componentClass; }
    WeakHandle<Entity> vehicle;
    Handle<IScriptable> state;
};

class PartDetachedEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return partEventClass; }
    CName partName;
};

class ForceOccupantOutEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return forceOutEventClass; }
};

// Returns the first match by dynamic type, or null when the car has none; a null slot in the list
// is passed over, as dynamic_cast of null gives null.
VehicleComponent* FindVehicleComponent(Entity& vehicle) {
    for (uint32_t i = 0; i < vehicle.componentCount; ++i) {
        if (auto* component = dynamic_cast<VehicleComponent*>(vehicle.components[i])) return component;
    }
    return nullptr;
}

void GetVehicle(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // Once the car is gone Lock yields an empty handle, and the script receives null.
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(static_cast<VehicleComponent*>(context)->vehicle.Lock());
}

void GetPS(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = static_cast<VehicleComponent*>(context)->state;
}

}  // namespace

void AddVehicleComponent(Entity& vehicle) {
    Handle<VehicleComponent> component = MakeHandle<VehicleComponent>();
    component->vehicle = WeakHandle<Entity>(Handle<Entity>(&vehicle));
    // The state gets its own link to the car, so a script holding just the state can still reach
    // it.
    component->state = NewVehicleComponentPS(Handle<Entity>(&vehicle));
    vehicle.AddComponent(component);
}

// The result tells whether there was a component to raise the event on, not whether a handler took
// it.
bool RaiseOnVehicleComponent(const Handle<Entity>& vehicle, CName method, const Handle<IScriptable>& event) {
    VehicleComponent* component = vehicle ? FindVehicleComponent(*vehicle.Get()) : nullptr;
    if (!component) return false;
    // The argument is built on a local copy of the handle, which also holds the event for the
    // length of the call.
    Handle<IScriptable> raised = event;
    ScriptArgument arguments[] = {Arg(raised)};
    RaiseMethodByName(component, method, arguments);
    return true;
}

Handle<IScriptable> CarPersistentState(const Handle<Entity>& vehicle) {
    VehicleComponent* component = vehicle ? FindVehicleComponent(*vehicle.Get()) : nullptr;
    return component ? component->state : Handle<IScriptable>();
}

bool DetachCarPart(const Handle<Entity>& vehicle, CName part) {
    auto* car = dynamic_cast<VehicleObject*>(vehicle.Get());
    // Checked before the list is touched, so a car without the component records no detached part.
    // An empty handle or an entity that is no vehicle stops here too.
    if (!car || !FindVehicleComponent(*car)) return false;
    // A part is listed once however often it falls off. The event below is still raised each time:
    // two calls for one part give one entry and two events.
    if (std::find(car->detachedParts.begin(), car->detachedParts.end(), part) == car->detachedParts.end()) car->detachedParts.push_back(part);
    Handle<PartDetachedEvent> event = MakeHandle<PartDetachedEvent>();
    event->partName = part;
    return RaiseOnVehicleComponent(vehicle, CName("OnVehicleOnPartDetached"), Handle<IScriptable>(event));
}

bool ForceCarOccupantsOut(const Handle<Entity>& vehicle) {
    // The event has no fields; its class and the method name carry the whole message.
    return RaiseOnVehicleComponent(vehicle, CName("OnVehicleForceOccupantOut"), Handle<IScriptable>(MakeHandle<ForceOccupantOutEvent>()));
}

void RegisterVehicleComponentTypes(TypeSystem& types) {
    // Set first, since the functions below are added to this class.
    componentClass = RegisterNativeClass<VehicleComponent>(types, "VehicleComponent", types.GetClass("entIComponent"));
    AddNativeFunction(FunctionKind::Member, componentClass, "GetVehicle", &GetVehicle, {}, "handle:vehicleBaseObject");
    AddNativeFunction(FunctionKind::Member, componentClass, "GetPS", &GetPS, {}, "handle:VehicleComponentPS");
    partEventClass = RegisterNativeClass<PartDetachedEvent>(types, "vehicleVehicleOnPartDetachedEvent", types.GetClass("redEvent"));
    // The offset lets scripts read the field straight from the native object, so the declared
    // "CName" must match the member's C++ type.
    partEventClass->AddProperty("CName", "partName", offsetof(PartDetachedEvent, partName));
    types.SetScriptToNative("VehicleOnPartDetachedEvent", "vehicleVehicleOnPartDetachedEvent");
    types.SetNativeToScript("vehicleVehicleOnPartDetachedEvent", "VehicleOnPartDetachedEvent");
    forceOutEventClass = RegisterNativeClass<ForceOccupantOutEvent>(types, "vehicleForceOccupantOut", types.GetClass("redEvent"));
    types.SetScriptToNative("VehicleForceOccupantOut", "vehicleForceOccupantOut");
    types.SetNativeToScript("vehicleForceOccupantOut", "VehicleForceOccupantOut");
}

}  // namespace Engine
