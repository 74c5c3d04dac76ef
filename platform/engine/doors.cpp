/*
 * Places doors and lifts in the world and gives scripts the functions that read and change a door.
 * A door object owns a controller with its settings, and the script functions and the host
 * functions work on that one controller. The logical open state and the visible leaf are kept
 * apart: changing the state moves the leaf, while moving the leaf leaves the state alone. When the
 * player enters or leaves an automatic door's trigger, the host records it and leaves opening and
 * closing to the scripts. The types must be registered before anything is placed.
 */
#include "platform/engine/doors.h"

#include "platform/engine/class_type.h"
#include "platform/engine/entity.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/rotations.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

Class* devicePSClass = nullptr;
Class* doorPSClass = nullptr;
Class* doorClass = nullptr;
Class* liftClass = nullptr;

// Any device's persistent state; the scripts' own kinds (stashes, lift controllers) build on it.
class DeviceComponentPS : public IScriptable {
public:
    Class* GetNativeType() override { return devicePSClass; }
};

// The persistent state of one door. settings.open is what the scripts' IsOpen answers, and
// visuallyOpen is where the leaf stands; the two can differ after SetVisualOpenState or
// SetDoorVisualState.
class DoorControllerPS final : public DeviceComponentPS {
public:
    Class* GetNativeType() override { return doorPSClass; }
    DoorSettings settings;
    bool triggerHoldsPlayer = false;
    bool visuallyOpen = false;  // the leaf; follows each change of the state
};

class DoorObject final : public GameObject {
public:
    Class* GetNativeType() override { return doorClass; }
    // Made together with the door and not replaced afterwards, which is why the functions below
    // use it without a null check.
    Handle<DoorControllerPS> state = MakeHandle<DoorControllerPS>();
};

// A lift has a class of its own but no controller, so the door functions taking an id or entity
// pass it over.
class LiftObject final : public GameObject {
public:
    Class* GetNativeType() override { return liftClass; }
};

// The cast is unchecked, so this fits just the functions registered on the controller class. Those
// registered on the door itself go through StateOfDoor.
DoorControllerPS& StateOf(IScriptable* context) { return *static_cast<DoorControllerPS*>(context); }

// The member pointer is a template argument, so each flag gets a plain function of its own that
// can be registered as a handler.
template <bool DoorControllerPS::*Flag>
void ReadFlag(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = StateOf(context).*Flag;
}

template <bool DoorSettings::*Flag>
void ReadSetting(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = StateOf(context).settings.*Flag;
}

// Writes the setting and nothing else. The open flag has its own function, SetOpenState, because
// the leaf must move with it.
template <bool DoorSettings::*Flag>
void WriteSetting(IScriptable* context, StackFrame* frame, void*, IType*) {
    bool value = false;
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    StateOf(context).settings.*Flag = value;
}

// The state's open flag: the leaf swings along.
void SetOpenState(IScriptable* context, StackFrame* frame, void*, IType*) {
    bool open = false;
    frame->ReadArgument(&open);
    frame->SkipEndOfArguments();
    StateOf(context).settings.open = open;
    StateOf(context).visuallyOpen = open;
}

// For functions whose context is the door object: reaches its controller through the handle.
DoorControllerPS& StateOfDoor(IScriptable* context) { return *static_cast<DoorObject*>(context)->state.Get(); }

void IsVisuallyOpen(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = StateOfDoor(context).visuallyOpen;
}

// Moves the leaf alone; IsOpen keeps its answer.
void SetVisualOpenState(IScriptable* context, StackFrame* frame, void*, IType*) {
    bool open = false;
    frame->ReadArgument(&open);
    frame->SkipEndOfArguments();
    StateOfDoor(context).visuallyOpen = open;
}

void GetDoorType(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // Written as 32 bits to match EDoorType, which is registered with a size of 4 bytes.
    if (result) *static_cast<int32_t*>(result) = static_cast<int32_t>(StateOf(context).settings.type);
}

void GetDevicePS(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // The script gets the door's own controller, not a copy, so what it changes there changes the
    // door.
    if (result) *static_cast<Handle<IScriptable>*>(result) = static_cast<DoorObject*>(context)->state;
}

// The id, position and orientation are set before the entity joins the world, so it can be found
// by its id and stands in its place from the start. The yaw is the third angle, in degrees.
void Place(const Handle<Entity>& entity, EntityID id, Vector4 position, float yawDegrees) {
    entity->entityId = id;
    entity->SetWorldPosition(position);
    entity->SetWorldOrientation(ToQuaternion({0, 0, yawDegrees}));
    AddWorldEntity(entity);
}

}  // namespace

Handle<Entity> PlaceDoor(EntityID id, Vector4 position, float yawDegrees, const DoorSettings& settings) {
    auto door = MakeHandle<DoorObject>();
    door->state->settings = settings;
    // The leaf starts where the settings say, so a door placed open also looks open.
    door->state->visuallyOpen = settings.open;
    Handle<Entity> entity(door);
    Place(entity, id, position, yawDegrees);
    return entity;
}

