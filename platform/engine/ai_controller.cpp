/*
 * Lets scripts kill puppets and send commands to NPCs. A script asks an NPC for its controller,
 * which ControllerOf makes or finds in a map by entity id, and SendCommand then passes the
 * script's command object on to StartMove or StartTeleport. The controller keeps no record of what
 * it sent: StateOf works out the answer from the command itself. Registration has to run before
 * any of this, since it fills the class pointers that GetNativeType returns.
 */
#include "platform/engine/ai_controller.h"

#include <cstddef>
#include <map>

#include "platform/engine/entity.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

// The commands' fields are read by offset, as the engine's own properties are.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// A puppet's AI controller ("AIHumanComponent").
class AIController final : public Component {
public:
    Class* GetNativeType() override;
    // Weak, because the map below holds the controllers strongly and would otherwise keep NPCs
    // alive through them.
    WeakHandle<Entity> puppet;
};

Class* controllerClass = nullptr;
Class* moveToClass = nullptr;
Class* teleportClass = nullptr;

// Each NPC's controller, made when the scripts first ask for it.
std::map<uint64_t, Handle<AIController>>& Controllers() {
    static std::map<uint64_t, Handle<AIController>> controllers;
    return controllers;
}

// Numbers other than 1 and 2 walk, so 0 and an unexpected 7 give the same result.
MoveType MoveTypeOf(int32_t movementType) {
    if (movementType == 2) return MoveType::Sprint;
    if (movementType == 1) return MoveType::Run;
    return MoveType::Walk;
}

Handle<AIController> ControllerOf(NPCPuppet& npc) {
    // A reference into the map: the first request for an id inserts an empty handle, and the
    // assignment below fills that same entry.
    Handle<AIController>& controller = Controllers()[npc.entityId.hash];
    // The id alone isn't enough, since another object may turn up under the same id. A controller
    // whose puppet is gone locks to null, fails the comparison and is replaced.
    if (controller && controller->puppet.Lock().Get() == &npc) return controller;
    controller = MakeHandle<AIController>();
    controller->puppet = WeakHandle<Entity>(Handle<Entity>(&npc));
    return controller;
}

void IsDead(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // A context that is no Puppet gives null here and is reported as not dead.
    auto* puppet = dynamic_cast<Puppet*>(context);
    if (result) *static_cast<bool*>(result) = puppet && puppet->dead;
}

void Kill(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> instigator;
    bool skipDeathAnimation = false, noRagdoll = false;
    // The arguments are read in their declared order and before the early return, so the frame is
    // past them however the call ends.
    frame->ReadArgument(&instigator);
    frame->ReadArgument(&skipDeathAnimation);
    frame->ReadArgument(&noRagdoll);
    frame->SkipEndOfArguments();
    auto* puppet = dynamic_cast<Puppet*>(context);
    if (!puppet || puppet->dead) return;
    // Set before the event is raised: a handler that asks IsDead gets true, and one that calls
    // Kill again stops at the check above.
    puppet->dead = true;
    // The event class is the scripts'.
    if (Class* death = TypeSystem::Get().GetClass("gameDeathEvent")) RaiseEvent(puppet, Handle<IScriptable>(death->CreateInstance()));
}

void GetAIControllerComponent(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* npc = dynamic_cast<NPCPuppet*>(context);
    // For a puppet that is no NPC the result is left as the caller prepared it.
    if (result && npc) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(ControllerOf(*npc));
}

Handle<AICommand> CommandArgument(StackFrame* frame) {
    Handle<IScriptable> command;
    frame->ReadArgument(&command);
    frame->SkipEndOfArguments();
    // The cast gives null both for a null argument and for an object of another class, so callers
    // have a single check to make.
    return Handle<AICommand>(dynamic_cast<AICommand*>(command.Get()));
}

void SendCommand(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Handle<AICommand> command = CommandArgument(frame);
    Handle<Entity> puppet = static_cast<AIController*>(context)->puppet.Lock();
    bool started = false;
    // A command with a puppet was sent before and is refused, so sending one object twice returns
    // true and then false. A controller whose puppet is gone refuses as well.
    if (puppet && command && !command->puppet.instance) {
        if (auto* move = dynamic_cast<AIMoveToCommand*>(command.Get())) {
            // The walk reads moveType, while scripts fill in movementType, so the number is
            // translated before the start. The target needs no copy, being the inherited field
            // itself.
            command->moveType = MoveTypeOf(move->movementType);
            StartMove(puppet, command);
            started = true;
        } else if (auto* teleport = dynamic_cast<AITeleportCommand*>(command.Get())) {
            StartTeleport(puppet, command, teleport->position, teleport->rotation);
            started = true;
        }
    }
    if (result) *static_cast<bool*>(result) = started;
}

void CancelCommandOf(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<AICommand> command = CommandArgument(frame);
    // StateOf is asked instead of the state field, which already says Running in a command that
    // was not sent yet. Such a command returns false and stays as it is.
    bool cancelled = command && StateOf(*command.Get()) == AICommandState::Executing;
    if (cancelled) CancelCommand(*command.Get());
    if (result) *static_cast<bool*>(result) = cancelled;
}

