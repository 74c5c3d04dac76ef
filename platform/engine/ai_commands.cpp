/*
 * Moves puppets by setting their position directly, a little at each step. StartMove ties a
 * command to a puppet and adds it to one shared list; StepCommands walks the listed commands and
 * then sweeps out those no longer running. A teleport does its work inside the call and stays out
 * of the list. Callers follow a command through its state field, which outlives its place in the
 * list.
 */
#include "platform/engine/ai_commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/ai_agents.h"
#include "platform/engine/class_type.h"
#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

constexpr float kArrival = 0.1f;  // m

Class* commandClass = nullptr;

// The running move commands, one per puppet at most.
std::vector<Handle<AICommand>>& Running() {
    static std::vector<Handle<AICommand>> running;
    return running;
}

float SpeedOf(MoveType type) {
    switch (type) {
        case MoveType::Run: return 4.0f;
        case MoveType::Sprint: return 6.5f;
        case MoveType::Walk: break;
    }
    return 2.0f;
}

// A new command of the puppet ends the one it runs.
void CancelRunningOf(const Entity* puppet) {
    // The state changes before the entry goes, so whoever still holds the command sees it as
    // cancelled. The sweep also drops entries of other puppets that CancelCommand marked earlier.
    auto& running = Running();
    for (Handle<AICommand>& command : running) {
        if (command->puppet.instance == puppet) command->state = AICommand::State::Cancelled;
    }
    std::erase_if(running, [](const Handle<AICommand>& c) { return c->state != AICommand::State::Running; });
}

// The puppet's command from now on.
void Assign(const Handle<Entity>& puppet, AICommand& command) {
    // Cancelling comes first: a command restarted on its own puppet leaves the list here, and
    // StartMove can add it again without a double entry.
    CancelRunningOf(puppet.Get());
    command.puppet = WeakHandle<Entity>(puppet);
}

// Walks the puppet toward the target; true when it arrived.
bool Walk(Entity& puppet, const AICommand& command, float dt) {
    Vector4 at = puppet.WorldPosition();
    float dx = command.target.X - at.X, dy = command.target.Y - at.Y, dz = command.target.Z - at.Z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // This return also keeps the divisions below away from a zero distance.
    if (distance <= kArrival) return true;
    // Capped so that a step can't overshoot: walking with dt 0.1 allows 0.2 m, but a puppet 0.15 m
    // away moves just 0.15.
    float step = std::min(SpeedOf(command.moveType) * dt, distance);
    puppet.SetWorldPosition({at.X + dx / distance * step, at.Y + dy / distance * step, at.Z + dz / distance * step, 1});
    // Yaw 0 faces +Y, so a target straight along +X gives atan2(-1, 0), or -90 degrees. A purely
    // vertical move has no heading and keeps the old one.
    if (dx != 0 || dy != 0) puppet.SetWorldOrientation(ToQuaternion({0, 0, std::atan2(-dx, dy) * 57.2957795f}));
    return distance - step <= kArrival;
}

}  // namespace

Class* AICommand::GetNativeType() { return commandClass; }

Handle<AICommand> StartMoveCommand(const Handle<Entity>& puppet, Vector4 target, MoveType type) {
    Handle<AICommand> command = MakeHandle<AICommand>();
    command->target = target;
    command->moveType = type;
    StartMove(puppet, command);
    return command;
}

void StartMove(const Handle<Entity>& puppet, const Handle<AICommand>& command) {
    Assign(puppet, *command.Get());
    command->move = true;
    // Set after Assign, which may just have cancelled this same command.
    command->state = AICommand::State::Running;
    Running().push_back(command);
}

Handle<AICommand> TeleportCommand(const Handle<Entity>& puppet, Vector4 position, float yawDegrees) {
    Handle<AICommand> command = MakeHandle<AICommand>();
    StartTeleport(puppet, command, position, yawDegrees);
    return command;
}

void StartTeleport(const Handle<Entity>& puppet, const Handle<AICommand>& command, Vector4 position, float yawDegrees) {
    // Ends a running walk too, which would otherwise pull the puppet away from its new place at
    // the next step.
    Assign(puppet, *command.Get());
    command->target = position;
    puppet->SetWorldPosition(position);
    puppet->SetWorldOrientation(ToQuaternion({0, 0, yawDegrees}));
    command->state = AICommand::State::Succeeded;
}

void CancelCommand(AICommand& command) {
    // Changes just the state; the list entry goes at the next sweep.
    if (command.state == AICommand::State::Running) command.state = AICommand::State::Cancelled;
}

// Walks the running commands of the puppets that `walks` picks.
template <class Picks>
void StepCommands(float dt, Picks walks) {
    auto& running = Running();
    for (Handle<AICommand>& command : running) {
        if (command->state != AICommand::State::Running) continue;
        Handle<Entity> puppet = command->puppet.Lock();
        if (!puppet) {
            command->state = AICommand::State::Cancelled;
            continue;
        }
        if (!walks(*puppet.Get())) continue;
        if (Walk(*puppet.Get(), *command.Get(), dt)) command->state = AICommand::State::Succeeded;
    }
    // Erased after the loop, because erasing inside it would invalidate the iterators.
    std::erase_if(running, [](const Handle<AICommand>& c) { return c->state != AICommand::State::Running; });
}

void StepAICommands(float dt) {
    // Puppets with an agent are left out, or they would walk twice in a step.
    StepCommands(dt, [](const Entity& puppet) { return FindAIAgent(puppet) == nullptr; });
}

void StepAICommandsOf(const Entity& puppet, float dt) {
    StepCommands(dt, [&puppet](const Entity& walker) { return &walker == &puppet; });
}

size_t RunningMoveCount() { return Running().size(); }

void ClearAICommands() { Running().clear(); }

void RegisterAICommandTypes(TypeSystem& types) {
    auto* type = NewTypeObject<NativeClass<AICommand>>("AICommand");
    type->parent = types.GetClass("IScriptable");
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    commandClass = type;
}

}  // namespace Engine
