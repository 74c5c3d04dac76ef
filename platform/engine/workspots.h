#pragma once
// Workspots as the scripts end them ("WorkspotGameSystem", from
// "GameInstance.GetWorkspotSystem"): "IsActorInWorkspot" asks whether an object plays one,
// "SendFastExitSignal" and "StopInDevice" take it out (the stand-in has no exit animation, so both
// end it at once). The host puts objects into workspots. Each game instance has its own. Game
// thread.
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side; nothing (false) without a game instance.
void EnterWorkspot(EntityID entity);
bool IsInWorkspot(EntityID entity);

void RegisterWorkspotTypes(TypeSystem& types);
void CreateWorkspotSystem(GameInstance& instance);

}  // namespace Engine
