/*
 * Holds the door state of a car and connects it with the scripts. The host raises
 * DetermineDoorActions on the state, scripts write choices and open doors through the native
 * functions, and the host reads them back with CarDoorChoices and IsCarDoorOpen. Forcing a door
 * sends one event to the mountable component and then to the vehicle component. Host functions
 * reach the state through the car's vehicle component, so without one they report false or an
 * empty list.
 */
#include "platform/engine/vehicle_component_ps.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_component.h"
#include "platform/engine/vehicle_door_use.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// Set during registration and reported by the objects below as their native type, so registration
// has to come before any of them is made.
Class* stateClass = nullptr;
Class* demolitionClass = nullptr;
Class* engineeringClass = nullptr;

class VehicleComponentPS final : public IScriptable {
public:
    Class* GetNativeType() override { return stateClass; }
    // Weak, because the car holds this state through its component and a strong handle would close
    // a cycle.
    WeakHandle<Entity> vehicle;
    bool doorsLocked = false;
    // A flat list in the order of adding; a layer may occur many times, and the same pair may be
    // entered twice.
    std::vector<std::pair<CName, CName>> choices;  // layer, choice
    std::vector<CName> openDoors;
};

// Both force-open actions carry the same fields; the class tells them apart.
class ForceOpenAction : public IScriptable {
public:
    CName slotName;
    WeakHandle<IScriptable> hotspot;
    WeakHandle<IScriptable> activator;
};

class DemolitionAction final : public ForceOpenAction {
public:
    Class* GetNativeType() override { return demolitionClass; }
};

class EngineeringAction final : public ForceOpenAction {
public:
    Class* GetNativeType() override { return engineeringClass; }
};

// The unchecked cast relies on the component's state being made by NewVehicleComponentPS. A
// missing car or component comes through as null, which callers must test.
VehicleComponentPS* StateOf(const Handle<Entity>& vehicle) {
    return static_cast<VehicleComponentPS*>(CarPersistentState(vehicle).Get());
}

VehicleComponentPS& Self(IScriptable* context) { return *static_cast<VehicleComponentPS*>(context); }

// Takes the next argument off the frame, so successive calls must follow the order of the script's
// parameters.
CName ReadName(StackFrame* frame) {
    CName name;
    frame->ReadArgument(&name);
    return name;
}

void GetVehicle(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(Self(context).vehicle.Lock());
}

void AreDoorsLocked(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = Self(context).doorsLocked;
}

void ClearDoorChoices(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName layer = ReadName(frame);
    frame->SkipEndOfArguments();
    // Removes the rows of one layer and keeps the rest in order: from (A, x), (B, y), (A, z),
    // clearing A leaves (B, y).
    std::erase_if(Self(context).choices, [&](const auto& choice) { return choice.first == layer; });
}

void AddDoorChoice(IScriptable* context, StackFrame* frame, void*, IType*) {
    // Two separate statements fix the reading order; as arguments of one call, C++ would leave it
    // open which is read first.
    CName layer = ReadName(frame);
    CName choice = ReadName(frame);
    frame->SkipEndOfArguments();
    Self(context).choices.emplace_back(layer, choice);
}

void OpenDoor(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName layer = ReadName(frame);
    frame->SkipEndOfArguments();
    std::vector<CName>& open = Self(context).openDoors;
    // Opening an open door again adds no second entry.
    if (std::find(open.begin(), open.end(), layer) == open.end()) open.push_back(layer);
}

template <class Action>
Class* RegisterForceOpenAction(TypeSystem& types, const char* name) {
    Class* type = RegisterNativeClass<Action>(types, name, types.GetClass("redEvent"));
    // The fields live in the shared base and neither action adds its own, so one set of offsets
    // serves both classes.
    type->AddProperty("CName", "slotName", offsetof(ForceOpenAction, slotName));
    type->AddProperty("whandle:gameObject", "hotspot", offsetof(ForceOpenAction, hotspot));
    type->AddProperty("whandle:gameObject", "activator", offsetof(ForceOpenAction, activator));
    return type;
}

}  // namespace

