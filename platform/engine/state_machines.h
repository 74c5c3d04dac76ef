#pragma once
// The objects the game's state machines hand each state's "OnEnter": the state context
// ("StateContext") and the script interface ("StateGameScriptInterface") with the machine's
// owner (the weapon, for a weapon's machine) and the puppet that runs it ("executionOwner").
// The states themselves are classes of the game's scripts, among them the weapon's shot
// ("ShootEvents"); the engine enters one by raising its "OnEnter" by name, so that wrappers
// run. The context keeps the machine's permanent Bool parameters ("SetPermanentBoolParameter",
// "GetPermanentBoolParameter": a "StateResultBool", not "valid" for one never set). Game thread.
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

Handle<IScriptable> NewStateContext();
Handle<IScriptable> NewStateScriptInterface(const Handle<IScriptable>& owner, const Handle<IScriptable>& executionOwner);
// A state of the scripts' class of that name; null where no loaded script declares it.
Handle<IScriptable> NewState(const char* className);

void RegisterStateMachineTypes(TypeSystem& types);

}  // namespace Engine