Handle<Entity> PlaceLift(EntityID id, Vector4 position, float yawDegrees) {
    Handle<Entity> entity(MakeHandle<LiftObject>());
    Place(entity, id, position, yawDegrees);
    return entity;
}

// Tells a door that the player entered or left its trigger. Unknown ids, entities that are not
// doors and doors of another type than Automatic are ignored; the cast of a null entity gives
// null, so one test covers the first two.
void SetDoorTriggerHoldsPlayer(EntityID door, bool holds) {
    Handle<Entity> entity = FindWorldEntity(door);
    auto* found = dynamic_cast<DoorObject*>(entity.Get());
    if (!found || found->state->settings.type != DoorType::Automatic) return;
    // Set before the scripts are called, so that IsPlayerInTrigger already answers the new value
    // when they ask.
    found->state->triggerHoldsPlayer = holds;
    // Entering asks the controller's script method to open the door. The open flag is not touched
    // here, so whether the door opens is up to that method.
    if (holds) {
        bool open = true;
        ScriptArgument argument{TypeSystem::Get().GetType("Bool"), &open};
        RaiseMethodByName(found->state.Get(), CName("SetIsOpened"), {&argument, 1});
        return;
    }
    // The event class is the scripts'; without them nothing closes the door. The player walked out.
    Class* released = TypeSystem::Get().GetClass("DoorTriggerDelayedEvent");
    if (!released) return;
    Handle<IScriptable> event(released->CreateInstance());
    const Property* activator = released->FindProperty("activator");
    // A weak handle lets the event name the player without keeping him alive.
    WeakHandle<IScriptable> player{Handle<IScriptable>(LocalPlayer())};
    // The class comes from the scripts, so the field is found by name and written at its offset
    // through its own type. Without such a field the event is still raised, with no activator.
    if (activator) activator->type->Assign(reinterpret_cast<char*>(event.Get()) + activator->offset, &player);
    RaiseEvent(found, event);
}

// Host counterpart of SetVisualOpenState; an id that is no door's changes nothing.
void SetDoorVisualState(EntityID door, bool open) {
    Handle<Entity> entity = FindWorldEntity(door);
    if (auto* found = dynamic_cast<DoorObject*>(entity.Get())) found->state->visuallyOpen = open;
}

// An empty answer means the entity is no door, which the caller can tell from false, a closed
// leaf.
std::optional<bool> DoorVisuallyOpen(const Entity& entity) {
    const auto* door = dynamic_cast<const DoorObject*>(&entity);
    if (!door) return std::nullopt;
    return door->state->visuallyOpen;
}

// A copy of the three flags at this moment; later changes to the door do not show in it. The open
// flag here is the logical one, not the leaf.
std::optional<DoorState> DoorStateOf(const Entity& entity) {
    const auto* door = dynamic_cast<const DoorObject*>(&entity);
    if (!door) return std::nullopt;
    const DoorSettings& settings = door->state->settings;
    return DoorState{settings.open, settings.locked, settings.sealed};
}

void RegisterDoorTypes(TypeSystem& types) {
    // An enumeration of 32-bit values; the scripts' declaration gives the names.
    types.RegisterType(NewTypeObject<EnumType>("EDoorType", uint8_t{4}), types.NextAsyncTypeId());
    // Parents come first: the door controller takes devicePSClass as its parent, so that pointer
    // must be set by then.
    devicePSClass = RegisterNativeClass<DeviceComponentPS>(types, "ScriptableDeviceComponentPS", types.GetClass("IScriptable"));
    doorPSClass = RegisterNativeClass<DoorControllerPS>(types, "DoorControllerPS", devicePSClass);
    doorClass = RegisterNativeClass<DoorObject>(types, "Door", types.GetClass("gameObject"));
    liftClass = RegisterNativeClass<LiftObject>(types, "LiftDevice", types.GetClass("gameObject"));

    // The owner decides which object a handler receives as context. Functions on doorPSClass must
    // cast to the controller and those on doorClass to the door; registering one on the other
    // class would make its cast wrong.
    AddNativeFunction(FunctionKind::Member, doorClass, "GetDevicePS", &GetDevicePS, {}, "handle:DoorControllerPS");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "IsOpen", &ReadSetting<&DoorSettings::open>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "IsLocked", &ReadSetting<&DoorSettings::locked>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "IsSealed", &ReadSetting<&DoorSettings::sealed>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "IsDisabled", &ReadSetting<&DoorSettings::disabled>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "IsLiftDoor", &ReadSetting<&DoorSettings::liftDoor>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "ClosesItself", &ReadSetting<&DoorSettings::closesItself>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "IsPlayerInTrigger", &ReadFlag<&DoorControllerPS::triggerHoldsPlayer>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "GetDoorType", &GetDoorType, {}, "EDoorType");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "SetOpenState", &SetOpenState, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, doorClass, "IsVisuallyOpen", &IsVisuallyOpen, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, doorClass, "SetVisualOpenState", &SetVisualOpenState, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "SetLockState", &WriteSetting<&DoorSettings::locked>, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, doorPSClass, "SetSealState", &WriteSetting<&DoorSettings::sealed>, {"Bool"}, "");
}

}  // namespace Engine
