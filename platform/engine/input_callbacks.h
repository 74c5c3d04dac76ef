#pragma once
// Codeware's callback system ("CallbackSystem", from "GameInstance.GetCallbackSystem"): the
// scripts register a target's method under an event name ("RegisterCallback"); the game's input
// raises "Input/Key" with a "KeyInputEvent" (the key as its virtual-key value, press or release)
// for each key and mouse button that reaches the game, to every target registered then, in
// registration order. A target that ended is passed over; "UnregisterCallback" drops a target's
// registrations of the name. Game thread.
#include <cstdint>

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side: a key or mouse button went down (press) or up.
void RaiseKeyInput(int32_t virtualKey, bool press);

void RegisterInputCallbackTypes(TypeSystem& types);
void CreateCallbackSystem(GameInstance& instance);

}  // namespace Engine
