#pragma once
// The game's blackboard definitions as the scripts name them ("GetAllBlackboardDefs()"): the
// debug definition ("DebugDataDef", as "DebugData"), which takes the scripts' added fields, and
// the notifications ("UI_NotificationsDef", as "UI_Notifications") with its variant field
// "OnscreenMessage", and the UI system ("UI_SystemDef", as "UI_System") with "IsInMenu", true while
// a menu of the game (the hub menu) is open. A field is an id ("BlackboardID_Bool", "BlackboardID_Variant") named by its
// field. The values live in the game instance's global blackboard of the definition
// ("BlackboardSystem.Get"; "IBlackboard.GetBool", "SetBool"), so that they outlive the menus
// that set them. Game thread.
#include "platform/engine/blackboards.h"
#include "platform/engine/cname.h"

namespace Engine {

class TypeSystem;

// The value of a "BlackboardID_Bool" or "BlackboardID_Variant".
struct BlackboardFieldId {
    CName name;
};

// Host side: the game's one blackboard of the definition class (such as "UI_NotificationsDef"),
// which belongs to no entity; empty without a game instance.
Handle<Blackboard> GlobalBlackboard(CName definition);

// After the blackboard types.
void RegisterBlackboardDefinitionTypes(TypeSystem& types);

}  // namespace Engine
