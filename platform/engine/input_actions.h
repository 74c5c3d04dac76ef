#pragma once
// An input action as the game hands it to the player's "OnAction" ("ListenerAction": its name,
// its type, "gameinputActionType", and its value), with the consumer that may swallow it
// ("ListenerActionConsumer", whose "Consume" keeps the game from acting on it). The game makes them from the player's input; the stand-in game's
// control surface and tests make them with NewInputAction. Game thread.
#include <cstdint>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

Handle<IScriptable> NewInputAction(CName name, int32_t type, float value);
Handle<IScriptable> NewActionConsumer();
// Whether a script consumed the action.
bool IsActionConsumed(const Handle<IScriptable>& consumer);

void RegisterInputActionTypes(TypeSystem& types);

}  // namespace Engine
