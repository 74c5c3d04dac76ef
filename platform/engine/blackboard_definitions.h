#pragma once
// The game's blackboard definitions as the scripts name them ("GetAllBlackboardDefs()"): the
// debug definition ("DebugDataDef", as "DebugData") takes the scripts' added Bool fields
// ("BlackboardID_Bool"), each named by its field. The values live in the game instance's global
// blackboard of the definition ("BlackboardSystem.Get"; "IBlackboard.GetBool", "SetBool"), so
// that they outlive the menus that set them. Game thread.
namespace Engine {

class TypeSystem;

void RegisterBlackboardDefinitionTypes(TypeSystem& types);

}  // namespace Engine