Handle<IScriptable> NewVehicleComponentPS(const Handle<Entity>& vehicle) {
    Handle<VehicleComponentPS> state = MakeHandle<VehicleComponentPS>();
    state->vehicle = WeakHandle<Entity>(vehicle);
    return Handle<IScriptable>(state);
}

// The result says whether the car has a state to change, not whether the lock changed.
bool LockCarDoors(const Handle<Entity>& vehicle, bool locked) {
    VehicleComponentPS* state = StateOf(vehicle);
    if (state) state->doorsLocked = locked;
    return state != nullptr;
}

bool LookAtCarDoor(const Handle<Entity>& vehicle, CName seat, bool forceOpenSkill) {
    VehicleComponentPS* state = StateOf(vehicle);
    if (!state) return false;
    ScriptArgument arguments[] = {Arg(seat), Arg(forceOpenSkill)};
    // What the scripts offer comes back through AddDoorChoice into the state, so CarDoorChoices is
    // to be read after this call.
    RaiseMethodByName(state, CName("DetermineDoorActions"), arguments);
    return true;
}

// Returns copies in the order they were added: with (A, x), (B, y), (A, z) stored, asking for A
// gives x, z. An empty list can mean no choices or no state.
std::vector<CName> CarDoorChoices(const Handle<Entity>& vehicle, CName seat) {
    std::vector<CName> offered;
    VehicleComponentPS* state = StateOf(vehicle);
    if (!state) return offered;
    for (const auto& [layer, choice] : state->choices) {
        if (layer == seat) offered.push_back(choice);
    }
    return offered;
}

bool IsCarDoorOpen(const Handle<Entity>& vehicle, CName seat) {
    VehicleComponentPS* state = StateOf(vehicle);
    // The null test comes first and guards the search, so a car without a state counts as not
    // open.
    return state && std::find(state->openDoors.begin(), state->openDoors.end(), seat) != state->openDoors.end();
}

bool ForceCarDoor(const Handle<Entity>& vehicle, CName seat, const char* action) {
    // Whatever is not the demolition action is handled as engineering; no other name is refused.
    const bool demolition = CName(action) == CName(kDemolitionAction);
    Handle<PlayerPuppet> player = LocalPlayer();
    // Tested before the event is made, so neither component hears of it when the local player or
    // the car's state is absent.
    if (!player || !StateOf(vehicle)) return false;
    Handle<ForceOpenAction> event = demolition ? Handle<ForceOpenAction>(MakeHandle<DemolitionAction>())
                                               : Handle<ForceOpenAction>(MakeHandle<EngineeringAction>());
    event->slotName = seat;
    // The event refers to car and player weakly, so a script that keeps it does not hold either of
    // them.
    event->hotspot = WeakHandle<IScriptable>(Handle<IScriptable>(vehicle));
    event->activator = WeakHandle<IScriptable>(Handle<IScriptable>(player));
    CName method(demolition ? "OnActionDemolition" : "OnActionEngineering");
    // Both components get the same event object, so changes a handler makes to it in this first
    // call are seen in the second. The answer returned comes from the vehicle component alone.
    RaiseOnMountableComponent(vehicle, method, Handle<IScriptable>(event));
    return RaiseOnVehicleComponent(vehicle, method, Handle<IScriptable>(event));
}

void RegisterVehicleComponentPSTypes(TypeSystem& types) {
    stateClass = RegisterNativeClass<VehicleComponentPS>(types, "VehicleComponentPS", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Member, stateClass, "GetVehicle", &GetVehicle, {}, "handle:vehicleBaseObject");
    AddNativeFunction(FunctionKind::Member, stateClass, "AreDoorsLocked", &AreDoorsLocked, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, stateClass, "ClearDoorChoices", &ClearDoorChoices, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, stateClass, "AddDoorChoice", &AddDoorChoice, {"CName", "CName"}, "");
    AddNativeFunction(FunctionKind::Member, stateClass, "OpenDoor", &OpenDoor, {"CName"}, "");
    // The same constant names the class and is compared in ForceCarDoor, which keeps the action's
    // name and its event class in step.
    demolitionClass = RegisterForceOpenAction<DemolitionAction>(types, kDemolitionAction);
    engineeringClass = RegisterForceOpenAction<EngineeringAction>(types, kEngineeringAction);
}

}  // namespace Engine
