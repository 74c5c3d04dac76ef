#pragma once
// The AI controller of the game's puppets as the scripts reach it: "ScriptedPuppet" answers
// "IsDead", dies through "Kill" (raising the scripts' "gameDeathEvent" on it once) and gives its "AIHumanComponent" through
// "GetAIControllerComponent" (NPCs have one, the local player none). The component takes the
// scripts' own command objects ("AIMoveToCommand" with its target and movement type,
// "AITeleportCommand" with its position and rotation) through "SendCommand", runs them as
// ai_commands.h does, cancels a command that has not succeeded yet through "CancelCommand" and
// tells its "AICommandState": NotExecuting before it was sent, Executing, Cancelled, Success;
// "ForceTickNextFrame" asks for nothing more here, where every frame ticks the AI. Game thread.
#include <cstdint>

#include "platform/engine/ai_commands.h"
#include "platform/engine/handle.h"

namespace Engine {

class TypeSystem;

class AIMoveToCommand final : public AICommand {
public:
    Class* GetNativeType() override;

    int32_t movementType = 0;  // "moveMovementType": 0 walk, 1 run, 2 sprint
    bool ignoreNavigation = false;
    bool useStart = false;
    bool useStop = false;
    bool finishWhenDestinationReached = true;
    bool rotateEntityTowardsFacingTarget = false;
    float desiredDistanceFromTarget = 0;
};

class AITeleportCommand final : public AICommand {
public:
    Class* GetNativeType() override;

    Vector4 position{0, 0, 0, 1};
    float rotation = 0;  // yaw, degrees
    bool doNavTest = false;
};

// The states as the scripts' "AICommandState" numbers them.
enum class AICommandState : int32_t { NotExecuting = 0, Executing = 2, Cancelled = 3, Success = 4 };
AICommandState StateOf(const AICommand& command);

// Registers the classes and the puppets' and the component's functions; after the world's
// classes (game_world.h).
void RegisterAIControllerTypes(TypeSystem& types);

}  // namespace Engine