void GetCommandState(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<AICommand> command = CommandArgument(frame);
    // A null command reads as NotExecuting, which the scripts receive as 0.
    AICommandState state = command ? StateOf(*command.Get()) : AICommandState::NotExecuting;
    if (result) *static_cast<int32_t*>(result) = static_cast<int32_t>(state);
}

// Both directions are needed: one finds the native class from a script name, the other gives the
// script name of a native class.
void Name(TypeSystem& types, const char* native, const char* script) {
    types.SetScriptToNative(script, native);
    types.SetNativeToScript(native, script);
}

// The stand-in's AI ticks every puppet every frame, so the next frame's tick is there already.
void ForceTickNextFrame(IScriptable*, StackFrame* frame, void*, IType*) { frame->SkipEndOfArguments(); }

void RegisterCommandClasses(TypeSystem& types) {
    // The parent of both command classes, so RegisterAICommandTypes has to run earlier.
    Class* command = types.GetClass("AICommand");
    // Enumerations of 32-bit values; the scripts' declarations give the names.
    types.RegisterType(NewTypeObject<EnumType>("moveMovementType", uint8_t{4}), types.NextAsyncTypeId());
    // Four bytes wide, matching the int32_t that GetCommandState writes.
    types.RegisterType(NewTypeObject<EnumType>("AICommandState", uint8_t{4}), types.NextAsyncTypeId());
    moveToClass = RegisterNativeClass<AIMoveToCommand>(types, "AIMoveToCommand", command);
    // The offset is that of AICommand's own target, so a script's write lands where the walk reads
    // it.
    moveToClass->AddProperty("Vector4", "target", offsetof(AIMoveToCommand, target));
    moveToClass->AddProperty("moveMovementType", "movementType", offsetof(AIMoveToCommand, movementType));
    moveToClass->AddProperty("Bool", "ignoreNavigation", offsetof(AIMoveToCommand, ignoreNavigation));
    moveToClass->AddProperty("Bool", "useStart", offsetof(AIMoveToCommand, useStart));
    moveToClass->AddProperty("Bool", "useStop", offsetof(AIMoveToCommand, useStop));
    moveToClass->AddProperty("Float", "desiredDistanceFromTarget", offsetof(AIMoveToCommand, desiredDistanceFromTarget));
    moveToClass->AddProperty("Bool", "finishWhenDestinationReached", offsetof(AIMoveToCommand, finishWhenDestinationReached));
    moveToClass->AddProperty("Bool", "rotateEntityTowardsFacingTarget", offsetof(AIMoveToCommand, rotateEntityTowardsFacingTarget));
    teleportClass = RegisterNativeClass<AITeleportCommand>(types, "AITeleportCommand", command);
    teleportClass->AddProperty("Vector4", "position", offsetof(AITeleportCommand, position));
    teleportClass->AddProperty("Float", "rotation", offsetof(AITeleportCommand, rotation));
    teleportClass->AddProperty("Bool", "doNavTest", offsetof(AITeleportCommand, doNavTest));
}

}  // namespace

Class* AIController::GetNativeType() { return controllerClass; }
Class* AIMoveToCommand::GetNativeType() { return moveToClass; }
Class* AITeleportCommand::GetNativeType() { return teleportClass; }

AICommandState StateOf(const AICommand& command) {
    // The puppet link tells an unsent command from a running one, as both have the state Running.
    if (!command.puppet.instance) return AICommandState::NotExecuting;
    switch (command.state) {
        case AICommand::State::Succeeded: return AICommandState::Success;
        case AICommand::State::Cancelled: return AICommandState::Cancelled;
        case AICommand::State::Running: break;
    }
    return AICommandState::Executing;
}

void RegisterAIControllerTypes(TypeSystem& types) {
    // Comes first because the signatures below name AICommand and AICommandState.
    RegisterCommandClasses(types);
    controllerClass = RegisterNativeClass<AIController>(types, "gameAIHumanComponent", types.GetClass("entIComponent"));
    Name(types, "gameAIHumanComponent", "AIHumanComponent");
    AddNativeFunction(FunctionKind::Member, controllerClass, "SendCommand", &SendCommand, {"handle:AICommand"}, "Bool");
    AddNativeFunction(FunctionKind::Member, controllerClass, "CancelCommand", &CancelCommandOf, {"handle:AICommand"}, "Bool");
    AddNativeFunction(FunctionKind::Member, controllerClass, "GetCommandState", &GetCommandState, {"handle:AICommand"},
                      "AICommandState");
    AddNativeFunction(FunctionKind::Member, controllerClass, "ForceTickNextFrame", &ForceTickNextFrame, {}, "");
    Class* puppet = types.GetClass("ScriptedPuppet");
    AddNativeFunction(FunctionKind::Member, puppet, "IsDead", &IsDead, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, puppet, "Kill", &Kill, {"handle:gameObject", "Bool", "Bool"}, "");
    AddNativeFunction(FunctionKind::Member, puppet, "GetAIControllerComponent", &GetAIControllerComponent, {},
                      "handle:gameAIHumanComponent");
}

}  // namespace Engine
