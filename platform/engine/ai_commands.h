#pragma once
// The AI of the game's puppets as far as remote copies use it: commands handed to a puppet's AI
// controller ("AICommand" to the scripts). A move command walks its puppet straight at its
// target, at 2.0 m/s walking, 4.0 running or 6.5 sprinting, once per world step by the step's
// time, and succeeds within 0.1 m; a teleport command succeeds at once. A puppet runs one command
// at a time: a new one cancels the one before. A command can be cancelled until it succeeded.
// Game thread.
#include <cstdint>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

enum class MoveType { Walk, Run, Sprint };

class AICommand : public IScriptable {
public:
    enum class State { Running, Succeeded, Cancelled };

    Class* GetNativeType() override;

    State state = State::Running;
    WeakHandle<Entity> puppet;
    bool move = false;  // a move command (else a teleport)
    Vector4 target{0, 0, 0, 1};
    MoveType moveType = MoveType::Walk;
};

// Gives the puppet a move command toward the target.
Handle<AICommand> StartMoveCommand(const Handle<Entity>& puppet, Vector4 target, MoveType type);
// Puts the puppet at the position and heading at once (its running command is cancelled).
Handle<AICommand> TeleportCommand(const Handle<Entity>& puppet, Vector4 position, float yawDegrees);
// The same for a command made elsewhere (the scripts' own command objects): a move command with
// its target and move type set, and a teleport.
void StartMove(const Handle<Entity>& puppet, const Handle<AICommand>& command);
void StartTeleport(const Handle<Entity>& puppet, const Handle<AICommand>& command, Vector4 position, float yawDegrees);
// Cancels the command unless it already succeeded.
void CancelCommand(AICommand& command);

// The world step's AI: every running move command of a puppet without an AI agent walks its
// puppet for dt seconds (an agent's update walks its own: StepAICommandsOf). Commands of puppets
// that left the world are cancelled.
void StepAICommands(float dt);
void StepAICommandsOf(const Entity& puppet, float dt);
// How many move commands run, and drops them all (a new game instance).
size_t RunningMoveCount();
void ClearAICommands();

void RegisterAICommandTypes(TypeSystem& types);

}  // namespace Engine
