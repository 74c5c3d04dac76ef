#pragma once
// Workspots ("WorkspotGameSystem", from "GameInstance.GetWorkspotSystem"). "PlayInDeviceSimple"
// puts an object into a workspot component of a device entity (device_templates.h) with a blend;
// with "PlayAtResourcePosition" the object stands at the workspot's place (the device's, the
// resource adds no offset here) and faces its way; a device without that workspot changes
// nothing. "IsActorInWorkspot" asks whether an object plays one; "SendFastExitSignal" and
// "StopInDevice" take it out (the stand-in has no exit animation, so both end it at once). The
// host puts objects into workspots too. Each game instance has its own. Game thread.
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side; nothing (false, the empty id) without a game instance.
void EnterWorkspot(EntityID entity);
bool IsInWorkspot(EntityID entity);
// The device whose workspot holds the entity; the empty id when none does (or the host put it
// into one).
EntityID WorkspotDeviceOf(EntityID entity);

void RegisterWorkspotTypes(TypeSystem& types);
void CreateWorkspotSystem(GameInstance& instance);

}  // namespace Engine
