#pragma once
// The game's blackboard definitions as the scripts name them ("GetAllBlackboardDefs()"): the
// debug definition ("DebugDataDef", as "DebugData"), which takes the scripts' added fields, and
// the notifications ("UI_NotificationsDef", as "UI_Notifications") with its variant field
// "OnscreenMessage"; and definitions of one field each: the UI system ("UI_SystemDef", as
// "UI_System") with "IsInMenu", true while a menu of the game (the hub menu) is open; the map
// ("UI_MapDef", as "UI_Map") with the text "currentLocation", the place the player is in
// (district.h sets it); the photo mode ("PhotoModeDef", as "PhotoMode") with "IsActive"; the
// braindance ("BraindanceBlackboardDef", as "Braindance") with "IsActiveBraindance"; the player's
// state machine ("PlayerStateMachineDef", as "PlayerStateMachine") with "DisplayDeathMenu", whose
// values live on the player's own board ("GetLocalInstanced"). A field is
// an id ("BlackboardID_Bool", "BlackboardID_Variant", "BlackboardID_String") named by its field.
// The values live in the game instance's global blackboard of the definition
// ("BlackboardSystem.Get"; "IBlackboard.GetBool", "SetBool", "GetString", "SetString"), so that
// they outlive the menus that set them; the host sets them through GlobalBlackboard. Game thread.
#include "platform/engine/blackboards.h"
#include "platform/engine/cname.h"

namespace Engine {

class TypeSystem;

// The value of a "BlackboardID_Bool", "BlackboardID_Variant" or "BlackboardID_String".
struct BlackboardFieldId {
    CName name;
};

// Host side: the game's one blackboard of the definition class (such as "UI_NotificationsDef"),
// which belongs to no entity; empty without a game instance.
Handle<Blackboard> GlobalBlackboard(CName definition);

// After the blackboard types.
void RegisterBlackboardDefinitionTypes(TypeSystem& types);

}  // namespace Engine
