/*
 * Keeps the engine flags of each car in a map keyed by the hash of its entity id, and lets scripts
 * switch and read them. The setters share ReadBool and the getters share Answer, with a member
 * pointer choosing the flag. A force-brakes event is only recorded here, as a count and the last
 * duration. Host code gets a copy through EngineStateOf; entries stay until
 * ForgetVehicleEngineStates clears them all.
 */
#include "platform/engine/vehicle_engine_state.h"

#include <map>

#include "platform/engine/entity.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

// The event's field is read by offset, as the engine's own properties are.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

Class* brakesEventClass = nullptr;
std::map<uint64_t, VehicleEngineState> states;

class ForceBrakesEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return brakesEventClass; }
    float forceBrakesFor = 0;
};

// Adds an all-off entry for a car not seen before, so even a script's question can grow the map.
// The unchecked cast relies on the methods being registered on the vehicle class.
VehicleEngineState& StateOf(IScriptable* car) { return states[static_cast<Entity*>(car)->entityId.hash]; }

void ReadBool(IScriptable* context, StackFrame* frame, bool VehicleEngineState::*field, bool engineSwitch) {
    bool on = false;
    frame->ReadArgument(&on);
    frame->SkipEndOfArguments();
    VehicleEngineState& state = StateOf(context);
    // Only TurnEngineOn passes engineSwitch as true. If LockEngineState were held back too, a
    // locked car could not be unlocked by script.
    if (engineSwitch && state.locked) return;
    state.*field = on;
}

void Answer(IScriptable* context, StackFrame* frame, void* result, bool VehicleEngineState::*field) {
    frame->SkipEndOfArguments();
    // The arguments are closed even when the caller gives no place for the answer.
    if (result) *static_cast<bool*>(result) = StateOf(context).*field;
}

void TurnVehicleOn(IScriptable* context, StackFrame* frame, void*, IType*) {
    ReadBool(context, frame, &VehicleEngineState::vehicleOn, false);
}
void TurnEngineOn(IScriptable* context, StackFrame* frame, void*, IType*) {
    ReadBool(context, frame, &VehicleEngineState::engineOn, true);
}
void LockEngineState(IScriptable* context, StackFrame* frame, void*, IType*) {
    ReadBool(context, frame, &VehicleEngineState::locked, false);
}
void IsVehicleTurnedOn(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Answer(context, frame, result, &VehicleEngineState::vehicleOn);
}
void IsEngineTurnedOn(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Answer(context, frame, result, &VehicleEngineState::engineOn);
}
void IsEngineStateLocked(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Answer(context, frame, result, &VehicleEngineState::locked);
}

void OnVehicleForceBrakes(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    // An event of another class yields null here and leaves the car's record untouched.
    auto* brakes = dynamic_cast<ForceBrakesEvent*>(event.Get());
    if (!brakes) return;
    VehicleEngineState& state = StateOf(context);
    ++state.brakeEvents;
    // Overwrites rather than adds: events of 2 and then 0.5 seconds leave a count of 2 and a last
    // duration of 0.5.
    state.lastBrakeFor = brakes->forceBrakesFor;
}

}  // namespace

VehicleEngineState EngineStateOf(EntityID car) {
    // Uses find, so that asking about an unknown car does not add an entry.
    auto found = states.find(car.hash);
    return found == states.end() ? VehicleEngineState{} : found->second;
}

void StartVehicleEngine(EntityID car) {
    // Sets the flags directly and so starts even a locked engine, lifting the lock; the brake
    // count and duration stay as they were.
    VehicleEngineState& state = states[car.hash];
    state.vehicleOn = true;
    state.engineOn = true;
    state.locked = false;
}

void ForgetVehicleEngineStates() { states.clear(); }

void RegisterVehicleEngineTypes(TypeSystem& types) {
    brakesEventClass = RegisterNativeClass<ForceBrakesEvent>(types, "vehicleForceBrakesEvent", types.GetClass("redEvent"));
    brakesEventClass->AddProperty("Float", "forceBrakesFor", offsetof(ForceBrakesEvent, forceBrakesFor));

    Class* car = types.GetClass("vehicleBaseObject");
    // Needs the event flag besides the native one, and gets its parameter before it is added to
    // the class.
    Function* handler = types.CreateFunction(FunctionKind::Member, car, "OnVehicleForceBrakes", "OnVehicleForceBrakes",
                                             &OnVehicleForceBrakes, kFunctionNative | kFunctionEvent);
    handler->AddParam("handle:vehicleForceBrakesEvent", "evt");
    car->AddFunction(handler);
    AddNativeFunction(FunctionKind::Member, car, "TurnVehicleOn", &TurnVehicleOn, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, car, "TurnEngineOn", &TurnEngineOn, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, car, "LockEngineState", &LockEngineState, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, car, "IsVehicleTurnedOn", &IsVehicleTurnedOn, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, car, "IsEngineTurnedOn", &IsEngineTurnedOn, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, car, "IsEngineStateLocked", &IsEngineStateLocked, {}, "Bool");
}

}  // namespace Engine
